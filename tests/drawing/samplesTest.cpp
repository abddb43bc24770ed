// A folder of DXF samples read by the drawing document and by ezdxf: small drawings ezdxf makes for
// each figure kind and release, the sheets of the bundled sample and of the real HEC-RAS projects,
// and the DXF twins of the shared fixtures. Both readers must see the same figures per kind and
// layer, the same blocks and layers and, where no font is involved, the same extents; a drawing the
// document saves unchanged must read the same again, in the document and in ezdxf.
#include "drawing/drawingWriter.h"
#include "drawingTestSupport.h"
#include "support/testSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tambril;
using namespace tambril::drawing;
using tambril::test::EzdxfInfo;

namespace {

// Builds the sample files once for the whole suite in a temporary folder and keeps ezdxf's reading
// of each in infos_, which every test walks. SetUpTestSuite runs before any test's SetUp. When
// ezdxf is absent it builds nothing, and SetUp skips each test before the null infos_ is touched.
class DrawingSamples : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!test::haveEzdxf())
            return;
        folder_ = new QTemporaryDir;
        // ezdxf writes its own samples under the folder's ezdxf subfolder and reports on each one.
        infos_ = new std::vector<EzdxfInfo>(test::ezdxfSamples(QDir(folder_->path()).filePath(QStringLiteral("ezdxf"))));
        // The other files are gathered first and then read by ezdxf in one call at the end.
        QStringList others;
        others << test::sampleSheets(QDir(folder_->path()).filePath(QStringLiteral("sample")));
        // The benchmark's drawing, small: what tools/gendrawing writes is read by ezdxf too.
        const QString generated = QDir(folder_->path()).filePath(QStringLiteral("generated.dxf"));
        int code = 0;
        // tools/gendrawing is run with /usr/bin/python3 to write 3000 entities on 20 layers into
        // generated.dxf.
        const QString out = test::runProgram(QStringLiteral("/usr/bin/python3"),
                                             {tambril::test::sourcePath(QStringLiteral("tools/gendrawing")), QStringLiteral("--entities"),
                                              QStringLiteral("3000"), QStringLiteral("--layers"), QStringLiteral("20"),
                                              QStringLiteral("--out"), generated},
                                             120000, &code);
        EXPECT_EQ(code, 0) << out.toStdString();
        others << generated;
        // Real projects and fixture twins are added only where a path is found.
        for (const test::RealProject &p : test::realProjects())
            if (!p.path().isEmpty())
                others << test::realProjectSheets(p.path(), QDir(folder_->path()).filePath(QStringLiteral("real")));
        for (const char *twin : {"dwg/sample_AC1015_ascii.dxf", "dwg/sample_AC1018_ascii.dxf", "dwg/sample_AC1032_ascii.dxf"})
            if (!test::fixturesPath(QLatin1String(twin)).isEmpty())
                others << test::fixturesPath(QLatin1String(twin));
        // Drops any empty path the helpers returned, so that ezdxf is given only files.
        others.removeAll(QString());
        for (const EzdxfInfo &info : test::ezdxfRead(others))
            infos_->push_back(info);
    }
    static void TearDownTestSuite()
    {
        // delete on a null pointer does nothing, so this also holds when the suite built nothing.
        // Deleting folder_ removes the temporary folder together with the files in it.
        delete infos_;
        delete folder_;
        infos_ = nullptr;
        folder_ = nullptr;
    }
    void SetUp() override
    {
        if (!test::haveEzdxf())
            GTEST_SKIP() << "ezdxf (python3-ezdxf for /usr/bin/python3) is absent";
        // At least 60 readings are needed, so that a short run of ezdxf cannot pass with almost
        // nothing compared.
        ASSERT_GE(infos_->size(), 60u) << "ezdxf made too few samples";
    }
    // Copies saved by SavedUnchangedTheyReadTheSame go here under their samples' file names, apart
    // from the samples themselves.
    static QString savedFolder() { return QDir(folder_->path()).filePath(QStringLiteral("saved")); }

    // Owned by the suite: created in SetUpTestSuite, deleted in TearDownTestSuite, and null
    // whenever ezdxf is absent.
    static QTemporaryDir *folder_;
    static std::vector<EzdxfInfo> *infos_;
};

