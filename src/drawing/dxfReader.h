// Reads an ASCII DXF file (releases R12 to R2018, AC1009 to AC1032) into a document. Tolerant of
// what real writers do: sections in any order (the sheet writer puts CLASSES after BLOCKS), blank
// or missing handles, LF or CR LF, Windows-1252 or UTF-8 text with \U+XXXX escapes, R14 records in
// an R12 file. What it does not model it keeps, so that a save writes it back. A file that cannot
// be read gives one message naming the line where reading stopped, and no document.
#pragma once

#include "drawing/document.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <string_view>

namespace tambril::drawing {

struct DrawingReadResult {
    std::unique_ptr<Document> document; // null when the file could not be read
    QString error;                      // why, with the line: "line 120: ..."
    int errorLine = 0;
    QStringList warnings;               // what the drawing read lacks of its file, said to the person
};

// Reads the bytes of a DXF file; path is what the document calls itself.
DrawingReadResult readDrawing(QByteArray bytes, const QString &path = QString(),
                              std::shared_ptr<const FontLibrary> fonts = {});
DrawingReadResult readDrawingFile(const QString &path, std::shared_ptr<const FontLibrary> fonts = {});

// A text value of a file: UTF-8 for releases from AC1021 on (and wherever the bytes are valid
// UTF-8 with characters beyond ASCII), otherwise Windows-1252; \U+XXXX escapes become their
// characters.
QString decodeDxfText(std::string_view bytes, bool utf8);
// A text for a file: UTF-8, or Windows-1252 with \U+XXXX for characters that code page lacks.
QByteArray encodeDxfText(const QString &text, bool utf8);

} // namespace tambril::drawing
