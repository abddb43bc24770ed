// The profile model: the in-memory picture of the chosen stream that the profile view, the sheet
// writer and panel printing draw from. OpenData fills it from the Working, work header, Landmark,
// backwater and Panel tables of the shown database.
//
// Every array is 1-based, as the drawing code indexes it: a[1] .. a[a.count()]. Reading outside
// that range throws std::out_of_range instead of reading memory that is not there.
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <stdexcept>
#include <vector>

namespace tambril {

struct OpenModel;
struct PanelSetup;
class Ui;
namespace db {
class Database;
}

// A list indexed from 1. (Kept in a deque: unlike std::vector<bool>, it hands out real references
// for every element type.)
template <class T>
class OneBased {
public:
    int count() const { return int(v_.size()); }
    bool isEmpty() const { return v_.empty(); }
    T &operator[](int i) { return v_.at(std::size_t(i - 1)); }
    const T &operator[](int i) const { return v_.at(std::size_t(i - 1)); }
    void append(const T &value) { v_.push_back(value); }
    void clear() { v_.clear(); }
    void resize(int n, const T &fill = T{}) { v_.assign(std::size_t(n < 0 ? 0 : n), fill); }
    std::vector<T> values() const { return std::vector<T>(v_.begin(), v_.end()); }
    typename std::deque<T>::const_iterator begin() const { return v_.begin(); }
    typename std::deque<T>::const_iterator end() const { return v_.end(); }

private:
    std::deque<T> v_;
};

// A table of points by profile, both indexed from 1: a(point, profile).
template <class T>
class PointTable {
public:
    int points() const { return points_; }
    int profiles() const { return profiles_; }
    void resize(int points, int profiles, const T &fill = T{})
    {
        points_ = points < 0 ? 0 : points;
        profiles_ = profiles < 0 ? 0 : profiles;
        v_.assign(std::size_t(points_) * std::size_t(profiles_), fill);
    }
    void clear() { resize(0, 0); }
    T &operator()(int point, int profile) { return v_.at(index(point, profile)); }
    const T &operator()(int point, int profile) const { return v_.at(index(point, profile)); }

private:
    std::size_t index(int point, int profile) const
    {
        if (point < 1 || point > points_ || profile < 1 || profile > profiles_)
            throw std::out_of_range("profile point out of range");
        return std::size_t(profile - 1) * std::size_t(points_) + std::size_t(point - 1);
    }
    int points_ = 0;
    int profiles_ = 0;
    std::vector<T> v_;
};

// Where a loaded Working row lies: its river, reach and river station, its label text (a
// structure's name) and its structure tag, trimmed.
struct SectionPlace {
    QString river, reach;
    float station = 0;
    QString name;
    QString structure; // trimmed; "" for a cross section
};

// One Working row drawn: its cumulative distance, channel bottom and place.
struct DrawnSection {
    float x = 0;
    float channelBottom = 0;
    SectionPlace place;
};

// A cross-section letter: where it stands (distance, the first profile's water surface) and its text.
struct DrawnLetter {
    float x = 0, ws = 0;
    QString text;
};

// A station or structure label: its distance and text.
struct StationLabel {
    float x = 0;
    QString text;
};

// A bridge: the means of its two face rows.
struct Bridge {
    float x = 0, lowChord = 0, highChord = 0;
    SectionPlace place; // of its downstream face row, as are those of culverts and weirs
};

// One face of a culvert or an inline weir: its low corner at (x, low), its high corner at (x2,
// high). A culvert's low and high are its chords; a weir's are the channel bottom and the crest.
struct StructureFace {
    float x = 0, x2 = 0, low = 0, high = 0;
};

// A culvert or an inline weir: its downstream and upstream faces.
struct FacedStructure {
    StructureFace dn, up;
    SectionPlace place;
};

// One point of a multiple-opening or lid group.
struct OpeningPoint {
    float x = 0, highChord = 0, lowChord = 0;
};

// One multiple-opening or lid group: a run of consecutive Working rows tagged NORMAL... or LID...
struct OpeningGroup {
    bool lid = false; // a run of LID rows; otherwise of NORMAL rows
    OneBased<OpeningPoint> points;
    SectionPlace place; // of its first row
};

// A landmark of the Landmark table.
struct Landmark {
    float x = 0, elev = 0;
    QString text;
    QString orientation;    // "V" or "H"
    QString adjust;         // "L", "C" or "R"
    bool underline = false;
};

// A row of the backwater table.
struct BackwaterRow {
    QString prof;
    float elev = 0;
    QString text;
};

// The window of the drawing: what is shown, and the full extent saved by the last load.
struct ProfileExtents {
    float viewMinX = 0, viewMaxX = 0, viewMinElev = 0, viewMaxElev = 0;
    float fullMinX = 0, fullMaxX = 0, fullMinElev = 0, fullMaxElev = 0;
};

// A water surface the load raised to the one below it, so that every profile is non-decreasing
// upstream: where (the Working row) and by how much.
struct RaisedSurface {
    QString river, reach;
    float station = 0;
    int profile = 0;         // 1-based, of the profiles drawn
    float from = 0, to = 0; // the table's value and the one drawn
};

struct ProfileModel {
    // Profiles: nPts points of nProf profiles. Before the backwater cut nPts = nRows and
    // profileX(pt, prof) = sectionX[pt]; after it nPts = nRows + 1, unfilled points are (0, 0).
    int nPts = 0;
    int nProf = 0;
    int nRows = 0;
    PointTable<float> profileX, profileWs;
    // Points of each profile that carry a value; the rest, up to nPts, are (0, 0).
    OneBased<int> profilePointCount;
    // The Working rows drawn (nRows of them), in table order.
    OneBased<DrawnSection> sections;
    // The water surfaces the load raised (rows of lateral structures, which only mark a place, not
    // counted), and the one raised most.
    int raisedCount = 0;
    RaisedSurface largestRaise;

