// Text helpers shared by the readers and the statements: fixed columns, Windows-1252, quoting.
#pragma once

#include <QByteArray>
#include <QString>
#include <string_view>

namespace tambril {

// The line break of the system's messages and files: carriage return, line feed.
inline const QString kCrLf = QStringLiteral("\r\n");

// Characters from..to (1-based, inclusive) of a fixed-column line; shorter when the line ends first.
std::string_view columns(std::string_view line, int from, int to);
// Characters from (1-based) to the end of the line.
std::string_view columnsFrom(std::string_view line, int from);

// The text with leading and trailing blanks and tabs removed.
std::string_view trimmed(std::string_view text);

// HEC-RAS and HEC-2 files are Windows-1252 text.
QString fromCp1252(std::string_view bytes);
QByteArray toCp1252(const QString &text); // '?' for characters the code page cannot hold
// As toCp1252, but a character the code page cannot hold is written "\U+XXXX" (its UTF-16 unit in
// upper-case hexadecimal; a character beyond U+FFFF as its two surrogate units), the form DXF
// readers turn back into the character. escaped, when given, is raised by the number written so.
QByteArray toCp1252Escaped(const QString &text, int *escaped = nullptr);

// Every double quote doubled, then every apostrophe doubled, for a quoted SQL literal.
QString quoteForSql(const QString &text);
// The text with every apostrophe removed (names read from HEC-RAS files).
QString stripApostrophes(const QString &text);
// True when the text holds any character other than A to Z and 0 to 9.
bool testUpperCase(const QString &text);

// Upper-case ASCII comparison of a prefix, as the readers test their keys.
bool startsWithNoCase(std::string_view text, std::string_view prefix);

// path with the extension of its file name (from the name's last dot) replaced by extension
// (given with its dot), or extension appended when the name has none. Dots of folders stay.
QString withExtension(const QString &path, const QString &extension);

} // namespace tambril
