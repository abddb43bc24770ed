#include "base/ui.h"
#include "platform/settings.h"
#include "support/testSupport.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tambril;

namespace {

struct SettingsFixture : ::testing::Test {
    QTemporaryDir dir;
    QSettingsStore store{dir.path()};
    Settings settings;

    QString touch(const QString &name)
    {
        const QString p = QDir(dir.path()).filePath(name);
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return p;
    }
    QString stored(const QString &section, const QString &key)
    {
        return store.read(kAppName, section, key).value_or(QStringLiteral("<absent>"));
    }
    void storeFiles(const QStringList &files)
    {
        for (int k = 0; k < 4; ++k)
            store.write(kAppName, kMainSection, QStringLiteral("File%1").arg(k + 1), files.value(k, QStringLiteral("no")));
    }
    QStringList storedFiles()
    {
        QStringList out;
        for (int k = 1; k <= 4; ++k)
            out << stored(kMainSection, QStringLiteral("File%1").arg(k));
        return out;
    }
};

} // namespace

TEST_F(SettingsFixture, FirstReadCreatesNineteenKeysSetToNo)
{
    ASSERT_TRUE(readSettings(settings, store));
    QSettings ini(store.fileFor(kAppName), QSettings::IniFormat);
    ini.beginGroup(kMainSection);
    QStringList main = ini.childKeys();
    ini.endGroup();
    ini.beginGroup(kEditorSection);
    QStringList editor = ini.childKeys();
    ini.endGroup();
    main.sort(Qt::CaseInsensitive);
    editor.sort(Qt::CaseInsensitive);
    EXPECT_EQ(main, (QStringList{"DefaultDir", "File1", "File2", "File3", "File4", "HEC2", "HECRAS", "PrinterDir",
                                 "PrinterName", "PrinterSize"}));
    EXPECT_EQ(editor, (QStringList{"File1", "File2", "File3", "File4", "PrinterDir", "PrinterName", "PrinterSize",
                                   "xOFF", "yOFF"}));
    for (const QString &k : main)
        EXPECT_EQ(stored(kMainSection, k), "no");
    EXPECT_TRUE(settings.hecrasProgram.isEmpty()); // missing keys leave the values alone
}

TEST_F(SettingsFixture, PresentKeysAreReadWhateverTheirCase)
{
    store.write(kAppName, kMainSection, QStringLiteral("hecras"), QStringLiteral("/opt/hec/ras.exe"));
    store.write(kAppName, kEditorSection, QStringLiteral("xOff"), QStringLiteral("0.25in"));
    store.write(kAppName, kEditorSection, QStringLiteral("yOFF"), QStringLiteral("junk"));
    ASSERT_TRUE(readSettings(settings, store));
    EXPECT_EQ(settings.hecrasProgram, "/opt/hec/ras.exe");
    EXPECT_DOUBLE_EQ(settings.printOffsetX, 0.25);
    EXPECT_DOUBLE_EQ(settings.printOffsetY, 0.0);
}

TEST_F(SettingsFixture, RecentFileOrders)
{
    const QString a = touch("a.prj"), b = touch("b.prj"), c = touch("c.prj"), d = touch("d.prj"), e = touch("e.prj");

    // All unset (as start-up leaves a clean machine): only File1 is stored.
    ASSERT_TRUE(readSettings(settings, store));
    ASSERT_TRUE(recordRecentFile(a, settings, store));
    EXPECT_EQ(storedFiles(), (QStringList{a, "no", "no", "no"}));
    // A, then B, then A.
    recordRecentFile(b, settings, store);
    recordRecentFile(a, settings, store);
    EXPECT_EQ(storedFiles().mid(0, 2), (QStringList{a, b}));

    // A B C D all existing, opening E gives E A B C.
    storeFiles({a, b, c, d});
    recordRecentFile(e, settings, store);
    EXPECT_EQ(storedFiles(), (QStringList{e, a, b, c}));

    // With C deleted: E A B D.
    storeFiles({a, b, c, d});
    QFile::remove(c);
    recordRecentFile(e, settings, store);
    EXPECT_EQ(storedFiles(), (QStringList{e, a, b, d}));

    // The menu lists the existing files, numbered as access keys.
    storeFiles({e, c, a, "no"});
    const auto captions = recentFileCaptions(settings, store);
    ASSERT_TRUE(captions.has_value());
    EXPECT_EQ(*captions, (QStringList{"&1. " + e, "&2. " + a}));
    EXPECT_EQ(recentFileFromCaption(captions->at(1)), a);
}

TEST_F(SettingsFixture, EditorListIsKeptApart)
{
    const QString a = touch("a.dxf");
    recordRecentFile(a, settings, store, RecentList::Editor);
    EXPECT_EQ(stored(kEditorSection, "File1"), a);
    EXPECT_EQ(settings.editorRecentFiles[0], a);
    EXPECT_EQ(stored(kMainSection, "File1"), "<absent>");
}

TEST(SettingsStoreFailure, AnUnwritableStoreFailsTheRead)
{
    QTemporaryDir dir;
    const QString blocker = QDir(dir.path()).filePath("file");
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    QSettingsStore store(blocker + "/below"); // a folder below a plain file cannot be made
    Settings s;
    EXPECT_FALSE(readSettings(s, store));
    EXPECT_FALSE(recentFileCaptions(s, store).has_value());
}

