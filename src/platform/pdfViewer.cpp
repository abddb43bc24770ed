/*
 * Finds the desktop's PDF viewer and builds the command that opens a file at a page.
 * desktopPdfViewer searches mimeapps.list defaults, then added associations, then mimeinfo.cache,
 * then known names on the PATH; entryExec checks each entry through groupLines and programFound.
 * pdfViewerCommand splits the chosen Exec line into words, finds the program past any env prefix,
 * and places file and page in the form pageStyle picks for that program. openPdfAtPage joins the
 * two and hands the command to Processes.
 */
#include "platform/pdfViewer.h"

#include "platform/processes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace tambril {

namespace {

const QString kPdfType = QStringLiteral("application/pdf");

// The words of an Exec line: blanks part them, double quotes hold blanks, and a backslash in
// quotes keeps the next character.
QStringList execWords(const QString &exec)
{
    QStringList words;
    QString word;
    // started marks a word as begun even before it has characters, so a quoted empty string still
    // yields a word.
    bool quoted = false, started = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            // A backslash that is the last character of the line has nothing to keep and is added
            // as itself.
            if (c == QLatin1Char('\\') && i + 1 < exec.size())
                word += exec[++i];
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                word += c;
        } else if (c == QLatin1Char('"')) {
            // For example, `a "" b` gives three words, the middle one empty.
            quoted = started = true;
        } else if (c.isSpace()) {
            // Runs of blanks yield no empty words, because started is already false after the
            // first blank.
            if (started)
                words << word;
            word.clear();
            started = false;
        } else {
            word += c;
            started = true;
        }
    }
    // The last word is kept even when the line does not end with a blank.
    if (started)
        words << word;
    return words;
}

// The program an Exec line's words run: the first word, past "env" and its NAME=value words.
qsizetype programWord(const QStringList &words)
{
    qsizetype i = 0;
    // Only a first word whose file name is env counts, so /usr/bin/env works too. For `env A=1 B=2
    // evince %U` the result is 3; words.size() means no program.
    if (!words.isEmpty() && QFileInfo(words[0]).fileName() == QLatin1String("env"))
        for (i = 1; i < words.size() && words[i].contains(QLatin1Char('=')); ++i) {
        }
    return i;
}

// How a viewer is told the page: an option after the program, a word after the file, a suffix on
// the path or URL, or not at all.
enum class PageBy { Nothing, LabelOption, PageOption, PageEqualsOption, AfterFile, FileHash, UrlFragment };

PageBy pageStyle(const QString &program)
{
    // Only the file name is compared, exactly and with case, so /usr/bin/okular and okular match
    // alike.
    const QString name = QFileInfo(program).fileName();
    for (const char *n : {"evince", "atril", "xreader"})
        if (name == QLatin1String(n))
            return PageBy::LabelOption;
    if (name == QLatin1String("okular"))
        return PageBy::PageOption;
    if (name == QLatin1String("zathura"))
        return PageBy::PageEqualsOption;
    for (const char *n : {"mupdf", "mupdf-gl", "mupdf-x11", "xpdf"})
        if (name == QLatin1String(n))
            return PageBy::AfterFile;
    if (name == QLatin1String("qpdfview"))
        return PageBy::FileHash;
    for (const char *n : {"firefox", "firefox-esr", "chromium", "chromium-browser", "google-chrome",
                          "google-chrome-stable", "microsoft-edge"})
        if (name == QLatin1String(n))
            return PageBy::UrlFragment;
    return PageBy::Nothing;
}

