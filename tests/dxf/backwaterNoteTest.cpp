// The backwater note laid over finished sheets: which sheets get a piece of it, how each piece is
// drawn (arrowheads and ticks at the note's two ends, the text centred over the line, half size on
// a short piece), the zero-length warning that keeps the file as the writer left it, and no change
// at all without a backwater line.
#include "database/database.h"
#include "database/schema.h"
#include "drawing/dxfReader.h"
#include "drawing/figure.h"
#include "dxf/backwaterNote.h"
#include "shell/appState.h"
#include "support/testSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tambril;
using namespace tambril::drawing;

namespace {

constexpr double hScale = 500;
// Panels of 13 sheet inches (6500 units) side by side; each sheet's grid drawn 8000 units apart
// with its top 8.5 inches up at y 4350.
SheetRun runOver(int panels, double x2)
{
    SheetRun run;
    run.hasBackwaterLine = true;
    run.backwaterX2 = x2;
    for (int n = 0; n < panels; ++n) {
        const double left = n * 8000.0;
        run.backwaterPanelCorners.push_back({left, -500, left + 6500, 4350});
        const double x0 = n * 6500.0, x1 = x0 + 6500;
        if (x0 <= x2 && x2 <= x1) {
            run.hasBackwaterX2Point = true;
            run.backwaterX2PointX = left + (x2 - x0);
            run.backwaterX2PointY = 4350;
        }
    }
    return run;
}

std::vector<double> origins(int panels)
{
    std::vector<double> o;
    for (int n = 0; n < panels; ++n)
        o.push_back(n * 6500.0);
    return o;
}

std::map<QString, int> noteFigures(const Document &doc)
{
    std::map<QString, int> counts;
    for (const Entity &e : doc.entities)
        if (doc.layers[size_t(e.layer)].name == QLatin1String("BACKWATER"))
            ++counts[QString::fromLatin1(dxfNameOf(e))];
    return counts;
}

std::vector<const Entity *> ofKind(const Document &doc, EntityType type)
{
    std::vector<const Entity *> out;
    for (const Entity &e : doc.entities)
        if (e.type == type)
            out.push_back(&e);
    return out;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(BackwaterNote, PiecesPerSheet)
{
    const struct {
        const char *what;
        int panels;
        double x2;
        std::vector<BackwaterSegment> pieces;
    } cases[] = {
        {"ends in the first panel", 3, 2000, {{0, 2000, 4350}}},
        {"over three panels", 3, 15000, {{0, 6500, 4350}, {8000, 14500, 4350}, {16000, 18000, 4350}}},
        {"on the edge of two panels: the next gets a piece of no length", 3, 6500, {{0, 6500, 4350}, {8000, 8000, 4350}}},
        {"beyond the last panel", 2, 20000, {{0, 6500, 4350}, {8000, 14500, 4350}}},
        {"before the first panel: no end point, no note", 2, -100, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<BackwaterSegment> pieces = backwaterSegments(runOver(c.panels, c.x2), origins(c.panels), hScale);
        ASSERT_EQ(pieces.size(), c.pieces.size());
        for (size_t j = 0; j < pieces.size(); ++j) {
            EXPECT_EQ(pieces[j].left, c.pieces[j].left) << j;
            EXPECT_EQ(pieces[j].right, c.pieces[j].right) << j;
            EXPECT_EQ(pieces[j].top, c.pieces[j].top) << j;
        }
    }
}

TEST(BackwaterNote, OneSheetGetsBothEndsAndThreeSheetsShareThem)
{
    struct Expect {
        int pieces;
        std::map<QString, int> figures;
    };
    for (const auto &[x2, expect] : {std::pair{2000.0, Expect{1, {{"LINE", 3}, {"SOLID", 2}, {"TEXT", 1}}}},
                                     std::pair{15000.0, Expect{3, {{"LINE", 5}, {"SOLID", 2}, {"TEXT", 3}}}}}) {
        SCOPED_TRACE(x2);
        Document doc;
        RecordingUi ui;
        const auto pieces = backwaterSegments(runOver(3, x2), origins(3), hScale);
        ASSERT_EQ(int(pieces.size()), expect.pieces);
        ASSERT_TRUE(drawBackwaterNote(doc, pieces, QStringLiteral("backwater from lake"), hScale, ui));
        EXPECT_TRUE(ui.messages.empty());
        EXPECT_EQ(noteFigures(doc), expect.figures);

        // The start arrowhead and tick at the first piece's left end, the end ones at the last
        // piece's right end; each piece's text centred over it, 0.2 inch above the line.
        const auto solids = ofKind(doc, EntityType::Solid);
        ASSERT_EQ(solids.size(), 2u);
        EXPECT_EQ(solids[0]->as<SolidGeom>().p[0], QPointF(pieces.front().left, 4350));
        EXPECT_EQ(solids[0]->as<SolidGeom>().p[1], QPointF(pieces.front().left + 75, 4375));
        EXPECT_EQ(solids[1]->as<SolidGeom>().p[0], QPointF(pieces.back().right, 4350));
        EXPECT_EQ(solids[1]->as<SolidGeom>().p[1], QPointF(pieces.back().right - 75, 4375));
        const auto texts = ofKind(doc, EntityType::Text);
        ASSERT_EQ(texts.size(), pieces.size());
        for (size_t j = 0; j < pieces.size(); ++j) {
            const Figure t(doc, texts[j]->id);
            EXPECT_EQ(t.text(), QStringLiteral("BACKWATER FROM LAKE"));
            EXPECT_EQ(t.textHeight(), 50);
            EXPECT_EQ(t.textStyle(), QStringLiteral("STANDARD"));
            const Box box = t.textBox();
            EXPECT_NEAR(box.centre().x(), (pieces[j].left + pieces[j].right) / 2, 1e-6);
            EXPECT_NEAR(box.y1, 4350 + 100, 1e-6);
        }
        int ticks = 0;
        for (const Entity *l : ofKind(doc, EntityType::Line)) {
            const auto &g = l->as<LineGeom>();
            EXPECT_EQ(l->colour, 0);
            EXPECT_EQ(doc.lineTypeName(l->lineType), QStringLiteral("CONTINUOUS"));
            if (g.a.x() == g.b.x()) {
                EXPECT_EQ(std::abs(g.a.y() - g.b.y()), 150);
                EXPECT_TRUE(g.a.x() == pieces.front().left || g.a.x() == pieces.back().right);
                ++ticks;
            }
        }
        EXPECT_EQ(ticks, 2);
    }
}

TEST(BackwaterNote, AShortPieceIsHalfSize)
{
    // 0.3 sheet inches: arrowheads 0.075 by 0.025 inch, text 0.05 inch high and 0.1 inch above the line.
    Document doc;
    RecordingUi ui;
    ASSERT_TRUE(drawBackwaterNote(doc, {{1000, 1150, 4350}}, QStringLiteral("bw"), hScale, ui));
    const auto solids = ofKind(doc, EntityType::Solid);
    ASSERT_EQ(solids.size(), 2u);
    EXPECT_EQ(solids[0]->as<SolidGeom>().p[1], QPointF(1000 + 0.075 * hScale, 4350 + 0.025 * hScale));
    const auto texts = ofKind(doc, EntityType::Text);
    ASSERT_EQ(texts.size(), 1u);
    const Figure t(doc, texts[0]->id);
    EXPECT_EQ(t.textHeight(), 0.05 * hScale);
    EXPECT_NEAR(t.textBox().y1, 4350 + 0.1 * hScale, 1e-6);
    // Exactly 0.4 inch (as a single-precision value) is full size.
    Document full;
    ASSERT_TRUE(drawBackwaterNote(full, {{0, double(0.4f) * hScale, 0}}, QStringLiteral("bw"), hScale, ui));
    EXPECT_EQ(Figure(full, ofKind(full, EntityType::Text)[0]->id).textHeight(), 0.1 * hScale);
}

TEST(BackwaterNote, TheSheetFileGetsTheNoteOrStaysAsWritten)
{
    QTemporaryDir dir;
    // A sheet file as the writer leaves it, R12 without handles.
    const QString dxf = dir.filePath(QStringLiteral("sheets.dxf"));
    {
        QFile f(dxf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1009\r\n  9\r\n$TEXTSTYLE\r\n  7\r\n"
                "ROMANT\r\n  9\r\n$HANDLING\r\n 70\r\n     0\r\n  0\r\nENDSEC\r\n  0\r\nSECTION\r\n  2\r\nTABLES\r\n  0\r\n"
                "TABLE\r\n  2\r\nSTYLE\r\n 70\r\n     1\r\n  0\r\nSTYLE\r\n  2\r\nROMANT\r\n 70\r\n     0\r\n  3\r\n"
                "unvr57w.ttf\r\n  0\r\nENDTAB\r\n  0\r\nENDSEC\r\n  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nLINE\r\n"
                "  8\r\nGRID\r\n 10\r\n0.0\r\n 20\r\n0.0\r\n 11\r\n6500.0\r\n 21\r\n4500.0\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n");
    }
    const QByteArray written = fileBytes(dxf);
    const auto stateWith = [&](const char *name, std::optional<double> x2) {
        AppState state;
        state.model.databaseName = dir.filePath(QLatin1String(name));
        state.panels.hScale = hScale;
        db::Database d = db::Database::create(state.model.databaseName);
        d.createTable(QStringLiteral("Panel"), schema::panelFields());
        for (int n = 0; n < 3; ++n)
            d.execute(QStringLiteral("INSERT INTO [Panel] ([Panel],[Orgin X]) VALUES (?,?)"), {n + 1, n * 6500.0});
        if (x2) {
            d.createTable(QStringLiteral("backwaterline"), schema::backwaterLineFields());
            d.execute(QStringLiteral("INSERT INTO [backwaterline] ([x1],[x2],[text]) VALUES (0,?,'to the lake')"), {*x2});
        }
        state.sheets = runOver(3, x2.value_or(0));
        return state;
    };

    // No backwaterline table: the file stays byte for byte as written.
    RecordingUi ui;
    {
        AppState state = stateWith("none.mdb", std::nullopt);
        makeBackwater(sheetJobOf(state), ui, dxf);
    }
    EXPECT_EQ(fileBytes(dxf), written);
    // X2 on the shared edge of two sheets: the warning, and the file as written.
    {
        AppState state = stateWith("edge.mdb", 6500.0);
        makeBackwater(sheetJobOf(state), ui, dxf);
    }
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("The distance between two points are zero."));
    EXPECT_EQ(ui.messages[0].icon, Icon::Warning);
    EXPECT_EQ(fileBytes(dxf), written);
    // Over two sheets: the note in the file, in the text style the drawing makes current.
    {
        AppState state = stateWith("two.mdb", 9000.0);
        makeBackwater(sheetJobOf(state), ui, dxf);
    }
    EXPECT_EQ(ui.messages.size(), 1u);
    const DrawingReadResult r = readDrawingFile(dxf);
    ASSERT_TRUE(r.document) << r.error.toStdString();
    EXPECT_EQ(r.document->release(), "AC1009");
    EXPECT_EQ(noteFigures(*r.document), (std::map<QString, int>{{"LINE", 4}, {"SOLID", 2}, {"TEXT", 2}}));
    for (const Entity *t : ofKind(*r.document, EntityType::Text)) {
        EXPECT_EQ(styleName(*r.document, t->as<TextGeom>().style), QStringLiteral("ROMANT"));
        EXPECT_EQ(t->as<TextGeom>().text, QStringLiteral("TO THE LAKE"));
    }
    EXPECT_TRUE(fileBytes(dxf).contains("  8\r\nGRID\r\n 10\r\n0.0\r\n")) << "the writer's records stay as written";
}