// OK of the setup dialog: what is stored for each pair of fields, and what is refused.
TEST_F(SettingsFixture, ProgramSetupStoresThreeKeysOrRefuses)
{
    const QString ras = touch(QStringLiteral("ras.exe"));
    const QString hec2 = QDir::toNativeSeparators(QDir(dir.path()).filePath(QStringLiteral("hec2.exe")));
    struct Case {
        QString program, folder;
        SetupOutcome outcome;
        QString hecras, defaultDir, message;
    };
    const Case cases[] = {
        {ras, QString(), SetupOutcome::Stored, ras, QStringLiteral("No"), QString()},
        {QString(), dir.path(), SetupOutcome::Stored, QStringLiteral("No"), dir.path(), QString()},
        {dir.path() + QStringLiteral("/gone.exe"), dir.path(), SetupOutcome::ProgramNotFound, QStringLiteral("<absent>"),
         QStringLiteral("<absent>"), QStringLiteral("Can not find HECRAS program you specified.")},
        {ras, dir.path() + QStringLiteral("/gone"), SetupOutcome::FolderNotFound, QStringLiteral("<absent>"),
         QStringLiteral("<absent>"), QStringLiteral("Can not find DEFAULT Directory you specified.")},
    };
    for (const Case &c : cases) {
        QTemporaryDir own;
        QSettingsStore fresh(own.path());
        Settings s;
        RecordingUi ui;
        EXPECT_EQ(acceptProgramSetup(s, fresh, dir.path(), c.program, c.folder, ui), c.outcome) << c.program.toStdString();
        EXPECT_EQ(fresh.read(kAppName, kMainSection, QStringLiteral("HECRAS")).value_or(QStringLiteral("<absent>")), c.hecras);
        EXPECT_EQ(fresh.read(kAppName, kMainSection, QStringLiteral("DefaultDir")).value_or(QStringLiteral("<absent>")),
                  c.defaultDir);
        if (c.outcome == SetupOutcome::Stored) {
            EXPECT_EQ(fresh.read(kAppName, kMainSection, QStringLiteral("HEC2")), hec2);
        }
        EXPECT_EQ(ui.messageTexts().join(QLatin1Char('|')), c.message);
    }
}

// The batch program's settings in memory answer as an INI file below a folder does, step by step:
// names compared without regard to case and kept as first written, removed keys gone, sections
// unknown until the application has any.
TEST(MemorySettingsStore, AnswersAsTheIniFiles)
{
    QTemporaryDir dir;
    QSettingsStore ini(dir.path());
    MemorySettingsStore memory;
    const QString app = QStringLiteral("TAMBRIL"), other = QStringLiteral("HEC-RAS");
    const QString main = QStringLiteral("Main"), editor = QStringLiteral("Editor");
    auto same = [&](const char *step) {
        EXPECT_EQ(memory.read(app, main, "hecras"), ini.read(app, main, "hecras")) << step;
        EXPECT_EQ(memory.read(app, "MAIN", "File1"), ini.read(app, "MAIN", "File1")) << step;
        EXPECT_EQ(memory.read(app, editor, "xOFF"), ini.read(app, editor, "xOFF")) << step;
        EXPECT_EQ(memory.sections(app), ini.sections(app)) << step;
        EXPECT_EQ(memory.sections(other), ini.sections(other)) << step;
        EXPECT_EQ(memory.keys(app, "main"), ini.keys(app, "main")) << step;
        EXPECT_EQ(memory.keys(app, editor), ini.keys(app, editor)) << step;
    };
    same("empty");
    SettingsStore *const both[] = {&ini, &memory};
    for (SettingsStore *s : both) {
        EXPECT_TRUE(s->write(app, main, "HECRAS", "/opt/ras.exe"));
        EXPECT_TRUE(s->write(app, main, "File1", "a.prj"));
    }
    same("two keys");
    for (SettingsStore *s : both) {
        EXPECT_TRUE(s->write(app, "main", "hecRAS", "/usr/ras.exe")); // the stored spelling stays
        EXPECT_TRUE(s->write(app, editor, "xOFF", "0.25"));
    }
    same("rewritten");
    for (SettingsStore *s : both) {
        EXPECT_TRUE(s->remove(app, "MAIN", "file1"));
        EXPECT_TRUE(s->remove(app, editor, "xoff"));
        EXPECT_TRUE(s->remove(app, editor, "gone"));
    }
    same("removed");

    // Start-up's first read over the memory store leaves what it leaves in the INI file.
    Settings fromIni, fromMemory;
    QTemporaryDir fresh;
    QSettingsStore freshIni(fresh.path());
    MemorySettingsStore freshMemory;
    ASSERT_TRUE(readSettings(fromIni, freshIni));
    ASSERT_TRUE(readSettings(fromMemory, freshMemory));
    for (const QString &section : {kMainSection, kEditorSection})
        for (const QString &key : freshIni.keys(kAppName, section))
            EXPECT_EQ(freshMemory.read(kAppName, section, key), freshIni.read(kAppName, section, key)) << key.toStdString();
    EXPECT_EQ(freshMemory.sections(kAppName), freshIni.sections(kAppName));
}
