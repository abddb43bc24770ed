// Saving what changed: new figures, new layers, changed properties and moved grips reach the file
// in the release it was read in, ezdxf reads the result strictly and sees the changes, LibreCAD
// renders the saved sheets; what a release cannot hold is asked about before a save loses it.
#include "base/ui.h"
#include "drawing/drawingWriter.h"
#include "drawing/figure.h"
#include "drawingTestSupport.h"
#include "support/testSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tambril;
using namespace tambril::drawing;

namespace {

// Returns the whole file, or an empty array when it cannot be opened, so a missing file never
// compares equal to content that is not empty.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Ids of the read figures that edit() recoloured, moved and erased, left at zero when the drawing
// has fewer than three, plus the ids of the added figures in the order they were added.
struct Changes {
    quint32 recoloured = 0, moved = 0, erased = 0;
    std::vector<quint32> added;
};

// The edits every drawing gets: a layer and a figure of each kind the canvas adds, a colour
// changed, a polyline vertex moved, a figure erased.
Changes edit(Document &doc, const QString &block)
{
    Changes c;
    // The new layer becomes the active one before any figure is added, so every added figure lands
    // on ADDED, which is where the first test later counts them by kind.
    doc.active.layer = doc.addLayer(QStringLiteral("ADDED"), 3);
    c.added.push_back(addLine(doc, {0, 0}, {10, 10}));
    c.added.push_back(addPolyline(doc, {{0, 0}, {5, 1}, {9, -2}}));
    // A closed triangle with a fill; the first test expects it to come back from the file as a
    // SOLID.
    c.added.push_back(addPolyline(doc, {{20, 0}, {21, 1}, {21, -1}, {20, 0}}, Fill{1, 0}));
    c.added.push_back(addCircle(doc, {3, 3}, 2));
    // Set before addText so that the text takes its top-left justification from the active
    // settings.
    doc.active.textHorizontal = JustifyLeft;
    doc.active.textVertical = JustifyTop;
    c.added.push_back(addText(doc, QStringLiteral("ADDED TEXT"), {1, 2}, 0.5));
    // The insert names a block given by the caller, because each source file holds a different
    // block.
    c.added.push_back(addInsert(doc, {30, 30}, block, 2, 2));
    // Of the figures read: the first recoloured, the second moved, the last erased.
    std::vector<quint32> read;
    // Only figures read from the file and lying in model space are candidates, taken in document
    // order, so the edits never fall on the figures just added.
    for (const Entity &e : doc.entities)
        if (!e.isNew() && !e.paperSpace)
            read.push_back(e.id);
    // With fewer than three read figures the three ids stay zero, and the first test's assertion
    // that all three are set then fails.
    if (read.size() < 3)
        return c;
    c.recoloured = read.front();
    c.moved = read[1];
    c.erased = read.back();
    Figure(doc, c.recoloured).setPenColour(3);
    // Grip 0 is shifted by (0.25, -0.5); moveGrips reports whether the move was made.
    EXPECT_TRUE(Figure(doc, c.moved).moveGrips({0}, {0.25, -0.5}));
    if (c.erased)
        doc.eraseEntity(c.erased);
    return c;
}

} // namespace

