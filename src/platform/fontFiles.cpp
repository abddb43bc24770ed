/*
 * Finds font files on disk. Stroke fonts are looked up by trying fixed folders on each call.
 * TrueType and OpenType files go through a name index built by one recursive scan on the first
 * lookup. Extra folders come first in both searches, so their files win over the system's.
 */
#include "platform/fontFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStandardPaths>

namespace tambril {

SystemFontFiles::SystemFontFiles(QStringList extraFolders)
{
    strokeFolders_ << extraFolders << QStringLiteral("/usr/share/hershey-fonts")
                   << QStringLiteral("/usr/local/share/hershey-fonts");
    trueTypeFolders_ << extraFolders << QStandardPaths::standardLocations(QStandardPaths::FontsLocation)
                     << QStringLiteral("/usr/share/fonts") << QStringLiteral("/usr/local/share/fonts")
                     << QDir::home().filePath(QStringLiteral(".fonts"));
#ifdef Q_OS_WIN
    trueTypeFolders_ << QDir::fromNativeSeparators(qEnvironmentVariable("WINDIR")) + QStringLiteral("/Fonts");
#endif
}

QString SystemFontFiles::strokeFont(const QString &name) const
{
    for (const QString &folder : strokeFolders_) {
        // The name gets ".jhf" appended, and the first folder in the list that holds that file
        // decides.
        const QString path = QDir(folder).filePath(name + QStringLiteral(".jhf"));
        if (QFileInfo::exists(path))
            return path;
    }
    return {};
}

void SystemFontFiles::scan() const
{
    // Set before scanning, so no later lookup ever rescans, even when no folder held a font; files
    // added afterwards stay unseen.
    scanned_ = true;
    for (const QString &folder : trueTypeFolders_) {
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            continue;
        // Subfolders are walked and links followed, since font folders often nest files by family
        // or package.
        QDirIterator it(folder, {QStringLiteral("*.ttf"), QStringLiteral("*.otf"), QStringLiteral("*.ttc"),
                                 QStringLiteral("*.TTF"), QStringLiteral("*.OTF")},
                        QDir::Files, QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString key = QFileInfo(path).fileName().toLower();
            // The first path seen for a lower-cased name is kept. For example, Foo.ttf in an extra
            // folder beats foo.ttf found later in /usr/share/fonts.
            if (!trueTypeByName_.contains(key))
                trueTypeByName_.insert(key, path);
        }
    }
}

QString SystemFontFiles::trueTypeFile(const QString &fileName) const
{
    if (!scanned_)
        scan();
    // Only the file-name part is compared, lower-cased, so "fonts/Foo.TTF" and "foo.ttf" find the
    // same entry.
    return trueTypeByName_.value(QFileInfo(fileName).fileName().toLower());
}

} // namespace tambril