QTemporaryDir *DrawingSamples::folder_ = nullptr;
std::vector<EzdxfInfo> *DrawingSamples::infos_ = nullptr;

// Reads ezdxf's box as [x0, y0, x1, y1]. An array of any other size gives a default Box.
Box boxOf(const QJsonValue &v)
{
    const QJsonArray a = v.toArray();
    if (a.size() != 4)
        return {};
    return Box(a[0].toDouble(), a[1].toDouble(), a[2].toDouble(), a[3].toDouble());
}

std::string name(const EzdxfInfo &info)
{
    return QFileInfo(info.file()).fileName().toStdString();
}

} // namespace

TEST_F(DrawingSamples, ReadAsEzdxfReadsThem)
{
    // Counts the files whose extents were compared, so the check cannot pass by skipping every
    // file.
    int exactCompared = 0;
    for (const EzdxfInfo &info : *infos_) {
        SCOPED_TRACE(name(info));
        ASSERT_FALSE(info.json.contains(QStringLiteral("error"))) << info.json.value(QStringLiteral("error")).toString().toStdString();
        // Each file must read with the same counts per kind and layer, blocks, table layers,
        // release and figures as ezdxf reports.
        const auto doc = test::readOrFail(info.file());
        ASSERT_TRUE(doc);
        EXPECT_EQ(test::countsOf(*doc), info.counts());
        EXPECT_EQ(test::blocksOf(*doc), info.blocks());
        EXPECT_EQ(test::tableLayersOf(*doc), info.layers());
        EXPECT_EQ(QString::fromLatin1(doc->release()), info.json.value(QStringLiteral("acadver")).toString());
        const QString figures = test::compareFigures(test::figuresOf(*doc), info.figures());
        EXPECT_TRUE(figures.isEmpty()) << figures.toStdString();
        const Box theirs = boxOf(info.json.value(QStringLiteral("extents")));
        const Box ours = doc->extents();
        // Files ezdxf does not mark exact are compared on everything but their extents.
        if (!info.json.value(QStringLiteral("exact")).toBool())
            continue;
        // Without text, extents agree within curve flattening.
        ASSERT_FALSE(theirs.isEmpty());
        // A small fixed allowance is widened by a millionth of the larger side. For example, a
        // drawing 100000 units across gets 0.02 + 0.1 = 0.12.
        const double tolerance = 0.02 + 1e-6 * std::max(theirs.width(), theirs.height());
        EXPECT_NEAR(ours.x0, theirs.x0, tolerance);
        EXPECT_NEAR(ours.y0, theirs.y0, tolerance);
        EXPECT_NEAR(ours.x1, theirs.x1, tolerance);
        EXPECT_NEAR(ours.y1, theirs.y1, tolerance);
        ++exactCompared;
    }
    EXPECT_GT(exactCompared, 30);
}

TEST_F(DrawingSamples, TextsSitAtTheirAlignmentPoints)
{
    // Fonts differ between the two readers, so the boxes are compared in units of their own size:
    // where the alignment point lies across and up the text's box.
    int compared = 0;
    for (const EzdxfInfo &info : *infos_) {
        if (!QFileInfo(info.file()).fileName().startsWith(QLatin1String("text_alignments")))
            continue;
        SCOPED_TRACE(name(info));
        const auto doc = test::readOrFail(info.file());
        ASSERT_TRUE(doc);
        const QJsonArray texts = info.json.value(QStringLiteral("texts")).toArray();
        for (const QJsonValue &v : texts) {
            const QJsonObject t = v.toObject();
            const QString align = t.value(QStringLiteral("align")).toString();
            // ALIGNED and FIT text is stretched between two points, so it has no single alignment
            // point to compare.
            if (align == QLatin1String("ALIGNED") || align == QLatin1String("FIT"))
                continue;
            SCOPED_TRACE(align.toStdString());
            const QJsonArray at = t.value(QStringLiteral("at")).toArray();
            const QPointF anchor(at[0].toDouble(), at[1].toDouble());
            const Box theirs = boxOf(t.value(QStringLiteral("box")));
            const Entity *ours = nullptr;
            // The text is found by its string. If two texts share a string, the last one is
            // compared.
            for (const Entity &e : doc->entities)
                if (e.type == EntityType::Text && e.as<TextGeom>().text == t.value(QStringLiteral("text")).toString())
                    ours = &e;
            ASSERT_TRUE(ours);
            const Box box = doc->entityBox(*ours);
            // Where the point lies across the box, as a fraction of its width: 0 at the left edge,
            // 0.5 in the middle, 1 at the right.
            const auto across = [&](const Box &b) { return (anchor.x() - b.x0) / b.width(); };
            EXPECT_NEAR(across(box), across(theirs), 0.02);
            // Up the box, the distance from the point to the top is compared in drawing units, not
            // as a fraction.
            EXPECT_NEAR(box.y1 - anchor.y(), theirs.y1 - anchor.y(), 0.02) << "cap line above the point";
            ++compared;
        }
    }
    EXPECT_GE(compared, 40);
}

