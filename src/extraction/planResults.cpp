/*
 * Reads a HEC-RAS steady flow plan results file (HDF5) and turns it into the extraction's rows.
 * Reader opens the file and checks in summary() that it holds a computed steady plan. It then
 * reads the cross sections, the water and energy surfaces per profile, the structures with their
 * culvert groups and barrels, and the river centre lines into a PlanResults. Any missing or
 * inconsistent part raises PlanResultsError with a message. RowWriter places each bridge, culvert
 * and inline structure between its two sections, then writes Master, ground, bank, road and
 * culvert rows in geometry order and collects node order and names. readPlanResultsFile ties
 * reading and writing to the database inside one transaction.
 */
#include "extraction/planResults.h"

#include "base/numbers.h"
#include "base/text.h"
#include "database/schema.h"
#include "extraction/geometryReader.h"
#include "extraction/hdfFile.h"
#include "extraction/profileTableReader.h"
#include "extraction/reportReader.h"
#include "extraction/waterElevation.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>
#include <limits>
#include <set>

namespace tambril {

namespace {

// Where HEC-RAS 5 and 6 keep what is read here, inside the results file.
const QString kPlanInformation = QStringLiteral("Plan Data/Plan Information");
const QString kSections = QStringLiteral("Geometry/Cross Sections/Attributes");
const QString kGroundInfo = QStringLiteral("Geometry/Cross Sections/Station Elevation Info");
const QString kGroundValues = QStringLiteral("Geometry/Cross Sections/Station Elevation Values");
const QString kStructures = QStringLiteral("Geometry/Structures/Attributes");
const QString kStructureTables = QStringLiteral("Geometry/Structures/Table Info");
const QString kStructureProfiles = QStringLiteral("Geometry/Structures/Profile Data");
const QString kCulvertGroups = QStringLiteral("Geometry/Structures/Culvert Groups/Attributes");
const QString kCulvertBarrels = QStringLiteral("Geometry/Structures/Culvert Groups/Barrels/Attributes");
const QString kCentrelines = QStringLiteral("Geometry/River Centerlines/Attributes");
const QString kCentrelineInfo = QStringLiteral("Geometry/River Centerlines/Polyline Info");
const QString kCentrelinePoints = QStringLiteral("Geometry/River Centerlines/Polyline Points");
// Only the Steady group is read for results; the Unsteady group is looked up only so summary() can
// say that a file holds unsteady results alone.
const QString kSteady = QStringLiteral("Results/Steady");
const QString kUnsteady = QStringLiteral("Results/Unsteady");
const QString kSteadyOutput = QStringLiteral("Results/Steady/Output");
// Profile Names and the per-profile Cross Sections tables lie under this group; profilesPath joins
// a name onto it.
const QString kProfiles = QStringLiteral("Results/Steady/Output/Output Blocks/Base Output/Steady Profiles");
const QString kResultSections = QStringLiteral("Results/Steady/Output/Geometry Info/Cross Section Attributes");

// Example: profilesPath("Profile Names") gives kProfiles followed by "/Profile Names".
QString profilesPath(const QString &name)
{
    return kProfiles + QLatin1Char('/') + name;
}

// Paths in messages use the platform's separators, so on Windows C:/m/a.p01.hdf is shown as
// C:\m\a.p01.hdf.
QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// River and reach names are stripped of apostrophes and trimmed everywhere they are read, so names
// from the section, results, structure and centre line tables compare equal despite padding.
QString streamName(const QString &text)
{
    return stripApostrophes(text).trimmed();
}

// Whether a value of the file is a number the tables' single precision holds.
bool fitsSingle(double v)
{
    // Example: 1e39 exceeds the float maximum (about 3.4e38) and fails, as do NaN and the
    // infinities; 1e38 passes.
    return std::isfinite(v) && std::fabs(v) <= double(std::numeric_limits<float>::max());
}

// Values that fail fitsSingle become 0 instead of turning into infinity when cast; readSections
// keeps lengthGiven so that a substituted 0 can be told from a real one.
float single(double v)
{
    return fitsSingle(v) ? float(v) : 0.0f;
}

} // namespace

// Codes 1 to 9 index the names table, so code 2 gives "Box". Any other code, including 0 and
// negatives, falls back to the file's own shape name, trimmed, which may be empty.
QString culvertShapeName(int code, const QString &fileName)
{
    static const char *const names[] = {"Circular", "Box", "Pipe Arch", "Ellipse", "Arch",
                                        "Semi Circle", "Low Profile Arch", "High Profile Arch", "ConSpan"};
    if (code >= 1 && code <= int(std::size(names)))
        return QString::fromLatin1(names[code - 1]);
    return fileName.trimmed();
}

namespace {

// Reads one results file, saying exactly what it lacks.
class Reader {
public:
    // Opening happens in the constructor, so a missing, non-HDF5 or unopenable file throws
    // PlanResultsError before any method runs; version_ stays empty until summary() reads it.
    explicit Reader(const QString &path) : path_(path), file_(open(path)) {}

    // summary() must run before the other readings for lacks() messages to name the writing
    // program; all() calls it first, network() does not call it at all.
    PlanSummary summary();
    PlanResults all();
    // The reaches with their junctions; without river centre lines, those of the cross sections,
    // each on its own (reachesJoined false).
    std::vector<ReachLine> network(bool &reachesJoined);
    // Runs a reading; what the HDF5 layer could not read is the file's damage.
    template <typename F>
    auto guarded(F read) -> decltype(read())
    {
        // Only hdf::HdfError is converted here; PlanResultsError and any other exception pass
        // through unchanged. Because damaged() never returns, nothing is needed after the catch.
        try {
            return read();
        } catch (const hdf::HdfError &e) {
            damaged(e.text(), e.reason());
        }
    }

private:
    static hdf::File open(const QString &path);

    // Used when a group, dataset or field is absent. The exception's detail is the bare path, and
    // the message names version_, or "an unknown program" while it is empty.
    [[noreturn]] void lacks(const QString &what) const
    {
        throw PlanResultsError(QStringLiteral("ERROR: The results file %1 has no %2, which TAMBRIL reads from the plan "
                                              "results of HEC-RAS 5 and 6; the file was written by %3.")
                                   .arg(shown(path_), what,
                                        version_.isEmpty() ? QStringLiteral("an unknown program") : version_),
                               shown(path_));
    }
    // Used for data that is present but unreadable or inconsistent; when the HDF5 layer gives a
    // reason, it is appended to the path in the detail text.
    [[noreturn]] void damaged(const QString &what, const QString &reason = QString()) const
    {
        throw PlanResultsError(QStringLiteral("ERROR: The results file %1 is damaged: %2.").arg(shown(path_), what),
                               reason.isEmpty() ? shown(path_) : shown(path_) + QStringLiteral(": ") + reason);
    }
    // Only a dataset passes this check; a group of the same name counts as missing and ends in
    // lacks().
    void require(const QString &dataset) const
    {
        if (!file_.isDataset(dataset))
            lacks(dataset);
    }
    // Both readers below call require() first, so an absent dataset is reported as lacking rather
    // than as damage.
    hdf::RecordTable records(const QString &dataset, const QStringList &fields) const;
    hdf::NumberTable numbers(const QString &dataset, size_t rows, size_t columns) const;
    // Points that are not numbers (NaN) are left out and counted in leftOut.
    std::vector<StationValue> profile(const hdf::NumberTable &points, double start, double count,
                                      const QString &what, int *leftOut = nullptr) const;

    // all() calls these in order: readResults pairs its columns with r.sections, and
    // readCulvertGroups indexes r.structures by row, so each depends on the one before it.
    void readSections(PlanResults &r);
    void readResults(PlanResults &r);
    void readStructures(PlanResults &r);
    void readCulvertGroups(PlanResults &r, const hdf::RecordTable &structures);
    void readReaches(PlanResults &r);

