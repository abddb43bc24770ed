// The profile output table: header and row layouts, and how rows become Master rows (profile
// counter, sequence, structure faces, culvert match, lateral structures, order check).

#include "extraction/profileTableReader.h"
#include "extraction/reportBlocks.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>

namespace tambril {
namespace {

// The real table's leading header cells (no River column) and its twelve value columns.
const char *kHeader12 = "* Reach       * River Sta   *   W.S. Elev *Culv WS Outlet *Culv Inv El Dn *Culv WS Inlet *"
                        "Culv Inv El Up *Length Chnl *Min Ch El *   Culv Q *   Q Weir *E.G. Elev *Left Stagn *Right Stagn *";
// The program's own ten columns with a River column.
const char *kHeader10River = "* River * Reach * River Sta * W.S. Elev * Culv WS Out * Culv Inv El Dn * Culv WS In *"
                             " Culv Inv El Up * Length Chnl * Min Ch El * Culv Q * Q Weir * E.G. Elev *";
// The same River-led layout with a Profile column after River Sta. It has one cell more than
// kHeader10River, and the value columns are unchanged.
const char *kHeaderProfile = "* River * Reach * River Sta * Profile * W.S. Elev * Culv WS Out * Culv Inv El Dn * Culv WS In *"
                             " Culv Inv El Up * Length Chnl * Min Ch El * Culv Q * Q Weir * E.G. Elev *";

// The cell counts include the leading cells. kHeader12 yields 14 (Reach, River Sta and twelve
// values) and kHeader10River yields 13 (River, Reach, River Sta and ten values). A River column is
// told apart from River Sta by the whole cell text, not by its first word.
TEST(ProfileTableHeader, leadingColumns)
{
    const ProfileTableHeader real = parseProfileTableHeader(kHeader12);
    EXPECT_FALSE(real.hasRiver) << "the River Sta column is not a River column";
    EXPECT_FALSE(real.hasProfile);
    EXPECT_EQ(real.cells, 14);
    const ProfileTableHeader own = parseProfileTableHeader(kHeader10River);
    EXPECT_TRUE(own.hasRiver);
    EXPECT_EQ(own.cells, 13);
    const ProfileTableHeader profile = parseProfileTableHeader(kHeaderProfile);
    EXPECT_TRUE(profile.hasRiver);
    EXPECT_TRUE(profile.hasProfile);
    // A line with the column words but no asterisk separators parses to no cells at all.
    EXPECT_EQ(parseProfileTableHeader("  Reach  River Sta  W.S. Elev").cells, 0);
    // The words over the result columns, which messages about a damaged cell name.
    for (const ProfileTableHeader &h : {real, own, profile}) {
        // valueTitles is indexed by value column, not by cell position, so the same index finds
        // the same title in all three layouts.
        EXPECT_EQ(h.valueTitles[WsElev], "W.S. Elev");
        EXPECT_EQ(h.valueTitles[CulvQ], "Culv Q");
        EXPECT_EQ(h.valueTitles[EgEl], "E.G. Elev");
    }
}

// Result cells as reports write them, and cells that a damaged byte has changed.
TEST(ProfileTableRow, valueCellForms)
{
    // Each pair is a cell and whether isReportValueCell accepts it. Blanks, signed decimals,
    // exponents and the structure words pass. A stray letter, a second point, an inner blank, a
    // thousands comma, a trailing sign, a bare sign or exponent, or a control byte fails.
    const std::pair<const char *, bool> cases[] = {
        {"", true},          {"        ", true},    {"   78.27 ", true},   {"-0.27", true},
        {"+3", true},        {".5", true},          {"12.", true},        {"1.5E+03", true},
        {"2e-4", true},      {" Inline Weir ", true}, {"Inl Struct", true}, {"Lat. Weir", true},
        {"8X.69", false},    {"12.5.1", false},     {"8.6 9", false},     {"X8.69", false},
        {"1,234.50", false}, {"78.27-", false},     {"-", false},         {"1.5E", false},
        {"E5", false},       {"?", false},          {"78.2\x01", false},
    };
    // The cell is printed in quotes so leading and trailing blanks show in a failure message.
    for (const auto &[cell, good] : cases)
        EXPECT_EQ(isReportValueCell(cell), good) << '"' << cell << '"';
}


// Builds count value cells " 1.5 *", " 2.5 *" and so on, so the first value is 1.5. E.G. Elev is
// the tenth value column in each layout here, so it reads 10.5 even when twelve cells follow.
std::string values(int count)
{
    std::string s;
    for (int k = 1; k <= count; ++k)
        s += " " + std::to_string(k) + ".5 *";
    return s;
}

// The letters A to D name row layouts: a station alone or with a structure name, a station
// followed by an empty cell, and the layouts with a Profile cell. Rows with blank leading cells
// are Continuation, and rows whose cell count fits no layout are Skipped.
TEST(ProfileTableRow, layouts)
{
    ProfileTableHeader real = parseProfileTableHeader(kHeader12);
    // kHeader12 has no River cell, but the rows fed here start with one, so the count is raised to
    // match them.
    real.cells += 1; // with the river cell put in front
    const ProfileTableHeader own = parseProfileTableHeader(kHeader10River);
    const ProfileTableHeader profile = parseProfileTableHeader(kHeaderProfile);
    struct Case {
        const char *what;
        const ProfileTableHeader *header;
        std::string line;
        ProfileTableRow::Kind kind;
        float station;
        const char *structure;
        float firstValue, lastValue;
    };
    // A structure name after the station's blanks is split off into structureText ("628 Culvert
    // #1" gives "Culvert #1"). In case D the trailing " BR" is dropped and the station still reads
    // 700.5.
    const Case cases[] = {
        {"A, twelve columns", &real, "* Creek* Upper * 2497.116 *" + values(12), ProfileTableRow::Values, 2497.116f, "", 1.5f, 10.5f},
        {"A, ten columns", &own, "* Creek * Upper * 628 Culvert #1 *" + values(10), ProfileTableRow::Values, 628, "Culvert #1", 1.5f, 10.5f},
        {"A, bridge face", &real, "* Creek* Upper * 3866.0  BR U*" + values(12), ProfileTableRow::Values, 3866, "BR U", 1.5f, 10.5f},
        {"B, interpolated station", &real, "* Creek* Upper * 150*   *" + values(12), ProfileTableRow::Values, 150, "", 1.5f, 10.5f},
        {"B, ten columns", &own, "* Creek * Upper * 150.5* *" + values(10), ProfileTableRow::Values, 150.5f, "", 1.5f, 10.5f},
        {"C, profile column", &profile, "* Creek * Upper * 700 * PF 1 *" + values(10), ProfileTableRow::Values, 700, "", 1.5f, 10.5f},
        {"D, interpolated with profile", &profile, "* Creek * Upper * 700.5 BR* * PF 1 *" + values(10), ProfileTableRow::Values, 700.5f, "", 1.5f, 10.5f},
        {"continuation", &real, "*      *             *             *" + values(12), ProfileTableRow::Continuation, -9999, "", 0, 0},
        {"rule line", &real, "**************************************************", ProfileTableRow::Skipped, -9999, "", 0, 0},
        {"cells of no layout", &real, "* Creek* Upper * 500 *" + values(5), ProfileTableRow::Skipped, -9999, "", 0, 0},
        {"blank", &real, "   ", ProfileTableRow::Skipped, -9999, "", 0, 0},
    };
    for (const Case &c : cases) {
        const ProfileTableRow row = parseProfileTableRow(c.line, *c.header);
        EXPECT_EQ(row.kind, c.kind) << c.what;
        // Only Values rows carry river, reach, station and values to compare.
        if (c.kind != ProfileTableRow::Values)
            continue;
        EXPECT_EQ(row.river, "Creek") << c.what;
        EXPECT_EQ(row.reach, "Upper") << c.what;
        EXPECT_FLOAT_EQ(row.station, c.station) << c.what;
        EXPECT_EQ(row.structureText, QString::fromLatin1(c.structure)) << c.what;
        EXPECT_FLOAT_EQ(row.values[WsElev], c.firstValue) << c.what;
        EXPECT_FLOAT_EQ(row.values[EgEl], c.lastValue) << c.what;
    }
}

TEST(ProfileTableRow, inlineWeirWordAndEmptyReach)
{
    ProfileTableHeader real = parseProfileTableHeader(kHeader12);
    real.cells += 1;
    // The reach cell is empty, and "Inline Weir" sits in the first value column, the W.S. Elev
    // position.
    std::string line = "* Creek* * 3583.9 * Inline Weir *";
    for (int k = 0; k < 11; ++k)
        line += "   *";
    const ProfileTableRow row = parseProfileTableRow(line, real);
    ASSERT_EQ(row.kind, ProfileTableRow::Values);
    // The word becomes "INLINE", and inlineFromValue records that it was found in a value cell.
    // The W.S. Elev it occupies then reads 0.
    EXPECT_EQ(row.structureText, "INLINE");
    EXPECT_TRUE(row.inlineFromValue);
    // An empty reach cell reads as "1".
    EXPECT_EQ(row.reach, "1");
    EXPECT_EQ(row.values[WsElev], 0.0f);
}

// Feeds boxed rows of the program's ten columns with a River column.
struct Table {
    // culverts and openings are handed to the reader's Context by pointer, and lateral by
    // reference. They are declared before reader so they exist when the constructor builds it from
    // them.
    std::vector<ReportCulvert> culverts;
    std::vector<MultipleOpening> openings;
    std::vector<LateralStructure> lateral;
    // Every MasterRow the reader hands to the callback is appended here in order.
    std::vector<MasterRow> rows;
    ProfileTableReader reader;
    int lineNumber = 0;

