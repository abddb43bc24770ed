// What is said before the sheets are written: profiles drawn as floods the model's names do not
// name, profiles without a legend line, water surfaces raised to the section below them.
#include "dxf/sheetNotes.h"

#include "profile/profileView.h"
#include "shell/appState.h"
#include "support/testSupport.h"

using namespace tambril;

namespace {

AppState stateOf(const QStringList &modelNames, int profiles, int legendOption = 0)
{
    // The model must be filled before prepareDrawnProfiles, which builds the selection from it;
    // nProf is set afterwards to the full profile count.
    AppState s;
    s.model.profileCount = profiles;
    s.model.profileNames = modelNames;
    // legendOption 0 words the floods as annual chances and 1 as years, as the third case shows.
    s.panels.legendOption = legendOption;
    prepareDrawnProfiles(s.selection, s.model);
    s.profile.nProf = profiles;
    return s;
}

// Plain numbers name no flood, which sends the profiles into the default legend order.
QStringList numbered(int n)
{
    QStringList names;
    for (int k = 0; k < n; ++k)
        names << QString::number(k);
    return names;
}

// Appended to every note that gives the floods in the default order.
const QString kChoose = "To draw other profiles, or to name their floods, choose the profiles with Setup Profile (Select "
                        "Profile(s)), or with tambril-sheets --profiles \"Prof 1=100 Year Flood,...\".";

} // namespace

TEST(SheetNotes, ProfilesAndTheLegend)
{
    const struct {
        const char *what;
        AppState state;
        QStringList notes;
    } cases[] = {
        {"names that say which flood each is", stateOf({"10PCT_10yr", "2PCT_50yr", "1PCT_100yr", "0.2PCT_500yr"}, 4), {}},
        {"names that say none",
         stateOf({"PF#1", "PF#2"}, 2),
         {"The model's profile names do not say which flood each profile is: the legend's floods go to the first "
          "profiles in the default order, Prof 1 (PF#1) as the 10% ANNUAL CHANCE FLOOD, Prof 2 (PF#2) as the 1% ANNUAL "
          "CHANCE FLOOD. " + kChoose}},
        {"names not known, the old legend",
         stateOf({}, 1, 1),
         {"The profiles' names are not known, so they do not say which flood each profile is: the legend's floods go to "
          "the first profiles in the default order, Prof 1 as the 100-YEAR FLOOD. " + kChoose}},
        {"a floodway beside the 100-year flood",
         stateOf({"1PCT_100yr", "1PCTFloodway_100yrFW"}, 2),
         {"1 of the 2 profiles drawn has no line in the legend; it is drawn on layer WSother: Prof 2 "
          "(1PCTFloodway_100yrFW)."}},
        {"fifty profiles named by number",
         stateOf(numbered(50), 50),
         {"The model's profile names do not say which flood each profile is: the legend's floods go to the first "
          "profiles in the default order, Prof 1 (0) as the 10% ANNUAL CHANCE FLOOD, Prof 2 (1) as the 2% ANNUAL CHANCE "
          "FLOOD, Prof 3 (2) as the 1% ANNUAL CHANCE FLOOD, Prof 4 (3) as the 0.2% ANNUAL CHANCE FLOOD. " + kChoose,
          "46 of the 50 profiles drawn have no line in the legend; they are drawn on layer WSother: Prof 5 (4), Prof 6 "
          "(5), Prof 7 (6), Prof 8 (7), Prof 9 (8), Prof 10 (9), Prof 11 (10), Prof 12 (11), Prof 13 (12), Prof 14 (13) "
          "and 36 more."}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        AppState state = c.state;
        EXPECT_EQ(notesBeforeSheets(sheetJobOf(state)), c.notes);
    }
}

// Profiles chosen by the person are drawn as named: no word on the floods, but a name the legend
// does not know is said.
TEST(SheetNotes, ChosenProfiles)
{
    AppState s = stateOf({"PF#1", "PF#2", "PF#3"}, 3);
    s.selection.selectedProfileCount = 2;
    // Prof 3 is chosen first under "100 Year Flood"; Prof 1, whose name differs only in case, is
    // the one reported as having no legend line.
    s.selection.selectedProfileColumns = {"Prof 3", "Prof 1"};
    s.selection.profileNames = {"100 Year Flood", "100 YEAR FLOOD"};
    // nProf is set to the number of chosen profiles, not the model's three.
    s.profile.nProf = 2;
    EXPECT_EQ(notesBeforeSheets(sheetJobOf(s)), QStringList{"1 of the 2 profiles drawn has no line in the legend; it is drawn on "
                                                "layer WSother: Prof 1 (PF#1)."});
}

TEST(SheetNotes, RaisedWaterSurfaces)
{
    AppState s = stateOf({"Big"}, 1);
    s.selection.selectedProfileCount = 1;
    s.selection.selectedProfileColumns = {"Prof 1"};
    s.selection.profileNames = {"100 Year Flood"};
    s.profile.raisedCount = 15;
    // The note shows these fields as river, reach, station, profile index 1 (given as Prof 1 with
    // the model name Big) and the two surfaces, printed with all their float digits.
    s.profile.largestRaise = {"Baxter River", "Lower Reach", 12789, 1, 49.283516f, 49.441147f};
    RecordingUi ui;
    // sayBeforeSheets passes the note to the ui as one message with a warning icon.
    sayBeforeSheets(sheetJobOf(s), ui);
    EXPECT_EQ(ui.messageTexts(),
              QStringList{"15 drawn water surfaces are lower than the one downstream of them and are drawn raised to it, "
                          "so that every profile rises upstream; the most: river Baxter River, reach Lower Reach, "
                          "station 12789, Prof 1 (Big), from 49.283516 to 49.441147."});
    EXPECT_EQ(ui.messages[0].icon, Icon::Warning);
}
