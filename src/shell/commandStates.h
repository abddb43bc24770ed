// Which of the main window's commands are enabled and shown in each of its states: nothing open, a
// model open, the table shown, the profile view shown. The window keeps one CommandStates, runs
// its transitions as the commands do, and copies it onto its menu items and toolbar buttons.
#pragma once

#include <QString>
#include <array>

namespace tambril {

enum class Command {
    // File menu
    Open,
    ExtractData,
    SaveDatabase,
    PrintData,
    SaveDxfFile,
    DxfEditor,
    SetupProgram,
    CreateBlankDatabase,
    Exit,
    // View menu
    HecrasProjectInfo,
    ZoomIn,
    ZoomOut,
    FullExtent,
    // Edit menu
    SetupProfile,
    SetupBackwater,
    SelectRiverReach,
    RecomputeCumulativeDistance,
    EditDatabase,
    EditTitleInfo,
    EditPanelInfo,
    EditLandmarkTable,
    XsecTextOrientation,
    PanelingPlotting,
    // Help menu
    About,
    OnlineHelp,
    // Toolbar buttons, in their order
    ButtonOpen,
    ButtonSave,
    ButtonExtractData,
    ButtonDatabase,
    ButtonPlot,
    ButtonSep1,
    ButtonPanel,
    ButtonSep2,
    ButtonZoomIn,
    ButtonZoomOut,
    ButtonPan,
    ButtonFull,
    ButtonSep3,
    ButtonMake,
};
constexpr int kCommandCount = int(Command::ButtonMake) + 1;

// The menu caption of a menu command ("Save &Database") or the key of a toolbar button ("Zoom In").
QString commandText(Command c);
bool isToolbarButton(Command c);

class CommandStates {
public:
    CommandStates();

    bool enabled(Command c) const { return at(c).enabled; }
    bool visible(Command c) const { return at(c).visible; }
    // A toolbar button shown pressed; the open and the table release them.
    bool pressed(Command c) const { return at(c).pressed; }
    void setEnabled(Command c, bool on) { at(c).enabled = on; }
    void setVisible(Command c, bool on) { at(c).visible = on; }
    void setPressed(Command c, bool on) { at(c).pressed = on; }

    // The window loading: nothing open.
    void load();
    // toolbarButton(show): the view's buttons and the landmark command shown or hidden.
    void toolbarButton(bool show);
    // An open starting (the dialog or a recent file): the commands of an open model withdrawn.
    void openStarted();
    // An open that went through, by model kind (0 HEC-RAS, 1 HEC-2, 2 project database).
    void opened(int modelKind);
    // The Working table shown in the grid.
    void tableShown(int modelKind);
    // The profile view shown after a plot.
    void viewShown();
    // The connection window offered a stream choice.
    void streamChoiceOffered() { setEnabled(Command::SelectRiverReach, true); }

private:
    struct State {
        bool enabled = true, visible = true, pressed = false;
    };
    State &at(Command c) { return states_[size_t(c)]; }
    const State &at(Command c) const { return states_[size_t(c)]; }
    std::array<State, kCommandCount> states_;
};

} // namespace tambril