    QString path_;
    hdf::File file_;
    // The root's "File Version" attribute, set by summary(); read only for lacks() messages.
    QString version_;
};

hdf::File Reader::open(const QString &path)
{
    // The signature test comes first so a non-HDF5 file gets a plain message; QFileInfo then tells
    // a missing path from an existing file of another kind.
    if (!hdf::File::isHdf5(path))
        throw PlanResultsError(QFileInfo(path).isFile()
                                   ? QStringLiteral("ERROR: %1 is not a HEC-RAS plan results file: it is not an HDF5 file.")
                                         .arg(shown(path))
                                   : QStringLiteral("ERROR: The results file %1 is missing.").arg(shown(path)),
                               shown(path));
    // A file with the HDF5 signature that still fails to open is reported as cut short or damaged;
    // the detail prefers the library's reason over its text.
    try {
        return hdf::File::open(path);
    } catch (const hdf::HdfError &e) {
        throw PlanResultsError(
            QStringLiteral("ERROR: The results file %1 cannot be opened: it is cut short or damaged.").arg(shown(path)),
            shown(path) + QStringLiteral(": ") + (e.reason().isEmpty() ? e.text() : e.reason()));
    }
}

hdf::RecordTable Reader::records(const QString &dataset, const QStringList &fields) const
{
    // Example: a sections table without "Reach" ends in lacks() naming field "Reach" in
    // Geometry/Cross Sections/Attributes. Only the first missing field is named, because lacks()
    // never returns.
    require(dataset);
    hdf::RecordTable t;
    try {
        t = file_.records(dataset);
    } catch (const hdf::HdfError &e) {
        damaged(e.text(), e.reason());
    }
    for (const QString &f : fields)
        if (!t.hasField(f))
            lacks(QStringLiteral("field \"%1\" in %2").arg(f, dataset));
    return t;
}

// A table of numbers of the expected shape; 0 leaves that dimension free.
hdf::NumberTable Reader::numbers(const QString &dataset, size_t rows, size_t columns) const
{
    require(dataset);
    hdf::NumberTable t;
    try {
        t = file_.numbers(dataset);
    } catch (const hdf::HdfError &e) {
        damaged(e.text(), e.reason());
    }
    // A rows value other than 0 must match exactly, while columns need only be reached, so extra
    // columns are accepted. Example: numbers(kGroundInfo, 120, 2) passes on a 120 x 3 table but
    // fails on 119 x 2 with "119 x 2 values where 120 x 2 belong".
    if ((rows && t.rows != rows) || (columns && t.columns < columns))
        damaged(QStringLiteral("%1 has %2 x %3 values where %4 x %5 belong").arg(dataset).arg(t.rows).arg(t.columns)
                    .arg(rows ? QString::number(rows) : QStringLiteral("n"))
                    .arg(columns));
    return t;
}

// Points start ... start + count - 1 of a table of (station, value) rows.
std::vector<StationValue> Reader::profile(const hdf::NumberTable &points, double start, double count,
                                          const QString &what, int *leftOut) const
{
    // The range is checked in double before any conversion to size_t, so negative, NaN or overlong
    // ranges are reported instead of wrapping. Example: start 5 and count 3 read rows 5 to 7 of an
    // 8-row table; on a 7-row table the file is damaged.
    if (!std::isfinite(start) || !std::isfinite(count) || start < 0 || count < 0 ||
        start + count > double(points.rows))
        damaged(QStringLiteral("%1 points beyond the %2 points stored").arg(what).arg(points.rows));
    std::vector<StationValue> out;
    out.reserve(size_t(count));
    int dropped = 0;
    for (size_t i = size_t(start); i < size_t(start + count); ++i) {
        const double station = points.at(i, 0), value = points.at(i, 1);
        // A point is dropped when either coordinate fails fitsSingle. The rest keep their order,
        // and the number dropped goes back through leftOut so callers can warn.
        if (!fitsSingle(station) || !fitsSingle(value)) {
            ++dropped;
            continue;
        }
        out.push_back(StationValue{float(station), float(value)});
    }
    if (leftOut)
        *leftOut = dropped;
    return out;
}

PlanSummary Reader::summary()
{
    PlanSummary s;
    // Attributes of the file root: a missing attribute yields an empty optional, while a read
    // error ends in damaged(), which never returns.
    const auto root = [&](const char *name) {
        try {
            return file_.textAttribute(QStringLiteral("/"), QLatin1String(name));
        } catch (const hdf::HdfError &e) {
            damaged(e.text(), e.reason());
        }
    };
    // version_ is set before any check that can fail, so every later lacks() message can name the
    // writing program.
    s.fileVersion = version_ = root("File Version").value_or(QString());
    const std::optional<QString> type = root("File Type");
    // The type is compared case-insensitively; a file without the attribute gets the generic "not
    // a results file" message.
    if (!type || type->compare(QLatin1String("HEC-RAS Results"), Qt::CaseInsensitive) != 0)
        throw PlanResultsError(
            type ? QStringLiteral("ERROR: %1 is not a HEC-RAS plan results file: HEC-RAS calls it \"%2\".").arg(shown(path_), *type)
                 : QStringLiteral("ERROR: %1 is an HDF5 file but not a HEC-RAS plan results file.").arg(shown(path_)),
            shown(path_));
    const QString units = root("Units System").value_or(QString());
    // Only the leading letters count: a value starting with US gives 1, one starting with SI gives
    // 2, and anything else, or no attribute, gives 0.
    s.unitSystem = units.startsWith(QLatin1String("US"), Qt::CaseInsensitive)      ? 1
                   : units.startsWith(QLatin1String("SI"), Qt::CaseInsensitive) ? 2
                                                                                 : 0;
    // Missing plan attributes read as empty strings; otherPlanWarning treats an empty file name as
    // unknown rather than as different.
    const auto plan = [&](const char *name) {
        try {
            return file_.textAttribute(kPlanInformation, QLatin1String(name)).value_or(QString());
        } catch (const hdf::HdfError &e) {
            damaged(e.text(), e.reason());
        }
    };
    s.projectTitle = plan("Project Title");
    s.planTitle = plan("Plan Title");
    s.planFile = plan("Plan Filename");
    s.geometryTitle = plan("Geometry Title");
    s.geometryFile = plan("Geometry Filename");
    s.flowTitle = plan("Flow Title");
    s.flowFile = plan("Flow Filename");

    // No cross sections: computing the plan again would not help.
    if (!file_.exists(kSections))
        throw PlanResultsError(QStringLiteral("ERROR: The results file %1 has no cross sections (%2): a model of 2D flow "
                                              "areas only has no stream profile to draw.")
                                   .arg(shown(path_), kSections),
                               shown(path_));
    // The checks run from the coarsest cause to the finest. A file with no steady group holds
    // either unsteady results only or a plan that was never computed.
    if (!file_.isGroup(kSteady)) {
        if (file_.isGroup(kUnsteady))
            throw PlanResultsError(QStringLiteral("ERROR: The results file %1 holds unsteady flow results only; TAMBRIL "
                                                  "draws the water surfaces of steady flow plans.")
                                       .arg(shown(path_)),
                                   shown(path_));
        throw PlanResultsError(QStringLiteral("ERROR: The plan of %1 was never computed: the file holds no results. "
                                              "Compute the plan in HEC-RAS, then open its results file.")
                                   .arg(shown(path_)),
                               shown(path_));
    }
    // When output is missing, the Summary's Solution text, if it can be read, tells a failed
    // computation apart from a file lacking the profiles group. Read errors here are swallowed so
    // that lacks() reports instead.
    if (!file_.isGroup(kSteadyOutput) || !file_.isGroup(kProfiles)) {
        std::optional<QString> solution;
        try {
            solution = file_.textAttribute(QStringLiteral("Results/Steady/Summary"), QStringLiteral("Solution"));
        } catch (const hdf::HdfError &) {
        }
        // A Solution that says it finished, or no Solution at all, falls through to
        // lacks(kProfiles).
        if (solution && !solution->contains(QLatin1String("Finished Successfully"), Qt::CaseInsensitive))
            throw PlanResultsError(QStringLiteral("ERROR: HEC-RAS did not finish computing the plan of %1 (\"%2\"): the "
                                                  "file holds no water surfaces.")
                                       .arg(shown(path_), *solution),
                                   shown(path_));
        lacks(kProfiles);
    }
    // require() turns an absent name list into a "lacks" error before texts() is tried.
    require(profilesPath(QStringLiteral("Profile Names")));
    try {
        s.profileNames = file_.texts(profilesPath(QStringLiteral("Profile Names")));
    } catch (const hdf::HdfError &e) {
        damaged(e.text(), e.reason());
    }
    // Zero profiles and more profiles than the schema can store both stop the reading, since every
    // later table is sized by this list.
    if (s.profileNames.isEmpty())
        throw PlanResultsError(QStringLiteral("ERROR: The results file %1 holds no steady flow profiles.").arg(shown(path_)),
                               shown(path_));
    if (s.profileNames.size() > schema::mostProfiles())
        throw PlanResultsError(QStringLiteral("ERROR: ") + tooManyProfiles(QStringLiteral("The results file %1").arg(shown(path_)),
                                                                            s.profileNames.size(), schema::mostProfiles()),
                               shown(path_));
    return s;
}

void Reader::readSections(PlanResults &r)
{
    // The six listed fields are required and "Name" is optional. An empty table ends the reading
    // with the same 2D-only message summary() gives for a missing dataset.
    const hdf::RecordTable t = records(kSections, {QStringLiteral("River"), QStringLiteral("Reach"), QStringLiteral("RS"),
                                                   QStringLiteral("Len Channel"), QStringLiteral("Left Bank"),
                                                   QStringLiteral("Right Bank")});
    if (t.size() == 0)
        throw PlanResultsError(QStringLiteral("ERROR: The results file %1 has no cross sections: a model of 2D flow areas "
                                              "only has no stream profile to draw.")
                                   .arg(shown(path_)),
                               shown(path_));
    // The info table needs one row per section, each row a (start, count) pair into the shared
    // points table. Example: row (120, 35) means points 120 to 154.
    const hdf::NumberTable info = numbers(kGroundInfo, t.size(), 2);
    const hdf::NumberTable points = numbers(kGroundValues, 0, 2);
    const bool named = t.hasField(QStringLiteral("Name"));
    r.sections.reserve(t.size());
    for (size_t i = 0; i < t.size(); ++i) {
        ResultsSection s;
        s.river = streamName(t.text(i, QStringLiteral("River")));
        s.reach = streamName(t.text(i, QStringLiteral("Reach")));
        s.stationText = t.text(i, QStringLiteral("RS")).trimmed();
        // parseLenient gives the number used for ordering and placing structures; the trimmed text
        // is kept for exact matching against other tables.
        s.station = float(parseLenient(s.stationText));
        if (named)
            s.nodeName = t.text(i, QStringLiteral("Name")).trimmed();
        // lengthGiven records whether the file held a usable length, since single() would
        // otherwise pass off a missing length as a real 0; writeSection warns on it.
        const double length = t.number(i, QStringLiteral("Len Channel"));
        s.lengthGiven = fitsSingle(length);
        s.lengthChannel = single(length);
        // Bank stations that are not representable numbers become 0.
        s.banks = {single(t.number(i, QStringLiteral("Left Bank"))), single(t.number(i, QStringLiteral("Right Bank")))};
        const QString ground = QStringLiteral("the ground of cross section %1 (%2)").arg(s.stationText, kGroundInfo);
        s.ground = profile(points, info.at(i, 0), info.at(i, 1), ground, &s.groundLeftOut);
        // A section with points none of which is a number has no channel bottom to draw.
        if (s.ground.empty() && s.groundLeftOut > 0)
            damaged(QStringLiteral("cross section %1 of %2 %3 has %4 ground points and none of them is a number")
                        .arg(s.stationText, s.river, s.reach)
                        .arg(s.groundLeftOut));
        r.sections.push_back(std::move(s));
    }
}

void Reader::readResults(PlanResults &r)
{
    // Both result tables are profiles x sections: rows follow profileNames and columns follow
    // r.sections.
    const size_t profiles = size_t(r.summary.profileNames.size());
    const size_t sections = r.sections.size();
    // The results' columns are the geometry's cross sections in the geometry's order; a file
    // whose results name other sections cannot be paired.
    if (file_.isDataset(kResultSections)) {
        // This pairing check runs only when the results list their sections; without the list,
        // only the column count is compared below.
        const hdf::RecordTable listed = records(kResultSections, {QStringLiteral("River"), QStringLiteral("Reach"),
                                                                  QStringLiteral("Station")});
        if (listed.size() != sections)
            damaged(QStringLiteral("its results list %1 cross sections, its geometry %2").arg(listed.size()).arg(sections));
        for (size_t i = 0; i < sections; ++i) {
            const ResultsSection &s = r.sections[i];
            // Names are compared after streamName and stations as trimmed text, so "1000" and
            // "1000.0" count as different sections here.
            if (streamName(listed.text(i, QStringLiteral("River"))) != s.river ||
                streamName(listed.text(i, QStringLiteral("Reach"))) != s.reach ||
                listed.text(i, QStringLiteral("Station")).trimmed() != s.stationText)
                damaged(QStringLiteral("its results' cross section %1 is %2 %3 %4, its geometry's %5 %6 %7")
                            .arg(i + 1)
                            .arg(listed.text(i, QStringLiteral("River")), listed.text(i, QStringLiteral("Reach")),
                                 listed.text(i, QStringLiteral("Station")), s.river, s.reach, s.stationText));
        }
    }
    // Rows must equal the profile count and columns the section count exactly. Values are cast to
    // float without fitsSingle, so a NaN stays NaN until writeMaster writes it.
    const auto table = [&](const QString &name) {
        const QString path = profilesPath(QStringLiteral("Cross Sections/") + name);
        const hdf::NumberTable t = numbers(path, profiles, 0);
        if (t.columns != sections)
            damaged(QStringLiteral("%1 has %2 cross sections where the geometry has %3").arg(path).arg(t.columns).arg(sections));
        std::vector<std::vector<float>> out(profiles, std::vector<float>(sections));
        for (size_t p = 0; p < profiles; ++p)
            for (size_t i = 0; i < sections; ++i)
                out[p][i] = float(t.at(p, i));
        return out;
    };
    // These two are the only per-profile, per-section results this reader takes from the file.
    r.waterSurface = table(QStringLiteral("Water Surface"));
    r.energyGrade = table(QStringLiteral("Energy Grade"));
}

// Matched by a case-insensitive prefix of the Type text. Example: "Culvert Group" gives Culvert
// and "Gate" gives Other. readStructures may still turn a Bridge into a Culvert.
ResultsStructure::Kind structureKind(const QString &type)
{
    const auto is = [&](const char *word) { return type.startsWith(QLatin1String(word), Qt::CaseInsensitive); };
    return is("Bridge")    ? ResultsStructure::Kind::Bridge
           : is("Culvert") ? ResultsStructure::Kind::Culvert
           : is("Inline")  ? ResultsStructure::Kind::Inline
           : is("Lateral") ? ResultsStructure::Kind::Lateral
                           : ResultsStructure::Kind::Other;
}

void Reader::readStructures(PlanResults &r)
{
    // A file without a structures table simply has no structures, and no message is given.
    if (!file_.exists(kStructures))
        return;
    const hdf::RecordTable t = records(kStructures, {QStringLiteral("Type"), QStringLiteral("River"),
                                                     QStringLiteral("Reach"), QStringLiteral("RS")});
    // A first pass over the types decides which fields and tables become required, so a model
    // without bridges, culverts or inline structures never needs Table Info or Profile Data.
    bool anyDeck = false, anyInline = false;
    for (size_t i = 0; i < t.size(); ++i) {
        const ResultsStructure::Kind kind = structureKind(t.text(i, QStringLiteral("Type")));
        anyDeck = anyDeck || kind == ResultsStructure::Kind::Bridge || kind == ResultsStructure::Kind::Culvert;
        anyInline = anyInline || kind == ResultsStructure::Kind::Inline;
    }
    // A bridge or culvert needs where its sections are, how far it stands from the section above,
    // its deck width and the deck's profiles; an inline structure the same but for the deck, whose
    // place its weir crest (the profile along its centre line) takes.
    const QStringList crossingFields = {QStringLiteral("US RS"), QStringLiteral("DS RS"),
                                        QStringLiteral("Upstream Distance"), QStringLiteral("Weir Width")};
    const QStringList profileNames = {QStringLiteral("US BR Weir Profile"), QStringLiteral("US BR Lid Profile"),
                                      QStringLiteral("DS BR Weir Profile"), QStringLiteral("DS BR Lid Profile")};
    const QString crestProfile = QStringLiteral("Centerline Profile");
    hdf::RecordTable tables;
    hdf::NumberTable points;
    // Deck profile fields are demanded only when a bridge or culvert exists, and crest fields only
    // when an inline structure exists. Table Info must have exactly one row per structure.
    if (anyDeck || anyInline) {
        for (const QString &f : crossingFields)
            if (!t.hasField(f))
                lacks(QStringLiteral("field \"%1\" in %2").arg(f, kStructures));
        QStringList tableFields;
        for (const QString &p : anyDeck ? profileNames : QStringList())
            tableFields << p + QStringLiteral(" (Index)") << p + QStringLiteral(" (Count)");
        if (anyInline)
            tableFields << crestProfile + QStringLiteral(" (Index)") << crestProfile + QStringLiteral(" (Count)");
        tables = records(kStructureTables, tableFields);
        if (tables.size() != t.size())
            damaged(QStringLiteral("%1 has %2 rows for %3 structures").arg(kStructureTables).arg(tables.size()).arg(t.size()));
        points = numbers(kStructureProfiles, 0, 2);
    }
    // Optional fields read as empty text or NaN when the table lacks them. Example: a file without
    // "Node Name" gives every structure an empty node name.
    const auto text = [&](size_t i, const char *field) {
        return t.hasField(QLatin1String(field)) ? t.text(i, QLatin1String(field)).trimmed() : QString();
    };
    const auto value = [&](size_t i, const char *field) {
        return t.hasField(QLatin1String(field)) ? t.number(i, QLatin1String(field)) : std::nan("");
    };
    // Example: left 10 and right 40 give a pair. Right 40 with left 50, or either value missing,
    // gives none, and place() then takes the neighbouring section's banks.
    const auto bankPair = [&](size_t i, const char *left, const char *right) -> std::optional<BankPair> {
        const double l = value(i, left), rt = value(i, right);
        if (!std::isfinite(l) || !std::isfinite(rt) || rt <= l)
            return std::nullopt;
        return BankPair{float(l), float(rt)};
    };
    for (size_t i = 0; i < t.size(); ++i) {
        ResultsStructure s;
        s.type = text(i, "Type");
        s.kind = structureKind(s.type);
        // A bridge node with culvert groups is a culvert crossing, whatever word the file uses.
        if (s.kind == ResultsStructure::Kind::Bridge && value(i, "Culvert Groups") > 0)
            s.kind = ResultsStructure::Kind::Culvert;
        s.river = streamName(text(i, "River"));
        s.reach = streamName(text(i, "Reach"));
        s.stationText = text(i, "RS");
        s.station = float(parseLenient(s.stationText));
        s.nodeName = text(i, "Node Name");
        s.upstreamSection = text(i, "US RS");
        s.downstreamSection = text(i, "DS RS");
        // A missing or unrepresentable distance or width becomes 0 through single().
        s.upstreamDistance = single(value(i, "Upstream Distance"));
        s.deckWidth = single(value(i, "Weir Width"));
        const QString what = s.kind == ResultsStructure::Kind::Inline ? QStringLiteral("inline structure") : s.type.toLower();
        const QString where = QStringLiteral("the %1 at %2 %3 %4").arg(what, s.river, s.reach, s.stationText);
        // A profile whose index or count field the table lacks comes back empty rather than as an
        // error; the optional US/DS BR Profile ground is read this way. Points dropped from all
        // parts add up in pointsLeftOut.
        const auto part = [&](const QString &name) {
            const QString index = name + QStringLiteral(" (Index)"), count = name + QStringLiteral(" (Count)");
            if (!tables.hasField(index) || !tables.hasField(count))
                return std::vector<StationValue>();
            int leftOut = 0;
            std::vector<StationValue> out = profile(points, tables.number(i, index), tables.number(i, count),
                                                    QStringLiteral("%1 of %2 (%3)").arg(name, where, kStructureTables),
                                                    &leftOut);
            s.pointsLeftOut += leftOut;
            return out;
        };
        // Lateral and Other structures keep no profiles; place() only labels or reports them.
        if (s.kind == ResultsStructure::Kind::Bridge || s.kind == ResultsStructure::Kind::Culvert) {
            s.banksUp = bankPair(i, "BR US Left Bank", "BR US Right Bank");
            s.banksDn = bankPair(i, "BR DS Left Bank", "BR DS Right Bank");
            // The structure's own sections at its faces, when it was given any.
            s.groundUp = part(QStringLiteral("US BR Profile"));
            s.groundDn = part(QStringLiteral("DS BR Profile"));
            s.weirUp = part(profileNames[0]);
            s.lidUp = part(profileNames[1]);
            s.weirDn = part(profileNames[2]);
            s.lidDn = part(profileNames[3]);
        } else if (s.kind == ResultsStructure::Kind::Inline) {
            s.crest = part(crestProfile);
            // An inline structure without crest points has nothing to draw as its weir, so the
            // file counts as damaged.
            if (s.crest.empty())
                damaged(QStringLiteral("%1 has no weir crest points (%2 in %3)").arg(where, crestProfile, kStructureTables));
        }
        r.structures.push_back(std::move(s));
    }
    // Groups are read only after every structure row is in r.structures, since each group names
    // its structure by that row index.
    readCulvertGroups(r, t);
}

// The culvert groups of the culvert nodes and their barrels' centreline stations. Groups of other
// structures (culverts in inline or lateral structures) are not drawn and not read.
void Reader::readCulvertGroups(PlanResults &r, const hdf::RecordTable &structures)
{
    // Only culvert nodes matter here; with none, neither the groups' table nor the barrels' table
    // is required.
    std::vector<size_t> culvertNodes;
    for (size_t i = 0; i < r.structures.size(); ++i)
        if (r.structures[i].kind == ResultsStructure::Kind::Culvert)
            culvertNodes.push_back(i);
    if (culvertNodes.empty())
        return;
    const QString structureId = QStringLiteral("Structure ID");
    const hdf::RecordTable g = records(kCulvertGroups, {structureId, QStringLiteral("Name"), QStringLiteral("Shape"),
                                                        QStringLiteral("Rise"), QStringLiteral("Span"),
                                                        QStringLiteral("Length"), QStringLiteral("Barrels"),
                                                        QStringLiteral("US Invert"), QStringLiteral("DS Invert")});
    // Missing fields and non-finite values take the fallback, 0 by default; "US Distance" falls
    // back to the structure's own upstream distance.
    const auto number = [&](size_t i, const char *field, double otherwise = 0.0) {
        const double v = g.hasField(QLatin1String(field)) ? g.number(i, QLatin1String(field)) : std::nan("");
        return std::isfinite(v) ? v : otherwise;
    };
    // Codes and counts: a value no table holds (not finite, beyond a million) reads as 0.
    const auto code = [&](size_t i, const char *field) {
        // Example: 2.7 gives 2 by truncation, while 2e6 and NaN give 0.
        const double v = number(i, field);
        return std::abs(v) < 1e6 ? int(v) : 0;
    };
    const auto whereGroup = [&](size_t i) {
        return QStringLiteral("culvert group %1 (\"%2\", %3)").arg(i + 1).arg(g.text(i, QStringLiteral("Name")).trimmed(),
                                                                             kCulvertGroups);
    };
    // Where row i of the groups' table went: its structure's row and its place among that
    // structure's groups; SIZE_MAX for a group of a structure that is not drawn.
    std::vector<std::pair<size_t, size_t>> groupAt(g.size(), {SIZE_MAX, SIZE_MAX});
    for (size_t i = 0; i < g.size(); ++i) {
        // Structure ID is a 0-based row of the structures table, which matches r.structures
        // because readStructures keeps every row. Example: with 5 structures, 2.0 is accepted,
        // while 5 or 2.5 is damage.
        const double id = g.number(i, structureId);
        if (!std::isfinite(id) || id < 0 || id >= double(r.structures.size()) || id != std::floor(id))
            damaged(QStringLiteral("%1 belongs to Structure ID %2, beyond the %3 structures of %4")
                        .arg(whereGroup(i))
                        .arg(id)
                        .arg(r.structures.size())
                        .arg(kStructures));
        ResultsStructure &s = r.structures[size_t(id)];
        // Groups of bridges, inline or lateral structures still need a valid ID but are otherwise
        // skipped, and their groupAt entry stays SIZE_MAX.
        if (s.kind != ResultsStructure::Kind::Culvert)
            continue;
        ResultsCulvertGroup c;
        c.rise = single(number(i, "Rise"));
        const int shape = code(i, "Shape");
        c.shape = culvertShapeName(shape, g.hasField(QStringLiteral("Shape Name")) ? g.text(i, QStringLiteral("Shape Name")) : QString());
        // HEC-RAS gives a circular barrel its rise as span too; its reports leave the span blank.
        c.span = shape == 1 ? 0.0f : single(number(i, "Span"));
        c.length = single(number(i, "Length"));
        c.upstreamDistance = single(number(i, "US Distance", double(s.upstreamDistance)));
        c.invertUp = single(number(i, "US Invert"));
        c.invertDn = single(number(i, "DS Invert"));
        c.chart = code(i, "Chart");
        // A missing count falls back to -1 so that it fails the check. Whole counts from 1 to 1000
        // pass; 0 or 2.5 is damage.
        const double barrels = number(i, "Barrels", -1);
        if (barrels < 1 || barrels > 1000 || barrels != std::floor(barrels))
            damaged(QStringLiteral("%1 has %2 barrels").arg(whereGroup(i)).arg(barrels));
        c.barrels = int(barrels);
        // Written as a negation so that a NaN would fail too; single() has already turned
        // non-finite values into 0, which also fails.
        if (!(c.rise > 0))
            damaged(QStringLiteral("%1 has a rise of %2").arg(whereGroup(i)).arg(double(c.rise)));
        // Recorded before the move so that barrels can find this group later from its row in the
        // groups' table.
        groupAt[i] = {size_t(id), s.culverts.size()};
        s.culverts.push_back(std::move(c));
    }
    // Every culvert node has the groups it counts (and at least one).
    for (const size_t i : culvertNodes) {
        const ResultsStructure &s = r.structures[i];
        const QString field = QStringLiteral("Culvert Groups");
        // When the structures table lacks the count, only the at-least-one rule applies. Example:
        // listed 2 with 1 group read is damage, and an unlisted count with 0 groups is damage too.
        const double listed = structures.hasField(field) ? structures.number(i, field) : std::nan("");
        if ((std::isfinite(listed) && listed != double(s.culverts.size())) || s.culverts.empty())
            damaged(QStringLiteral("the culvert at %1 %2 %3 has %4 culvert groups in %5 where %6 lists %7")
                        .arg(s.river, s.reach, s.stationText)
                        .arg(s.culverts.size())
                        .arg(kCulvertGroups, kStructures)
                        .arg(std::isfinite(listed) ? QString::number(listed) : QStringLiteral("at least one")));
    }
    // The barrels' stations; a file without them draws each face's centreline at its bank centre.
    if (!file_.exists(kCulvertBarrels))
        return;
    const QString groupId = QStringLiteral("Culvert Group ID");
    const hdf::RecordTable b = records(kCulvertBarrels, {structureId, groupId, QStringLiteral("US Station"),
                                                         QStringLiteral("DS Station")});
    for (size_t i = 0; i < b.size(); ++i) {
        const double id = b.number(i, structureId), group = b.number(i, groupId);
        const QString where = QStringLiteral("barrel %1 of %2").arg(i + 1).arg(kCulvertBarrels);
        // Culvert Group ID is a 0-based row of the groups' table, and that group's structure must
        // agree with the barrel's own Structure ID.
        if (!std::isfinite(group) || group < 0 || group >= double(g.size()) || group != std::floor(group))
            damaged(QStringLiteral("%1 belongs to Culvert Group ID %2, beyond the %3 groups of %4")
                        .arg(where)
                        .arg(group)
                        .arg(g.size())
                        .arg(kCulvertGroups));
        if (id != g.number(size_t(group), structureId))
            damaged(QStringLiteral("%1 belongs to Structure ID %2, its Culvert Group ID %3 to Structure ID %4")
                        .arg(where)
                        .arg(id)
                        .arg(group)
                        .arg(g.number(size_t(group), structureId)));
        // groupAt maps the group's row to its structure row and its place in that structure's
        // culverts, so barrels may come in any order across groups.
        const auto [structure, at] = groupAt[size_t(group)];
        if (structure == SIZE_MAX)
            continue; // a culvert of a structure that is not drawn
        ResultsCulvertGroup &c = r.structures[structure].culverts[at];
        const double up = b.number(i, QStringLiteral("US Station")), down = b.number(i, QStringLiteral("DS Station"));
        if (!std::isfinite(up) || !std::isfinite(down))
            damaged(QStringLiteral("%1 has no centreline station").arg(where));
        // Each group takes at most its Barrels count of stations; fewer are allowed, and
        // culvertCentre looks only at those listed.
        if (int(c.stations.size()) == c.barrels)
            damaged(QStringLiteral("%1 lists more barrels than the %2 of %3").arg(where).arg(c.barrels).arg(whereGroup(size_t(group))));
        c.stations.push_back({float(up), float(down)});
    }
}

void Reader::readReaches(PlanResults &r)
{
    // Centre lines are optional: without them no reaches are read here, and network() builds plain
    // ones from the cross sections.
    if (!file_.exists(kCentrelines))
        return;
    const hdf::RecordTable t = records(kCentrelines, {QStringLiteral("River Name"), QStringLiteral("Reach Name"),
                                                      QStringLiteral("US Type"), QStringLiteral("US Name"),
                                                      QStringLiteral("DS Type"), QStringLiteral("DS Name")});
    std::optional<hdf::NumberTable> info, points;
    // Coordinates are read only when both Polyline datasets exist; otherwise the reaches carry
    // names and junctions but no points.
    if (file_.isDataset(kCentrelineInfo) && file_.isDataset(kCentrelinePoints)) {
        info = numbers(kCentrelineInfo, t.size(), 2);
        points = numbers(kCentrelinePoints, 0, 2);
    }
    // Only an end whose type is "Junction" keeps its name; any other type gives empty text.
    const auto junction = [&](size_t i, const char *type, const char *name) {
        return t.text(i, QLatin1String(type)).trimmed().compare(QLatin1String("Junction"), Qt::CaseInsensitive) == 0
                   ? streamName(t.text(i, QLatin1String(name)))
                   : QString();
    };
    for (size_t i = 0; i < t.size(); ++i) {
        ReachLine reach;
        reach.river = streamName(t.text(i, QStringLiteral("River Name")));
        reach.reach = streamName(t.text(i, QStringLiteral("Reach Name")));
        reach.junctionUp = junction(i, "US Type", "US Name");
        reach.junctionDn = junction(i, "DS Type", "DS Name");
        if (info) {
            const double start = info->at(i, 0), count = info->at(i, 1);
            // Unlike profile(), a count of 0 counts as damage here, since a line needs a first and
            // a last point.
            if (!std::isfinite(start) || !std::isfinite(count) || start < 0 || count < 1 ||
                start + count > double(points->rows))
                damaged(QStringLiteral("the centre line of %1 %2 (%3) points beyond the points stored")
                            .arg(reach.river, reach.reach, kCentrelineInfo));
            // Example: start 10 and count 5 give first 10, last 14 and middle 12, whose
            // coordinates are stored as textX and textY.
            const size_t first = size_t(start), last = size_t(start + count) - 1, middle = (first + last) / 2;
            reach.x1 = points->at(first, 0);
            reach.y1 = points->at(first, 1);
            reach.x2 = points->at(last, 0);
            reach.y2 = points->at(last, 1);
            reach.textX = points->at(middle, 0);
            reach.textY = points->at(middle, 1);
            for (size_t k = first; k <= last; ++k)
                reach.points.emplace_back(points->at(k, 0), points->at(k, 1));
        }
        r.reaches.push_back(std::move(reach));
    }
}

// Works on its own PlanResults and needs neither summary() nor the other readings; reachesJoined
// is true only when centre lines were read.
std::vector<ReachLine> Reader::network(bool &reachesJoined)
{
    PlanResults r;
    readReaches(r);
    reachesJoined = !r.reaches.empty();
    if (reachesJoined)
        return r.reaches;
    // Without centre lines, each distinct river and reach pair becomes one line, in the order it
    // first appears among the sections, with no junctions or coordinates.
    const hdf::RecordTable t = records(kSections, {QStringLiteral("River"), QStringLiteral("Reach")});
    std::set<std::pair<QString, QString>> seen;
    for (size_t i = 0; i < t.size(); ++i) {
        ReachLine line;
        line.river = streamName(t.text(i, QStringLiteral("River")));
        line.reach = streamName(t.text(i, QStringLiteral("Reach")));
        if (seen.insert({line.river, line.reach}).second)
            r.reaches.push_back(std::move(line));
    }
    return r.reaches;
}

PlanResults Reader::all()
{
    // The order matters: summary() sets version_ and the profile count, sections must precede
    // results, and structures must precede culvert groups.
    PlanResults r;
    r.summary = summary();
    readSections(r);
    readResults(r);
    readStructures(r);
    readReaches(r);
    return r;
}

// Linear interpolation along a profile of (station, value) points; 0 off its ends, where it says
// nothing (no underside of the deck beyond the opening).
float along(const std::vector<StationValue> &profile, float x)
{
    // Example: points (0,5) and (10,15) give 10 at x 5, and 0 at x -1 or 11. A station shared by
    // two segments takes the first segment's value.
    for (size_t i = 1; i < profile.size(); ++i) {
        const StationValue &a = profile[i - 1], &b = profile[i];
        if (x >= a.station && x <= b.station)
            return lineInterpolate(a.station, b.station, a.value, b.value, x);
    }
    // A one-point profile has a value only at its own station.
    if (profile.size() == 1 && profile.front().station == x)
        return profile.front().value;
    return 0.0f;
}

// ---- Turning the read file into the extraction's rows -----------------------------------------

} // namespace

// lowestChannelPoint searches between the banks first. When it finds nothing, the lowest elevation
// of the whole ground is taken, and an empty ground gives 0.
float channelBottom(const std::vector<StationValue> &ground, const BankPair &banks)
{
    std::vector<float> stations, elevations;
    stations.reserve(ground.size());
    elevations.reserve(ground.size());
    for (const StationValue &p : ground) {
        stations.push_back(p.station);
        elevations.push_back(p.value);
    }
    if (const auto lowest = lowestChannelPoint(banks.left, banks.right, stations, elevations))
        return lowest->elevation;
    float bottom = 0;
    for (size_t i = 0; i < elevations.size(); ++i)
        bottom = i == 0 ? elevations[i] : std::min(bottom, elevations[i]);
    return bottom;
}

namespace {

// The culvert values of a culvert node's face rows in Master, as the report's table gives them for
// the culvert that stands for the node: its inverts, shape, chart and barrels. The results file
// holds no culvert hydraulics of a steady flow plan, so the culvert's own surfaces and flows stay 0
// and the culvert stage draws the surfaces from the sections on either side.
struct MasterCulvert {
    float invertUp = 0, invertDn = 0;
    QString shape;
    int chart = 0, barrels = 0;
};

// Built for one PlanResults, which must outlive it, since crossings hold pointers into its
// sections and structures. write() fills rows_ and geometry_, and geometry() returns the latter
// afterwards.
class RowWriter {
public:
    RowWriter(ModelRows &rows, const PlanResults &r, Extraction &ex, Ui &ui, const QString &path)
        : r_(r), ex_(ex), ui_(ui), path_(path), rows_(rows)
    {
    }

