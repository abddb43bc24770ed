/*
 * Keeps an enabled, visible and pressed flag for each menu command and toolbar button, and moves
 * them through the main window's states. load sets the nothing-open state. openStarted withdraws
 * an open model's commands, and opened gives back extraction or the database and plot buttons by
 * model kind. tableShown and viewShown then switch between the table's commands and the profile
 * view's. toolbarButton is the shared step that shows or hides the view's buttons and the landmark
 * command.
 */
#include "shell/commandStates.h"

#include <initializer_list>

namespace tambril {

// Each Command has its own case, so the empty string after the switch is reached only for a value
// outside the enum. An '&' marks the next letter as the menu access key.
QString commandText(Command c)
{
    switch (c) {
    case Command::Open: return QStringLiteral("&Open");
    case Command::ExtractData: return QStringLiteral("&Extract Data");
    case Command::SaveDatabase: return QStringLiteral("Save &Database");
    case Command::PrintData: return QStringLiteral("Print Data");
    case Command::SaveDxfFile: return QStringLiteral("Save D&XF File");
    case Command::DxfEditor: return QStringLiteral("DXF Editor");
    case Command::SetupProgram: return QStringLiteral("&Setup Program");
    case Command::CreateBlankDatabase: return QStringLiteral("Create Blank Database");
    case Command::Exit: return QStringLiteral("Exi&t");
    case Command::HecrasProjectInfo: return QStringLiteral("HECRAS Project Info");
    case Command::ZoomIn: return QStringLiteral("Zoom &In");
    case Command::ZoomOut: return QStringLiteral("Zoom &Out");
    case Command::FullExtent: return QStringLiteral("&Full Extent");
    case Command::SetupProfile: return QStringLiteral("Setup &Profile");
    case Command::SetupBackwater: return QStringLiteral("Setup &Backwater");
    case Command::SelectRiverReach: return QStringLiteral("Select River/Reach");
    case Command::RecomputeCumulativeDistance: return QStringLiteral("Recompute Cumulative Distance");
    case Command::EditDatabase: return QStringLiteral("Edit &Database");
    case Command::EditTitleInfo: return QStringLiteral("Edit &Title Info");
    case Command::EditPanelInfo: return QStringLiteral("Edit Panel In&fo");
    case Command::EditLandmarkTable: return QStringLiteral("Edit Land&mark Table");
    case Command::XsecTextOrientation: return QStringLiteral("XSEC Text Orientation");
    case Command::PanelingPlotting: return QStringLiteral("Pane&ling/Plotting");
    case Command::About: return QStringLiteral("A&bout");
    case Command::OnlineHelp: return QStringLiteral("&Online Help");
    case Command::ButtonOpen: return QStringLiteral("Open");
    case Command::ButtonSave: return QStringLiteral("Save");
    case Command::ButtonExtractData: return QStringLiteral("Extract Data");
    case Command::ButtonDatabase: return QStringLiteral("Database");
    case Command::ButtonPlot: return QStringLiteral("Plot");
    case Command::ButtonSep1: return QStringLiteral("Sep1");
    case Command::ButtonPanel: return QStringLiteral("Panel");
    case Command::ButtonSep2: return QStringLiteral("Sep2");
    case Command::ButtonZoomIn: return QStringLiteral("Zoom In");
    case Command::ButtonZoomOut: return QStringLiteral("Zoom Out");
    case Command::ButtonPan: return QStringLiteral("Pan");
    case Command::ButtonFull: return QStringLiteral("Full");
    case Command::ButtonSep3: return QStringLiteral("Sep3");
    case Command::ButtonMake: return QStringLiteral("Make");
    }
    return QString();
}

bool isToolbarButton(Command c)
{
    // This relies on the enum's order: every toolbar button is declared from ButtonOpen on, after
    // all menu commands. ButtonMake counts as a button and OnlineHelp does not. A menu command
    // added after ButtonOpen would be taken for a button.
    return int(c) >= int(Command::ButtonOpen);
}

namespace {

using List = std::initializer_list<Command>;

} // namespace

CommandStates::CommandStates()
{
    load();
}

void CommandStates::load()
{
    // Every command is first made enabled, visible and unpressed. Commands missing from the list
    // below stay enabled, among them Open, Exit, About and ButtonOpen.
    states_.fill(State{});
    // This hides the view's buttons and Edit Landmark Table and releases the Plot button.
    toolbarButton(false);
    for (Command c : List{Command::SaveDxfFile, Command::SaveDatabase, Command::PanelingPlotting, Command::ExtractData,
                          Command::PrintData, Command::ZoomIn, Command::ZoomOut, Command::FullExtent,
                          Command::SelectRiverReach, Command::HecrasProjectInfo, Command::SetupBackwater,
                          Command::EditDatabase, Command::EditTitleInfo, Command::EditPanelInfo,
                          Command::EditLandmarkTable, Command::SetupProfile, Command::RecomputeCumulativeDistance,
                          Command::XsecTextOrientation, Command::ButtonSave, Command::ButtonExtractData,
                          Command::ButtonDatabase, Command::ButtonPlot})
        setEnabled(c, false);
    // The text orientation menu is never shown: the sections' text stays horizontal.
    setVisible(Command::XsecTextOrientation, false);
}

void CommandStates::toolbarButton(bool show)
{
    for (Command c : List{Command::ButtonPanel, Command::ButtonZoomIn, Command::ButtonZoomOut, Command::ButtonPan,
                          Command::ButtonFull, Command::ButtonMake, Command::ButtonSep1, Command::ButtonSep2})
        setVisible(c, show);
    setVisible(Command::EditLandmarkTable, show);
    // Only hiding releases the Plot button; showing the buttons leaves its pressed state as it
    // was.
    if (!show)
        setPressed(Command::ButtonPlot, false);
}

void CommandStates::openStarted()
{
    // Every button is released, not only Plot.
    for (State &s : states_)
        s.pressed = false;
    toolbarButton(false);
    for (Command c : List{Command::PrintData, Command::SaveDxfFile, Command::SaveDatabase, Command::ZoomIn,
                          Command::ZoomOut, Command::FullExtent, Command::SelectRiverReach, Command::SetupBackwater,
                          Command::EditDatabase, Command::EditTitleInfo, Command::EditPanelInfo,
                          Command::EditLandmarkTable, Command::PanelingPlotting, Command::SetupProfile,
                          Command::ExtractData, Command::RecomputeCumulativeDistance, Command::XsecTextOrientation,
                          Command::ButtonSave, Command::ButtonExtractData, Command::ButtonDatabase, Command::ButtonPlot})
        setEnabled(c, false);
    // Project info stays hidden until opened(0) shows it for a HEC-RAS model.
    setVisible(Command::HecrasProjectInfo, false);
}

void CommandStates::opened(int modelKind)
{
    // Kind 0 falls through into kind 1, so a HEC-RAS model gets project info plus extraction and a
    // HEC-2 model gets extraction only. A project database gets the Database and Plot buttons but
    // no extraction. Any other kind changes nothing.
    switch (modelKind) {
    case 0:
        setVisible(Command::HecrasProjectInfo, true);
        setEnabled(Command::HecrasProjectInfo, true);
        [[fallthrough]];
    case 1:
        setEnabled(Command::ExtractData, true);
        setEnabled(Command::ButtonExtractData, true);
        break;
    case 2:
        setEnabled(Command::ButtonDatabase, true);
        setEnabled(Command::ButtonPlot, true);
        break;
    default:
        break;
    }
}

void CommandStates::tableShown(int modelKind)
{
    toolbarButton(false);
    // toolbarButton(false) has just hidden Edit Landmark Table, so it is shown again here before
    // being enabled below.
    setVisible(Command::EditLandmarkTable, true);
    for (Command c : List{Command::PrintData, Command::SetupBackwater, Command::EditDatabase, Command::EditTitleInfo,
                          Command::EditLandmarkTable, Command::PanelingPlotting, Command::SetupProfile,
                          Command::RecomputeCumulativeDistance, Command::XsecTextOrientation,
                          Command::ButtonDatabase, Command::ButtonPlot})
        setEnabled(c, true);
    // Extraction is withdrawn once the table is shown. Panel info and the zoom and DXF commands
    // wait for viewShown.
    for (Command c : List{Command::EditPanelInfo, Command::SaveDxfFile, Command::ZoomIn, Command::ZoomOut,
                          Command::FullExtent, Command::ExtractData, Command::ButtonSave, Command::ButtonExtractData})
        setEnabled(c, false);
    // A project database is saved too: it is shown from a private copy, and only a save writes it.
    if (modelKind >= 0 && modelKind <= 2) {
        // For kinds outside 0 to 2, ButtonSave stays disabled by the list above and SaveDatabase
        // keeps its earlier state.
        setEnabled(Command::SaveDatabase, true);
        setEnabled(Command::ButtonSave, true);
    }
}

void CommandStates::viewShown()
{
    // This shows the view's buttons and Edit Landmark Table again and leaves their pressed state
    // unchanged.
    toolbarButton(true);
    for (Command c : List{Command::SaveDxfFile, Command::ZoomIn, Command::ZoomOut, Command::FullExtent,
                          Command::EditPanelInfo})
        setEnabled(c, true);
    // The commands of the table itself wait until it is shown again (Data, Edit Database).
    for (Command c : List{Command::RecomputeCumulativeDistance, Command::PrintData, Command::PanelingPlotting})
        setEnabled(c, false);
}

} // namespace tambril
