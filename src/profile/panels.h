// Panels: consecutive windows of the profile, each 13 plotted inches long and 9 high, kept in the
// Panel table; and the rules of the "Panel Setup Information" and "Select Panel(s) to print"
// dialogs that are not layout.
#pragma once

#include "database/database.h"
#include "profile/twoLists.h"

#include <QString>
#include <QStringList>
#include <limits>
#include <vector>

namespace tambril {

struct PanelSetup;
struct ProfileModel;
class Ui;

constexpr double panelInchesLong = 13;
constexpr double panelInchesHigh = 9;

// A row of the Panel table; a Null value reads as 0.
struct PanelRow {
    float startingStation = 0, endingStation = 0;
    float startingElevation = 0, endingElevation = 0;
    float orginX = 0, orginY = 0;
    int hScale = 0, vScale = 0; // the row's own scales
};
PanelRow panelRowOf(const db::RowSet &rs);
// Every row of [Panel], in table order.
std::vector<PanelRow> readPanelRows(db::Database &db);

// The most panels a stream is laid out on: 13,000 plotted inches, some 1,200 miles of stream at a
// horizontal scale of 500 and 250 at 100. More comes of a reach length no stream has.
constexpr int kMaxPanels = 1000;

// Why the loaded rows of the model cannot be laid out on panels at hScale: a cumulative distance
// that is not a number, or a stream longer than kMaxPanels panels, with the row that makes it so
// (the longest step along the stream). "" when they can.
QString panelLayoutProblem(const ProfileModel &model, double hScale);

// Rewrites [Panel] over the loaded rows of the model at setup.hScale and setup.vScale. On failure
// (no rows, a scale that is not positive, an engine error) shows "ERROR: computePanels" and
// returns false; a stream that cannot be laid out (panelLayoutProblem) is refused with its reason,
// and [Panel] is left as it was.
bool computePanels(db::Database &db, const ProfileModel &model, const PanelSetup &setup, Ui &ui);

// Creates the table "Panel" in a user database; false when it cannot be made.
bool addPanelTb(db::Database &db);

// The panel's bottom edge: two vertical-scale steps below the channel bottom, rounded down to a
// whole step.
double panelBottom(double channelBottom, double vScale);

// Where computePanels puts each panel along the stream at a horizontal scale: its station window
// and the channel bottom at its start, from which its bottom edge follows at any vertical scale.
struct PanelPlace {
    float start = 0, end = 0;
    float channel = 0;
};
std::vector<PanelPlace> panelPlaces(const ProfileModel &model, double hScale);

// The lowest and highest elevation drawn between two stations.
struct ElevationSpan {
    float low = std::numeric_limits<float>::infinity();
    float high = -std::numeric_limits<float>::infinity();
    bool empty() const { return low > high; }
    void take(float v);
};
struct StationWindow {
    double from = 0, to = 0;
};
// What a sheet draws in each station window: every profile, the channel bottom (both interpolated
// at the window's edges) and the chords and bottoms of the bridges, culverts, inline weirs and
// openings there. One pass over the model for all windows.
std::vector<ElevationSpan> drawnElevations(const ProfileModel &model, const std::vector<StationWindow> &windows);

// The smallest whole vertical scale at which every panel laid out at hScale holds what is drawn
// on it; 0 when no scale a panel can have does.
int smallestFittingVScale(const ProfileModel &model, double hScale);

// The first page of "Panel Setup Information": the fields of [work header] it edits, as texts.
struct PanelHeaderPage {
    QString communityName, streamName, streamDistanceLabel, countyName, stateName;
    QString starting, ending;               // river stations bounding the plotted stretch
    QString horizontalScale, verticalScale; // the list choices
    QString unit;
};

// The choices the page offers.
const QStringList &horizontalScaleChoices(); // "2000" ... "100"
const QStringList &verticalScaleChoices();   // "20" ... "1"
const QStringList &unitChoices();            // "Feet" ... "Kilometers"
const QStringList &verticalDatumChoices();   // "NGVD 29", "NAVD 88"
const QStringList &legendOptionChoices();    // "New", "Old"
// Every Working row's River station as text, sorted, for the station lists.
QStringList stationChoices(db::Database &db);

// The first row of [work header] (empty texts when there is none) and writing it back: only the
// fields whose text differs from the stored one are written, so a field left as it was keeps its
// stored value, Null included.
PanelHeaderPage readPanelHeaderPage(db::Database &db);
void writePanelHeaderPage(db::Database &db, const PanelHeaderPage &page);

// Start, end and vertical scale must be numbers; otherwise "Please fill requred data fields." is
// shown and false returned. Both scales must then be numbers above 0, else "The horizontal and
// vertical scales must be numbers greater than 0." is shown and false returned.
bool panelHeaderPageComplete(const PanelHeaderPage &page, Ui &ui);
// The four values whose change makes leaving the first page apply it.
bool panelHeaderPageChanged(const PanelHeaderPage &remembered, const PanelHeaderPage &current);

// The divisor of distance labels for a unit; units other than feet keep the current factor.
double unitFactorFor(const QString &unit, double current);

// "Start Panel No." as typed; a text that is not a whole number above 0 leaves the number as it was.
void applyStartPanelNo(PanelSetup &setup, const QString &text);
// The two unbound lists, taken on every close of the dialog.
void applyDatumAndLegend(PanelSetup &setup, int verticalDatumIndex, int legendOptionIndex);

// An Orgin X edited to v in the panel at 1-based position edited (in table order): the edited panel
// keeps v and every other panel from the second on is placed a panel width (13 inches at hScale)
// per position away from it. The first panel keeps its origin.
void applyOrginXEdit(db::Database &db, int edited, double v, double hScale);

// "Select Panel(s) to print": all panels on the left, the chosen on the right.
class PanelChooser {
public:
    explicit PanelChooser(const std::vector<int> &panelNumbers);
    TwoLists lists;
    // "OK": false with "Please select panel(s)." when nothing is chosen; otherwise the chosen
    // panel numbers are appended to setup.selectedPanels.
    bool accept(PanelSetup &setup, Ui &ui) const;
};

} // namespace tambril
