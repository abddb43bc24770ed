/*
 * Writes the fixed opening of a DXF sheet file as group-code and value line pairs through
 * DxfStream: a HEADER section, a TABLES section, then a BLOCKS section of symbol blocks ending
 * with the BORDER grid block. Most content is stored as literal "code|value" text that putPairs
 * splits and put pads, so reals go out exactly as written rather than being formatted from
 * numbers. Only $ELEVATION and $LTSCALE come from the caller's values. writeSheetTemplate calls
 * the section writers in file order, and the small helpers (beginBlock, closedPolyline,
 * gridPolyline and the rest) each emit one complete record.
 */
#include "dxf/sheetTemplate.h"

#include "base/numbers.h"

#include <QList>

namespace tambril {

namespace {

// Group code line: the code right-aligned in three characters.
QByteArray codeLine(int code)
{
    // Codes of three or more digits are left whole: 8 gives "  8", 330 gives "330", 1000 gives
    // "1000".
    QByteArray c = QByteArray::number(code);
    return c.size() >= 3 ? c : QByteArray(3 - c.size(), ' ') + c;
}

// Integers of codes 62, 66 and 70 to 78 are six characters wide, those of 90 to 98 nine; every
// other value is written as it stands.
QByteArray valueLine(int code, QByteArrayView value)
{
    // A width of 0 for any other code means the value is never padded. For example, code 70 with
    // "0" becomes five spaces then "0", and code 90 with "4" becomes eight spaces then "4"; a
    // value already that wide or wider is returned unchanged.
    int width = 0;
    if (code == 62 || code == 66 || (code >= 70 && code <= 78))
        width = 6;
    else if (code >= 90 && code <= 98)
        width = 9;
    if (value.size() >= width)
        return value.toByteArray();
    return QByteArray(width - value.size(), ' ') + value.toByteArray();
}

void put(DxfStream &out, int code, QByteArrayView value)
{
    // Every pair written through put pads both the code and the value; records that need another
    // layout, such as "  9" in the header or " 10" in vertices, call out.pair directly with
    // finished text.
    out.pair(codeLine(code), valueLine(code, value));
}

// Pairs written from "code|value|code|value..." (an empty value is an empty line).
void putPairs(DxfStream &out, QByteArrayView pairs)
{
    // split keeps empty fields, so "3|x|4|" yields "3", "x", "4", "" and the last pair is code 4
    // with an empty value. An odd trailing field has no partner and the loop condition drops it; a
    // code field that is not a number is read by toInt as 0.
    const QList<QByteArray> f = pairs.toByteArray().split('|');
    for (qsizetype i = 0; i + 1 < f.size(); i += 2)
        put(out, f[i].toInt(), f[i + 1]);
}

// ---- HEADER ----

// The 135 header variables in file order: "$NAME|code|value|..." separated by ';'.
const char *const headerVariables =
    "$ELEVATION|40|{hScale};$ACADVER|1|AC1009;$INSBASE|10|0.0|20|0.0|30|0.0;"
    "$EXTMIN|10|-0.210337|20|-0.234771|30|0.0;$EXTMAX|10|55.93|20|7.0|30|1.334;$LIMMIN|10|0.0|20|0.0;"
    "$LIMMAX|10|12.0|20|9.0;$ORTHOMODE|70|0;$REGENMODE|70|1;$FILLMODE|70|1;$QTEXTMODE|70|0;"
    "$MIRRTEXT|70|1;$DRAGMODE|70|2;$LTSCALE|40|{ltScale};$OSMODE|70|0;$ATTMODE|70|1;$TEXTSIZE|40|0.2;"
    "$TRACEWID|40|0.05;$TEXTSTYLE|7|ROMANT;$CLAYER|8|SYMBOL;$CELTYPE|6|BYLAYER;$CECOLOR|62|256;"
    "$DIMSCALE|40|1.0;$DIMASZ|40|0.18;$DIMEXO|40|0.0625;$DIMDLI|40|0.38;$DIMRND|40|0.0;$DIMDLE|40|0.0;"
    "$DIMEXE|40|0.18;$DIMTP|40|0.0;$DIMTM|40|0.0;$DIMTXT|40|0.18;$DIMCEN|40|0.09;$DIMTSZ|40|0.0;"
    "$DIMTOL|70|0;$DIMLIM|70|0;$DIMTIH|70|1;$DIMTOH|70|1;$DIMSE1|70|0;$DIMSE2|70|0;$DIMTAD|70|0;"
    "$DIMZIN|70|0;$DIMBLK|1|;$DIMASO|70|1;$DIMSHO|70|1;$DIMPOST|1|;$DIMAPOST|1|;$DIMALT|70|0;"
    "$DIMALTD|70|2;$DIMALTF|40|25.4;$DIMLFAC|40|1.0;$DIMTOFL|70|0;$DIMTVP|40|0.0;$DIMTIX|70|0;"
    "$DIMSOXD|70|0;$DIMSAH|70|0;$DIMBLK1|1|;$DIMBLK2|1|;$DIMSTYLE|2|*UNNAMED;$DIMCLRD|70|0;$DIMCLRE|70|0;"
    "$DIMCLRT|70|0;$DIMTFAC|40|1.0;$DIMGAP|40|0.09;$LUNITS|70|2;$LUPREC|70|4;$SKETCHINC|40|0.1;"
    "$FILLETRAD|40|0.0;$AUNITS|70|0;$AUPREC|70|0;$MENU|1|acad;$PELEVATION|40|0.0;$THICKNESS|40|0.0;"
    "$LIMCHECK|70|0;$BLIPMODE|70|1;$CHAMFERA|40|0.0;$CHAMFERB|40|0.0;$SKPOLY|70|0;"
    "$TDCREATE|40|2449435.674635648;$TDUPDATE|40|2449462.403374305;$TDINDWG|40|0.0100519676;"
    "$TDUSRTIMER|40|0.0100519676;$USRTIMER|70|1;$ANGBASE|50|0.0;$ANGDIR|70|0;$PDMODE|70|0;$PDSIZE|40|0.0;"
    "$PLINEWID|40|0.0;$COORDS|70|1;$SPLFRAME|70|0;$SPLINETYPE|70|6;$SPLINESEGS|70|8;$ATTDIA|70|0;"
    "$ATTREQ|70|1;$HANDLING|70|0;$HANDSEED|5|BDF0;$SURFTAB1|70|6;$SURFTAB2|70|6;$SURFTYPE|70|6;"
    "$SURFU|70|6;$SURFV|70|6;$UCSORG|10|0.0|20|0.0|30|0.0;$UCSXDIR|10|1.0|20|0.0|30|0.0;"
    "$UCSYDIR|10|0.0|20|1.0|30|0.0;$PUCSNAME|2|;$PUCSORG|10|0.0|20|0.0|30|0.0;"
    "$PUCSXDIR|10|1.0|20|0.0|30|0.0;$PUCSYDIR|10|0.0|20|1.0|30|0.0;$USERI1|70|0;$USERI2|70|0;"
    "$USERI3|70|0;$USERI4|70|0;$USERI5|70|8320;$USERR1|40|1.0;$USERR2|40|1.0;$USERR3|40|0.0;"
    "$USERR4|40|0.0;$USERR5|40|0.0;$WORLDVIEW|70|1;$SHADEDGE|70|3;$SHADEDIF|70|70;$TILEMODE|70|1;"
    "$MAXACTVP|70|16;$PINSBASE|10|0.0|20|0.0|30|0.0;$PLIMCHECK|70|0;"
    "$PEXTMIN|10|1.000000E+20|20|1.000000E+20|30|1.000000E+20;"
    "$PEXTMAX|10|-1.000000E+20|20|-1.000000E+20|30|-1.000000E+20;$PLIMMIN|10|0.0|20|0.0;"
    "$PLIMMAX|10|12.0|20|9.0;$UNITMODE|70|0;$VISRETAIN|70|0;$PLINEGEN|70|0;$PSLTSCALE|70|1;"
    "$TREEDEPTH|70|3020;$DWGCODEPAGE|3|ascii;";

void writeHeader(DxfStream &out, float hScale, double ltScale)
{
    // The first four code lines of the file start in column 3, so $ELEVATION's 40 is "  40".
    out.pair("  0", "SECTION");
    out.pair("  2", "HEADER");
    // Both scales are formatted once before the loop: elevation replaces the whole $ELEVATION
    // value, and lt is substituted for the "{ltScale}" placeholder.
    const QByteArray elevation = formT(hScale, Precision::Single);
    const QByteArray lt = formT(ltScale, Precision::Single);
    bool first = true;
    // The trailing ';' of headerVariables yields a final empty entry, which the isEmpty test
    // skips.
    for (const QByteArray &variable : QByteArray(headerVariables).split(';')) {
        if (variable.isEmpty())
            continue;
        // The text before the first bar becomes the 9 record's variable name, and the rest is
        // passed to putPairs as code/value pairs.
        const qsizetype bar = variable.indexOf('|');
        out.pair("  9", QByteArrayView(variable).first(bar));
        QByteArray pairs = variable.mid(bar + 1);
        // The first entry, $ELEVATION, bypasses putPairs, so its "{hScale}" text is never
        // substituted; its value is the formatted hScale instead. This relies on $ELEVATION
        // staying first in headerVariables.
        if (first) {
            out.pair("  40", elevation);
            first = false;
            continue;
        }
        // Only the $LTSCALE entry holds this placeholder; for every other entry the replace
        // changes nothing.
        pairs.replace("{ltScale}", lt);
        putPairs(out, pairs);
    }
    out.pair("  0", "ENDSEC");
}

// ---- TABLES ----

struct Linetype {
    const char *name;
    const char *flags;
    const char *description;
    const char *elements; // "count|total length|element|element..."
};

// The LTYPE table's count in writeTables is the literal "25", matching these 25 entries, so adding
// or removing a linetype means changing that string too. In each elements string the total is the
// sum of the element lengths' absolute values; for CENTER, 1.25 + 0.25 + 0.25 + 0.25 = 2.0.
const Linetype linetypes[] = {
    {"CONTINUOUS", "64", "Solid line", "0|0.0"},
    {"BORDER", "0", "__ __ . __ __ . __ __ . __ __ . __ __ . __ __ .", "6|1.75|0.5|-0.25|0.5|-0.25|0.0|-0.25"},
    {"BORDER2", "0", "__.__.__.__.__.__.__.__.__.__.__.__.__.__.__.__", "6|0.875|0.25|-0.125|0.25|-0.125|0.0|-0.125"},
    {"BORDERX2", "0", "____  ____  .  ____  ____  .  ____  ____  .  __", "6|3.5|1.0|-0.5|1.0|-0.5|0.0|-0.5"},
    {"CENTER", "64", "____ _ ____ _ ____ _ ____ _ ____ _ ____ _ ____ ", "4|2.0|1.25|-0.25|0.25|-0.25"},
    {"CENTER2", "0", "___ _ ___ _ ___ _ ___ _ ___ _ ___ _ ___ _ ___ _", "4|1.125|0.75|-0.125|0.125|-0.125"},
    {"CENTERX2", "0", "________  __  ________  __  ________  __  _____", "4|4.0|2.5|-0.5|0.5|-0.5"},
    {"DASHDOT", "0", "__ . __ . __ . __ . __ . __ . __ . __ . __ . __", "4|1.0|0.5|-0.25|0.0|-0.25"},
    {"DASHDOT2", "0", "_._._._._._._._._._._._._._._._._._._._._._._._", "4|0.5|0.25|-0.125|0.0|-0.125"},
    {"DASHDOTX2", "0", "____  .  ____  .  ____  .  ____  .  ____  .  __", "4|2.0|1.0|-0.5|0.0|-0.5"},
    {"DASHED", "0", "__ __ __ __ __ __ __ __ __ __ __ __ __ __ __ __", "2|0.75|0.5|-0.25"},
    {"DASHED2", "0", "_ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _", "2|0.375|0.25|-0.125"},
    {"DASHEDX2", "0", "____  ____  ____  ____  ____  ____  ____  ____ ", "2|1.5|1.0|-0.5"},
    {"DIVIDE", "0", "____ . . ____ . . ____ . . ____ . . ____ . . __", "6|1.25|0.5|-0.25|0.0|-0.25|0.0|-0.25"},
    {"DIVIDE2", "0", "__..__..__..__..__..__..__..__..__..__..__..__.", "6|0.625|0.25|-0.125|0.0|-0.125|0.0|-0.125"},
    {"DIVIDEX2", "0", "________  .  .  ________  .  .  ________  .  . ", "6|2.5|1.0|-0.5|0.0|-0.5|0.0|-0.5"},
    {"DOT", "64", ". . . . . . . . . . . . . . . . . . . . . . . .", "2|0.25|0.0|-0.25"},
    {"DOT2", "0", "...............................................", "2|0.125|0.0|-0.125"},
    {"DOTX2", "0", ".  .  .  .  .  .  .  .  .  .  .  .  .  .  .  . ", "2|0.5|0.0|-0.5"},
    {"HIDDEN", "64", "__ __ __ __ __ __ __ __ __ __ __ __ __ __ __ __", "2|0.375|0.25|-0.125"},
    {"HIDDEN2", "0", "_ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _", "2|0.1875|0.125|-0.0625"},
    {"HIDDENX2", "0", "____ ____ ____ ____ ____ ____ ____ ____ ____ __", "2|0.75|0.5|-0.25"},
    {"PHANTOM", "64", "______  __  __  ______  __  __  ______  __  __ ", "6|2.5|1.25|-0.25|0.25|-0.25|0.25|-0.25"},
    {"PHANTOM2", "0", "___ _ _ ___ _ _ ___ _ _ ___ _ _ ___ _ _ ___ _ _",
     "6|1.25|0.625|-0.125|0.125|-0.125|0.125|-0.125"},
    {"PHANTOMX2", "0", "____________    ____    ____    ____________   ", "6|5.0|2.5|-0.5|0.5|-0.5|0.5|-0.5"},
};

// The layer table declares SYMBOL seven times; every entry is written.
const struct {
    const char *name;
    const char *flags;
    // colour goes out with code 62 and is therefore padded to six characters by valueLine;
    // linetype names an entry of linetypes.
    const char *colour;
    const char *linetype;
} layers[] = {
    {"SYMBOL", "64", "3", "CONTINUOUS"}, {"WS10", "0", "4", "HIDDEN"},       {"SYMBOL", "64", "5", "CONTINUOUS"},
    {"SYMBOL", "64", "7", "CONTINUOUS"}, {"SYMBOL", "64", "7", "DOT"},       {"SYMBOL", "64", "7", "CONTINUOUS"},
    {"SYMBOL", "64", "7", "CONTINUOUS"}, {"SYMBOL", "64", "7", "CONTINUOUS"}, {"STREAM", "64", "5", "CONTINUOUS"},
    {"WS100", "0", "5", "PHANTOM2"},     {"WS500", "0", "1", "CONTINUOUS"},  {"STRUCTURE", "0", "3", "CONTINUOUS"},
    {"WS50", "0", "1", "CENTER2"},
};

// The count is text written with code 70, so "2" appears as five spaces then "2"; nothing checks
// it against the entries that follow.
void beginTable(DxfStream &out, const char *name, const char *count)
{
    out.pair("  0", "TABLE");
    out.pair("  2", name);
    put(out, 70, count);
}

void beginEntry(DxfStream &out, const char *table, const char *name)
{
    out.pair("  0", table);
    out.pair("  2", name);
}

void endTable(DxfStream &out)
{
    out.pair("  0", "ENDTAB");
}

void writeTables(DxfStream &out)
{
    out.pair("  0", "SECTION");
    out.pair("  2", "TABLES");

    beginTable(out, "VPORT", "2");
    beginEntry(out, "VPORT", "*ACTIVE");
    putPairs(out, "70|0|10|0.0|20|0.0|11|1.0|21|1.0|12|1.058091|22|0.222141|13|0.0|23|0.0|14|1.0|24|1.0|"
                  "15|0.0|25|0.0|16|0.0|26|0.0|36|1.0|17|0.0|27|0.0|37|0.0|40|2.760778|41|1.69469|42|50.0|"
                  "43|0.0|44|0.0|50|0.0|51|0.0|71|0|72|100|73|1|74|1|75|0|76|0|77|0|78|0");
    endTable(out);

    beginTable(out, "LTYPE", "25");
    // Each linetype is written as 70 flags, 3 description, a fixed 72, 73 element count, 40 total
    // length, then one 49 line per remaining field. CONTINUOUS ("0|0.0") writes a count of 0 and
    // no 49 lines, while BORDER writes six.
    for (const Linetype &lt : linetypes) {
        beginEntry(out, "LTYPE", lt.name);
        put(out, 70, lt.flags);
        put(out, 3, lt.description);
        put(out, 72, "65");
        // Every elements string needs at least two fields, since e[0] and e[1] are read without a
        // size check.
        const QList<QByteArray> e = QByteArray(lt.elements).split('|');
        put(out, 73, e[0]);
        put(out, 40, e[1]);
        for (qsizetype i = 2; i < e.size(); ++i)
            put(out, 49, e[i]);
    }
    endTable(out);

    beginTable(out, "LAYER", "13");
    // Entries go out in array order, duplicate SYMBOL names included, and the count "13" matches
    // the array's length.
    for (const auto &l : layers) {
        beginEntry(out, "LAYER", l.name);
        put(out, 70, l.flags);
        put(out, 62, l.colour);
        put(out, 6, l.linetype);
    }
    endTable(out);

    beginTable(out, "STYLE", "2");
    // The two styles differ only in name and 70 flags; the trailing "4|" writes code 4 with an
    // empty value.
    for (const auto &[name, flags] : {std::pair{"STANDARD", "64"}, std::pair{"ROMANT", "0"}}) {
        beginEntry(out, "STYLE", name);
        put(out, 70, flags);
        putPairs(out, "40|0.0|41|1.0|50|0.0|71|0|42|0.2|3|unvr57w.ttf|4|");
    }
    endTable(out);

    // VIEW, UCS and DIMSTYLE are written as empty tables: a count of 0 followed directly by
    // ENDTAB.
    beginTable(out, "VIEW", "0");
    endTable(out);
    beginTable(out, "UCS", "0");
    endTable(out);

    beginTable(out, "APPID", "4");
    // Four application names, matching the count "4", each with flags 0.
    for (const char *name : {"ACAD", "VDEXTRAPARAM", "VD_XPROPERTIES", "VD_TEMPHATCH"}) {
        beginEntry(out, "APPID", name);
        put(out, 70, "0");
    }
    endTable(out);

    beginTable(out, "DIMSTYLE", "0");
    endTable(out);
    out.pair("  0", "ENDSEC");
}

// ---- BLOCKS ----

// A closed POLYLINE with a thickness, on its layer, through the vertices as written.
void closedPolyline(DxfStream &out, const char *layer, const char *thickness,
                    std::initializer_list<std::pair<const char *, const char *>> vertices)
{
    out.pair("  0", "POLYLINE");
    out.pair("  8", layer);
    out.pair(" 39", thickness);
    // The POLYLINE's own point is the origin; its 66 and 70 values are padded through putPairs,
    // while the vertex coordinates below go out unpadded.
    putPairs(out, "66|1|10|0.0|20|0.0|30|0.0|70|1");
    // Each vertex repeats the layer and thickness, and SEQEND repeats the layer. Callers list the
    // first point again at the end, as XSEC and BORDER do.
    for (const auto &[x, y] : vertices) {
        out.pair("  0", "VERTEX");
        out.pair("  8", layer);
        out.pair(" 39", thickness);
        out.pair(" 10", x);
        out.pair(" 20", y);
        out.pair(" 30", "0.0");
    }
    out.pair("  0", "SEQEND");
    out.pair("  8", layer);
}

// The defaults put the base point at the origin and omit the handle. Given a handle, the block
// also gets a 5 line with an AcDbEntity marker and, after its 3 name line, an empty 1 line; only
// BACKWATER and LEADER pass one.
void beginBlock(DxfStream &out, const char *layer, const char *name, const char *baseX = "0.0",
                const char *baseY = "0.0", const char *handle = nullptr)
{
    out.pair("  0", "BLOCK");
    out.pair("  8", layer);
    if (handle) {
        out.pair("  5", handle);
        out.pair("100", "AcDbEntity");
    }
    out.pair("  2", name);
    put(out, 70, "0");
    out.pair(" 10", baseX);
    out.pair(" 20", baseY);
    out.pair(" 30", "0.0");
    out.pair("  3", name);
    if (handle)
        out.pair("  1", "");
}

void endBlock(DxfStream &out)
{
    out.pair("  0", "ENDBLK");
}

void writeBar(DxfStream &out)
{
    beginBlock(out, "BRIDGE", "BAR");
    out.pair("  0", "LINE");
    // The LINE's layer travels inside the pairs string; the line runs from x -0.05 to 0.05 along y
    // 0.
    putPairs(out, "8|BRIDGE|10|-0.05|20|0.0|30|0.0|11|0.05|21|0.0|31|0.0");
    out.pair(" 62", "  1"); // three characters wide, unlike the other colours of the prologue
    endBlock(out);
}

void writeXsec(DxfStream &out)
{
    beginBlock(out, "XSEC", "XSEC");
    // The hexagon closes by repeating its first vertex, and it shares thickness 2.0 with the LINE
    // that follows.
    closedPolyline(out, "XSEC", "2.0",
                   {{"-0.129917", "0.074558"}, {"-0.129917", "-0.075442"}, {"0.0", "-0.150442"},
                    {"0.129917", "-0.075442"}, {"0.129917", "0.074558"}, {"0.0", "0.149558"},
                    {"-0.129917", "0.074558"}});
    out.pair("  0", "LINE");
    // The LINE rises from the hexagon's top vertex (0, 0.149558) to y 0.207141.
    putPairs(out, "8|XSEC|39|2.0|10|0.0|20|0.149558|30|0.0|11|0.0|21|0.207141|31|0.0");
    endBlock(out);
}

void writeVBase(DxfStream &out)
{
    beginBlock(out, "XSEC_LINE", "V_BASE");
    out.pair("  0", "LINE");
    // A vertical line one unit long, running up from the origin.
    putPairs(out, "8|XSEC_LINE|10|0.0|20|0.0|30|0.0|11|0.0|21|1.0|31|0.0");
    endBlock(out);
}

void writeRock(DxfStream &out)
{
    // Each row holds x1, y1, x2 and y2 of one LINE, giving 18 strokes.
    const char *const strokes[][4] = {
        {"0.850928", "0.001282", "0.913234", "-0.06103"},   {"0.832085", "-0.017561", "0.895905", "-0.08317"},
        {"0.813242", "-0.036404", "0.875607", "-0.098768"}, {"0.775501", "0.001282", "0.713192", "-0.061027"},
        {"0.813187", "0.001282", "0.732035", "-0.07987"},   {"0.850928", "0.001282", "0.750878", "-0.098768"},
        {"0.650828", "0.001282", "0.750878", "-0.098768"},  {"0.631985", "-0.017561", "0.713192", "-0.098768"},
        {"0.613142", "-0.036404", "0.675507", "-0.098768"}, {"0.575401", "0.001282", "0.513092", "-0.061027"},
        {"0.613087", "0.001282", "0.531935", "-0.07987"},   {"0.650828", "0.001282", "0.550778", "-0.098768"},
        {"0.450728", "0.001282", "0.550778", "-0.098768"},  {"0.431885", "-0.017561", "0.513092", "-0.098768"},
        {"0.413042", "-0.036404", "0.475407", "-0.098768"}, {"0.375301", "0.001282", "0.312992", "-0.061027"},
        {"0.412987", "0.001282", "0.331835", "-0.07987"},   {"0.450728", "0.001282", "0.350678", "-0.098768"},
    };
    // The base point is the smallest x among the stroke ends (0.312992) together with the highest
    // y (0.001282).
    beginBlock(out, "ROCK", "ROCK", "0.312992", "0.001282");
    for (const auto &s : strokes) {
        out.pair("  0", "LINE");
        // Every stroke carries layer ROCK, colour 1 and thickness 1.334 through putPairs, followed
        // by its unpadded coordinates.
        putPairs(out, "8|ROCK|62|1|39|1.334");
        out.pair(" 10", s[0]);
        out.pair(" 20", s[1]);
        out.pair(" 30", "0.0");
        out.pair(" 11", s[2]);
        out.pair(" 21", s[3]);
        out.pair(" 31", "0.0");
    }
    endBlock(out);
}

// A solid arrowhead: a HATCH over a triangle, its edges from each corner to the next and back.
void solidTriangle(DxfStream &out, const char *handle, const char *layer, const char *owner,
                   const char *const (&corner)[3][2])
{
    out.pair("  0", "HATCH");
    out.pair("  5", handle);
    out.pair("100", "AcDbEntity");
    out.pair("  8", layer);
    out.pair("100", "AcDbHatch");
    // These pairs declare one boundary path of three edges, so the loop below must write exactly
    // three edges to match the 93 count.
    putPairs(out, "10|0.0|20|0.0|30|0.0|210|0.0|220|0.0|230|1.0|2|SOLID|70|1|71|1|91|1|92|1|93|3");
    for (int i = 0; i < 3; ++i) {
        const auto &a = corner[i];
        // Corner i joins corner (i + 1) % 3, so with corners A, B and C the edges are A to B, B to
        // C and C to A. For BACKWATER's left head that traces (0, 0), (0.1, 0.026795), (0.1,
        // -0.026795) and back to (0, 0).
        const auto &b = corner[(i + 1) % 3];
        put(out, 72, "1");
        out.pair(" 10", a[0]);
        out.pair(" 20", a[1]);
        out.pair(" 11", b[0]);
        out.pair(" 21", b[1]);
    }
    put(out, 97, "1");
    // The owner text passed by the caller follows the 97 count.
    out.pair("330", owner);
    putPairs(out, "75|0|76|1|98|1|10|0.0|20|0.0");
}

// An open line; its vertex count line reads 4 whatever follows.
void openLine(DxfStream &out, const char *handle, const char *layer, std::initializer_list<const char *> xy,
              const char *width = "0.0")
{
    out.pair("  0", "LWPOLYLINE");
    out.pair("  5", handle);
    out.pair("100", "AcDbEntity");
    out.pair("  8", layer);
    out.pair("100", "AcDbPolyline");
    put(out, 90, "4");
    put(out, 70, "0");
    out.pair(" 43", width);
    // Coordinates alternate x then y, starting with code 10, so an odd-length list would leave its
    // last x without a y.
    bool x = true;
    for (const char *v : xy) {
        out.pair(x ? " 10" : " 20", v);
        x = !x;
    }
}

void writeBackwater(DxfStream &out)
{
    beginBlock(out, "BACKWATER", "BACKWATER", "0.0", "0.0", "3000");
    // Each arrowhead has its tip on the shaft end (x 0 or x 1) and its base 0.1 inward. It is
    // drawn as a solid HATCH plus an LWPOLYLINE outline through the same corners, closed by
    // repeating the tip.
    const char *const left[3][2] = {{"0.0", "0.0"}, {"0.1", "0.026795"}, {"0.1", "-0.026795"}};
    const char *const right[3][2] = {{"1.0", "0.0"}, {"0.9", "0.026795"}, {"0.9", "-0.026795"}};
    solidTriangle(out, "3000", "BACKWATER", "3001", left);
    solidTriangle(out, "3002", "BACKWATER", "3003", right);
    openLine(out, "3004", "BACKWATER", {"0.0", "0.0", "0.1", "0.026795", "0.1", "-0.026795", "0.0", "0.0"});
    openLine(out, "3005", "BACKWATER", {"1.0", "0.0", "0.9", "0.026795", "0.9", "-0.026795", "1.0", "0.0"});
    openLine(out, "3006", "BACKWATER", {"0.0", "0.0", "1.0", "0.0"});
    // Ticks from y 0.15 to -0.15 mark both ends of the unit shaft.
    openLine(out, "30011", "BACKWATER", {"0.0", "0.15", "0.0", "-0.15"});
    openLine(out, "30012", "BACKWATER", {"1.0", "0.15", "1.0", "-0.15"});
    endBlock(out);
}

void writeLeader(DxfStream &out)
{
    beginBlock(out, "LEADER", "LEADER", "0.0", "0.0", "3007");
    // The head is half the size of BACKWATER's (length 0.05, half-width 0.0133975), followed by a
    // shaft one unit long along x.
    const char *const head[3][2] = {{"0.0", "0.0"}, {"0.05", "0.0133975"}, {"0.05", "-0.0133975"}};
    solidTriangle(out, "3008", "LEADER", "3001", head);
    openLine(out, "3009", "LEADER", {"0.0", "0.0", "0.05", "0.0133975", "0.05", "-0.0133975", "0.0", "0.0"});
    openLine(out, "3010", "LEADER", {"0.0", "0.0", "1.0", "0.0"}, "0.0 ");
    endBlock(out);
}

// ---- Block BORDER ----

// A multiple of 0.1 as the prologue writes reals: "0.1", "2.3", "13.0", "-0.75" stays a literal.
QByteArray tenths(int t)
{
    // Sign and magnitude are handled separately so that negative values come out as "-" plus the
    // positive form: -7 gives "-0.7", 5 gives "0.5" and 130 gives "13.0".
    QByteArray s = t < 0 ? "-" : "";
    const int a = t < 0 ? -t : t;
    return s + QByteArray::number(a / 10) + '.' + QByteArray::number(a % 10);
}

enum class Grid { Minor, Major, Border };

const char *layerOf(Grid g)
{
    // Any Grid value other than Minor and Major falls to BORDERLINE.
    return g == Grid::Minor ? "GRID_MINOR" : g == Grid::Major ? "GRID_MAJOR" : "BORDERLINE";
}

const char *thicknessOf(Grid g)
{
    // Minor and Border both map to "5.0", but gridProperties never writes a thickness for Minor
    // lines.
    return g == Grid::Major ? "2.0" : "5.0";
}

// The lines naming the layer of a grid record: minor lines carry linetype and colour 8, major and
// border lines their thickness; `continuous` adds the linetype to a major line.
void gridProperties(DxfStream &out, Grid g, bool continuous, bool thickness)
{
    out.pair("  8", layerOf(g));
    // A minor record returns here, so continuous and thickness have no effect on it.
    if (g == Grid::Minor) {
        out.pair("  6", "CONTINUOUS");
        put(out, 62, "8");
        return;
    }
    if (continuous)
        out.pair("  6", "CONTINUOUS");
    if (thickness)
        out.pair(" 39", thicknessOf(g));
}

// A two-vertex POLYLINE from (x1, y1) to (x2, y2).
void gridPolyline(DxfStream &out, Grid g, const QByteArray &x1, const QByteArray &y1, const QByteArray &x2,
                  const QByteArray &y2, bool continuous = false)
{
    out.pair("  0", "POLYLINE");
    // The POLYLINE and both its vertices carry the thickness; SEQEND passes false, so it gets the
    // layer and, when continuous, the linetype, but no 39 line.
    gridProperties(out, g, continuous, true);
    put(out, 66, "1");
    putPairs(out, "10|0.0|20|0.0|30|0.0");
    // The two endpoints are listed through pointers and written start first.
    for (const auto &[x, y] : {std::pair{&x1, &y1}, std::pair{&x2, &y2}}) {
        out.pair("  0", "VERTEX");
        gridProperties(out, g, continuous, true);
        out.pair(" 10", *x);
        out.pair(" 20", *y);
        out.pair(" 30", "0.0");
    }
    out.pair("  0", "SEQEND");
    gridProperties(out, g, continuous, false);
}

void gridLine(DxfStream &out, Grid g, const QByteArray &x1, const QByteArray &y1, const QByteArray &x2,
              const QByteArray &y2, bool continuous = false)
{
    // Unlike gridPolyline, this writes a single LINE record with both ends and lists its
    // properties once.
    out.pair("  0", "LINE");
    gridProperties(out, g, continuous, true);
    out.pair(" 10", x1);
    out.pair(" 20", y1);
    out.pair(" 30", "0.0");
    out.pair(" 11", x2);
    out.pair(" 21", y2);
    out.pair(" 31", "0.0");
}

// Vertical lines at x = t/10 for t in [from, to] stepping by one tenth; minor runs skip whole inches.
void verticals(DxfStream &out, Grid g, int from, int to, int y1, int y2)
{
    // For Minor, whole-inch values are skipped because major lines are drawn there: 1 to 22 writes
    // 20 lines, leaving out 10 and 20. The y bounds are in tenths too, so 0 and 90 span 0.0 to
    // 9.0.
    for (int t = from; t <= to; ++t)
        if (g != Grid::Minor || t % 10 != 0)
            gridPolyline(out, g, tenths(t), tenths(y1), tenths(t), tenths(y2));
}

void horizontals(DxfStream &out, Grid g, int from, int to, int x1, int x2)
{
    // The same rule applies to rows: t is y in tenths, and x1 and x2 are the span in tenths, so 0
    // and 130 run from 0.0 to 13.0.
    for (int t = from; t <= to; ++t)
        if (g != Grid::Minor || t % 10 != 0)
            gridPolyline(out, g, tenths(x1), tenths(t), tenths(x2), tenths(t));
}

void majorVerticals(DxfStream &out, std::initializer_list<int> inches)
{
    // Whole inches become tenths(10 * x), so 13 gives "13.0"; each line spans the full height from
    // 0.0 to 9.0.
    for (int x : inches)
        gridPolyline(out, Grid::Major, tenths(10 * x), "0.0", tenths(10 * x), "9.0");
}

void majorHorizontals(DxfStream &out, std::initializer_list<int> inches)
{
    // Each major row spans the full width from 0.0 to 13.0.
    for (int y : inches)
        gridPolyline(out, Grid::Major, "0.0", tenths(10 * y), "13.0", tenths(10 * y));
}

// Grid 13 by 9 inches with the corner x 10..13, y 0..2 left for the legend; the frame from
// (-1, -0.75) to (14.5, 9.25); the title strip between x 13.5 and 14.5.
void writeBorder(DxfStream &out)
{
    beginBlock(out, "GRIDS", "BORDER");

    // The frame is a closed polyline on BORDERLINE with thickness 10.0, written before any grid
    // line.
    closedPolyline(out, "BORDERLINE", "10.0",
                   {{"-0.999833", "-0.75"}, {"14.500167", "-0.75"}, {"14.500167", "9.25"}, {"-0.999833", "9.25"},
                    {"-0.999833", "-0.75"}});

    // Records are written in exactly this interleaved order, so each line's position within the
    // block follows these calls.
    majorVerticals(out, {2, 1, 0});
    verticals(out, Grid::Minor, 1, 22, 0, 90);
    majorVerticals(out, {6, 5, 4, 3});
    verticals(out, Grid::Minor, 23, 67, 0, 90);
    majorVerticals(out, {7});
    verticals(out, Grid::Minor, 68, 75, 0, 90);
    gridPolyline(out, Grid::Border, "13.5", "-0.75", "13.5", "9.25");
    gridLine(out, Grid::Border, "14.0", "3.4", "14.0", "9.25");
    majorVerticals(out, {13, 10, 9, 8});
    verticals(out, Grid::Minor, 78, 99, 0, 90);
    // At x 11 and 12 the major lines stop at y 2.0, above the legend corner, and are written as
    // LINEs with CONTINUOUS linetype.
    for (int x : {11, 12})
        gridLine(out, Grid::Major, tenths(10 * x), "2.0", tenths(10 * x), "9.0", true);
    // In the legend columns, minor verticals start at y 2.0; the run 101 to 129 skips 110 and 120.
    verticals(out, Grid::Minor, 101, 129, 20, 90);
    verticals(out, Grid::Minor, 76, 77, 0, 90);

    gridPolyline(out, Grid::Border, "13.5", "-0.35", "14.5", "-0.35");
    majorHorizontals(out, {0});
    // The major row at y 1.0 spans only x 0 to 10, as minor rows 1 to 19 do; from 21 onward the
    // minor rows run to 13.0.
    gridLine(out, Grid::Major, "0.0", "1.0", "10.0", "1.0");
    horizontals(out, Grid::Minor, 1, 11, 0, 100);
    gridPolyline(out, Grid::Border, "13.5", "3.4", "14.5", "3.4");
    majorHorizontals(out, {2, 3, 4});
    horizontals(out, Grid::Minor, 12, 19, 0, 100);
    horizontals(out, Grid::Minor, 21, 42, 0, 130);
    majorHorizontals(out, {5, 6, 7});
    horizontals(out, Grid::Minor, 43, 73, 0, 130);
    // The row at y 8.0 is a POLYLINE with CONTINUOUS linetype, unlike the other major rows written
    // by majorHorizontals.
    gridPolyline(out, Grid::Major, "0.0", "8.0", "13.0", "8.0", true);
    majorHorizontals(out, {9});
    horizontals(out, Grid::Minor, 74, 89, 0, 130);

    endBlock(out);
}

} // namespace

double ltScaleFor(double hScale)
{
    const struct {
        double h, lt;
    } scales[] = {{100, 40}, {200, 80}, {400, 160}, {500, 200}, {1000, 300}, {2000, 600}};
    // Matching uses exact equality on doubles, so 1000 returns 300, while 250 or 499.9 fall
    // through to 200.
    for (const auto &s : scales)
        if (hScale == s.h)
            return s.lt;
    return 200;
}

DxfResult writeSheetTemplate(DxfStream &out, float hScale, double ltScale)
{
    // HEADER and TABLES each write their own SECTION and ENDSEC. BLOCKS is opened here, and its
    // seven blocks follow in this order, with BORDER last.
    writeHeader(out, hScale, ltScale);
    writeTables(out);
    out.pair("  0", "SECTION");
    out.pair("  2", "BLOCKS");
    writeBar(out);
    writeXsec(out);
    writeVBase(out);
    writeRock(out);
    writeBackwater(out);
    writeLeader(out);
    writeBorder(out);
    return out.result();
}

} // namespace tambril