TEST_F(DrawingSamples, SavedUnchangedTheyReadTheSame)
{
    QDir().mkpath(savedFolder());
    QStringList saved;
    // Maps each saved file's name to ezdxf's reading of the sample it was saved from, so the
    // second reading can be matched with the first.
    std::map<QString, const EzdxfInfo *> original;
    for (const EzdxfInfo &info : *infos_) {
        SCOPED_TRACE(name(info));
        const auto doc = test::readOrFail(info.file());
        ASSERT_TRUE(doc);
        const QString target = QDir(savedFolder()).filePath(QFileInfo(info.file()).fileName());
        QString error;
        // Each sample is saved unchanged under its own file name in the saved folder.
        ASSERT_TRUE(saveDrawing(*doc, target, &error)) << error.toStdString();
        // In the document: the same figures, tables, blocks and extents.
        const auto again = test::readOrFail(target);
        ASSERT_TRUE(again);
        EXPECT_EQ(test::countsOf(*again), test::countsOf(*doc));
        EXPECT_EQ(test::blocksOf(*again), test::blocksOf(*doc));
        EXPECT_EQ(test::tableLayersOf(*again), test::tableLayersOf(*doc));
        EXPECT_EQ(again->release(), doc->release());
        EXPECT_EQ(again->extents(), doc->extents());
        ASSERT_EQ(again->entities.size(), doc->entities.size());
        // The figures keep their order, so each figure's box is compared with the one at the same
        // place.
        for (size_t i = 0; i < doc->entities.size(); ++i)
            EXPECT_EQ(again->entityBox(again->entities[i]), doc->entityBox(doc->entities[i])) << "figure " << i;
        // Every line of the new file ends in CR LF.
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // As many LF as CR LF means no line ends in a bare LF.
        EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
        saved << target;
        original[QFileInfo(target).fileName()] = &info;
    }
    // In ezdxf, read strictly: the same as the original.
    const std::vector<EzdxfInfo> after = test::ezdxfRead(saved);
    ASSERT_EQ(after.size(), size_t(saved.size()));
    for (const EzdxfInfo &info : after) {
        SCOPED_TRACE(name(info));
        ASSERT_FALSE(info.json.contains(QStringLiteral("error"))) << info.json.value(QStringLiteral("error")).toString().toStdString();
        const EzdxfInfo &before = *original[QFileInfo(info.file()).fileName()];
        EXPECT_EQ(info.counts(), before.counts());
        EXPECT_EQ(info.blocks(), before.blocks());
        EXPECT_EQ(info.layers(), before.layers());
        EXPECT_EQ(info.json.value(QStringLiteral("acadver")), before.json.value(QStringLiteral("acadver")));
        const QString figures = test::compareFigures(info.figures(), before.figures());
        EXPECT_TRUE(figures.isEmpty()) << figures.toStdString();
        // ezdxf's audit must find no more to report in the saved file than in the sample it came
        // from.
        EXPECT_LE(info.json.value(QStringLiteral("audit")).toInt(), before.json.value(QStringLiteral("audit")).toInt());
    }
}
