// The file the desktop program is started on: its kind decides what opens it.
#include "shell/startFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tambril;

TEST(StartFile, TheKindOfTheFileDecidesWhatOpensIt)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QDir dir(folder.path());
    const std::pair<const char *, QByteArray> files[] = {
        {"creek.prj", "Proj Title=Willow Creek\r\nCurrent Plan=p01\r\n"},
        {"CREEK2.PRJ", "Proj Title=Upper\r\n"},
        {"map.prj", "PROJCS[\"NAD83 / Texas Central\",GEOGCS[\"NAD83\"]]"},
        {"empty.prj", ""},
        {"creek.p01.hdf", "\x89HDF\r\n\x1a\n"},
        {"creek.P12.HDF", "\x89HDF\r\n\x1a\n"},
        {"other.hdf", "\x89HDF\r\n\x1a\n"},
        {"run.dat", "T1 run\r\n"},
        {"saved.mdb", "SQLite format 3"},
        {"sheets.dxf", "0\r\nSECTION\r\n"},
        {"drawing.DWG", "AC1015"},
        {"notes.txt", "text"},
        {"creek.rep", "report"},
    };
    for (const auto &[name, bytes] : files) {
        QFile f(dir.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size()) << name;
    }
    ASSERT_TRUE(dir.mkpath(QStringLiteral("a folder.prj")));

    struct Case {
        const char *given;
        StartAction action;
        int modelKind;
        const char *message;
    };
    const Case cases[] = {
        {"creek.prj", StartAction::OpenModel, HecRasProject, ""},
        {"CREEK2.PRJ", StartAction::OpenModel, HecRasProject, ""},
        {"creek.p01.hdf", StartAction::OpenModel, HecRasProject, ""},
        {"creek.P12.HDF", StartAction::OpenModel, HecRasProject, ""},
        {"run.dat", StartAction::OpenModel, Hec2DataFile, ""},
        {"saved.mdb", StartAction::OpenModel, ProjectDatabase, ""},
        {"sheets.dxf", StartAction::OpenDrawing, NoModel, ""},
        {"drawing.DWG", StartAction::OpenDrawing, NoModel, ""},
        {"map.prj", StartAction::Refuse, NoModel, "TAMBRIL cannot open this kind of file."},
        {"empty.prj", StartAction::Refuse, NoModel, "TAMBRIL cannot open this kind of file."},
        {"other.hdf", StartAction::Refuse, NoModel, "TAMBRIL cannot open this kind of file."},
        {"notes.txt", StartAction::Refuse, NoModel, "TAMBRIL cannot open this kind of file."},
        {"creek.rep", StartAction::Refuse, NoModel, "TAMBRIL cannot open this kind of file."},
        {"a folder.prj", StartAction::Refuse, NoModel, "TAMBRIL cannot open this kind of file."},
        {"gone.prj", StartAction::Refuse, NoModel, "The file to open does not exist."},
        {"gone.dxf", StartAction::Refuse, NoModel, "The file to open does not exist."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.given);
        const QString path = dir.filePath(QString::fromUtf8(c.given));
        const StartFile f = startFileOf({path});
        EXPECT_EQ(f.action, c.action);
        EXPECT_EQ(f.message, QString::fromUtf8(c.message));
        if (c.action == StartAction::Refuse) {
            // The person is told which file.
            EXPECT_TRUE(f.detail.contains(QDir::toNativeSeparators(path))) << f.detail.toStdString();
        } else {
            EXPECT_EQ(f.path, path);
            EXPECT_EQ(f.modelKind, c.modelKind);
        }
    }

    // A name relative to the current folder is made absolute.
    const QString here = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    const StartFile relative = startFileOf({QStringLiteral("creek.prj")});
    QDir::setCurrent(here);
    EXPECT_EQ(relative.action, StartAction::OpenModel);
    EXPECT_EQ(relative.path, dir.filePath(QStringLiteral("creek.prj")));

    // Nothing given, nothing to do; more than one file, none opened.
    EXPECT_EQ(startFileOf({}).action, StartAction::Nothing);
    const StartFile two = startFileOf({dir.filePath(QStringLiteral("creek.prj")), dir.filePath(QStringLiteral("run.dat"))});
    EXPECT_EQ(two.action, StartAction::Refuse);
    EXPECT_EQ(two.message, QStringLiteral("TAMBRIL opens one file at a time."));
    EXPECT_TRUE(two.detail.contains(QStringLiteral("run.dat")));
}
