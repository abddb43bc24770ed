// The connection graph as a drawing: a line per reach scaled from its plan points, on the reach
// layer in colour 2, labelled; the picks in their order; the connection drawing written beside the
// program and read back.
#include "database/schema.h"
#include "drawing/dxfReader.h"
#include "network/connection.h"
#include "network/connectionGraph.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tambril;

namespace {

std::vector<ReachLine> threeReaches()
{
    ReachLine a{"Main", "Lower", "J1", "", 0.1, 0.2, 0.5, 0.6};
    ReachLine b{"Main", "Upper", "", "J1", 0.5, 0.6, 0.9, 0.9};
    ReachLine c{"Trib", "One", "", "J1", 0.5, 1.2, 0.5, 0.6};
    return {a, b, c};
}

} // namespace

TEST(ConnectionGraph, ReachLinesAreScaledLabelledAndOnTheirLayer)
{
    auto graph = connectionGraph(threeReaches(), 5);
    ASSERT_EQ(graph->entities.size(), 3u);
    const int layer = graph->layerIndex(QStringLiteral("reach_line"));
    ASSERT_GE(layer, 0);
    EXPECT_EQ(graph->layers[size_t(layer)].colour, 2);
    EXPECT_EQ(graph->lineTypeScale(), 10);
    struct Expect {
        const char *label;
        QPointF a, b;
    };
    const Expect expected[] = {
        {"Main/Lower", {10, 20}, {50, 60}}, {"Main/Upper", {50, 60}, {90, 90}}, {"Trib/One", {50, 120}, {50, 60}}};
    for (size_t i = 0; i < 3; ++i) {
        const drawing::Entity &e = graph->entities[i];
        EXPECT_EQ(e.label, QString::fromLatin1(expected[i].label));
        EXPECT_EQ(e.layer, layer);
        EXPECT_EQ(e.colour, drawing::kByLayer);
        const auto &line = e.as<drawing::LineGeom>();
        EXPECT_NEAR(line.a.x(), expected[i].a.x(), 1e-9);
        EXPECT_NEAR(line.a.y(), expected[i].a.y(), 1e-9);
        EXPECT_NEAR(line.b.x(), expected[i].b.x(), 1e-9);
        EXPECT_NEAR(line.b.y(), expected[i].b.y(), 1e-9);
    }
    EXPECT_TRUE(graph->selectionSets.contains(QStringLiteral("Grip_SET")));
}

TEST(ConnectionGraph, PicksKeepTheirOrderOnceEachAndClear)
{
    auto graph = connectionGraph(threeReaches(), 5);
    const quint32 lower = graph->entities[0].id, upper = graph->entities[1].id, trib = graph->entities[2].id;
    EXPECT_EQ(pickReach(*graph, trib), QStringLiteral("Trib/One"));
    EXPECT_EQ(pickReach(*graph, lower), QStringLiteral("Main/Lower"));
    EXPECT_EQ(pickReach(*graph, trib), QStringLiteral("Trib/One")); // picked again: stays where it was
    EXPECT_EQ(pickedLabels(*graph), (QStringList{"Trib/One", "Main/Lower"}));
    EXPECT_TRUE(graph->selection.highlighted(trib));
    EXPECT_TRUE(graph->selection.gripsShown(trib));
    EXPECT_FALSE(graph->selection.highlighted(upper));
    EXPECT_EQ(pickReach(*graph, 9999), QString());
    clearPicks(*graph);
    EXPECT_TRUE(pickedLabels(*graph).isEmpty());
    EXPECT_FALSE(graph->selection.highlighted(trib));
    EXPECT_FALSE(graph->selection.gripsShown(lower));
}

TEST(ConnectionGraph, DrawingWrittenBesideTheProgramAndReadBack)
{
    QTemporaryDir folder;
    auto graph = connectionGraph(threeReaches(), 5);
    QString error;
    ASSERT_TRUE(saveConnectionDrawing(*graph, folder.path(), &error)) << error.toStdString();
    // Written again over the old file.
    ASSERT_TRUE(saveConnectionDrawing(*graph, folder.path(), &error)) << error.toStdString();
    const QString path = connectionDrawingPath(folder.path());
    EXPECT_EQ(path, QDir(folder.path()).filePath(QStringLiteral("connection.dxf")));
    drawing::DrawingReadResult read = drawing::readDrawingFile(path);
    ASSERT_TRUE(read.document) << read.error.toStdString();
    ASSERT_EQ(read.document->entities.size(), 3u);
    EXPECT_EQ(read.document->layers[size_t(read.document->entities[2].layer)].name, QStringLiteral("reach_line"));
    const auto &line = read.document->entities[2].as<drawing::LineGeom>();
    EXPECT_NEAR(line.a.y(), 120, 1e-6);
}

TEST(ConnectionGraph, PlanLinesComeBackFromTheConnectionTable)
{
    QTemporaryDir folder;
    db::Database db = db::Database::create(QDir(folder.path()).filePath(QStringLiteral("c.mdb")));
    db.createTable(QStringLiteral("Connection"), schema::systemTableFields(QStringLiteral("Connection")));
    writeConnection(db, threeReaches());
    const std::vector<ReachLine> back = connectionReaches(db);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[2].river, QStringLiteral("Trib"));
    EXPECT_DOUBLE_EQ(back[2].y1, 1.2);
    EXPECT_DOUBLE_EQ(back[1].x2, 0.9);
}