    OneBased<DrawnLetter> letters;
    // Station labels (trimmed, upper case) and structure labels (midway between the two faces).
    OneBased<StationLabel> labels, structLabels;
    OneBased<Bridge> bridges;
    OneBased<FacedStructure> culverts;
    // Inline weirs: the crest of both faces is the downstream high chord.
    OneBased<FacedStructure> weirs;
    OneBased<OpeningGroup> openingGroups;
    // Landmarks: those of the Landmark table with a distance, an elevation, a text and an
    // orientation, in table order.
    OneBased<Landmark> landmarks;
    // Backwater rows, in the order of their profile label; row k applies to profile k.
    OneBased<BackwaterRow> backwaterRows;

    ProfileExtents extents;

    // The cross-section letters (station and letter of each) last told to be out of order; ""
    // when they are in order. The same letters are not told twice.
    QString lettersOrderTold;

    // Empties every array and count; the extents and the letters told are kept.
    void clear();
};

// Profile selection: the Working columns drawn and their display names; 0 = every profile.
struct ProfileSelection {
    int selectedProfileCount = 0;
    QStringList selectedProfileColumns; // [0] is the first chosen column
    QStringList profileNames;           // display names of the drawn profiles
    int drawnProfileCount = 0;
    int verticalSectionText = 0;        // 0 horizontal, 1 vertical cross-section text
};

// Loads the profile model m from the database d (nullptr when it could not be opened: the model is
// empty then) for the open model's kind and profiles and the selection. Panels are recomputed
// when recomputePanels is true or panels.forcePanelRecompute is set. Returns false after the
// backwater error or a failed panel computation (the user has been told through ui).
bool loadProfileModel(db::Database *d, const OpenModel &model, const ProfileSelection &selection,
                      const PanelSetup &panels, bool recomputePanels, ProfileModel &m, Ui &ui);


// The water surface of each drawn profile (in the order of the drawn columns) at the first row
// drawn, the downstream end of the stretch the work header's stations give: the lowest point of
// every profile, which its backwater elevation must be above. Empty when no row is drawn.
std::vector<float> downstreamWaterSurfaces(db::Database &d, const OpenModel &model, const ProfileSelection &selection);

// The label of profile k (1-based) in the Backwater Setup rows: "Profile " and the profile's
// number, taken from the chosen column's name when profiles were selected.
QString backwaterProfileLabel(const ProfileSelection &selection, int k);
// The backwater row (1-based, of model.backwaterRows) that applies to profile k of `profiles`:
// the row carrying the profile's label; when no row carries any profile's label, the k-th row.
// 0 for none.
int backwaterRowForProfile(const ProfileModel &model, const ProfileSelection &selection, int profiles, int k);

} // namespace tambril
