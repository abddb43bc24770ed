// The connection graph as a drawing: a line per reach scaled from its plan points, on the reach
// layer in colour 2, labelled; the picks in their order; the connection drawing written beside the
// program and read back.
#include "database/schema.h"
#include "drawing/dxfReader.h"
#include "drawing/figure.h"
#include "network/connection.h"
#include "network/connectionGraph.h"

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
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
    std::vector<ReachLine> reaches = threeReaches();
    // The tributary bends: its centre line is drawn, not the straight line between its ends.
    reaches[2].points = {{0.5, 1.2}, {0.3, 0.9}, {0.5, 0.6}};
    auto graph = connectionGraph(reaches, 5);
    const std::vector<quint32> figures = reachFigures(*graph);
    ASSERT_EQ(figures.size(), 3u);
    const int layer = graph->layerIndex(QStringLiteral("reach_line"));
    ASSERT_GE(layer, 0);
    EXPECT_EQ(graph->layers[size_t(layer)].colour, 2);
    EXPECT_EQ(graph->lineTypeScale(), 10);
    struct Expect {
        const char *label;
        std::vector<QPointF> path;
    };
    const Expect expected[] = {{"Main/Lower", {{10, 20}, {50, 60}}},
                               {"Main/Upper", {{50, 60}, {90, 90}}},
                               {"Trib/One", {{50, 120}, {30, 90}, {50, 60}}}};
    for (size_t i = 0; i < 3; ++i) {
        const drawing::Entity &e = *graph->entity(figures[i]);
        EXPECT_EQ(e.label, QString::fromLatin1(expected[i].label));
        EXPECT_EQ(e.layer, layer);
        const std::vector<QPointF> path = reachFigurePath(e);
        ASSERT_EQ(path.size(), expected[i].path.size()) << expected[i].label;
        for (size_t k = 0; k < path.size(); ++k) {
            EXPECT_NEAR(path[k].x(), expected[i].path[k].x(), 1e-9);
            EXPECT_NEAR(path[k].y(), expected[i].path[k].y(), 1e-9);
        }
    }
    EXPECT_TRUE(graph->selectionSets.contains(QStringLiteral("Grip_SET")));

    // Beside them: each reach's name, one flow arrow per reach, one mark per junction named.
    const auto texts = [&](const QString &layerName) {
        QStringList out;
        const int l = graph->layerIndex(layerName);
        for (const drawing::Entity &e : graph->entities)
            if (e.layer == l && e.type == drawing::EntityType::Text)
                out << e.as<drawing::TextGeom>().text;
        return out;
    };
    const auto count = [&](const QString &layerName) {
        const int l = graph->layerIndex(layerName);
        return std::count_if(graph->entities.begin(), graph->entities.end(), [&](const drawing::Entity &e) { return e.layer == l; });
    };
    EXPECT_EQ(texts(reachNameLayer), (QStringList{"Main / Lower", "Main / Upper", "Trib / One"}));
    EXPECT_EQ(count(flowLayer), 3);
    EXPECT_EQ(texts(junctionLayer), QStringList{"J1"});
}

// The arrow at a reach's middle points the way its centre line runs: from the upstream end down.
TEST(ConnectionGraph, FlowArrowsPointDownstream)
{
    ReachLine r{"R", "A", "", "", 0, 0, 0, 0};
    r.points = {{0, 10}, {0, 5}, {0, 0}}; // drawn from the top down
    auto graph = connectionGraph({r}, 5);
    const int l = graph->layerIndex(flowLayer);
    const auto arrow = std::find_if(graph->entities.begin(), graph->entities.end(), [&](const drawing::Entity &e) { return e.layer == l; });
    ASSERT_NE(arrow, graph->entities.end());
    const std::vector<QPointF> corners = drawing::gripPointsOf(*arrow);
    ASSERT_GE(corners.size(), 3u);
    // The tip is the lowest corner; the other two share the height above it.
    const auto tip = std::min_element(corners.begin(), corners.end(), [](QPointF a, QPointF b) { return a.y() < b.y(); });
    EXPECT_NEAR(tip->x(), 0, 1e-9);
    EXPECT_LT(tip->y(), 500);
    for (const QPointF &c : corners) {
        if (&c != &*tip) {
            EXPECT_GT(c.y(), 500);
        }
    }
}

// A click picks the reach whose line passes nearest, within the tolerance; names and marks are
// never reaches.
TEST(ConnectionGraph, ClickFindsTheNearestReachWithinTheTolerance)
{
    std::vector<ReachLine> reaches = threeReaches();
    reaches[2].points = {{0.5, 1.2}, {0.3, 0.9}, {0.5, 0.6}};
    auto graph = connectionGraph(reaches, 5);
    struct Case {
        QPointF at;
        double tolerance;
        const char *reach; // "" for none
    } cases[] = {
        {{30, 40}, 1, "Main/Lower"},     // on the line
        {{31, 39}, 2, "Main/Lower"},     // 1.4 off it
        {{32, 38}, 2, ""},               // 2.8 off: beyond the tolerance
        {{30, 90.5}, 1, "Trib/One"},     // at the bend of the centre line
        {{50, 100}, 1, ""},              // on the straight line between its ends: not the reach
        {{51, 61}, 5, "Main/Upper"},     // at the junction the nearest line wins (Upper runs nearer)
        {{500, 500}, 50, ""},            // nowhere near
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.at.x());
        const quint32 id = reachNear(*graph, c.at, c.tolerance);
        EXPECT_EQ(id ? graph->entity(id)->label : QString(), QString::fromLatin1(c.reach));
    }
}

// The picks are numbered in the order picked, each beside its reach; a chain picks at one click.
TEST(ConnectionGraph, PicksAreNumberedInOrderAndAChainPicksAtOnce)
{
    auto graph = connectionGraph(threeReaches(), 5);
    const std::vector<quint32> figures = reachFigures(*graph);
    const auto numbers = [&] {
        std::vector<std::pair<QString, QString>> out; // number, the reach nearest it
        const int l = graph->layerIndex(pickOrderLayer);
        for (const drawing::Entity &e : graph->entities)
            if (!e.erased && e.layer == l && e.type == drawing::EntityType::Text) {
                const QPointF at = drawing::textInsertionPoint(e);
                out.emplace_back(e.as<drawing::TextGeom>().text, graph->entity(reachNear(*graph, at, 1e9))->label);
            }
        return out;
    };
    pickReach(*graph, figures[1]);
    pickReach(*graph, figures[0]);
    using Numbers = std::vector<std::pair<QString, QString>>;
    EXPECT_EQ(numbers(), (Numbers{{"1", "Main/Upper"}, {"2", "Main/Lower"}}));
    pickChain(*graph, {"Main/Lower", "Nowhere/Else", "main/upper"});
    EXPECT_EQ(pickedLabels(*graph), (QStringList{"Main/Lower", "Main/Upper"}));
    EXPECT_EQ(numbers(), (Numbers{{"1", "Main/Lower"}, {"2", "Main/Upper"}}));
    EXPECT_TRUE(graph->selection.highlighted(figures[0]));
    clearPicks(*graph);
    EXPECT_TRUE(numbers().empty());
}

TEST(ConnectionGraph, PicksKeepTheirOrderOnceEachAndClear)
{
    auto graph = connectionGraph(threeReaches(), 5);
    const std::vector<quint32> figures = reachFigures(*graph);
    const quint32 lower = figures[0], upper = figures[1], trib = figures[2];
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
    ASSERT_EQ(read.document->entities.size(), graph->entities.size());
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
