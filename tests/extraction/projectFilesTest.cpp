// Reading a HEC-RAS project's project, plan and flow files, and the project-database check.

#include "extraction/projectFiles.h"
#include "support/testSupport.h"

#include "database/schema.h"
#include "platform/nativePaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <limits>

namespace tambril {
namespace {

// A project folder of the test's own: files written as given, with CR LF line ends.
class ProjectFolder {
public:
    // Each LF is turned into CR LF before writing. The full path is returned so it can become
    // m.currentFile or be compared with the model's paths.
    QString write(const QString &name, const QByteArray &text)
    {
        const QString path = dir_.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The replace works on a copy because text is const.
        f.write(QByteArray(text).replace("\n", "\r\n"));
        return path;
    }
    QString path(const QString &name) const { return dir_.filePath(name); }

private:
    // Deleted with every file in it when the ProjectFolder goes out of scope.
    QTemporaryDir dir_;
};

// The plan, geometry, flow and report paths all come from the project path with its three-letter
// extension replaced. The titles, the profile count and the nine-line description are read from
// the files themselves.
TEST(OpenHecRasFile, realProjectG109)
{
    TAMBRIL_REQUIRE_FIXTURES("hecras/G109/G109_00_00.prj");
    OpenModel m;
    m.currentFile = test::fixturesPath("hecras/G109/G109_00_00.prj");
    RecordingUi ui;
    EXPECT_EQ(OpenHecRasFile(m, ui), HecRasOpenResult::Ok);
    EXPECT_TRUE(ui.messages.empty());
    // base keeps the dot before the extension, so base + "p01" is the plan file's path.
    const QString base = m.currentFile.left(m.currentFile.size() - 3);
    EXPECT_EQ(m.planFile, base + "p01");
    EXPECT_EQ(m.geometryFile, base + "g01");
    EXPECT_EQ(m.flowFile, base + "f03");
    EXPECT_EQ(m.reportFile, base + "rep");
    EXPECT_EQ(m.projectTitle, "G109-00-00");
    EXPECT_EQ(m.planTitle, "FEMA Effective June 2007");
    EXPECT_EQ(m.flowTitle, "FEMA Effective June 2007");
    EXPECT_EQ(m.geometryTitle, "G109-00-00 June 2007");
    EXPECT_EQ(m.profileCount, 4);
    // The description keeps CR LF between its lines, so splitting on CR LF gives the nine lines
    // back.
    const QStringList description = m.projectDescription.split("\r\n");
    ASSERT_EQ(description.size(), 9);
    EXPECT_EQ(description.first(), "San Jacinto");
    EXPECT_EQ(description.last(), "STATUS Final Submittal");
}

// P155's project file has an upper-case extension; its report is "P155-00-00.rep" all the same.
TEST(OpenHecRasFile, realProjectP155WithUpperCaseExtension)
{
    TAMBRIL_REQUIRE_FIXTURES("hecras/P155/P155-00-00.PRJ");
    OpenModel m;
    m.currentFile = test::fixturesPath("hecras/P155/P155-00-00.PRJ");
    RecordingUi ui;
    EXPECT_EQ(OpenHecRasFile(m, ui), HecRasOpenResult::Ok);
    // The report is checked on disk, since its extension's letter case differs from the project
    // file's.
    EXPECT_TRUE(QFileInfo::exists(m.reportFile)) << m.reportFile.toStdString();
    EXPECT_TRUE(m.planFile.endsWith("P155-00-00.p04"));
    EXPECT_TRUE(m.flowFile.endsWith("P155-00-00.f01"));
    EXPECT_EQ(m.profileCount, 4);
}

// Each case leaves one file missing or unsuitable. Every failure gives exactly one message and
// sets profileCount back to 0.
TEST(OpenHecRasFile, failuresSayWhatIsMissing)
{
    struct Case {
        const char *what;
        const char *project, *plan, *flow;
        bool geometry;
        HecRasOpenResult result;
        const char *message;
        Icon icon;
    };
    // A steady plan naming g01 and f01. The unsteady case instead names a flow file u01.
    const char *steadyPlan = "Plan Title=Base\nGeom File=g01\nFlow File=f01\n";
    const char *flow = "Flow Title=Flows\nNumber of Profiles= 3 \n";
    // The old flow file case has a "Profiles=" line but no "Number of Profiles=" line.
    const Case cases[] = {
        {"plan missing", "Current Plan=p02\n", nullptr, nullptr, true, HecRasOpenResult::PlanMissing,
         "The current Plan File is missing.", Icon::Error},
        {"unsteady flow", "Current Plan=p01\n", "Geom File=g01\nFlow File=u01\n", nullptr, true,
         HecRasOpenResult::UnsteadyFlow,
         "WARNING: TAMBRIL can only analyze projects with steady flow data files.\n"
         "Please select a project with steady flow data file.",
         Icon::Warning},
        {"flow missing", "Current Plan=p01\n", steadyPlan, nullptr, true, HecRasOpenResult::FlowMissing,
         "The current Flow File is missing.", Icon::Error},
        {"geometry missing", "Current Plan=p01\n", steadyPlan, flow, false, HecRasOpenResult::GeometryMissing,
         "The current Geometry File is missing.", Icon::Error},
        {"old flow file", "Current Plan=p01\n", steadyPlan, "Flow Title=Old\nProfiles=3\n", true,
         HecRasOpenResult::OldFlowFile, "You may have used old version of HECRAS flow file.", Icon::None},
    };
    for (const Case &c : cases) {
        ProjectFolder folder;
        OpenModel m;
        m.currentFile = folder.write("river.prj", c.project);
        // A null plan or flow text, or a false geometry flag, leaves that file out of the folder.
        if (c.plan)
            folder.write("river.p01", c.plan);
        if (c.flow)
            folder.write("river.f01", c.flow);
        if (c.geometry)
            folder.write("river.g01", "Geom Title=Ground\n");
        // profileCount starts at 9 so the test sees a failed open reset it to 0.
        m.profileCount = 9;
        RecordingUi ui;
        EXPECT_EQ(OpenHecRasFile(m, ui), c.result) << c.what;
        ASSERT_EQ(ui.messages.size(), 1u) << c.what;
        EXPECT_EQ(ui.messages[0].text, QString::fromLatin1(c.message)) << c.what;
        EXPECT_EQ(ui.messages[0].icon, c.icon) << c.what;
        EXPECT_EQ(m.profileCount, 0) << c.what;
        // An unsteady plan also empties the model's plan and flow paths.
        if (c.result == HecRasOpenResult::UnsteadyFlow) {
            EXPECT_EQ(m.planFile, QString()) << "the project globals are emptied";
            EXPECT_EQ(m.flowFile, QString());
        }
    }
}

// HEC-RAS on Windows names the project's files in whatever letter case; the file on disk is found
// when its exact name is not there.
TEST(OpenHecRasFile, filesNamedInAnotherLetterCase)
{
    struct Case {
        const char *project, *planLine, *plan, *flow, *geometry, *report;
    };
    // The first case writes every name upper-case except the geometry's base name. The second
    // names plan P02 while the file is "p02", and mixes case in the geometry's and report's names.
    const Case cases[] = {
        {"RIVER.PRJ", "Current Plan=p01\n", "RIVER.P01", "RIVER.F01", "river.G01", "RIVER.REP"},
        {"river.prj", "Current Plan=P02\n", "river.p02", "river.f01", "River.g01", "river.Rep"},
    };
    for (const Case &c : cases) {
        ProjectFolder folder;
        OpenModel m;
        m.currentFile = folder.write(c.project, c.planLine);
        folder.write(c.plan, "Plan Title=Base\nGeom File=g01\nFlow File=f01\n");
        folder.write(c.flow, "Flow Title=Flows\nNumber of Profiles= 2\n");
        folder.write(c.geometry, "Geom Title=Ground\n");
        folder.write(c.report, "report\n");
        RecordingUi ui;
        EXPECT_EQ(OpenHecRasFile(m, ui), HecRasOpenResult::Ok) << c.project;
        EXPECT_TRUE(ui.messages.empty()) << c.project;
        // The model holds each file's name as it is on disk, not as the project spelled it.
        EXPECT_EQ(m.planFile, folder.path(c.plan));
        EXPECT_EQ(m.flowFile, folder.path(c.flow));
        EXPECT_EQ(m.geometryFile, folder.path(c.geometry));
        EXPECT_EQ(m.reportFile, folder.path(c.report));
        EXPECT_EQ(m.geometryTitle, "Ground");
        EXPECT_EQ(m.profileCount, 2);
    }
}

// The HEC-RAS example projects whose plan and flow files carry upper-case extensions.
TEST(OpenHecRasFile, realExampleProjectsWithUpperCaseExtensions)
{
    // Each example project must open with no message, and its plan, flow and geometry paths must
    // be files on disk.
    for (const char *name : {"JUNCTION", "MULTCULV", "MULTOPEN", "TWINPIPE"}) {
        const QString rel = QStringLiteral("hecras-examples/%1/%1.prj").arg(QLatin1String(name));
        TAMBRIL_REQUIRE_FIXTURES(rel);
        OpenModel m;
        m.currentFile = test::fixturesPath(rel);
        RecordingUi ui;
        EXPECT_EQ(OpenHecRasFile(m, ui), HecRasOpenResult::Ok) << name;
        // On failure, the messages are joined with " | " into the test output.
        EXPECT_TRUE(ui.messages.empty()) << name << ": " << ui.messageTexts().join(" | ").toStdString();
        for (const QString &file : {m.planFile, m.flowFile, m.geometryFile})
            EXPECT_TRUE(QFileInfo(file).isFile()) << file.toStdString();
        EXPECT_GT(m.profileCount, 0) << name;
    }
}

// A file of the project that is there but cannot be what it should be is named and said so,
// instead of being taken for a missing plan.
TEST(OpenHecRasFile, folderEmptyOrBinaryFilesAreNamed)
{
    // The length is passed because the bytes hold NULs, and without it the array would stop at the
    // first one.
    const QByteArray binary("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0", 20);
    // Each case spoils one of the four files in one way: a folder of its name, an empty file,
    // non-text bytes, or CR-only line ends. The other files are written whole.
    const struct {
        const char *file; // the one that is damaged
        const char *form; // folder, empty or binary
        const char *says;
    } cases[] = {
        {"river.prj", "empty", "The project file %1 is empty."},
        {"river.prj", "binary", "The project file %1 is not a text file."},
        {"river.prj", "folder", "The project file %1 is a folder, not a file."},
        {"river.p01", "folder", "The plan file %1 is a folder, not a file."},
        {"river.p01", "empty", "The plan file %1 is empty."},
        {"river.f01", "binary", "The flow file %1 is not a text file."},
        {"river.g01", "empty", "The geometry file %1 is empty."},
        {"river.g01", "folder", "The geometry file %1 is a folder, not a file."},
        // Lines ended by CR alone read as one line: the project's plan, the plan's files and the
        // flow file's profile count are not found in it.
        {"river.prj", "cr", "The project file %1 has lines ended by CR alone; HEC-RAS writes CR LF."},
        {"river.p01", "cr", "The plan file %1 has lines ended by CR alone; HEC-RAS writes CR LF."},
        {"river.f01", "cr", "The flow file %1 has lines ended by CR alone; HEC-RAS writes CR LF."},
        {"river.g01", "cr", "The geometry file %1 has lines ended by CR alone; HEC-RAS writes CR LF."},
    };
    for (const auto &c : cases) {
        ProjectFolder folder;
        const std::pair<const char *, const char *> files[] = {
            {"river.prj", "Current Plan=p01\n"},
            {"river.p01", "Plan Title=Base\nGeom File=g01\nFlow File=f01\n"},
            {"river.f01", "Flow Title=Flows\nNumber of Profiles= 2\n"},
            {"river.g01", "Geom Title=Ground\n"},
        };
        for (const auto &[name, text] : files) {
            if (QLatin1String(name) != QLatin1String(c.file))
                folder.write(name, text);
            else if (QLatin1String(c.form) == QLatin1String("folder"))
                ASSERT_TRUE(QDir().mkpath(folder.path(name)));
            else if (QLatin1String(c.form) == QLatin1String("cr"))
                folder.write(name, QByteArray(text).replace('\n', '\r'));
            else
                folder.write(name, QLatin1String(c.form) == QLatin1String("empty") ? QByteArray() : binary);
        }
        OpenModel m;
        m.currentFile = folder.path("river.prj");
        RecordingUi ui;
        EXPECT_EQ(OpenHecRasFile(m, ui), HecRasOpenResult::FileUnusable) << c.file << " " << c.form;
        ASSERT_EQ(ui.messages.size(), 1u) << c.file << " " << c.form;
        // The message names the spoiled file with native separators in place of %1.
        EXPECT_EQ(ui.messages[0].text, QString::fromLatin1(c.says).arg(QDir::toNativeSeparators(folder.path(c.file))));
        EXPECT_EQ(ui.messages[0].icon, Icon::Error);
        if (QLatin1String(c.form) == QLatin1String("cr")) {
            // For CR-only files, the detail tells at which byte the first line ends.
            EXPECT_TRUE(ui.messages[0].detail.startsWith("its first line ends at byte ")) << ui.messages[0].detail.toStdString();
        }
        EXPECT_EQ(m.profileCount, 0);
    }
}

// A project in a folder whose name is Latin-1 bytes (not UTF-8), as copied from a Windows disk:
// it opens through the path made of its bytes, and a message names the folder readably.
TEST(OpenHecRasFile, projectInAFolderNamedInLatin1)
{
    QTemporaryDir dir;
    // The folder name appends the raw bytes \xED and \xE9 to the encoded temporary path, so it is
    // not valid UTF-8.
    const test::NativeFolder native(QFile::encodeName(dir.path()) + "/R\xEDo Caf\xE9");
    ASSERT_TRUE(native.made());
    const QByteArray &folder = native.path();
    // Records a failure naming the file when a write through the byte path does not succeed.
    auto write = [&](const char *name, const char *text) { ASSERT_TRUE(native.write(name, text)) << name; };
    write("river.prj", "Proj Title=Latin\r\nCurrent Plan=p01\r\n");
    write("river.P01", "Plan Title=Base\r\nGeom File=g01\r\nFlow File=f01\r\n");
    write("river.f01", "Flow Title=Flows\r\nNumber of Profiles= 3\r\n");
    write("river.g01", "Geom Title=Ground\r\n");

    OpenModel m;
    // The project path is made from the bytes, so the open goes through the folder as it is on
    // disk.
    m.currentFile = pathFromNativeBytes(folder + "/river.prj");
    RecordingUi ui;
    ASSERT_EQ(OpenHecRasFile(m, ui), HecRasOpenResult::Ok) << ui.messageTexts().join(" | ").toStdString();
    EXPECT_EQ(m.projectTitle, "Latin");
    EXPECT_EQ(m.geometryTitle, "Ground");
    EXPECT_EQ(m.profileCount, 3);
    EXPECT_TRUE(m.planFile.endsWith("/river.P01"));

    // Emptying the geometry file makes the next open fail. Its message shows the Latin-1 folder
    // name as readable text, with í and é.
    write("river.g01", "");
    RecordingUi empty;
    EXPECT_EQ(OpenHecRasFile(m, empty), HecRasOpenResult::FileUnusable);
    ASSERT_EQ(empty.messages.size(), 1u);
    EXPECT_EQ(empty.messages[0].text,
              "The geometry file " + dir.path() + QString::fromUtf8("/R\u00edo Caf\u00e9/river.g01 is empty."));
}

// Titles are trimmed of blanks, and a blank after "=" in the plan and file-extension lines is
// ignored. An empty line inside the description is kept.
TEST(OpenHecRasFile, descriptionTitlesAndExtensionsWrittenWithABlank)
{
    ProjectFolder folder;
    OpenModel m;
    m.currentFile = folder.write("river.prj", "Proj Title=  Mill Creek  \nBEGIN DESCRIPTION:\nline one\n\nline three\n"
                                              "END DESCRIPTION:\nCurrent Plan= p03 \n");
    // "Geom File= g02" wins over the later "Geom File=g09", so the first such line is the one
    // used.
    folder.write("river.p03", "Plan Title=\nGeom File= g02\nFlow File= f04\nGeom File=g09\n");
    folder.write("river.f04", "Flow Title=Design flows\nNumber of Profiles= 2 \n");
    folder.write("river.g02", "Geom Title=Surveyed 2004\n");
    RecordingUi ui;
    EXPECT_EQ(OpenHecRasFile(m, ui), HecRasOpenResult::Ok);
    EXPECT_EQ(m.projectTitle, "Mill Creek");
    EXPECT_EQ(m.projectDescription, "line one\r\n\r\nline three");
    EXPECT_EQ(m.planTitle, QString()) << "a title line shorter than 13 characters";
    EXPECT_EQ(m.geometryFile, folder.path("river.g02"));
    EXPECT_EQ(m.geometryTitle, "Surveyed 2004");
    EXPECT_EQ(m.flowTitle, "Design flows");
    EXPECT_EQ(m.profileCount, 2);
}

// A count no table can hold is refused when the project is opened, at once, naming the flow file
// and the limit; the limit is the engine's column limit less Water Elevation's other columns.
TEST(OpenHecRasFile, profileCountsBeyondTheTablesAreRefused)
{
    // The limit is the database engine's column limit less 27, which is 1973 under the usual limit
    // of 2000.
    const int most = schema::mostProfiles();
    EXPECT_EQ(most, db::Database::columnLimit() - 27);
    EXPECT_EQ(most, 1973) << "the engine of this build has another column limit than the usual 2000";
    const struct {
        QByteArray line;
        HecRasOpenResult result;
        int count;
    } cases[] = {
        {"Number of Profiles= 1e9", HecRasOpenResult::TooManyProfiles, 1000000000},
        {"Number of Profiles= 99999", HecRasOpenResult::TooManyProfiles, 99999},
        {"Number of Flows and Profiles and Boundary=1 2 2147483648 0", HecRasOpenResult::TooManyProfiles,
         std::numeric_limits<int>::max()},
        {"Number of Flows and Profiles and Boundary=1 2 1E+300 0", HecRasOpenResult::TooManyProfiles,
         std::numeric_limits<int>::max()},
        {"Number of Profiles= " + QByteArray::number(most + 1), HecRasOpenResult::TooManyProfiles, most + 1},
        {"Number of Profiles= " + QByteArray::number(most), HecRasOpenResult::Ok, most},
    };
    for (const auto &c : cases) {
        ProjectFolder folder;
        OpenModel m;
        m.currentFile = folder.write("river.prj", "Current Plan=p01\n");
        // A plan with no title line still opens.
        folder.write("river.p01", "Geom File=g01\nFlow File=f01\n");
        const QString flow = folder.write("river.f01", "Flow Title=Flows\n" + c.line + "\n");
        folder.write("river.g01", "Geom Title=Ground\n");
        RecordingUi ui;
        EXPECT_EQ(OpenHecRasFile(m, ui), c.result) << c.line.constData();
        EXPECT_EQ(m.profileCount, c.count) << c.line.constData();
        if (c.result == HecRasOpenResult::Ok) {
            EXPECT_TRUE(ui.messages.empty()) << ui.messageTexts().join(" | ").toStdString();
            continue;
        }
        ASSERT_EQ(ui.messages.size(), 1u) << c.line.constData();
        // The message names the flow file through displayPath with native separators, then the
        // count and the limit.
        EXPECT_EQ(ui.messages[0].text, QStringLiteral("The flow file %1 has %2 profiles: TAMBRIL's tables hold at most %3.")
                                           .arg(QDir::toNativeSeparators(displayPath(flow)))
                                           .arg(c.count)
                                           .arg(most))
            << c.line.constData();
        EXPECT_EQ(ui.messages[0].icon, Icon::Error);
    }
}

TEST(ReadProfileCount, flowFileForms)
{
    // The first "Number of Profiles=" line gives the count. Otherwise the third of exactly four
    // blank-separated parts of the "Number of Flows and Profiles and Boundary=" line gives it, and
    // 0 if neither line fits. Values are rounded half to even and held within int.
    const std::pair<const char *, int> cases[] = {
        {"Number of Profiles= 3 \n", 3},
        {"Flow Title=x\nNumber of Profiles=      12\nNumber of Profiles= 2\n", 12},
        {"Number of Flows and Profiles and Boundary=1 2 5 0\n", 5},
        {"Number of Flows and Profiles and Boundary=1  2 5 0\n", 0}, // two blanks give an empty part: five parts
        {"Number of Flows and Profiles and Boundary=1 2 5\n", 0},
        {"Number of Flows and Profiles and Boundary= 2 4 0\n", 4},   // the leading blank gives an empty first part
        {"Number of Profiles=2.5\n", 2},                             // rounded half to even
        {"Number of Profiles= 1e9\n", 1000000000},
        {"Number of Flows and Profiles and Boundary=1 2 -3e10 0\n", std::numeric_limits<int>::min()}, // held, not wrapped
        {"Profiles=3\n", 0},
        {"", 0},
    };
    for (const auto &[text, count] : cases) {
        ProjectFolder folder;
        EXPECT_EQ(readProfileCount(folder.write("river.f01", text)), count) << text;
    }
}

TEST(ReadProfileNames, flowFileForms)
{
    // Names follow "Profile Names=" split at commas, with blanks around each name dropped but
    // inner blanks and quotes kept. No such line gives an empty list.
    const std::pair<const char *, QStringList> cases[] = {
        {"Number of Profiles= 4 \nProfile Names=10PCT_10yr, 2PCT_50yr, 1PCT_100yr, 0.2PCT_500yr\n",
         {"10PCT_10yr", "2PCT_50yr", "1PCT_100yr", "0.2PCT_500yr"}},
        {"Profile Names= 1PCT_100yr,FW\n", {"1PCT_100yr", "FW"}},
        {"Profile Names=25 yr,100 yr,May '74 flood\n", {"25 yr", "100 yr", "May '74 flood"}},
        {"Number of Profiles= 2 \n", {}},
    };
    for (const auto &[text, names] : cases) {
        ProjectFolder folder;
        EXPECT_EQ(readProfileNames(folder.write("river.f01", text)), names) << text;
    }
    // Opening the G110 fixture project fills the model's profileNames from its flow file.
    TAMBRIL_REQUIRE_FIXTURES("hecras/G110/G110_00_00.prj");
    OpenModel m;
    m.currentFile = test::fixturesPath("hecras/G110/G110_00_00.prj");
    RecordingUi ui;
    ASSERT_EQ(OpenHecRasFile(m, ui), HecRasOpenResult::Ok);
    EXPECT_EQ(m.profileNames, QStringList({"1PCT_100yr", "FW"}));
}

// A project whose current plan is not there: the file looked for, and the plans and plan results
// files that are, so that one can be chosen.
TEST(OpenHecRasFile, aMissingPlanNamesWhatIsThere)
{
    const struct {
        const char *what;
        const char *project;
        QStringList files;
        const char *detail;
    } cases[] = {
        {"other plans and results", "Current Plan=p03\n", {"river.p01", "river.P02", "river.p01.hdf", "other.p04", "river.g01"},
         "river.prj names the current plan river.p03, which is not in %1. Plans there: river.p01, river.P02. Plan results "
         "files there, each of which can be opened in place of the project: river.p01.hdf."},
        {"no plan at all", "Current Plan=p03\n", {}, "river.prj names the current plan river.p03, which is not in %1. The "
                                                    "folder has no plan of the project."},
        {"no current plan named", "Proj Title=x\n", {"river.p01"},
         "river.prj names no current plan (its \"Current Plan=\" line). Plans there: river.p01."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ProjectFolder folder;
        OpenModel m;
        m.currentFile = folder.write("river.prj", c.project);
        for (const QString &f : c.files)
            folder.write(f, "Plan Title=x\n");
        RecordingUi ui;
        EXPECT_EQ(OpenHecRasFile(m, ui), HecRasOpenResult::PlanMissing);
        ASSERT_EQ(ui.messages.size(), 1u);
        // The headline is the same in every case; only the detail differs.
        EXPECT_EQ(ui.messages[0].text, "The current Plan File is missing.");
        EXPECT_EQ(ui.messages[0].detail,
                  QString::fromLatin1(c.detail).arg(QDir::toNativeSeparators(QFileInfo(m.currentFile).absolutePath())));
    }
}

// A project database must have the tables Working, work Header, Panel and Landmark. The backwater
// and backwaterline tables, with field x2, are added even to the database that is refused.
TEST(IsProjectDatabase, requiresTheFourTablesAndAddsTheBackwaterTables)
{
    QTemporaryDir dir;
    auto make = [&](const char *name, QStringList tables) {
        const QString path = dir.filePath(name);
        db::Database d = db::Database::create(path);
        for (const QString &t : tables)
            d.createTable(t, {db::Field{"x", db::FieldType::Single}});
        return path;
    };
    const QString full = make("full.mdb", {"Working", "work Header", "Panel", "Landmark"});
    const QString noLandmark = make("nolandmark.mdb", {"working", "work header", "panel"});
    EXPECT_TRUE(isProjectDatabase(full));
    EXPECT_FALSE(isProjectDatabase(noLandmark));
    for (const QString &path : {full, noLandmark}) {
        db::Database d = db::Database::open(path);
        EXPECT_TRUE(d.hasTable("backwater"));
        EXPECT_TRUE(d.hasField("backwaterline", "x2"));
    }
    // A path with no file and a file of plain text are both refused.
    EXPECT_FALSE(isProjectDatabase(dir.filePath("absent.mdb")));
    const QString text = dir.filePath("text.mdb");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a database at all, just some text long enough to look like a header............");
    f.close();
    EXPECT_FALSE(isProjectDatabase(text));
}

// A project database cut short or overwritten is refused before anything is read from or written
// to it, with a message naming the file as the person gave it; files that are not databases stay
// "not a database for the program".
TEST(IsProjectDatabase, damagedFilesAreRefusedNamingTheFile)
{
    QTemporaryDir dir;
    const QString sound = dir.filePath("sound.mdb");
    {
        // Six tables and 3000 rows make the file larger than sixteen 4096-byte pages, leaving room
        // to cut or overwrite whole pages.
        db::Database d = db::Database::create(sound);
        for (const char *t : {"Working", "work Header", "Panel", "Landmark", "backwater", "backwaterline"})
            d.createTable(t, {db::Field{"x", db::FieldType::Single}, db::Field{"label", db::FieldType::Text, 254}});
        auto tx = d.transaction();
        for (int i = 0; i < 3000; ++i)
            d.execute("INSERT INTO [Working] VALUES (?,?)", {double(i), QStringLiteral("section %1 of the reach").arg(i)});
        tx.commit();
    }
    QFile in(sound);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    in.close();
    ASSERT_GT(bytes.size(), 16 * 4096);
    QByteArray overwritten = bytes;
    // A 4096-byte run from the middle is replaced by zeros, so the file keeps its size.
    overwritten.replace(bytes.size() / 2, 4096, QByteArray(4096, '\0'));

    using Check = ProjectDatabaseCheck;
    const struct {
        const char *what;
        QByteArray bytes;
        Check::Kind kind;
    } cases[] = {
        {"sound", bytes, Check::ProjectDatabase},
        {"cut in half", bytes.left(bytes.size() / 2), Check::Damaged},
        {"last page missing", bytes.left(bytes.size() - 4096), Check::Damaged},
        {"cut inside its header", bytes.left(60), Check::Damaged},
        {"a page overwritten with zeros", overwritten, Check::Damaged},
        {"text", QByteArray("not a database at all, just some text long enough to look like a header").repeated(3),
         Check::NotProjectDatabase},
    };
    for (const auto &c : cases) {
        const QString path = dir.filePath("case.mdb");
        // The same file name is reused for each case, so the previous case's copy is removed
        // first.
        QFile::remove(path);
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.bytes);
        out.close();
        // shown is the name messages must use, kept apart from the copy's real path.
        const QString shown = "/home/someone/river project.mdb";
        RecordingUi ui;
        // acceptProjectDatabase reports through ui and returns true only for a sound database.
        // checkProjectDatabase takes no ui and returns the kind.
        EXPECT_EQ(acceptProjectDatabase(path, shown, ui), c.kind == Check::ProjectDatabase) << c.what;
        EXPECT_EQ(checkProjectDatabase(path).kind, c.kind) << c.what;
        if (c.kind == Check::ProjectDatabase) {
            EXPECT_TRUE(ui.messages.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(ui.messages.size(), 1u) << c.what;
        const RecordingUi::Message &m = ui.messages[0];
        EXPECT_EQ(m.icon, Icon::Error) << c.what;
        if (c.kind == Check::Damaged) {
            EXPECT_EQ(m.text, "The project database " + shown + " is damaged and cannot be opened.") << c.what;
            EXPECT_FALSE(m.detail.isEmpty()) << c.what;
            QFile back(path);
            ASSERT_TRUE(back.open(QIODevice::ReadOnly));
            // The bytes are read back after both calls and must match what was written.
            EXPECT_EQ(back.readAll(), c.bytes) << c.what << ": a damaged file is left as it was";
        } else {
            EXPECT_EQ(m.text, "This is not database for TAMBRIL program.") << c.what;
            EXPECT_TRUE(m.detail.startsWith(shown)) << c.what;
        }
        // The detail must not contain the temporary copy's path.
        EXPECT_FALSE(m.detail.contains(path)) << c.what << ": the copy's name stays hidden";
    }
}

// The last three characters are replaced whatever their case, keeping the dot, so ".PRJ" becomes
// ".p04".
TEST(ProjectSiblingFile, replacesTheLastThreeCharacters)
{
    EXPECT_EQ(projectSiblingFile("C:/data/river.prj", "rep"), "C:/data/river.rep");
    EXPECT_EQ(projectSiblingFile("/x/P155-00-00.PRJ", "p04"), "/x/P155-00-00.p04");
}

} // namespace
} // namespace tambril
