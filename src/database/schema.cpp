/*
 * Builds the column lists for the system database's tables and for the Working and Water Elevation
 * tables, whose width grows with the profile count, and writes a new system database from them.
 * Small helpers make each Field with its dialect type. systemTableFields picks a list by
 * lower-cased table name, and createSystemDatabase walks systemTables, creates each table from its
 * list inside one transaction, then fills the pipe-arch table from pipeArchSizes. The profile
 * limits are derived from the same fixed lists, so a fixed column added to Water Elevation or
 * HEC-2 Working lowers them.
 */
#include "database/schema.h"

namespace tambril::schema {

using db::FieldType;

namespace {

// A size of 0 leaves the text length to the engine's default. Every helper here sets allowEmpty to
// true.
Field text(const char *name, int size = 0)
{
    return Field{QString::fromLatin1(name), FieldType::Text, size, true};
}
Field single(const char *name)
{
    return Field{QString::fromLatin1(name), FieldType::Single, 0, true};
}
Field integer(const char *name)
{
    return Field{QString::fromLatin1(name), FieldType::Integer, 0, true};
}
Field longInt(const char *name)
{
    return Field{QString::fromLatin1(name), FieldType::Long, 0, true};
}
// The one double-precision helper; of the system tables only connection uses it.
Field number(const char *name)
{
    return Field{QString::fromLatin1(name), FieldType::Double, 0, true};
}
Field boolean(const char *name)
{
    return Field{QString::fromLatin1(name), FieldType::Boolean, 0, true};
}

// Appends count single-precision columns named prefix followed by 1 ... count, so prefix "Prof "
// with count 3 gives "Prof 1", "Prof 2", "Prof 3". A count of 0 or less appends nothing, which is
// how the fixed-only lists used for the limits are built.
void addProfiles(std::vector<Field> &fields, const char *prefix, int count)
{
    for (int k = 1; k <= count; ++k)
        fields.push_back(Field{QString::fromLatin1(prefix) + QString::number(k), FieldType::Single, 0, true});
}

} // namespace

const QStringList &requiredTables()
{
    // Built once on the first call and returned by reference, so every caller shares the same
    // list.
    static const QStringList names = {
        QStringLiteral("bank"),     QStringLiteral("connection"), QStringLiteral("control"),
        QStringLiteral("culvert"),  QStringLiteral("gr"),         QStringLiteral("grroad"),
        QStringLiteral("hec2bank"), QStringLiteral("hec2gr"),     QStringLiteral("hec2work"),
        QStringLiteral("landmark"), QStringLiteral("master"),     QStringLiteral("panel"),
        QStringLiteral("pipearch"), QStringLiteral("road"),       QStringLiteral("water elevation"),
        QStringLiteral("work header")};
    return names;
}

QStringList systemTables()
{
    // The two backwater tables come after the required ones, so they are made in the shipped
    // database but are not among the tables start-up requires.
    return requiredTables() + QStringList{QStringLiteral("backwater"), QStringLiteral("backwaterline")};
}

std::vector<Field> waterElevationFields(int profileCount)
{
    std::vector<Field> f = {
        text("RIVER", 50),         text("REACH", 50),          single("River Station"),  text("Structure"),
        single("Length Chnl"),     single("Cum Dist"),         single("Min Ch El"),      single("Low Chord"),
        single("High Chord"),      single("Culv WS Out"),      single("Culv Inv El Dn"), single("Culv WS In"),
        single("Culv Inv El Up"),  single("Dist Up"),          single("Deck Width"),     single("Culv Up Dist"),
        single("Culv Length"),     single("Culv Q"),           single("Culv Weir"),      text("Label Letter", 10),
        text("Label Text", 80),    text("Culvert Shape", 30),  single("RISE"),           single("SPAN"),
        single("WSEL Culv D"),     integer("Culvert Chart")};
    // Profiles go between the 26 fixed columns and SEQ, so SEQ is last whatever the count.
    addProfiles(f, "Prof ", profileCount);
    f.push_back(longInt("SEQ"));
    return f;
}

std::vector<Field> workingFields(int profileCount)
{
    std::vector<Field> f = {text("river", 50),     text("reach", 50),      single("river station"), text("structure"),
                            single("length chnl"), single("cum dist"),     single("min ch el"),     single("low chord"),
                            single("high chord"),  text("label letter", 10), text("label text", 80)};
    addProfiles(f, "Prof ", profileCount);
    return f;
}

std::vector<Field> waterElevationWorkingFields(int profileCount)
{
    // The result follows the order of workingFields but takes each definition, including its name
    // spelling and type, from Water Elevation, matched without regard to case: "river station"
    // comes back as "River Station". The break keeps the first match, and a working name with no
    // match is left out.
    const std::vector<Field> all = waterElevationFields(profileCount);
    const std::vector<Field> working = workingFields(profileCount);
    std::vector<Field> f;
    for (const Field &w : working)
        for (const Field &a : all)
            if (a.name.compare(w.name, Qt::CaseInsensitive) == 0) {
                f.push_back(a);
                break;
            }
    return f;
}

std::vector<Field> hec2WorkingFields(int profileCount)
{
    std::vector<Field> f = {text("RIVER", 50),     text("REACH", 50),      single("River Station"), text("Structure"),
                            single("Length Chnl"), single("Cum Dist"),     single("Min Ch El"),     single("Low Chord"),
                            single("High Chord"),  text("Label Letter", 10), text("Label Text", 80)};
    // All weir columns come before all profile columns, giving two columns per profile; that is
    // why mostHec2Profiles halves the room that is left.
    addProfiles(f, "qWeir ", profileCount);
    addProfiles(f, "Prof ", profileCount);
    return f;
}

int mostProfiles()
{
    // Computed once, on the first call. It is the column limit minus Water Elevation's fixed
    // columns, which are 26 plus SEQ; with a limit of 2000 this gives 2000 - 27 = 1973.
    static const int most = db::Database::columnLimit() - int(waterElevationFields(0).size());
    return most;
}

int mostHec2Profiles()
{
    // Eleven fixed columns. With a limit of 2000, 1989 columns are left, and integer division by
    // two gives 994.
    static const int most = (db::Database::columnLimit() - int(hec2WorkingFields(0).size())) / 2;
    return most;
}

std::vector<Field> projectWorkingFields(int profileCount, int labelLetterSize)
{
    // Only the label letter's size varies here, and the names are in upper case, unlike the other
    // Working lists.
    std::vector<Field> f = {text("RIVER", 50),     text("REACH", 50),    single("RIVER STATION"),
                            text("STRUCTURE"),     single("LENGTH CHNL"), single("CUM DIST"),
                            single("MIN CH EL"),   single("LOW CHORD"),  single("HIGH CHORD"),
                            text("LABEL LETTER", labelLetterSize), text("LABEL TEXT", 80)};
    addProfiles(f, "Prof ", profileCount);
    return f;
}

std::vector<Field> workHeaderFields()
{
    return {text("Community Name", 80), text("County Name", 80), text("State Name", 50),
            text("Stream Name", 80),    text("Stream Distance Label", 100), text("Starting", 50),
            text("Ending", 50),         integer("Horizontal Scale"), integer("Vertical Scale"),
            text("Unit", 50)};
}

std::vector<Field> panelFields()
{
    return {integer("Panel"),        single("Starting Station"), single("Ending Station"),
            single("Starting Elevation"), single("Ending Elevation"), single("Orgin X"),
            single("Orgin Y"),       integer("HScale"),          integer("VScale")};
}

std::vector<Field> landmarkFields()
{
    return {single("Cumulative Distance"), single("Elevation"), text("Text", 50),
            text("Orientation", 1),       text("adjusted", 1), boolean("underline")};
}

std::vector<Field> backwaterFields()
{
    return {text("prof", 50), single("elev"), text("text", 254)};
}

std::vector<Field> backwaterLineFields()
{
    return {single("x1"), single("x2"), text("text", 254)};
}

std::vector<Field> systemTableFields(const QString &table)
{
    // Lower-casing lets a caller pass "Water Elevation" or "MASTER". An unknown name returns an
    // empty list.
    const QString t = table.toLower();
    if (t == QLatin1String("master"))
        return {text("river"),           text("reach"),          single("River station"),   text("structure"),
                single("ws elev"),       single("culv ws out"),  single("culv inv el dn"),  single("culv ws in"),
                single("culv inv el up"), single("length chnl"), single("Min Ch El"),       single("Culv Q"),
                single("Q Weir"),        single("EgEl"),         text("culvert shape"),     integer("Culvert Chart"),
                integer("Number of Barrels"), integer("profno"), longInt("seq"),            single("DepthBlock"),
                text("NodeName", 254),   text("culvert flow type"), single("high chord up"), single("low chord up"),
                single("high chord dn"), single("low chord dn"), single("Final Culv WS In"), single("Final Culv WS out")};
    if (t == QLatin1String("bank"))
        return {text("river"),          text("reach"),         single("River station"),
                text("structure"),      single("Left Station"), single("right Station"),
                single("center station"), single("new centerline station"), single("high chord elevation"),
                single("low chord elevation")};
    if (t == QLatin1String("gr"))
        return {text("river"),        text("reach"),   text("structure"), single("River station"),
                single("staTion"),    single("elevation"), integer("ID"), text("Selected")};
    if (t == QLatin1String("road"))
        return {text("river"),     text("reach"), text("structure"), single("River station"),
                single("staTion"), single("Hi"),  single("Lo"),      integer("ID")};
    if (t == QLatin1String("culvert"))
        return {text("river"),            text("reach"),          single("River station"),    text("structure"),
                single("RISE"),           single("Span"),         single("dist up"),          single("deck width"),
                single("culv up dist"),   single("culv up length"), single("center line station"),
                single("stream elevation"), text("culvert shape", 30), single("DepthBlock")};
    if (t == QLatin1String("control"))
        return {text("river"), text("reach"), single("River station")};
    if (t == QLatin1String("connection"))
        return {text("river"),     text("reach"),     text("Junction Up"), text("Junction Dn"),
                number("Reach X1"), number("Reach Y1"), number("Reach X2"),  number("Reach Y2"),
                number("text x"),  number("text y")};
    // Shipped with its 27 fixed columns and no profile columns.
    if (t == QLatin1String("water elevation"))
        return waterElevationFields(0);
    if (t == QLatin1String("work header"))
        return workHeaderFields();
    if (t == QLatin1String("panel"))
        return panelFields();
    if (t == QLatin1String("landmark"))
        return landmarkFields();
    if (t == QLatin1String("backwater"))
        return backwaterFields();
    if (t == QLatin1String("backwaterline"))
        return backwaterLineFields();
    if (t == QLatin1String("hec2gr"))
        return {single("River station"), single("staTion"), single("elevation")};
    if (t == QLatin1String("hec2bank"))
        return {text("river"),          text("reach"),                single("River station"), text("structure"),
                single("center station"), single("high chord elevation"), single("low chord elevation")};
    if (t == QLatin1String("pipearch"))
        return {single("RISE"), single("area")};
    if (t == QLatin1String("hec2work") || t == QLatin1String("grroad"))
        return {integer("ID")}; // required to exist; no column is used
    return {};
}

const std::vector<PipeArchSize> &pipeArchSizes()
{
    // Corrugated steel pipe-arch, 2-2/3 x 1/2 inch corrugation: rise against full-flow area,
    // from the published handbook tables of standard sizes.
    static const std::vector<PipeArchSize> sizes = {
        {13, 1.1f}, {15, 1.6f}, {18, 2.2f},  {20, 2.9f},  {24, 4.5f},  {29, 6.5f},
        {33, 8.9f}, {38, 11.6f}, {43, 14.7f}, {47, 18.1f}, {52, 21.9f}, {57, 26.0f}};
    return sizes;
}

void createSystemDatabase(const QString &path)
{
    db::Database d = db::Database::create(path);
    // Every table and row goes in under one transaction, which is committed only after the last
    // pipe-arch insert.
    auto tx = d.transaction();
    for (const QString &table : systemTables())
        d.createTable(table, systemTableFields(table));
    for (const PipeArchSize &p : pipeArchSizes())
        d.execute(QStringLiteral("INSERT INTO [pipearch] ([RISE],[area]) VALUES (?,?)"), {double(p.rise), double(p.area)});
    tx.commit();
}

} // namespace tambril::schema
