// File names as the operating system gives them. Qt spells a file name in UTF-8 on Linux, so a
// folder whose name holds bytes that are not UTF-8 (a project copied from a Windows disk with a
// Latin-1 name such as "caf\xE9") cannot be written as a QString that opens it. Such a folder is
// opened once by its bytes and reached through the process's descriptor folder (/proc/self/fd/N),
// a plain ASCII path that every Qt and SQLite call follows, for the life of the process.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tambril {

// A path given as the system's bytes, as a QString that opens what it names: the usual decoding
// when the bytes are UTF-8; else, for a path whose folder part holds the other bytes, that folder
// reached through its descriptor. A path that names no folder (a file name that is not UTF-8, a
// folder that is not there) keeps the usual, lossy decoding.
QString pathFromNativeBytes(const QByteArray &bytes);

// The program's arguments (argv after Qt took its own) with the same care: an argument (or the
// value of "--option=value") that is not UTF-8 is a path when its folder exists, else text in
// Windows-1252, as a Windows program would have read it.
QStringList commandLineArguments(int argc, char **argv);

// A path, or a message naming paths, as a person knows them: every folder this process reached
// through its descriptor shown by its own name, its bytes that are not UTF-8 read as Windows-1252.
// Anything else is returned as it is.
QString displayPath(const QString &text);

// The bytes the system knows the file by (for a listing that a script reads back): a folder
// reached through its descriptor given by its own bytes.
QByteArray nativePathBytes(const QString &path);

// Whether two paths name one file that is there, once links and ".." are followed (letter case
// aside where the system's names ignore it).
bool isSameFile(const QString &a, const QString &b);

// The message that refuses a folder named as an output file ("NAME is a folder; ..."); "" when
// path is not a folder. No program renames or replaces a folder in place of a file.
QString folderAsOutputRefusal(const QString &path);

} // namespace tambril