TEST(DrawingWriter, ChangesReachTheFileAndEzdxfSeesThem)
{
    if (!test::haveEzdxf())
        GTEST_SKIP() << "ezdxf (python3-ezdxf for /usr/bin/python3) is absent";
    QTemporaryDir dir;
    const std::vector<test::EzdxfInfo> samples = test::ezdxfSamples(dir.filePath(QStringLiteral("ezdxf")));
    struct Source {
        QString path, block;
    };
    // Source 0 is the sample sheets with their XSEC block, and the ezdxf samples named inserts_
    // follow, each holding SQUARE. That order is why index 0 in the ezdxf loop below is always the
    // sheets file.
    std::vector<Source> sources{{test::sampleSheets(dir.filePath(QStringLiteral("sheets"))), QStringLiteral("XSEC")}};
    for (const test::EzdxfInfo &s : samples)
        if (QFileInfo(s.file()).fileName().startsWith(QLatin1String("inserts_")))
            sources.push_back({s.file(), QStringLiteral("SQUARE")});
    ASSERT_EQ(sources.size(), 5u); // the sheets, R12, R2000, R2007, R2018

    QStringList saved;
    std::vector<std::vector<test::FigureSummary>> expected;
    for (const Source &source : sources) {
        SCOPED_TRACE(source.path.toStdString());
        auto doc = test::readOrFail(source.path);
        ASSERT_TRUE(doc);
        // Kept so the reread can show that the save wrote the file in the release it was read in.
        const QByteArray release = doc->release();
        const Changes changes = edit(*doc, source.block);
        ASSERT_TRUE(changes.recoloured && changes.moved && changes.erased);
        // Every edit here is one the source release can hold, so nothing should be listed for the
        // user to confirm.
        EXPECT_TRUE(unwritableParts(*doc).isEmpty()) << unwritableParts(*doc).join(QLatin1Char('\n')).toStdString();
        const QString target = dir.filePath(QStringLiteral("saved-") + QFileInfo(source.path).fileName());
        QString error;
        ASSERT_TRUE(saveDrawing(*doc, target, &error)) << error.toStdString();
        // A successful save clears the modified flag.
        EXPECT_FALSE(doc->modified());

        // Read again by the document: the same figures, the new ones where they were put.
        const auto again = test::readOrFail(target);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->release(), release);
        // Compares the reread figures with the edited document's figures; an empty string means
        // they match, otherwise it describes each difference.
        const QString same = test::compareFigures(test::figuresOf(*again), test::figuresOf(*doc));
        EXPECT_TRUE(same.isEmpty()) << same.toStdString();
        EXPECT_GE(again->layerIndex(QStringLiteral("ADDED")), 0);
        // The layer must also be a record in the layer table, not only a name carried by the
        // figures on it.
        EXPECT_TRUE(again->layers[size_t(again->layerIndex(QStringLiteral("ADDED")))].inTable);
        // The filled triangle is a SOLID; the text keeps its top-left alignment point.
        std::map<QString, int> added;
        for (const Entity &e : again->entities)
            if (again->layers[size_t(e.layer)].name == QLatin1String("ADDED"))
                ++added[QString::fromLatin1(dxfNameOf(e))];
        // AC1009 is the R12 release, which has no LWPOLYLINE, so there the open polyline must come
        // back as a POLYLINE.
        const QString polyline = release == "AC1009" ? QStringLiteral("POLYLINE") : QStringLiteral("LWPOLYLINE");
        EXPECT_EQ(added, (std::map<QString, int>{{QStringLiteral("LINE"), 1}, {polyline, 1}, {QStringLiteral("SOLID"), 1},
                                                  {QStringLiteral("CIRCLE"), 1}, {QStringLiteral("TEXT"), 1},
                                                  {QStringLiteral("INSERT"), 1}}));
        // Finds the added text by its string; with top justification the box's y1 lies at the
        // insertion y of 2.
        for (const Entity &e : again->entities)
            if (e.type == EntityType::Text && e.as<TextGeom>().text == QLatin1String("ADDED TEXT")) {
                const Figure f(*again, e.id);
                EXPECT_EQ(f.insertionPoint(), QPointF(1, 2));
                EXPECT_EQ(f.horizontalJustification(), JustifyLeft);
                EXPECT_EQ(f.verticalJustification(), JustifyTop);
                EXPECT_NEAR(f.textBox().y1, 2, 1e-9);
            }
        saved << target;
        // The expected figures come from the edited document rather than the reread one, so ezdxf
        // is held to what the user edited.
        expected.push_back(test::figuresOf(*doc));
    }

    // ezdxf reads every saved file strictly, finds nothing to audit that the source did not have,
    // and sees the same figures, colours and points as the document.
    const std::vector<test::EzdxfInfo> infos = test::ezdxfRead(saved);
    // ezdxfRead gives one result per saved file, in the same order, so index i pairs with saved[i]
    // and expected[i].
    ASSERT_EQ(infos.size(), size_t(saved.size()));
    for (size_t i = 0; i < infos.size(); ++i) {
        SCOPED_TRACE(saved[qsizetype(i)].toStdString());
        ASSERT_FALSE(infos[i].json.contains(QStringLiteral("error")))
            << infos[i].json.value(QStringLiteral("error")).toString().toStdString();
        const QString same = test::compareFigures(expected[i], infos[i].figures());
        EXPECT_TRUE(same.isEmpty()) << same.toStdString();
        EXPECT_TRUE(infos[i].layers().contains(QStringLiteral("ADDED")));
        // Index 0 is the sheets file, which ezdxf did not make, so only the others are held to an
        // audit with no findings.
        if (i > 0) { // the files ezdxf made pass its audit; so must the saved ones
            EXPECT_EQ(infos[i].json.value(QStringLiteral("audit")).toInt(), 0);
        }
    }
}

