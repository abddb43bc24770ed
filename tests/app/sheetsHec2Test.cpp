// tambril-sheets given a HEC-2 data file: with HEC-2's output run elsewhere (--hec2-output), and
// with HEC-2 run from the program's folder and waited for; the DXF read back by ezdxf.
#include "database/database.h"
#include "extraction/projectFiles.h"
#include "support/modelNotes.h"
#include "support/testSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

using namespace tambril;
using namespace tambril::test;

namespace {

QString hec2Data(const QString &name)
{
    return dataPath(QStringLiteral("hec2/") + name);
}

// "errors N" of ezdxf's audit and the layers of model space; empty when ezdxf is not there.
QStringList readBack(const QString &dxf)
{
    static const char *const script = R"py(
import sys
try:
    import ezdxf
except ImportError:
    sys.exit(0)
doc = ezdxf.readfile(sys.argv[1])
print("errors", len(doc.audit().errors))
print(" ".join(sorted({e.dxf.layer for e in doc.modelspace()})))
)py";
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script), dxf});
    EXPECT_TRUE(py.waitForFinished(120000));
    return QString::fromUtf8(py.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

} // namespace

TEST(SheetsHec2, EachDeckWithItsOutputGivesSheets)
{
    const struct {
        const char *name;
        int workingRows;
        const char *layer; // a structure layer the sheets must have; "" for none
    } cases[] = {{"plain", 4, ""}, {"bridge", 5, "BRIDGE"}, {"culvert", 7, "CULVERT"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString name = QLatin1String(c.name);
        const QString dxf = dir.filePath("sheets.dxf"), mdb = dir.filePath("project.mdb");
        const ProgramOutcome o = runProgram(binaryPath("tambril-sheets"),
                                            {hec2Data(name + ".dat"), "--hec2-output", hec2Data(name + ".out"), "--dxf",
                                             dxf, "--save-db", mdb, "--quiet"});
        ASSERT_EQ(o.code, 0) << o.err.toStdString();
        EXPECT_TRUE(withoutModelNotes(o.err).isEmpty()) << o.err.toStdString();
        EXPECT_TRUE(o.out.contains(dxf)) << o.out.toStdString();
        db::Database d = db::Database::open(mdb);
        EXPECT_EQ(d.scalar("SELECT COUNT(*) FROM [Working]").toInt(), c.workingRows);

        const QStringList lines = readBack(dxf);
        if (lines.isEmpty())
            GTEST_SKIP() << "ezdxf is not installed for /usr/bin/python3; the DXF was not read back";
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines[0], "errors 0");
        EXPECT_TRUE(lines[1].split(' ').contains("STREAM")) << lines[1].toStdString();
        if (*c.layer) {
            EXPECT_TRUE(lines[1].split(' ').contains(QLatin1String(c.layer))) << lines[1].toStdString();
        }
    }
}

TEST(SheetsHec2, HecTwoIsRunFromTheProgramFolderAndWaitedFor)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the stand-in for HEC-2 is a shell script";
#else
    // The program beside a stand-in for HEC-2 that checks its command line and writes the output.
    QTemporaryDir program, work;
    for (const char *file : {"tambril-sheets", "tambril.mdb"}) {
        ASSERT_TRUE(QFile::copy(binaryPath(QLatin1String(file)), program.filePath(QLatin1String(file))));
        QFile(program.filePath(QLatin1String(file)))
            .setPermissions(QFileDevice::ExeOwner | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    QFile hec2(program.filePath("hec2"));
    ASSERT_TRUE(hec2.open(QIODevice::WriteOnly));
    hec2.write("#!/bin/sh\n"
               "[ \"$1 $2 $3\" = \"INPUT=TMP.DAT OUTPUT=TMP.OUT TAPE95=TMP.T95\" ] && [ -f TMP.DAT ] || exit 3\n"
               "[ -z \"$TAMBRIL_TEST_HEC2_OUTPUT\" ] || cp \"$TAMBRIL_TEST_HEC2_OUTPUT\" TMP.OUT\n"
               "[ -n \"$TAMBRIL_TEST_HEC2_HANGS\" ] && sleep 600\n"
               "exit \"${TAMBRIL_TEST_HEC2_EXIT:-0}\"\n");
    hec2.close();
    hec2.setPermissions(QFileDevice::ExeOwner | QFileDevice::ReadOwner);

    // HEC-2's exit code is said with the program's path; without output the run stops there, with
    // the output file it is read (before, exit code 7 came out as "reading HEC-2 input/output file.").
    const QString shown = program.filePath("hec2");
    const struct {
        const char *output; // "" when HEC-2 writes none
        const char *exit;
        bool hangs; // HEC-2 never returns: stopped at a time limit of one second
        int code;
        QString says;
    } cases[] = {
        {"bridge.out", "0", false, 0, ""},
        {"noheader.out", "0", false, 1, "Extracting HEC-2 output file."},
        {"", "7", false, 1, "error: HEC-2 (" + shown + ") ended with exit code 7 and wrote no output."},
        {"", "7", false, 1, "/TMP.OUT: No such file or directory"},
        {"bridge.out", "7", false, 0, "warning: HEC-2 (" + shown + ") ended with exit code 7; its output is read as far as it goes."},
        {"bridge.out", "0", true, 1, "error: HEC-2 (" + shown + ") did not finish within 1 seconds and was stopped; its output is not read."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.output) + " exit " + c.exit);
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TAMBRIL_TEST_HEC2_OUTPUT", *c.output ? hec2Data(QLatin1String(c.output)) : QString());
        env.insert("TAMBRIL_TEST_HEC2_EXIT", QLatin1String(c.exit));
        if (c.hangs)
            env.insert("TAMBRIL_TEST_HEC2_HANGS", "1");
        run.setProcessEnvironment(env);
        const QString dxf = work.filePath(QLatin1String(c.output) + c.exit + (c.hangs ? "-hangs.dxf" : ".dxf"));
        QStringList arguments = {hec2Data("bridge.dat"), "--dxf", dxf, "--quiet"};
        if (c.hangs)
            arguments << "--hec2-time-limit" << "1";
        run.start(program.filePath("tambril-sheets"), arguments);
        ASSERT_TRUE(run.waitForFinished(120000));
        const QString err = QString::fromLocal8Bit(run.readAllStandardError());
        EXPECT_EQ(run.exitCode(), c.code) << err.toStdString();
        EXPECT_TRUE(err.contains(c.says)) << err.toStdString();
        EXPECT_EQ(QFileInfo::exists(dxf), c.code == 0);
    }

    // Without a HEC-2 program the run says where it looked.
    const ProgramOutcome missing = runProgram(binaryPath("tambril-sheets"), {hec2Data("bridge.dat"), "--dxf", work.filePath("x.dxf")});
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(missing.err.contains("Can not find (" + QFileInfo(binaryPath("tambril-sheets")).path() + "/HEC2.EXE) file."))
        << missing.err.toStdString();
#endif
}