    // The Context carries the river name "Creek", the profile count and the two structure lists
    // the reader matches rows against.
    explicit Table(int profiles, std::vector<ReportCulvert> known = {})
        : culverts(std::move(known)),
          reader(ProfileTableReader::Context{"Creek", profiles, &culverts, &openings}, lateral,
                 [this](const MasterRow &m) { rows.push_back(m); })
    {
        // The border is a run of asterisks exactly as long as the header line;
        // onlyTheFullBorderClosesTheTable depends on that length.
        reader.setHeader(std::string(std::strlen(kHeader10River), '*'), kHeader10River);
    }
    // One line of the table, numbered from the header on.
    bool feed(const std::string &line) { return reader.readLine(line, ++lineNumber); }
    // Writes a River-led ten-column row with ws in W.S. Elev and k in the k-th following column.
    // So Culv WS Out reads 1 and Length Chnl reads 5.
    bool row(const std::string &station, double ws = 10)
    {
        std::string line = "* Creek * Upper * " + station + " *";
        line += " " + std::to_string(ws) + " *";
        for (int k = 1; k < kMasterValues; ++k)
            line += " " + std::to_string(k) + " *";
        return feed(line);
    }
    // A row with blank river, reach and station cells; in profileCounterAndSequence it restarts
    // the profile counter at 1.
    void separator() { feed("*  *  *   *" + std::string(10, ' ') + "*  *  *  *  *  *  *  *  *  *"); }
    // Renders each row as structure/profno/seq. A plain cross section therefore shows an empty
    // structure, as in " /1/1 ".
    std::string summary() const
    {
        std::string s;
        for (const MasterRow &m : rows)
            s += m.structure.toStdString() + "/" + std::to_string(m.profno) + "/" + std::to_string(m.seq) + " ";
        return s;
    }
};

// With three profiles per station, profno cycles 1 to 3 only when a blank row ends each group,
// while seq counts every written row.
TEST(ProfileTableReader, profileCounterAndSequence)
{
    Table separated(3);
    for (const char *rs : {"400", "300", "200", "100"}) {
        for (int p = 0; p < 3; ++p)
            separated.row(rs);
        separated.separator();
    }
    EXPECT_EQ(separated.summary(), " /1/1  /2/2  /3/3  /1/4  /2/5  /3/6  /1/7  /2/8  /3/9  /1/10  /2/11  /3/12 ");

    // Without the separating rows the counter runs on past the number of profiles.
    Table running(3);
    for (const char *rs : {"400", "400", "400", "300", "300"})
        running.row(rs);
    EXPECT_EQ(running.summary(), " /1/1  /2/2  /3/3  /4/4  /5/5 ");

    // With one profile, every row is profile 1 and only seq advances.
    Table single(1);
    for (const char *rs : {"400", "300", "200"})
        single.row(rs);
    EXPECT_EQ(single.summary(), " /1/1  /1/2  /1/3 ");
}

// Two culverts at station 628, of which only the chosen one stands for the node.
TEST(ProfileTableReader, structureFaces)
{
    ReportCulvert c;
    c.river = "Creek";
    c.reach = "Upper";
    c.station = 628;
    c.name = "Culvert #1";
    c.shape = "Box";
    c.chart = 8;
    // Zero barrels is read back as one barrel.
    c.barrels = 0;
    c.chosen = true;
    ReportCulvert other = c;
    other.name = "Culvert #2";
    other.chosen = false;
    Table t(2, {c, other});
    // Two rows of a bridge's upstream face are profiles 1 and 2. The downstream face, after a
    // blank row, starts again at profile 1.
    t.row("1500  BR U");
    t.row("1500  BR U");
    t.separator();
    t.row("1500  BR D");
    t.separator();
    t.row("628      Culvert #2"); // a culvert of the node that does not stand for it
    // Only the chosen culvert is written, as an Up row and a Dn row that share seq 4.
    t.row("628      Culvert #1");
    t.separator();
    t.row("55      Culvert #9"); // a culvert the geometry echo does not know: a cross section
    EXPECT_EQ(t.summary(), "BRIDGE-Up/1/1 BRIDGE-Up/2/2 BRIDGE-Dn/1/3 CULVERT-Up/1/4 CULVERT-Dn/1/4  /1/5 ");
    // rows[3] is CULVERT-Up, which takes its shape and chart from the matching ReportCulvert.
    const MasterRow &culvert = t.rows[3];
    EXPECT_EQ(culvert.culvertShape, "Box");
    EXPECT_EQ(culvert.culvertChart, 8);
    EXPECT_EQ(culvert.barrels, 1) << "no barrels given counts as one";
    EXPECT_EQ(culvert.values[CulvWsOut], 1.0f);
    // rows[5] is the row for the unknown "Culvert #9", written as a cross section.
    const MasterRow &plain = t.rows[5];
    EXPECT_EQ(plain.values[CulvWsOut], 0.0f) << "a cross section keeps no culvert values";
    EXPECT_EQ(plain.values[LengthChnl], 5.0f);
}

// One Inline Weir row with blank values yields an Up and a Dn row for each of the three profiles,
// all with seq 1.
TEST(ProfileTableReader, inlineWeirRowFillsEveryProfile)
{
    Table t(3);
    t.feed("* Creek * Upper * 3583.9 * Inline Weir *  *  *  *  *  *  *  *  *  *");
    EXPECT_EQ(t.summary(), "INLINE-Up/1/1 INLINE-Dn/1/1 INLINE-Up/2/1 INLINE-Dn/2/1 INLINE-Up/3/1 INLINE-Dn/3/1 ");
}

// Lateral structure rows are collected in lateral with their kind word and location, and no
// MasterRow is written for them. Only stations 500 and 400 reach rows.
TEST(ProfileTableReader, lateralStructuresAreListedNotWritten)
{
    Table t(1);
    t.row("500");
    t.row("450  Lat Struct");
    t.row("420  Lat. Weir");
    t.row("410  Lat. RC");
    t.row("400");
    ASSERT_EQ(t.lateral.size(), 3u);
    EXPECT_EQ(t.lateral[0].kind, "Lat Struct");
    EXPECT_EQ(t.lateral[1].kind, "Lat. Weir");
    EXPECT_EQ(t.lateral[2].kind, "Lat. RC");
    EXPECT_EQ(t.lateral[2].river + "|" + t.lateral[2].reach + "|" + QString::number(t.lateral[2].station),
              "Creek|Upper|410");
    EXPECT_EQ(t.summary(), " /1/1  /1/2 ");
}

// With two profiles, the check compares the station of row 1 with that of row 3. 300 then 200
// reads as upstream first, and 200 then 300 as downstream first.
TEST(ProfileTableReader, orderCheckComparesTheFirstRowWithRowProfileCountPlusOne)
{
    Table upstreamFirst(2);
    for (const char *rs : {"300", "300", "200", "200"})
        upstreamFirst.row(rs);
    EXPECT_FALSE(upstreamFirst.reader.listedDownstreamToUpstream());
    Table downstreamFirst(2);
    for (const char *rs : {"200", "200", "300", "300"})
        downstreamFirst.row(rs);
    EXPECT_TRUE(downstreamFirst.reader.listedDownstreamToUpstream());
}

// The title of another profile output table makes readLine return false, ending the rows. Other
// text returns true but adds no row.
TEST(ProfileTableReader, anotherTableEndsTheRows)
{
    Table t(1);
    EXPECT_TRUE(t.row("500"));
    EXPECT_FALSE(t.feed("Profile Output Table - FDT"));
    EXPECT_FALSE(t.feed("Profile Output Table - Encroachment 3"));
    EXPECT_FALSE(t.feed("Profile Output Table - Standard Table 1"));
    EXPECT_TRUE(t.feed("    Left Conv.   Right Conv."));
    EXPECT_EQ(t.rows.size(), 1u);
}

// A damaged result cell stops the reading with the line and the column it is in; the row is not
// written with what the lenient parse would have made of it.
TEST(ProfileTableReader, damagedResultCellNamesItsLineAndColumn)
{
    struct Case {
        int column;
        const char *cell;
        const char *title;
    };
    // "9.1O" ends in the letter O, not a zero.
    const Case cases[] = {{WsElev, "8X.69", "W.S. Elev"}, {CulvQ, "12.5.1", "Culv Q"}, {EgEl, "9.1O", "E.G. Elev"}};
    for (const Case &c : cases) {
        Table t(1);
        t.row("500");
        std::string line = "* Creek * Upper * 400 *";
        for (int k = 0; k < kMasterValues; ++k)
            line += k == c.column ? std::string(" ") + c.cell + " *" : " 1.5 *";
        try {
            // The damaged line must throw ReportDamage; reaching ADD_FAILURE means the cell was
            // accepted.
            t.feed(line);
            ADD_FAILURE() << c.cell << " was read";
        } catch (const ReportDamage &damage) {
            EXPECT_EQ(damage.text(), QStringLiteral("ERROR: The report file's profile output table has \"%1\" where a "
                                                    "number belongs (line 2, column %2).")
                                         .arg(c.cell, c.title));
        }
        // The damaged row is not written, so only the row for station 500 remains.
        EXPECT_EQ(t.rows.size(), 1u) << c.cell;
    }
}

// A number beyond single precision would be stored as nothing (1E+308) or as 0 (1E+400): the
// report is refused, naming the place on the stream, the line and the column.
TEST(ProfileTableReader, numbersBeyondSinglePrecisionNameTheirPlace)
{
    struct Case {
        int column;
        const char *cell;
        const char *title;
        bool refused;
    };
    // The refused values lie beyond float's largest finite value in either sign, and include a
    // forty-digit integer. 3.4E+38 and 1e38 still fit, and 1E-400 is accepted because it stays
    // finite.
    const Case cases[] = {
        {WsElev, "1E+308", "W.S. Elev", true}, {WsElev, "1E+400", "W.S. Elev", true},
        {MinChEl, "-3.5E+38", "Min Ch El", true}, {EgEl, "1234567890123456789012345678901234567890", "E.G. Elev", true},
        {WsElev, "3.4E+38", "W.S. Elev", false}, {WsElev, "1e38", "W.S. Elev", false}, {WsElev, "1E-400", "W.S. Elev", false},
    };
    for (const Case &c : cases) {
        Table t(1);
        t.row("500");
        // The station 400.5 checks that the message shows the station as it was read.
        std::string line = "* Creek * Upper * 400.5 *";
        for (int k = 0; k < kMasterValues; ++k)
            line += k == c.column ? std::string(" ") + c.cell + " *" : " 1.5 *";
        try {
            t.feed(line);
            EXPECT_FALSE(c.refused) << c.cell << " was read";
            ASSERT_EQ(t.rows.size(), 2u) << c.cell;
            // An accepted number must land in the row as a finite float.
            EXPECT_TRUE(std::isfinite(t.rows[1].values[size_t(c.column)])) << c.cell;
        } catch (const ReportDamage &damage) {
            EXPECT_TRUE(c.refused) << c.cell;
            EXPECT_EQ(damage.text(), QStringLiteral("ERROR: The report file's profile output table has %1 at river Creek, "
                                                    "reach Upper, station 400.5 (line 2, column %2): a number beyond "
                                                    "what the tables hold (3.4E+38 at most).")
                                         .arg(QLatin1String(c.cell), QLatin1String(c.title)));
            // A refused row is not written, so only the row for 500 remains.
            EXPECT_EQ(t.rows.size(), 1u) << c.cell;
        }
    }
}

// The closing border is the full border line: a shorter run of asterisks is a row cut off in its
// first characters and leaves the table open. Nothing after the border is read as a row.
TEST(ProfileTableReader, onlyTheFullBorderClosesTheTable)
{
    const std::string border(std::strlen(kHeader10River), '*');
    // Only the exact border length closes the table, and trailing blanks are allowed. One
    // asterisk, forty, or one more than the border leave it open.
    const std::pair<std::string, bool> cases[] = {
        {border, true},
        {border + "   ", true},
        {"*", false},
        {border.substr(0, 40), false},
        {border + "*", false},
    };
    for (const auto &[line, closes] : cases) {
        Table t(1);
        t.row("500");
        // A border line is consumed whether or not it closes, and readLine returns true.
        EXPECT_TRUE(t.feed(line));
        EXPECT_EQ(t.reader.closed(), closes) << line.size() << " asterisks";
        t.row("400");
        // Once the table is closed, the row for 400 adds nothing.
        EXPECT_EQ(t.rows.size(), closes ? 1u : 2u) << line.size() << " asterisks";
    }
}

} // namespace
} // namespace tambril
