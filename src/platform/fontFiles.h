// Where the font files of drawings are found: the Hershey stroke fonts (Debian's
// hershey-fonts-data) and TrueType files by their file name, in the system's font folders.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace tambril {

class FontFiles {
public:
    virtual ~FontFiles() = default;
    // The path of a Hershey font by its name ("rowmant"), or empty.
    virtual QString strokeFont(const QString &name) const = 0;
    // The path of a TrueType or OpenType file by its file name ("LiberationSansNarrow-Regular.ttf",
    // compared without regard to case), or empty.
    virtual QString trueTypeFile(const QString &fileName) const = 0;
};

// The folders of this machine: /usr/share/hershey-fonts, the font folders of the system and the
// user (searched once, on first use), and any extra folders given.
class SystemFontFiles : public FontFiles {
public:
    explicit SystemFontFiles(QStringList extraFolders = {});
    QString strokeFont(const QString &name) const override;
    QString trueTypeFile(const QString &fileName) const override;

private:
    void scan() const;
    QStringList strokeFolders_;
    QStringList trueTypeFolders_;
    mutable bool scanned_ = false;
    mutable QHash<QString, QString> trueTypeByName_; // lower-case file name -> path
};

} // namespace tambril
