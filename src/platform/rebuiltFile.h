// A file the program rebuilds from its inputs whenever it is lost (the sheets of a project):
// written to a hidden file beside its target and moved over the target only once complete, as
// QSaveFile does, but without waiting for the disk on the way. A crash can lose the new file, never
// leave half of it under the target's name in a running program's view, and the run that made it
// makes it again.
#pragma once

#include <QFile>
#include <QString>

namespace tambril {

class RebuiltFile {
public:
    explicit RebuiltFile(QString target);
    RebuiltFile(const RebuiltFile &) = delete;
    RebuiltFile &operator=(const RebuiltFile &) = delete;
    // Removes the hidden file when the writing was not committed.
    ~RebuiltFile();

    // Opens the hidden file for writing; false with errorString() set when it cannot be made.
    bool open();
    QIODevice &device() { return file_; }
    // Writes what is buffered and moves the file over the target (which keeps its permissions);
    // false with errorString() set when it cannot, the target then being as it was.
    bool commit();
    // Drops what was written; the target stays as it was.
    void cancel();
    QString errorString() const { return error_; }

private:
    QString target_;
    QFile file_;
    QString error_;
};

} // namespace tambril