    void write();
    const GeometryData &geometry() const { return geometry_; }

private:
    // One side of a crossing. Ground, banks and deck are copies chosen in place() from the
    // structure's own data or from the section on that side.
    struct Face {
        const ResultsSection *section = nullptr; // the section on the face's side
        std::vector<StationValue> ground;
        BankPair banks;
        std::vector<StationHighLow> deck;
        float centre = 0, invert = 0; // a culvert face: the chosen culvert's centreline and invert
    };
    // A structure across the stream between two of its sections: a bridge, a culvert or an inline
    // structure.
    struct Crossing {
        const ResultsStructure *structure = nullptr;
        size_t upstream = 0, downstream = 0; // indexes of the sections on either side
        bool lengthsSplit = false;          // the upstream section's length runs to the bridge only
        const ResultsCulvertGroup *culvert = nullptr; // the culvert that stands for a culvert node
        Face up, dn;
    };

    // Exact match on station text, river and reach; the first match in section order wins.
    std::optional<size_t> sectionAt(const QString &river, const QString &reach, const QString &station) const;
    std::optional<size_t> sectionBeside(const ResultsStructure &s, bool upstream) const;
    void place(const ResultsStructure &s);
    void writeSection(size_t i);
    void writeCrossing(const Crossing &c);
    void writeFace(const Crossing &c, const Face &face, const QString &structure, size_t section, float length);
    void writeGround(const QString &river, const QString &reach, float station, const QString &structure,
                     const std::vector<StationValue> &ground);
    void writeBank(const QString &river, const QString &reach, float station, const QString &structure,
                   const BankPair &banks);
    void writeMaster(const QString &river, const QString &reach, float station, const QString &structure,
                     size_t section, float length, float bottom, const MasterCulvert *culvert = nullptr);