// The lines of one group of an INI-like file ("[Default Applications]"): key and value.
QList<QPair<QString, QString>> groupLines(const QString &path, const QString &group)
{
    QList<QPair<QString, QString>> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    // Lines before the first header belong to no group and are skipped.
    bool inGroup = false;
    const QString header = QLatin1Char('[') + group + QLatin1Char(']');
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // A header of another name ends the group. A repeated header of the same name resumes
            // it, so its lines add up.
            inGroup = line == header;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // eq > 0 skips lines without a key; comment lines are skipped even when they hold '='.
        if (inGroup && eq > 0 && !line.startsWith(QLatin1Char('#')))
            out.append({line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
    return out;
}

QStringList applicationFolders()
{
    // The user's writable folder comes first in QStandardPaths' list, then the system's.
    return QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
}

// Whether the program of an Exec line can be started.
bool programFound(const QString &exec)
{
    const QStringList words = execWords(exec);
    const qsizetype p = programWord(words);
    // No words, or only env and its settings, means nothing to run.
    if (p >= words.size())
        return false;
    const QString program = words[p];
    // An absolute program must be executable at that path; a bare name is looked up on PATH.
    if (QFileInfo(program).isAbsolute())
        return QFileInfo(program).isExecutable();
    return !QStandardPaths::findExecutable(program).isEmpty();
}

// The Exec line of a desktop entry by its id ("org.gnome.Evince.desktop"), when its program is
// there; "" otherwise.
QString entryExec(const QString &id)
{
    for (const QString &folder : applicationFolders()) {
        // Ids also map dashes to subfolders: "a-b.desktop" is tried as "a/b.desktop" when the flat
        // name is missing.
        QString path = QDir(folder).filePath(id);
        if (!QFileInfo::exists(path))
            path = QDir(folder).filePath(QString(id).replace(QLatin1Char('-'), QLatin1Char('/')));
        if (!QFileInfo::exists(path))
            continue;
        QString exec, tryExec;
        bool hidden = false;
        // Reading only the Desktop Entry group keeps the Exec lines of action groups out. The
        // first Exec wins, while a later TryExec or Hidden replaces an earlier one.
        for (const auto &[key, value] : groupLines(path, QStringLiteral("Desktop Entry"))) {
            if (key == QLatin1String("Exec") && exec.isEmpty())
                exec = value;
            else if (key == QLatin1String("TryExec"))
                tryExec = value;
            else if (key == QLatin1String("Hidden"))
                hidden = value == QLatin1String("true");
        }
        // The first entry of an id found is the one that counts, whether or not it works.
        if (hidden || exec.isEmpty() || (!tryExec.isEmpty() && !programFound(tryExec)) || !programFound(exec))
            return QString();
        // Returned with its field codes still in; pdfViewerCommand fills them.
        return exec;
    }
    return QString();
}

// The first entry of a list of ids ("a.desktop;b.desktop;") that can run.
QString firstRunnable(const QString &ids)
{
    // Ids are tried in order, trimmed. For "a.desktop;b.desktop;", b's Exec is returned when a's
    // program is missing.
    for (const QString &id : ids.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (const QString exec = entryExec(id.trimmed()); !exec.isEmpty())
            return exec;
    return QString();
}

QStringList mimeappsLists()
{
    QStringList desktops;
    // XDG_CURRENT_DESKTOP may join several names with colons. "ubuntu:GNOME" gives
    // ubuntu-mimeapps.list and gnome-mimeapps.list.
    for (const QString &d : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        desktops << d.toLower();
    QStringList lists;
    // Configuration folders come before applications folders. Within each folder the desktop's own
    // lists come before the plain one, so the earliest list with a runnable entry decides.
    for (const QStringList &folders : {QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation),
                                       applicationFolders()})
        for (const QString &folder : folders) {
            for (const QString &d : std::as_const(desktops))
                lists << QDir(folder).filePath(d + QStringLiteral("-mimeapps.list"));
            lists << QDir(folder).filePath(QStringLiteral("mimeapps.list"));
        }
    // Paths that do not exist stay in the list; groupLines reads nothing from them.
    return lists;
}

QString associated(const QString &group)
{
    // Only the application/pdf key counts. A list whose ids all fail falls through to the next
    // list.
    for (const QString &list : mimeappsLists())
        for (const auto &[type, ids] : groupLines(list, group))
            if (type == kPdfType)
                if (const QString exec = firstRunnable(ids); !exec.isEmpty())
                    return exec;
    return QString();
}

} // namespace

QStringList pdfViewerCommand(const QString &exec, const QString &file, int page)
{
    const QStringList words = execWords(exec);
    const qsizetype p = programWord(words);
    if (p >= words.size())
        return {};
    // A page of 0 or below sets by to Nothing, so no page option or suffix is added for any
    // viewer.
    const PageBy by = page > 0 ? pageStyle(words[p]) : PageBy::Nothing;
    const QString url = QUrl::fromLocalFile(file).toString();
    const QString pageText = QString::number(page);
    QStringList out;
    bool placed = false;
    const auto putFile = [&](bool asUrl) {
        switch (by) {
        case PageBy::FileHash:
            out << file + QLatin1Char('#') + pageText;
            break;
        case PageBy::UrlFragment:
            out << url + QStringLiteral("#page=") + pageText;
            break;
        case PageBy::AfterFile:
            out << file << pageText;
            break;
        default:
            // A viewer this knows takes the path; another the form its entry asks for.
            out << (asUrl && pageStyle(words[p]) == PageBy::Nothing ? url : file);
        }
        // The file is placed once even when an entry holds several file codes, such as "%f %U".
        placed = true;
    };
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString &w = words[i];
        if (i < p) { // env and its settings
            out << w;
            continue;
        }
        if (i == p) {
            out << w;
            // The page option follows the program before the entry's own arguments: "evince %U" at
            // page 5 gives evince --page-label=5 /tmp/a.pdf.
            if (by == PageBy::LabelOption)
                out << QStringLiteral("--page-label=") + pageText;
            else if (by == PageBy::PageOption)
                out << QStringLiteral("--page") << pageText;
            else if (by == PageBy::PageEqualsOption)
                out << QStringLiteral("--page=") + pageText;
            continue;
        }
        if (w == QLatin1String("%f") || w == QLatin1String("%F") || w == QLatin1String("%u") || w == QLatin1String("%U")) {
            if (!placed)
                putFile(w == QLatin1String("%u") || w == QLatin1String("%U"));
            continue;
        }
        // Other field codes stand for nothing here.
        if (w.size() == 2 && w[0] == QLatin1Char('%') && w[1] != QLatin1Char('%'))
            continue;
        // A literal "%%" in an entry stands for one percent sign.
        out << QString(w).replace(QStringLiteral("%%"), QStringLiteral("%"));
    }
    // An Exec line with no file code, such as "xpdf", gets the file last, as a path.
    if (!placed)
        putFile(false);
    return out;
}

QString desktopPdfViewer()
{
    // Defaults in every list are searched before added associations in any list, so a system
    // default beats a user's added association.
    if (const QString exec = associated(QStringLiteral("Default Applications")); !exec.isEmpty())
        return exec;
    if (const QString exec = associated(QStringLiteral("Added Associations")); !exec.isEmpty())
        return exec;
    // mimeinfo.cache is read per applications folder, in folder order, as the third source.
    for (const QString &folder : applicationFolders())
        for (const auto &[type, ids] : groupLines(QDir(folder).filePath(QStringLiteral("mimeinfo.cache")),
                                                  QStringLiteral("MIME Cache")))
            if (type == kPdfType)
                if (const QString exec = firstRunnable(ids); !exec.isEmpty())
                    return exec;
    // Each fallback gives the Exec line "name %f", so pdfViewerCommand puts the path where %f
    // stands.
    for (const char *viewer : {"evince", "okular", "atril", "xreader", "zathura", "qpdfview", "mupdf", "xpdf", "firefox",
                               "firefox-esr", "chromium"})
        if (!QStandardPaths::findExecutable(QLatin1String(viewer)).isEmpty())
            return QLatin1String(viewer) + QStringLiteral(" %f");
    return QString();
}

ViewerStart openPdfAtPage(const QString &file, int page, Processes &processes)
{
    // The viewer is looked up afresh on each call, reading every list again.
    const QString exec = desktopPdfViewer();
    if (exec.isEmpty())
        return ViewerStart::NoViewer;
    QStringList command = pdfViewerCommand(exec, file, page);
    // An exec holding only env settings gives an empty command and counts as no viewer.
    if (command.isEmpty())
        return ViewerStart::NoViewer;
    // The program is split off because startDetached takes it apart from its arguments; a false
    // result becomes Failed.
    const QString program = command.takeFirst();
    return processes.startDetached(program, command) ? ViewerStart::Started : ViewerStart::Failed;
}

} // namespace tambril
