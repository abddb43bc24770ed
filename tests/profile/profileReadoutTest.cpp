// The numbers of the profile view: the axes' grid steps over ranges of every size, and the
// structure found under a point.
#include "profile/profileReadout.h"

#include <gtest/gtest.h>

using namespace tambril;

TEST(ProfileAxes, GridStepsAreRoundAndFitTheLines)
{
    const struct {
        double low, high;
        int lines;
        double step;
        std::vector<double> first; // the first grid values
    } cases[] = {
        {0, 9.5, 10, 1, {0, 1, 2}},
        {0, 10, 10, 2, {0, 2, 4}}, // eleven lines at 1 are too many
        {0.5, 9.5, 5, 2, {2, 4, 6}},
        {0.5, 9.5, 2, 5, {5}},
        {0, 10, 1, 20, {0}},
        {-3.2, 7.9, 6, 2, {-2, 0, 2}},
        {4497.3, 4512.8, 8, 2, {4498, 4500, 4502}},
        {0.013, 0.071, 6, 0.01, {0.02, 0.03, 0.04}},
        {12000, 131000, 9, 20000, {20000, 40000, 60000}},
        {98.45, 98.82, 4, 0.1, {98.5, 98.6, 98.7}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.low << ".." << c.high << " in " << c.lines);
        EXPECT_NEAR(gridStep(c.low, c.high, c.lines), c.step, c.step * 1e-9);
        const std::vector<double> values = gridValues(c.low, c.high, c.lines);
        ASSERT_GE(values.size(), c.first.size());
        EXPECT_LE(int(values.size()), c.lines);
        for (size_t i = 0; i < c.first.size(); ++i)
            EXPECT_NEAR(values[i], c.first[i], 1e-9);
    }
    // No grid for an empty, reversed or unbounded range.
    for (const auto &[low, high] : {std::pair{5.0, 5.0}, {6.0, 5.0}, {0.0, INFINITY}, {NAN, 1.0}})
        EXPECT_TRUE(gridValues(low, high, 8).empty());
    EXPECT_EQ(gridLabel(4500, 2), "4500");
    EXPECT_EQ(gridLabel(98.6, 0.1), "98.6");
    EXPECT_EQ(gridLabel(0.03, 0.01), "0.03");
}

TEST(ProfileAxes, StructureUnderThePointIsNamed)
{
    ProfileModel m;
    m.bridges.append({100, 30, 34, {"Mill Creek", "Upper", 1050, "MAIN ST", "BRIDGE-Dn"}});
    m.culverts.append({{200, 200, 20, 24}, {240, 240, 21, 25}, {"Mill Creek", "Upper", 980, "", "CULVERT-Dn"}});
    const struct {
        double x, y;
        const char *said; // "" for none
    } cases[] = {
        {100, 32, "Bridge MAIN ST at river Mill Creek, reach Upper, station 1050"},
        {101.5, 32, "Bridge MAIN ST at river Mill Creek, reach Upper, station 1050"},
        {104, 32, ""},  // beyond the tolerance
        {100, 36, ""},  // above the deck
        {220, 22, "Culvert at river Mill Creek, reach Upper, station 980"},
        {260, 22, ""},
    };
    for (const auto &c : cases) {
        const std::optional<QString> found = structureAt(m, c.x, c.y, 2);
        EXPECT_EQ(found.value_or(QString()), QString::fromLatin1(c.said)) << c.x << "," << c.y;
    }
}
