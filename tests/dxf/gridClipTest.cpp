// Lines and outlines cut to a sheet's grid, on shapes whose answer is seen at a glance.
#include "dxf/gridClip.h"
#include "dxfRecords.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace tambril;

namespace {
// The grid is a 10 by 10 square from the origin, so each case's answer can be checked by eye.
const GridRect grid{0, 0, 10, 10};

// Pieces to a millionth, for points cut at an edge.
std::vector<std::vector<DxfPoint>> rounded(std::vector<std::vector<DxfPoint>> pieces)
{
    // Rounding to a millionth turns cut points such as 2.0000000001 into the exact edge value, so
    // they can be compared with ==.
    for (auto &piece : pieces)
        for (DxfPoint &p : piece)
            p = {std::round(p.x * 1e6) / 1e6, std::round(p.y * 1e6) / 1e6};
    return pieces;
}
} // namespace

TEST(GridClip, Segments)
{
    const struct {
        const char *what;
        DxfPoint a, b;
        std::optional<std::pair<DxfPoint, DxfPoint>> kept;
    } cases[] = {
        {"inside", {1, 1}, {9, 9}, std::pair{DxfPoint{1, 1}, DxfPoint{9, 9}}},
        {"across two edges", {-5, 5}, {15, 5}, std::pair{DxfPoint{0, 5}, DxfPoint{10, 5}}},
        {"along an edge", {0, -5}, {0, 5}, std::pair{DxfPoint{0, 0}, DxfPoint{0, 5}}},
        {"beside, parallel", {11, 0}, {11, 10}, std::nullopt},
        {"past a corner", {8, 13}, {13, 8}, std::nullopt},
        {"a hair outside is on the edge", {10.0000001, 5}, {12, 5}, std::pair{DxfPoint{10, 5}, DxfPoint{10, 5}}},
    };
    // The last argument is a tolerance. 10.0000001 lies within 1e-6 of the edge and counts as on
    // it, which leaves a zero-length segment at (10, 5). A segment with no part on the grid gives
    // nullopt.
    for (const auto &c : cases)
        EXPECT_EQ(clipSegment(c.a, c.b, grid, 1e-6), c.kept) << c.what;
}

TEST(GridClip, Outlines)
{
    const struct {
        const char *what;
        std::vector<DxfPoint> corners, kept;
    } cases[] = {
        {"inside, unchanged", {{1, 1}, {1, 4}, {3, 4}, {3, 1}}, {{1, 1}, {1, 4}, {3, 4}, {3, 1}}},
        {"over the whole grid: the grid", {{-1, -1}, {-1, 11}, {11, 11}, {11, -1}}, {{10, 10}, {10, 0}, {0, 0}, {0, 10}}},
        {"two corners cut off", {{5, 5}, {5, 12}, {12, 12}, {12, 5}}, {{5, 5}, {5, 10}, {10, 10}, {10, 5}}},
        {"one corner cut off: five corners", {{5, 5}, {5, 12}, {9, 12}, {9, 5}}, {{5, 5}, {5, 10}, {9, 10}, {9, 5}}},
        {"a triangle over a corner: five corners", {{8, 8}, {8, 13}, {13, 8}}, {{8, 8}, {8, 10}, {10, 10}, {10, 8}}},
        {"a triangle cut at two edges", {{6, 6}, {6, 14}, {14, 6}}, {{6, 6}, {6, 10}, {10, 10}, {10, 6}}},
        {"off the grid", {{11, 1}, {11, 4}, {13, 4}, {13, 1}}, {}},
    };
    // The kept corners may start from a different corner than the input: a shape covering the
    // whole grid comes back from (10, 10). A shape wholly off the grid gives an empty list.
    for (const auto &c : cases)
        EXPECT_EQ(clipOutline(c.corners, grid, 1e-6), c.kept) << c.what;
}

TEST(GridClip, PolylinesInPieces)
{
    // Up over the top and back: two pieces; a line wholly inside comes back as it is.
    EXPECT_EQ(rounded(clipPolyline({{0, 5}, {4, 15}, {8, 5}}, grid, 1e-6)),
              (std::vector<std::vector<DxfPoint>>{{{0, 5}, {2, 10}}, {{6, 10}, {8, 5}}}));
    // A line wholly inside is returned unchanged, including its repeated last point.
    EXPECT_EQ(clipPolyline({{0, 5}, {4, 6}, {4, 6}}, grid, 1e-6),
              (std::vector<std::vector<DxfPoint>>{{{0, 5}, {4, 6}, {4, 6}}}));
    // A line wholly outside the grid gives no pieces at all.
    EXPECT_TRUE(clipPolyline({{0, 20}, {9, 20}}, grid, 1e-6).empty());
}
