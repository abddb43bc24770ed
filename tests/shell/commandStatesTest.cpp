#include "shell/commandStates.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace tambril;

namespace {

using C = Command;

std::set<Command> enabledCommands(const CommandStates &s)
{
    std::set<Command> out;
    for (int i = 0; i < kCommandCount; ++i)
        if (s.enabled(Command(i)) && s.visible(Command(i)))
            out.insert(Command(i));
    return out;
}

std::string names(const std::set<Command> &commands)
{
    std::string out;
    for (Command c : commands)
        out += commandText(c).toStdString() + "; ";
    return out;
}

// Commands that no state withdraws.
const std::set<Command> kAlways = {C::Open, C::DxfEditor, C::SetupProgram, C::CreateBlankDatabase, C::Exit, C::About,
                                   C::OnlineHelp, C::ButtonOpen};

std::set<Command> withAlways(std::set<Command> extra)
{
    extra.insert(kAlways.begin(), kAlways.end());
    return extra;
}

struct Road {
    const char *name;
    std::function<void(CommandStates &)> steps;
    std::set<Command> enabled; // enabled and visible, beyond kAlways
};

} // namespace

// The main window's states, reached along the user's roads: which commands a person can use in each.
TEST(CommandStates, EachStateEnablesItsCommands)
{
    const std::set<Command> table = {C::PrintData, C::SetupBackwater, C::EditDatabase, C::EditTitleInfo,
                                     C::EditLandmarkTable, C::PanelingPlotting, C::SetupProfile,
                                     C::RecomputeCumulativeDistance, C::ButtonDatabase, C::ButtonPlot};
    auto tableOfProject = table;
    tableOfProject.insert({C::SaveDatabase, C::ButtonSave});
    // The view keeps the table's commands that act on the view too; those of the table alone
    // (renumbering, printing it, plotting it) wait until it is shown again.
    auto view = tableOfProject;
    for (Command c : {C::RecomputeCumulativeDistance, C::PrintData, C::PanelingPlotting})
        view.erase(c);
    view.insert({C::SaveDxfFile, C::ZoomIn, C::ZoomOut, C::FullExtent, C::EditPanelInfo, C::ButtonPanel, C::ButtonZoomIn,
                 C::ButtonZoomOut, C::ButtonPan, C::ButtonFull, C::ButtonMake, C::ButtonSep1, C::ButtonSep2, C::ButtonSep3});
    const std::vector<Road> roads = {
        {"nothing open", [](CommandStates &) {}, {C::ButtonSep3}},
        {"project open", [](CommandStates &s) { s.openStarted(); s.opened(0); },
         {C::ExtractData, C::ButtonExtractData, C::HecrasProjectInfo, C::ButtonSep3}},
        {"HEC-2 file open", [](CommandStates &s) { s.openStarted(); s.opened(1); },
         {C::ExtractData, C::ButtonExtractData, C::ButtonSep3}},
        {"project extracted", [](CommandStates &s) { s.openStarted(); s.opened(0); s.tableShown(0); },
         [&] { auto t = tableOfProject; t.insert({C::HecrasProjectInfo, C::ButtonSep3}); return t; }()},
        // Shown from a private copy, a project database is written only by a save.
        {"project database opened", [](CommandStates &s) { s.openStarted(); s.tableShown(2); s.opened(2); },
         [&] { auto t = tableOfProject; t.insert(C::ButtonSep3); return t; }()},
        {"view shown", [](CommandStates &s) { s.openStarted(); s.opened(0); s.tableShown(0); s.viewShown(); },
         [&] { auto t = view; t.insert(C::HecrasProjectInfo); return t; }()},
        {"back to the table", [](CommandStates &s) { s.opened(0); s.tableShown(0); s.viewShown(); s.tableShown(0); },
         [&] { auto t = tableOfProject; t.insert({C::HecrasProjectInfo, C::ButtonSep3}); return t; }()},
        {"another open from the view", [](CommandStates &s) { s.opened(0); s.tableShown(0); s.viewShown(); s.openStarted(); },
         {C::ButtonSep3}},
        {"two reaches", [](CommandStates &s) { s.opened(0); s.streamChoiceOffered(); },
         {C::ExtractData, C::ButtonExtractData, C::HecrasProjectInfo, C::SelectRiverReach, C::ButtonSep3}},
    };
    for (const Road &road : roads) {
        CommandStates s;
        road.steps(s);
        // The separators are not commands a person uses; Sep1 and Sep2 follow the view's buttons.
        std::set<Command> got = enabledCommands(s);
        const std::set<Command> want = withAlways(road.enabled);
        EXPECT_EQ(names(got), names(want)) << road.name;
    }
}

// The view's buttons (Pan among them) come and go with toolbarButton; the text orientation menu
// never shows.
TEST(CommandStates, ToolbarButtonShowsTheViewButtonsOnly)
{
    CommandStates s;
    s.setPressed(C::ButtonPlot, true);
    s.toolbarButton(true);
    for (Command c : {C::ButtonPanel, C::ButtonZoomIn, C::ButtonZoomOut, C::ButtonPan, C::ButtonFull, C::ButtonMake,
                      C::ButtonSep1, C::ButtonSep2, C::EditLandmarkTable})
        EXPECT_TRUE(s.visible(c)) << commandText(c).toStdString();
    EXPECT_FALSE(s.visible(C::XsecTextOrientation));
    EXPECT_TRUE(s.pressed(C::ButtonPlot));
    s.toolbarButton(false);
    for (Command c : {C::ButtonPanel, C::ButtonZoomIn, C::ButtonZoomOut, C::ButtonFull, C::ButtonMake, C::ButtonSep1,
                      C::ButtonSep2, C::EditLandmarkTable, C::ButtonPan})
        EXPECT_FALSE(s.visible(c)) << commandText(c).toStdString();
    EXPECT_FALSE(s.pressed(C::ButtonPlot));
}
