// The desktop's PDF viewer: the command that opens a file at a page in each viewer known, and the
// viewer found as the desktop finds it (the default application of the mimeapps.list files, the
// desktop entries' cache, a known viewer on the PATH), in folders of the test's own.
#include "platform/pdfViewer.h"
#include "platform/processes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace tambril;

// pdfViewerCommand turns a desktop entry's Exec line, a file and a page into an argument list.
// Known viewers get their own page option and the local path, even for %U. An Exec without a field
// code gets the file appended. An unknown viewer gets the file where its field code asks, as a
// path or as a file URL, with %i dropped and %% reduced to %. A page of 0 adds no page argument,
// and an empty Exec gives no command.
TEST(PdfViewer, CommandOpensTheFileAtThePage)
{
    const QString f = QStringLiteral("/usr/share/tambril/tambril.pdf");
    const QString url = QStringLiteral("file:///usr/share/tambril/tambril.pdf");
    struct Case {
        const char *exec;
        int page;
        QStringList command;
    };
    const Case cases[] = {
        {"evince %U", 12, {"evince", "--page-label=12", f}},
        {"atril %U", 2, {"atril", "--page-label=2", f}},
        {"okular %U", 3, {"okular", "--page", "3", f}},
        {"zathura %U", 3, {"zathura", "--page=3", f}},
        {"/usr/bin/mupdf %f", 3, {"/usr/bin/mupdf", f, "3"}},
        {"xpdf", 3, {"xpdf", f, "3"}}, // no field code: the file goes last
        {"qpdfview --unique %U", 3, {"qpdfview", "--unique", f + "#3"}},
        {"firefox %u", 3, {"firefox", url + "#page=3"}},
        {"env GDK_BACKEND=x11 evince %U", 3, {"env", "GDK_BACKEND=x11", "evince", "--page-label=3", f}},
        {"\"/opt/My Viewer/view\" --new %f", 3, {"/opt/My Viewer/view", "--new", f}}, // not known: at its start
        {"someviewer %i %U %%x", 3, {"someviewer", url, "%x"}},                      // the URL its entry asks for
        {"evince %U", 0, {"evince", f}},
        {"", 3, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.exec);
        // Each case runs on the same file path, so only the Exec line and the page change the
        // result.
        EXPECT_EQ(pdfViewerCommand(QString::fromUtf8(c.exec), f, c.page), c.command);
    }
}

