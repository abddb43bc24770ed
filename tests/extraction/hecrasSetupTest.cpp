/*
 * Tests the HEC-RAS setup against a settings store kept in a temporary folder. Each case writes
 * HEC-RAS settings under the name derived from the program path, runs setupHecrasReport or
 * createReport on a project file, then reads back the keys, the messages shown and the processes
 * started. The fixture creates the program and project files empty before each test, so only their
 * existence matters. A key that is not there reads as "<absent>", which tells an unwritten key
 * from an empty value.
 */
#include "extraction/hecrasSetup.h"
#include "shell/appState.h"
#include "support/testSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace tambril;

namespace {

// A settings store in a temporary folder, a project file, and HEC-RAS's settings name.
struct HecrasSetupTest : ::testing::Test {
    // Declared first because the initializers of store, program and project below use dir.path(),
    // and members are initialized in declaration order.
    QTemporaryDir dir;
    QSettingsStore store{dir.path() + "/settings"};
    RecordingProcesses processes;
    RecordingUi ui;
    QString program = dir.path() + "/HEC/RAS/ras.exe";
    // Must follow program, which it is derived from.
    QString app = hecrasSettingsName(program);
    QString project = dir.path() + "/river.prj";

    void SetUp() override
    {
        QDir().mkpath(dir.path() + "/HEC/RAS");
        // Opening for writing creates each file empty; the setup needs the project file to exist.
        for (const QString &f : {program, project}) {
            QFile file(f);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
    void put(const QString &section, const QString &key, const QString &value)
    {
        ASSERT_TRUE(store.write(app, section, key, value));
    }
    QString get(const QString &section, const QString &key)
    {
        return store.read(app, section, key).value_or(QStringLiteral("<absent>"));
    }
    // Always uses the fixture's program and settings name; a test that needs another name calls
    // setupHecrasReport directly.
    void run(const QString &projectFile) { setupHecrasReport(program, app, projectFile, store, processes, ui); }
};

} // namespace

TEST(HecrasSettingsName, IsTheProgramPathUpToExe)
{
    // The name is the path cut before its first ".exe" in either case, so "C:\tools.exe\ras.exe"
    // gives "C:\tools"; a path with no ".exe" gives an empty name.
    const std::pair<QString, QString> cases[] = {
        {"D:\\HEC-RAS\\3.1.3\\ras.exe", "D:\\HEC-RAS\\3.1.3\\ras"},
        {"C:\\HEC\\RAS\\ras.exe", "C:\\HEC\\RAS\\ras"},
        {"C:\\HEC\\RAS\\RAS.EXE", "C:\\HEC\\RAS\\RAS"},
        {"C:\\tools.exe\\ras.exe", "C:\\tools"},
        {"/opt/hec/ras", ""},
        {"", ""},
    };
    for (const auto &[path, name] : cases)
        EXPECT_EQ(hecrasSettingsName(path), name) << path.toStdString();
}

TEST_F(HecrasSetupTest, KeepsOtherUsersTablesAfterTheProgramsOwn)
{
    put("User Defined Tables", "Number of Tables", "2");
    // An existing table whose first field is TAMBRIL is replaced by the program's table in Table1,
    // and the count stays 2 rather than growing.
    put("User Defined Tables", "Table1", "TAMBRIL,9,2,2");
    put("User Defined Tables", "Table2", "MINE,3,2,2,5,2,6,2");
    run(project);
    EXPECT_EQ(get("User Defined Tables", "Number of Tables"), "2");
    EXPECT_EQ(get("User Defined Tables", "Table1"), kTambrilUserTable);
    EXPECT_EQ(get("User Defined Tables", "Table2"), "MINE,3,2,2,5,2,6,2");
    EXPECT_EQ(get("User Defined Tables", "Table3"), "<absent>");

    // Twice in a row leaves one copy of the program's table.
    run(project);
    EXPECT_EQ(get("User Defined Tables", "Number of Tables"), "2");
    EXPECT_EQ(get("User Defined Tables", "Table1"), kTambrilUserTable);
    EXPECT_EQ(get("User Defined Tables", "Table2"), "MINE,3,2,2,5,2,6,2");
    EXPECT_TRUE(ui.messages.empty()) << ui.messageTexts().join("|").toStdString();
    // Each run starts the program once.
    EXPECT_EQ(processes.started, QStringList({program, program}));
}

TEST_F(HecrasSetupTest, TablesKeepTheirNumberedOrderPastNine)
{
    put("User Defined Tables", "Number of Tables", "11");
    for (int i = 1; i <= 11; ++i)
        put("User Defined Tables", QString("Table%1").arg(i), i == 5 ? QString("TAMBRIL,10") : QString("T%1,1,2,2").arg(i));
    run(project);
    EXPECT_EQ(get("User Defined Tables", "Number of Tables"), "11");
    EXPECT_EQ(get("User Defined Tables", "Table1"), kTambrilUserTable);
    QStringList others;
    for (int i = 2; i <= 11; ++i)
        others << get("User Defined Tables", QString("Table%1").arg(i)).section(',', 0, 0);
    EXPECT_EQ(others, QStringList({"T1", "T2", "T3", "T4", "T6", "T7", "T8", "T9", "T10", "T11"}));
}

TEST_F(HecrasSetupTest, CountThatOverstatesTheTablesListsOnlyThoseThatExist)
{
    // The count claims 4, but only Table1 exists, so the result is 2: the program's table plus
    // MINE.
    put("User Defined Tables", "Number of Tables", "4");
    put("User Defined Tables", "Table1", "MINE,1,2,2");
    run(project);
    EXPECT_EQ(get("User Defined Tables", "Number of Tables"), "2");
    EXPECT_EQ(get("User Defined Tables", "Table2"), "MINE,1,2,2");
    EXPECT_EQ(get("User Defined Tables", "Table3"), "<absent>");
}

TEST_F(HecrasSetupTest, WithoutUserTablesOneTableIsWrittenAndTheProjectIsTheLast)
{
    // Because Program Defaults already exists here, Profile Table Order is written; compare the
    // test below, where it is not.
    put("Program Defaults", "Default Units", "English");
    run(project);
    EXPECT_EQ(get("User Defined Tables", "Number of Tables"), "1");
    EXPECT_EQ(get("User Defined Tables", "Table1"), kTambrilUserTable);
    EXPECT_EQ(get("Project", "Project1"), project);
    EXPECT_EQ(get("Projects", "Project1"), project);
    EXPECT_EQ(get("Program Defaults", "Open Last project on Startup"), "True");
    EXPECT_EQ(get("Program Defaults", "Profile Table Order"), "0");
}

TEST_F(HecrasSetupTest, ChosenProjectComesFirstFollowedByThreeEarlierOnes)
{
    const QString a = "C:\\A.prj", c = "C:\\C.prj", d = "C:\\D.prj", e = "C:\\E.prj";
    put("Project", "Project1", a);
    // Project2 is the chosen project in upper case; it counts as the same project and is not
    // listed again.
    put("Project", "Project2", project.toUpper());
    put("Project", "Project3", c);
    put("Project", "Project4", d);
    put("Project", "Project5", e);
    // Result: the chosen project, then A, C and D; E falls off because the list keeps four.
    run(project);
    for (const char *section : {"Project", "Projects"}) {
        EXPECT_EQ(get(section, "Project1"), project) << section;
        EXPECT_EQ(get(section, "Project2"), a) << section;
        EXPECT_EQ(get(section, "Project3"), c) << section;
        EXPECT_EQ(get(section, "Project4"), d) << section;
    }
    EXPECT_EQ(get("Projects", "Project5"), "<absent>");
}

TEST_F(HecrasSetupTest, ReportOptionsAndTableDefaults)
{
    // Set to 1 beforehand, it is reset to 0; PF Plot Node Name is not created.
    put("Table Defaults", "PF Plot Profile Name", "1");
    put("Report Options", "Plan", "0");
    run(project);
    const std::pair<const char *, const char *> expected[] = {
        {"#PF", "1"},          {"PF Table1", "TAMBRIL"},     {"Detailed", "0,0,0,0,0,0,"},
        {"Plan", "-1"},        {"Flow", "0"},                {"Geom", "-1"},
        {"Summary Mann", "0"}, {"Summary Reach Len", "-1"}, {"Summary Cont Exp", "0"},
        {"Border Boxes", "1"}, {"Error Warnings Notes", "False"}};
    for (const auto &[key, value] : expected)
        EXPECT_EQ(get("Report Options", key), value) << key;
    EXPECT_EQ(get("Table Defaults", "PF Plot Profile Name"), "0");
    EXPECT_EQ(get("Table Defaults", "PF Plot Node Name"), "<absent>");
    // Program Defaults was not there before: no table order is written.
    EXPECT_EQ(get("Program Defaults", "Profile Table Order"), "<absent>");
}

TEST_F(HecrasSetupTest, RefusesMissingProjectAndPathWithoutExe)
{
    put("Report Options", "Plan", "0");
    // A missing project file and an empty settings name each give a warning and change nothing:
    // Plan stays 0 and no program is started.
    run(dir.path() + "/absent.prj");
    setupHecrasReport(program, QString(), project, store, processes, ui);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, "Project file is missing...");
    EXPECT_EQ(ui.messages[0].icon, Icon::Warning);
    EXPECT_EQ(ui.messages[1].text, "Invalid HECRAS path...");
    EXPECT_EQ(ui.messages[1].icon, Icon::Warning);
    EXPECT_EQ(get("Report Options", "Plan"), "0");
    EXPECT_TRUE(processes.started.isEmpty());
}

TEST_F(HecrasSetupTest, WithoutSettingsHecrasIsStartedToWriteThem)
{
    // With no sections stored under the settings name, HEC-RAS is started and sent keystrokes, and
    // nothing is written to the store.
    run(project);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Can't open the HECRAS registry.\r\nTAMBRIL will try to create one.\r\n"
                                   "Then you need to extract data again.");
    EXPECT_EQ(ui.messages[0].icon, Icon::Error);
    EXPECT_EQ(processes.started, QStringList{program});
    EXPECT_EQ(processes.keystrokes, QStringList{"%{F}{x}"});
    EXPECT_FALSE(store.sections(app).has_value()) << "nothing may be written";
}

TEST_F(HecrasSetupTest, CreateReportUsesTheStoredProgram)
{
    AppState state;
    state.model.hecrasProjectFile = project;

    // With no program stored, createReport only asks for one.
    createReport(state.model.hecrasProjectFile, state.settings, store, processes, ui);
    ASSERT_EQ(ui.messageTexts(), QStringList{"Please specify HECRAS program using setup program."});
    EXPECT_EQ(ui.messages[0].icon, Icon::Information);

    // Once the program path is stored under TAMBRIL/TAMBRIL/HECRAS, createReport loads it into
    // settings.hecrasProgram and runs the setup. The message count staying at 1 shows that this
    // second call shows no message.
    ASSERT_TRUE(store.write("TAMBRIL", "TAMBRIL", "HECRAS", program));
    put("Report Options", "Plan", "0");
    createReport(state.model.hecrasProjectFile, state.settings, store, processes, ui);
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(state.settings.hecrasProgram, program);
    EXPECT_EQ(get("Report Options", "Plan"), "-1");
    EXPECT_EQ(processes.started, QStringList{program});
}