TEST(DrawingWriter, HandlesOfNewRecordsAreNewAndBelowTheSeed)
{
    if (!test::haveEzdxf())
        GTEST_SKIP() << "ezdxf (python3-ezdxf for /usr/bin/python3) is absent";
    QTemporaryDir dir;
    QString source;
    for (const test::EzdxfInfo &s : test::ezdxfSamples(dir.filePath(QStringLiteral("ezdxf"))))
        if (QFileInfo(s.file()).fileName() == QLatin1String("polylines_R2000.dxf"))
            source = s.file();
    auto doc = test::readOrFail(source);
    ASSERT_TRUE(doc);
    // The insert names a block that is not in the file; this test looks only at handles, not at
    // figures.
    edit(*doc, QStringLiteral("NOSUCHBLOCK"));
    const QString target = dir.filePath(QStringLiteral("handles.dxf"));
    ASSERT_TRUE(saveDrawing(*doc, target));
    // Every handle of a record once, all below $HANDSEED.
    QByteArray text = fileBytes(target);
    // Line ends are made uniform first, then the lines are read in pairs: the group code at an
    // even index and its value at the next odd index.
    text.replace("\r\n", "\n");
    const QList<QByteArray> lines = text.split('\n');
    QSet<quint64> handles;
    quint64 seed = 0;
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
        const QByteArray code = lines[i].trimmed();
        // The seed's value lies two lines below its name, after its own group code: name at i+1,
        // code at i+2, value at i+3. The extra i += 2 skips that pair so the seed is not read as a
        // handle.
        if (code == "9" && lines[i + 1] == "$HANDSEED") {
            seed = lines[i + 3].trimmed().toULongLong(nullptr, 16);
            i += 2;
            continue;
        }
        // Group 5 holds a record's handle and 105 the handle DIMSTYLE records use; each handle may
        // appear only once.
        if (code == "5" || code == "105") {
            const quint64 h = lines[i + 1].trimmed().toULongLong(nullptr, 16);
            EXPECT_FALSE(handles.contains(h)) << "handle " << std::hex << h << " twice";
            handles.insert(h);
        }
    }
    // A seed of zero means $HANDSEED was not found, and the below-seed check would then prove
    // nothing.
    ASSERT_GT(seed, 0u);
    for (const quint64 h : handles)
        EXPECT_LT(h, seed);
}

TEST(DrawingWriter, WhatTheReleaseCannotHoldIsAskedAbout)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r12.dxf"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A minimal R12 file: a header naming AC1009 and one LINE on layer 0, with CR LF line
        // ends.
        f.write("0\r\nSECTION\r\n2\r\nHEADER\r\n9\r\n$ACADVER\r\n1\r\nAC1009\r\n0\r\nENDSEC\r\n0\r\nSECTION\r\n2\r\n"
                "ENTITIES\r\n0\r\nLINE\r\n8\r\n0\r\n10\r\n0\r\n20\r\n0\r\n11\r\n1\r\n21\r\n1\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n");
    }
    const QByteArray before = fileBytes(path);
    auto doc = test::readOrFail(path);
    ASSERT_TRUE(doc);
    // An ellipse and a hatch-patterned fill are the two things R12 cannot hold; unwritableParts
    // lists them in the order they were added.
    Entity ellipse;
    ellipse.type = EntityType::Ellipse;
    ellipse.geometry = EllipseGeom{{5, 5}, {2, 0}, 0.5, 0, 2 * M_PI};
    doc->addEntity(ellipse);
    addPolyline(*doc, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0.5}, {0, 0}}, Fill{3, 1}); // a hatch pattern
    const QStringList parts = unwritableParts(*doc);
    ASSERT_EQ(parts.size(), 2) << parts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(parts[0].startsWith(QLatin1String("ELLIPSE on layer 0"))) << parts[0].toStdString();
    EXPECT_TRUE(parts[1].startsWith(QLatin1String("the fill of POLYLINE"))) << parts[1].toStdString();

    RecordingUi no;
    no.answerWith(Answer::No);
    // Answering No cancels the save: false comes back after a single Yes/No question, and the file
    // keeps its bytes.
    EXPECT_FALSE(saveDrawingAsking(*doc, path, no));
    ASSERT_EQ(no.questions.size(), 1u);
    EXPECT_TRUE(no.questions[0].text.contains(QLatin1String("ELLIPSE on layer 0")));
    EXPECT_EQ(no.questions[0].buttons, Buttons::YesNo);
    EXPECT_EQ(fileBytes(path), before);

    RecordingUi yes;
    yes.answerWith(Answer::Yes);
    EXPECT_TRUE(saveDrawingAsking(*doc, path, yes));
    const auto again = test::readOrFail(path);
    ASSERT_TRUE(again);
    // Saved anyway, the ellipse is dropped and the polyline is kept without its fill, so only one
    // LINE and one POLYLINE remain, both on layer 0.
    EXPECT_EQ(test::countsOf(*again), (std::map<QString, int>{{QStringLiteral("LINE\t0"), 1}, {QStringLiteral("POLYLINE\t0"), 1}}));
}

