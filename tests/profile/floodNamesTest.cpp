// Which flood a profile is by the model's name of it, and the names profiles are drawn under when
// none were chosen.
#include "profile/floodNames.h"

#include "profile/profileSelection.h"
#include "shell/appState.h"
#include "support/testSupport.h"

using namespace tambril;

// The years come either written out ("100 YR", "Q100") or as an annual chance, where 100 divided
// by the percent gives 1% = 100, 0.2% = 500 and 4% = 25; a name carrying both forms must agree.
TEST(FloodNames, TheCommonFormsOfAFloodsName)
{
    const std::pair<const char *, int> named[] = {
        {"100 YR", 100},       {"100-year", 100},      {"100 Year Flood", 100}, {"100yr", 100},  {"Q100", 100},
        {"1%", 100},           {"1PCT", 100},          {"0.2% Annual Chance", 500}, {"10PCT_10yr", 10},
        {"2PCT_50yr", 50},     {"0.2PCT_500yr", 500},  {"1PCT_100yr", 100},     {"25 yr", 25},    {"500-YR", 500},
        {"10 Year Flood ", 10}, {"2 Year", 2},         {"Q 10", 10},            {"4% chance", 25},
    };
    for (const auto &[name, years] : named)
        EXPECT_EQ(floodYearsOf(QString::fromLatin1(name)), std::optional<int>(years)) << name;
    // Names that say no flood, two that disagree, or a floodway.
    for (const char *name : {"0", "49", "PF#1", "PF 2", "Big", "May '74 flood", "", "1PCTFloodway_100yrFW", "FW",
                             "100yr Floodway", "10PCT_100yr", "Encroached 100 yr", "3% Q", "Q100a"})
        EXPECT_EQ(floodYearsOf(QString::fromLatin1(name)), std::nullopt) << name;
}

// A profile whose flood has a legend line (10, 50, 100, 500) is drawn as WS plus its years. A
// flood without a line, or a second profile for the same flood, becomes PROFOTHER plus its
// position. When no name says a flood, profiles take WS10, WS50, WS100 and WS500 in order, with
// PROFOTHER beyond the fourth; a single such profile is WS100.
TEST(FloodNames, ProfilesDrawnWithoutAChoice)
{
    const struct {
        const char *what;
        QStringList model;
        int n;
        QStringList drawn;
    } cases[] = {
        {"names in the default order", {"10PCT_10yr", "2PCT_50yr", "1PCT_100yr", "0.2PCT_500yr"}, 4,
         {"WS10", "WS50", "WS100", "WS500"}},
        {"the 100-year flood and its floodway", {"1PCT_100yr", "1PCTFloodway_100yrFW"}, 2, {"WS100", "PROFOTHER2"}},
        {"names in another order", {"500 yr", "100 yr", "Q10"}, 3, {"WS500", "WS100", "WS10"}},
        {"floods the legend has no line for, and one named twice", {"25 yr", "100 yr", "1%"}, 3,
         {"PROFOTHER1", "WS100", "PROFOTHER3"}},
        {"names that say no flood: the default order", {"PF#1", "PF#2"}, 2, {"WS10", "WS100"}},
        {"names not known: the default order", {}, 5, {"WS10", "WS50", "WS100", "WS500", "PROFOTHER5"}},
        {"a single profile named Big", {"Big"}, 1, {"WS100"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(unchosenProfileNames(c.model, c.n), c.drawn);
    }
}

// Where profiles are listed, the model's name of each stands beside its column; a profile may be
// given by either.
TEST(FloodNames, ProfilesAreListedWithTheModelsNames)
{
    // columnOf accepts the model's name or the column itself, ignoring case and repeated spaces,
    // and returns an empty string for a name it does not know.
    AppState state;
    state.model.profileCount = 3;
    state.model.profileNames = {"PF#1", "PF#2", "Big Flood"};
    ProfileSelectionDialog dialog(state.model, state.selection);
    EXPECT_EQ(dialog.caption("Prof 2"), "Prof 2 (PF#2)");
    EXPECT_EQ(dialog.columnOf("pf#2"), "Prof 2");
    EXPECT_EQ(dialog.columnOf("Big  Flood"), "Prof 3");
    EXPECT_EQ(dialog.columnOf("prof 1"), "Prof 1");
    EXPECT_EQ(dialog.columnOf("PF#4"), "");
    state.model.profileNames.clear();
    EXPECT_EQ(ProfileSelectionDialog(state.model, state.selection).caption("Prof 2"), "Prof 2");
    // profileNumberOf trims and ignores case; text that is not a number gives 0.
    EXPECT_EQ(profileNumberOf(" prof 12 "), 12);
    EXPECT_EQ(profileNumberOf("Prof x"), 0);
}