namespace {

// The desktop's folders and PATH pointed at a temporary folder for the life of the object.
struct Desktop {
    // The temporary root and everything written under it are removed when the object is destroyed.
    QTemporaryDir root;
    // The previous values are restored by the destructor, so the redirected PATH and XDG folders
    // do not reach later tests.
    std::vector<std::pair<const char *, QByteArray>> saved;
    Desktop()
    {
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS", "PATH",
                                 "XDG_CURRENT_DESKTOP"})
            saved.emplace_back(name, qgetenv(name));
        qputenv("XDG_CONFIG_HOME", path("config").toLocal8Bit());
        qputenv("XDG_CONFIG_DIRS", path("etc").toLocal8Bit());
        qputenv("XDG_DATA_HOME", path("data").toLocal8Bit());
        qputenv("XDG_DATA_DIRS", path("share").toLocal8Bit());
        qputenv("PATH", path("bin").toLocal8Bit());
        // Empty, so that no desktop-specific mimeapps list is read unless a case sets one.
        qputenv("XDG_CURRENT_DESKTOP", "");
        // The config folders hold the mimeapps.list files, and the applications folders hold
        // desktop entries and mimeinfo.cache.
        for (const char *folder : {"config", "etc", "data/applications", "share/applications", "bin"})
            QDir().mkpath(path(folder));
    }
    ~Desktop()
    {
        for (const auto &[name, value] : saved)
            qputenv(name, value);
    }
    QString path(const char *relative) const { return QDir(root.path()).filePath(QString::fromUtf8(relative)); }
    void write(const char *relative, const QByteArray &text) const
    {
        QFile f(path(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Writes a shell script with owner execute permission into the redirected PATH, so that the
    // lookup finds the program under that name.
    void program(const char *name) const
    {
        const QString file = QDir(path("bin")).filePath(QString::fromUtf8(name));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nexit 0\n");
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // A minimal desktop entry that claims application/pdf with the given Exec line.
    void entry(const char *relative, const char *exec) const
    {
        write(relative, QByteArray("[Desktop Entry]\nType=Application\nName=Viewer\nExec=") + exec +
                            "\nMimeType=application/pdf;\n");
    }
};

} // namespace

TEST(PdfViewer, FoundAsTheDesktopFindsIt)
{
    struct Case {
        const char *what;
        std::function<void(Desktop &)> setUp;
        const char *exec;
    };
    // The cases cover the search order: nothing installed, a known viewer on the PATH, the
    // entries' cache, the user's default list, added associations, and a desktop's own list.
    const Case cases[] = {
        {"nothing installed", [](Desktop &) {}, ""},
        {"a known viewer on the PATH", [](Desktop &d) { d.program("okular"); }, "okular %f"},
        {"an entry of the desktop entries' cache",
         [](Desktop &d) {
             d.program("qpdfview");
             d.program("okular");
             d.entry("share/applications/qpdfview.desktop", "qpdfview --unique %U");
             d.write("share/applications/mimeinfo.cache", "[MIME Cache]\napplication/pdf=qpdfview.desktop;\n");
         },
         "qpdfview --unique %U"},
        {"the user's default, past an entry whose program is gone",
         [](Desktop &d) {
             d.program("evince");
             d.program("okular");
             // gone.desktop is listed first as default, but no program named "gone" is on PATH, so
             // the next default, evince, is chosen. The cache entry and the added association for
             // okular are not reached, and the text/plain default plays no part.
             d.entry("data/applications/gone.desktop", "gone %f");
             d.entry("share/applications/org.gnome.Evince.desktop", "evince %U");
             d.entry("share/applications/okular.desktop", "okular %U");
             d.write("share/applications/mimeinfo.cache", "[MIME Cache]\napplication/pdf=okular.desktop;\n");
             d.write("config/mimeapps.list", "[Added Associations]\napplication/pdf=okular.desktop;\n"
                                             "[Default Applications]\ntext/plain=okular.desktop\n"
                                             "application/pdf=gone.desktop;org.gnome.Evince.desktop;\n");
         },
         "evince %U"},
        {"an added association when no default is set",
         [](Desktop &d) {
             d.program("okular");
             d.entry("share/applications/okular.desktop", "okular %U");
             d.write("etc/mimeapps.list", "[Added Associations]\napplication/pdf=okular.desktop;\n");
         },
         "okular %U"},
        {"the current desktop's own list first",
         [](Desktop &d) {
             d.program("evince");
             d.program("okular");
             d.entry("share/applications/evince.desktop", "evince %U");
             d.entry("share/applications/okular.desktop", "okular %U");
             d.write("config/mimeapps.list", "[Default Applications]\napplication/pdf=evince.desktop\n");
             d.write("config/kde-mimeapps.list", "[Default Applications]\napplication/pdf=okular.desktop\n");
             // With KDE as the current desktop, kde-mimeapps.list is read before mimeapps.list.
             // The Desktop destructor restores the variable.
             qputenv("XDG_CURRENT_DESKTOP", "KDE");
         },
         "okular %U"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh Desktop per case, so that files and programs from one case cannot decide
        // another.
        Desktop desktop;
        c.setUp(desktop);
        EXPECT_EQ(desktopPdfViewer(), QString::fromUtf8(c.exec));
    }
}

TEST(PdfViewer, OpensTheManualAtAPageOrSaysThereIsNoViewer)
{
    Desktop desktop;
    RecordingProcesses processes;
    // No viewer can be found, so NoViewer is returned and no process is started.
    EXPECT_EQ(openPdfAtPage(QStringLiteral("/m/tambril.pdf"), 4, processes), ViewerStart::NoViewer);
    EXPECT_TRUE(processes.started.isEmpty());
    desktop.program("evince");
    EXPECT_EQ(openPdfAtPage(QStringLiteral("/m/tambril.pdf"), 4, processes), ViewerStart::Started);
    // The started command is evince's page option followed by the file, built as pdfViewerCommand
    // builds it.
    EXPECT_EQ(processes.started, QStringList{QStringLiteral("evince --page-label=4 /m/tambril.pdf")});
    // The recorder now reports that starting failed, which gives Failed rather than NoViewer.
    processes.startResult = false;
    EXPECT_EQ(openPdfAtPage(QStringLiteral("/m/tambril.pdf"), 4, processes), ViewerStart::Failed);
}