TEST(DrawingWriter, AFailedSaveLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keep.dxf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("0\nSECTION\n2\nENTITIES\n0\nPOINT\n8\n0\n10\n1\n20\n2\n0\nENDSEC\n0\nEOF\n");
    f.close();
    const QByteArray before = fileBytes(path);
    auto doc = test::readOrFail(path);
    ASSERT_TRUE(doc);
    addLine(*doc, {0, 0}, {1, 1});
    // A folder that cannot be written to, so creating new.dxf inside it fails.
    test::UnwritableFolder locked(dir.filePath(QStringLiteral("locked")));
    RecordingUi ui;
    // The target differs from the file that was read, so the checks below show both that no
    // partial file appears at the target and that the source keeps its bytes.
    EXPECT_FALSE(saveDrawingAsking(*doc, QDir(locked.path()).filePath(QStringLiteral("new.dxf")), ui));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages[0].text.startsWith(QLatin1String("The drawing could not be saved as")));
    EXPECT_EQ(ui.messages[0].icon, Icon::Error);
    EXPECT_FALSE(QFileInfo::exists(QDir(locked.path()).filePath(QStringLiteral("new.dxf"))));
    EXPECT_EQ(fileBytes(path), before);
    // A failed save leaves the document marked modified, so its changes are not taken as saved.
    EXPECT_TRUE(doc->modified());
}

TEST(DrawingWriter, LibreCadRendersTheSavedSheets)
{
    const QString librecad = QStandardPaths::findExecutable(QStringLiteral("librecad"));
    if (librecad.isEmpty())
        GTEST_SKIP() << "librecad (dxf2pdf) is absent";
    QTemporaryDir dir;
    const QString sheets = test::sampleSheets(dir.filePath(QStringLiteral("sheets")));
    ASSERT_FALSE(sheets.isEmpty());
    auto doc = test::readOrFail(sheets);
    ASSERT_TRUE(doc);
    edit(*doc, QStringLiteral("XSEC"));
    const QString saved = dir.filePath(QStringLiteral("saved.dxf"));
    ASSERT_TRUE(saveDrawing(*doc, saved));
    int code = 0;
    // The timeout command stops LibreCAD after 120 seconds, and the 150000 ms wait leaves it room
    // to do so; -t puts saved.pdf in the temporary folder.
    const QString out = test::runProgram(QStringLiteral("timeout"),
                                         {QStringLiteral("120"), librecad, QStringLiteral("dxf2pdf"), QStringLiteral("-a"),
                                          QStringLiteral("-t"), dir.path(), saved},
                                         150000, &code);
    ASSERT_EQ(code, 0) << out.toStdString();
    const QByteArray pdf = fileBytes(dir.filePath(QStringLiteral("saved.pdf")));
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    // The size bound asks for drawn content, not just a valid PDF header.
    EXPECT_GT(pdf.size(), 10000);
}