    const PlanResults &r_;
    Extraction &ex_;
    Ui &ui_;
    QString path_;
    ModelRows &rows_;
    int seq_ = 0;
    std::vector<Crossing> crossings_;
    std::vector<std::vector<size_t>> crossingsBelow_; // per section: the crossings just below it
    GeometryData geometry_;
};

std::optional<size_t> RowWriter::sectionAt(const QString &river, const QString &reach, const QString &station) const
{
    for (size_t i = 0; i < r_.sections.size(); ++i) {
        const ResultsSection &s = r_.sections[i];
        if (s.stationText == station && s.river == river && s.reach == reach)
            return i;
    }
    return std::nullopt;
}

// The section on one side of a structure: the one the file names, else the nearest of its reach
// on that side by river station.
std::optional<size_t> RowWriter::sectionBeside(const ResultsStructure &s, bool upstream) const
{
    // A named section must be found by its exact text; when it is not found, the result is empty
    // even if a nearer section exists.
    const QString &named = upstream ? s.upstreamSection : s.downstreamSection;
    if (!named.isEmpty())
        return sectionAt(s.river, s.reach, named);
    std::optional<size_t> best;
    for (size_t i = 0; i < r_.sections.size(); ++i) {
        const ResultsSection &x = r_.sections[i];
        // Upstream is taken as the side with the higher river station. Example: a structure at 105
        // with sections at 100, 110 and 120 gets 110 above it and 100 below it.
        if (x.river != s.river || x.reach != s.reach || (upstream ? x.station <= s.station : x.station >= s.station))
            continue;
        if (!best || (upstream ? x.station < r_.sections[*best].station : x.station > r_.sections[*best].station))
            best = i;
    }
    return best;
}

// The culvert that stands for a node of several: the lowest upstream invert, the later one on a
// tie, as the report readers choose.
const ResultsCulvertGroup &standingCulvert(const std::vector<ResultsCulvertGroup> &groups)
{
    // Needs at least one group, which readCulvertGroups ensures for every culvert node. Example:
    // upstream inverts 10, 9.5 and 9.5 choose the third.
    const ResultsCulvertGroup *chosen = &groups.front();
    for (const ResultsCulvertGroup &g : groups)
        if (g.invertUp <= chosen->invertUp)
            chosen = &g;
    return *chosen;
}

// A culvert face's centreline: the barrel station nearest the face's bank centre (the first of two
// equally near); the bank centre itself when the file lists no stations.
float culvertCentre(const ResultsCulvertGroup &c, const BankPair &banks, bool upstream)
{
    // Example: banks at 40 and 60 give a bank centre of 50. Barrels at 45 and 55 are equally near,
    // and 45 is kept because the comparison is strict.
    const float bankCentre = (banks.left + banks.right) / 2;
    float centre = bankCentre, best = 0;
    bool found = false;
    for (const ResultsCulvertGroup::Barrel &b : c.stations) {
        const float station = upstream ? b.up : b.down;
        const float distance = std::abs(station - bankCentre);
        if (!found || distance < best) {
            found = true;
            best = distance;
            centre = station;
        }
    }
    return centre;
}

// A bridge, culvert or inline structure between its two sections, or the lateral structure's
// label; any other structure is said and left out.
void RowWriter::place(const ResultsStructure &s)
{
    const QString where = QStringLiteral("river %1, reach %2, station %3").arg(s.river, s.reach, s.stationText);
    if (s.pointsLeftOut > 0)
        ui_.message(QStringLiteral("River %1, reach %2, station %3: %4 points of the %5's profiles in the results file "
                                   "are not numbers and are left out.")
                        .arg(s.river, s.reach, s.stationText)
                        .arg(s.pointsLeftOut)
                        .arg(s.type.isEmpty() ? QStringLiteral("structure") : s.type.toLower()),
                    Icon::Warning);
    // Lateral structures are recorded only by label, place and node name; they need no
    // neighbouring sections.
    if (s.kind == ResultsStructure::Kind::Lateral) {
        ex_.lateralStructures.push_back(
            LateralStructure{QStringLiteral("Lat Struct"), s.river, s.reach, double(s.station), s.nodeName.trimmed()});
        return;
    }
    if (s.kind == ResultsStructure::Kind::Other) {
        ui_.message(QStringLiteral("The results file's %1 at %2 is not drawn: from results files TAMBRIL takes bridges, "
                                   "culverts, inline structures and lateral structures; the cross sections around it are "
                                   "drawn.")
                        .arg(s.type.isEmpty() ? QStringLiteral("structure") : s.type.toLower(), where),
                    Icon::Warning, shown(path_));
        return;
    }
    // When both sides are missing, the message names the upstream side.
    const std::optional<size_t> up = sectionBeside(s, true);
    const std::optional<size_t> dn = sectionBeside(s, false);
    if (!up || !dn) {
        const QString &named = up ? s.downstreamSection : s.upstreamSection;
        ui_.message(QStringLiteral("The results file's %1 at %2 is not drawn: its %3 cross section (%4) is not among "
                                   "the file's cross sections.")
                        .arg(s.type.toLower(), where, up ? QStringLiteral("downstream") : QStringLiteral("upstream"),
                             named.isEmpty() ? QStringLiteral("none named") : named),
                    Icon::Warning, shown(path_));
        return;
    }
    Crossing c;
    c.structure = &s;
    c.upstream = *up;
    c.downstream = *dn;
    const ResultsSection &above = r_.sections[*up], &below = r_.sections[*dn];
    c.up.section = &above;
    c.dn.section = &below;
    if (s.kind == ResultsStructure::Kind::Inline) {
        // As the report gives an inline structure: the section above it across both faces.
        c.up.ground = c.dn.ground = above.ground;
        c.up.banks = c.dn.banks = above.banks;
    } else {
        // A bridge or culvert face prefers the structure's own ground and banks and falls back to
        // the section on that side; the deck merges the weir and lid profiles.
        c.up.ground = s.groundUp.empty() ? above.ground : s.groundUp;
        c.dn.ground = s.groundDn.empty() ? below.ground : s.groundDn;
        c.up.banks = s.banksUp.value_or(above.banks);
        c.dn.banks = s.banksDn.value_or(below.banks);
        c.up.deck = deckPoints(s.weirUp, s.lidUp);
        c.dn.deck = deckPoints(s.weirDn, s.lidDn);
    }
    if (s.kind == ResultsStructure::Kind::Bridge) {
        // HEC-RAS's tables give the section above a bridge its distance to the upstream face, the
        // upstream face the deck's width and the downstream face the rest of the reach length.
        c.lengthsSplit = s.upstreamDistance >= 0 && s.deckWidth >= 0 &&
                         s.upstreamDistance + s.deckWidth <= above.lengthChannel + 0.005f;
    } else if (s.kind == ResultsStructure::Kind::Culvert) {
        // A culvert node always reaches here with at least one group, since readCulvertGroups
        // refuses a node without one.
        c.culvert = &standingCulvert(s.culverts);
        c.up.centre = culvertCentre(*c.culvert, c.up.banks, true);
        c.dn.centre = culvertCentre(*c.culvert, c.dn.banks, false);
        c.up.invert = c.culvert->invertUp;
        c.dn.invert = c.culvert->invertDn;
    }
    // The crossing's index is listed under its upstream section, so writeSection and write() can
    // find what stands just below that section.
    crossingsBelow_[*up].push_back(crossings_.size());
    crossings_.push_back(std::move(c));
}

void RowWriter::writeGround(const QString &river, const QString &reach, float station, const QString &structure,
                            const std::vector<StationValue> &ground)
{
    // Point numbers restart at 1 on each call, so every section and face numbers its own ground
    // points.
    qint64 id = 0;
    for (const StationValue &p : ground)
        rows_.ground.push_back(GroundRecord{0, river, reach, structure, station, p.station, p.value, ++id});
}

void RowWriter::writeBank(const QString &river, const QString &reach, float station, const QString &structure,
                          const BankPair &banks)
{
    BankRecord b;
    b.river = river;
    b.reach = reach;
    b.station = station;
    b.structure = structure;
    b.left = banks.left;
    b.right = banks.right;
    // Example: banks at 40 and 60 give a centre of 50.
    b.centre = (banks.left + banks.right) / 2;
    rows_.banks.push_back(std::move(b));
}

// One row per profile, as the report's table lists a cross section or a structure face.
void RowWriter::writeMaster(const QString &river, const QString &reach, float station, const QString &structure,
                            size_t section, float length, float bottom, const MasterCulvert *culvert)
{
    // Each call adds one row per profile. seq_ keeps counting across calls, so rows keep their
    // writing order, while profno restarts at 1.
    const int profiles = int(r_.summary.profileNames.size());
    for (int p = 0; p < profiles; ++p) {
        MasterRecord &m = rows_.master.emplace_back();
        m.river = river;
        m.reach = reach;
        m.station = station;
        m.structure = structure;
        // A surface the file does not have (not a finite number) is written as null.
        m.values[WsElev] = r_.waterSurface[size_t(p)][section];
        m.values[EgEl] = r_.energyGrade[size_t(p)][section];
        // Culvert columns are filled only for culvert faces; other rows leave them at their
        // defaults.
        if (culvert) {
            m.values[CulvInvElDn] = culvert->invertDn;
            m.values[CulvInvElUp] = culvert->invertUp;
            m.culvertShape = culvert->shape;
            m.culvertChart = culvert->chart;
            m.barrels = culvert->barrels;
        }
        m.values[LengthChnl] = length;
        m.values[MinChEl] = bottom;
        m.profno = p + 1;
        m.seq = ++seq_;
    }
}

void RowWriter::writeSection(size_t i)
{
    const ResultsSection &s = r_.sections[i];
    const QString place = QStringLiteral("River %1, reach %2, station %3").arg(s.river, s.reach, s.stationText);
    if (!s.lengthGiven)
        ui_.message(QStringLiteral("%1: the results file gives no channel reach length (Len Channel is not a number); "
                                   "0 is taken, so the cumulative distance does not grow there.")
                        .arg(place),
                    Icon::Warning);
    if (s.groundLeftOut > 0)
        ui_.message(QStringLiteral("%1: %2 ground points of the results file are not numbers and are left out.")
                        .arg(place)
                        .arg(s.groundLeftOut),
                    Icon::Warning);
    // A crossing below with split lengths cuts this section's length to its distance to the
    // upstream face; with several such crossings, the last one listed wins.
    float length = s.lengthChannel;
    for (const size_t c : crossingsBelow_[i])
        if (crossings_[c].lengthsSplit)
            length = crossings_[c].structure->upstreamDistance;
    // Plain cross sections carry a single space as their structure name.
    writeMaster(s.river, s.reach, s.station, QStringLiteral(" "), i, length, channelBottom(s.ground, s.banks));
    writeGround(s.river, s.reach, s.station, QStringLiteral(" "), s.ground);
    writeBank(s.river, s.reach, s.station, QStringLiteral(" "), s.banks);
}

void RowWriter::writeFace(const Crossing &c, const Face &face, const QString &structure, size_t section, float length)
{
    const ResultsStructure &s = *c.structure;
    const bool isInline = s.kind == ResultsStructure::Kind::Inline;
    // The face's side is read from the name suffix that writeCrossing gives it.
    const bool upstream = structure.endsWith(QLatin1String("-Up"));
    std::optional<MasterCulvert> culvert;
    if (c.culvert)
        culvert = MasterCulvert{c.culvert->invertUp, c.culvert->invertDn, c.culvert->shape, c.culvert->chart,
                                c.culvert->barrels};
    writeMaster(s.river, s.reach, s.station, structure, section, length, channelBottom(face.ground, face.banks),
                culvert ? &*culvert : nullptr);
    // An inline structure has one ground, that of the section above it, under its own name.
    if (!isInline)
        writeGround(s.river, s.reach, s.station, structure, face.ground);
    else if (upstream)
        writeGround(s.river, s.reach, s.station, QStringLiteral("INLINE"), face.ground);
    writeBank(s.river, s.reach, s.station, structure, face.banks);
    if (isInline) {
        // The weir crest: its top only, without point numbers, as the report's weir points go in.
        for (const StationValue &p : s.crest)
            rows_.roads.push_back(RoadRecord{0, s.river, s.reach, structure, s.station, p.station, p.value, Single(),
                                             std::nullopt});
    } else {
        // Deck points are numbered from 1 on each face; crest points carry neither a number nor a
        // low value.
        qint64 id = 0;
        for (const StationHighLow &p : face.deck)
            rows_.roads.push_back(RoadRecord{0, s.river, s.reach, structure, s.station, p.station, p.high, p.low, ++id});
    }
    // As for a bridge or inline weir of the report, a face without a culvert has only the distance
    // from the section above and the deck width.
    CulvertRecord row;
    row.river = s.river;
    row.reach = s.reach;
    row.station = s.station;
    row.structure = structure;
    row.distUp = s.upstreamDistance;
    row.deckWidth = s.deckWidth;
    // Culvert faces add the standing culvert's size, distance and length, plus the centreline and
    // invert place() chose for this face.
    if (c.culvert) {
        const ResultsCulvertGroup &g = *c.culvert;
        row.rise = g.rise;
        row.span = g.span;
        row.culvUpDist = g.upstreamDistance;
        row.culvUpLength = g.length;
        row.centreLine = face.centre;
        row.streamElevation = face.invert;
        // A null shape is written as an empty string.
        row.shape = g.shape.isNull() ? QStringLiteral("") : g.shape;
    }
    rows_.culverts.push_back(std::move(row));
}

// The faces stand at the structure's own station and carry the water surfaces of the sections on
// either side: the results file has none at the structure itself. A bridge's faces share the
// reach length as HEC-RAS's tables do; the faces of culverts and inline structures get theirs in
// post-processing, from their distances and lengths, as the report's do.
void RowWriter::writeCrossing(const Crossing &c)
{
    const ResultsStructure &s = *c.structure;
    const QString name = s.kind == ResultsStructure::Kind::Bridge    ? QStringLiteral("BRIDGE")
                         : s.kind == ResultsStructure::Kind::Culvert ? QStringLiteral("CULVERT")
                                                                     : QStringLiteral("INLINE");
    // The upstream section's full channel length, from which the downstream face's share is taken.
    const float reach = r_.sections[c.upstream].lengthChannel;
    // Without split lengths both faces get 0 here.
    writeFace(c, c.up, name + QStringLiteral("-Up"), c.upstream, c.lengthsSplit ? s.deckWidth : 0.0f);
    writeFace(c, c.dn, name + QStringLiteral("-Dn"), c.downstream,
              c.lengthsSplit ? reach - s.upstreamDistance - s.deckWidth : 0.0f);
    // Counters go to the extraction: one structure per crossing, plus each culvert group of a
    // culvert node or one per inline structure.
    ++ex_.reportStructureCount;
    if (s.kind == ResultsStructure::Kind::Culvert)
        ex_.reportCulvertCount += int(s.culverts.size());
    else if (s.kind == ResultsStructure::Kind::Inline)
        ++ex_.reportInlineCount;
}

void RowWriter::write()
{
    // Every structure is placed before any section is written, so crossingsBelow_ is complete when
    // writeSection looks for a crossing that shortens its length.
    crossingsBelow_.assign(r_.sections.size(), {});
    for (const ResultsStructure &s : r_.structures)
        place(s);
    ex_.unitSystem = r_.summary.unitSystem;

    // The nodes in the geometry's order: each reach's sections from upstream, every structure
    // after the section above it.
    for (size_t i = 0; i < r_.sections.size(); ++i) {
        const ResultsSection &s = r_.sections[i];
        geometry_.nodes.push_back(GeometryNode{s.river, s.reach, s.station});
        if (!s.nodeName.isEmpty())
            geometry_.nodeNames.push_back(GeometryNodeName{s.river, s.reach, s.station, s.nodeName});
        geometry_.maxRiverNameLength = std::max(geometry_.maxRiverNameLength, int(s.river.size()));
        geometry_.maxReachNameLength = std::max(geometry_.maxReachNameLength, int(s.reach.size()));
        writeSection(i);
        const auto placedBelow = [&](const ResultsStructure &st) {
            for (const size_t c : crossingsBelow_[i])
                if (crossings_[c].structure == &st)
                    return true;
            return false;
        };
        for (const ResultsStructure &st : r_.structures) {
            // A structure that names its upstream section is matched by that station text; one
            // that names none is matched through the crossing place() made for it.
            const bool below = st.upstreamSection.isEmpty() ? placedBelow(st) : st.upstreamSection == s.stationText;
            if (st.river != s.river || st.reach != s.reach || !below)
                continue;
            geometry_.nodes.push_back(GeometryNode{st.river, st.reach, st.station});
            if (!st.nodeName.isEmpty())
                geometry_.nodeNames.push_back(GeometryNodeName{st.river, st.reach, st.station, st.nodeName});
        }
        // Crossing faces are written right after their upstream section's rows, in the order the
        // crossings were placed.
        for (const size_t c : crossingsBelow_[i])
            writeCrossing(crossings_[c]);
    }
    // Master's rows carry their node names as the report reader's do.
    NodeGeometry nodes(geometry_);
    // Each row is passed through takeNodeGeometry only once every node is known.
    for (MasterRecord &m : rows_.master)
        takeNodeGeometry(m, nodes);
}

} // namespace

bool isPlanResultsFileName(const QString &path)
{
    // Example: Model.p01.hdf and MODEL.P12.HDF match, while model.p1.hdf and model.p01.hdf.bak do
    // not.
    static const QRegularExpression pattern(QStringLiteral("\\.p\\d\\d\\.hdf$"), QRegularExpression::CaseInsensitiveOption);
    return pattern.match(QFileInfo(path).fileName()).hasMatch();
}

QString planResultsFileOf(const QString &planFile)
{
    // Example: C:/m/model.p03 gives C:/m/model.p03.hdf.
    return planFile + QStringLiteral(".hdf");
}

QString fileExtension(const QString &fileName)
{
    // Only the file name is searched, so a dot in a folder name is ignored. Example:
    // C:/a.b/model.g02 gives g02, and model gives empty text.
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString otherPlanWarning(const QString &path, const PlanSummary &s, const PlanFiles &expected)
{
    const PlanFiles held{fileExtension(s.planFile), fileExtension(s.geometryFile), fileExtension(s.flowFile),
                         int(s.profileNames.size())};
    // Unknown values never count as a difference: both sides must be non-empty and differ
    // case-insensitively.
    const auto differs = [](const QString &a, const QString &b) {
        return !a.isEmpty() && !b.isEmpty() && a.compare(b, Qt::CaseInsensitive) != 0;
    };
    // A non-positive expected profile count skips the count comparison; an empty result means
    // nothing differs.
    if (!differs(held.plan, expected.plan) && !differs(held.geometry, expected.geometry) &&
        !differs(held.flow, expected.flow) && (expected.profiles <= 0 || held.profiles == expected.profiles))
        return {};
    // Example: plan p02 with geometry g01 and 3 profiles reads "plan p02 (geometry g01, 3
    // profiles)"; an empty plan reads "another plan".
    const auto described = [](const PlanFiles &p) {
        QStringList parts;
        if (!p.geometry.isEmpty())
            parts << QStringLiteral("geometry %1").arg(p.geometry);
        if (!p.flow.isEmpty())
            parts << QStringLiteral("flow file %1").arg(p.flow);
        if (p.profiles > 0)
            parts << QStringLiteral("%1 profiles").arg(p.profiles);
        const QString plan = p.plan.isEmpty() ? QStringLiteral("another plan") : QStringLiteral("plan ") + p.plan;
        return parts.isEmpty() ? plan : plan + QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
    };
    return QStringLiteral("The results file %1 holds the results of %2, not of the project's %3: it was computed for "
                          "another plan or copied from one. Its %4 profiles are read as they stand; compute the plan in "
                          "HEC-RAS to draw its own results.")
        .arg(shown(path), described(held), described(expected))
        .arg(held.profiles);
}

PlanSummary readPlanSummary(const QString &path)
{
    Reader reader(path);
    // The constructor's errors are already PlanResultsError; guarded converts the HDF5 errors
    // raised while the summary is read.
    return reader.guarded([&] { return reader.summary(); });
}

PlanResults readPlanResults(const QString &path)
{
    Reader reader(path);
    // Same as readPlanSummary, but reads everything; the summary checks run first inside all().
    return reader.guarded([&] { return reader.all(); });
}

std::vector<ReachLine> modelCentrelines(const OpenModel &model)
{
    // Without a results file, the geometry file supplies the lines.
    if (model.resultsFile.isEmpty())
        return reachLinesOf(model.geometryFile);
    try {
        Reader reader(model.resultsFile);
        bool joined = false;
        return reader.guarded([&] { return reader.network(joined); });
    } catch (const PlanResultsError &) {
        // Extraction has said what is wrong with the file; the network is drawn without it.
        return {};
    }
}

bool selectStreamOf(const OpenModel &model, db::Database &db, Ui &ui)
{
    if (model.resultsFile.isEmpty())
        return selectStream(model.geometryFile, db, ui);
    try {
        Reader reader(model.resultsFile);
        bool joined = false;
        const std::vector<ReachLine> reaches = reader.guarded([&] { return reader.network(joined); });
        // The warning is given only for more than one reach, since a single reach has nothing to
        // join.
        if (!joined && reaches.size() > 1)
            ui.message(QStringLiteral("The results file %1 has no river centre lines: which reach joins which is not "
                                      "known, and each reach is a chain of its own.")
                           .arg(shown(model.resultsFile)),
                       Icon::Warning);
        // The reaches go into the database whether or not their junctions are known.
        writeConnection(db, reaches);
        return true;
    } catch (const PlanResultsError &e) {
        // Errors are shown as information and reported through the false return.
        ui.message(e.text(), Icon::Information, e.detail());
        return false;
    }
}

std::vector<StationHighLow> deckPoints(const std::vector<StationValue> &weir, const std::vector<StationValue> &lid)
{
    std::vector<StationHighLow> out;
    out.reserve(weir.size() + lid.size());
    size_t i = 0, j = 0;
    // Merges two profiles sorted by station into one list of (station, high, low). A station in
    // only one profile gets the other's interpolated value, or 0 where along() has none. Example:
    // weir (0,10),(20,10) and lid (10,8) give (0,10,0), (10,10,8), (20,10,0).
    while (i < weir.size() || j < lid.size()) {
        if (j == lid.size() || (i < weir.size() && weir[i].station < lid[j].station)) {
            out.push_back({weir[i].station, weir[i].value, along(lid, weir[i].station)});
            ++i;
        } else if (i == weir.size() || lid[j].station < weir[i].station) {
            out.push_back({lid[j].station, along(weir, lid[j].station), lid[j].value});
            ++j;
        } else {
            // Equal stations take both values directly and advance both profiles.
            out.push_back({weir[i].station, weir[i].value, lid[j].value});
            ++i;
            ++j;
        }
    }
    return out;
}

GeometryData readPlanResults(const QString &path, int profileCount, Extraction &extraction, Ui &ui, ModelRows &rows)
{
    // The rows are reset and the profile count is kept at least 1 before reading; the busy
    // indicator brackets the whole read.
    startReadingModel(extraction);
    rows = ModelRows();
    rows.profileCount = std::max(profileCount, 1);
    GeometryData geometry;
    ui.busy(true);
    try {
        const PlanResults r = readPlanResults(path);
        // The count passed in is the one seen when the file was opened; a different count now
        // means the file has changed, and no rows are written.
        if (r.summary.profileNames.size() != profileCount) {
            extraction.fail(QStringLiteral("ERROR: The results file %1 holds %2 profiles where %3 were expected: it was "
                                           "computed again since it was opened. Open it again.")
                                .arg(shown(path))
                                .arg(r.summary.profileNames.size())
                                .arg(profileCount));
        } else {
            RowWriter writer(rows, r, extraction, ui, path);
            writer.write();
            geometry = writer.geometry();
            // Water elevation rows are derived from the finished Master rows.
            rows.waterElevation = waterElevationRows(rows.master, profileCount, extraction);
        }
    } catch (const PlanResultsError &e) {
        // Reading errors fail the extraction with their message and detail, and the returned
        // geometry is then empty.
        extraction.fail(e.text(), e.detail());
    }
    ui.busy(false);
    return geometry;
}

void readPlanResultsFile(db::Database &db, const QString &path, int profileCount, Extraction &extraction, Ui &ui)
{
    // The whole load runs inside one transaction, with OnFailure::KeepWritten as its failure mode.
    db::Transaction tx(db, db::OnFailure::KeepWritten);
    if (!startReadingModel(db, extraction))
        return;
    ModelRows rows;
    // Reading fills rows and geometry without touching the database; only a successful read goes
    // on to the writes.
    const GeometryData geometry = readPlanResults(path, profileCount, extraction, ui, rows);
    if (extraction.failed())
        return;
    try {
        // Five tables are written from the rows; a database error fails the extraction and stops
        // before the geometry is applied.
        writeModelRows(db, rows, {ModelTable::Master, ModelTable::Ground, ModelTable::Bank, ModelTable::Road,
                                  ModelTable::Culvert});
    } catch (const db::DbError &e) {
        extraction.fail(QStringLiteral("ERROR: The results file's rows cannot be written."), e.text());
        return;
    }
    // Node order, node names and the longest names go in as a geometry file's would.
    if (applyGeometryData(db, geometry, shown(path), extraction, ui, true))
        writeWaterElevation(db, rows, extraction);
}

} // namespace tambril
