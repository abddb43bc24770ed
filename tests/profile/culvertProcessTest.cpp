/*
 * Checks culvert post-processing. finalCulvertSurfaces chooses the inlet and outlet surfaces of
 * one culvert from its chords, crowns, flow type and the surfaces around it. culvertDataProcess
 * reads the Master, Bank and Water Elevation rows that ExtractedTables inserts by hand. It writes
 * the chords and the final surfaces onto Master's culvert face rows and puts the final surfaces
 * into Water Elevation's culvert rows. A database failure during this step sets
 * extraction.extractError instead.
 */
#include "profile/culvertProcess.h"

#include "extractedTables.h"
#include "support/testSupport.h"

using namespace tambril;
using tambril::test::ExtractedTables;

// Chords: up face high 15 / low 9, down face high 14 / low 8.5; crowns 9 (up) and 8.5 (down).
TEST(FinalCulvertSurfaces, ChosenByFlowTypeAndSurfaces)
{
    // us and ds are the surfaces upstream and downstream, wsElev is the culvert row's own surface,
    // and culvWsIn and culvWsOut are the barrel's surfaces; each case sets us, ds and culvWsOut.
    CulvertFaceState base;
    base.highChordUp = 15;
    base.lowChordUp = 9;
    base.highChordDn = 14;
    base.lowChordDn = 8.5f;
    base.crownUp = 9;
    base.crownDn = 8.5f;
    base.wsElev = 10.25f;
    base.culvWsIn = 9.75f;
    struct Case {
        const char *what;
        const char *flowType;
        float us, ds, culvWsOut;
        float in, out;
    };
    // Read from the cases: under pressure the inlet is us, and the outlet is culvWsOut when that
    // is below the downstream crown 8.5, otherwise the higher of ds and culvWsOut (9 against 10
    // gives 10). Under weir flow the outlet is us less the drop in high chord, 16 - (15 - 14) =
    // 15. With no known type and us between the chords, the inlet is wsElev and the outlet is the
    // higher of ds and the low chord 8.5. Below the low chord the outlet is 8.7 - (9 - 8.5) = 8.2,
    // or ds when higher.
    const Case cases[] = {
        {"pressure, outlet submerged under a higher tailwater", "Pressure Flow", 12, 10, 9, 12, 10},
        {"pressure, outlet submerged, tailwater lower", "Pressure Flow", 12, 8.8f, 9, 12, 9},
        {"pressure, outlet free", "Pressure Flow", 12, 10, 8, 12, 8},
        {"low flow: the barrel's inlet surface; tailwater over a submerged outlet", "Low Flow", 12, 10, 9, 9.75f, 10},
        {"low flow, outlet free", "Low Flow", 12, 10, 7, 9.75f, 7},
        {"weir, lower downstream chord: dropped by the chord difference", "Weir Flow", 16, 10, 0, 16, 15},
        {"weir, downstream chord not lower: the upstream surface", "Weir Flow", 16, 10, 0, 16, 16},
        {"weir, drop would rise above the upstream surface: capped", "Weir Flow", 12, 10, 0, 12, 11},
        {"no type, over the road", "", 16, 10, 0, 16, 15},
        {"no type, between the chords, tailwater under the low chord", "", 12, 8, 0, 10.25f, 8.5f},
        {"no type, between the chords, tailwater above it", "", 12, 9, 0, 10.25f, 9},
        {"no type, under the low chord, tailwater low: parallel to the crown", "", 8.7f, 7, 0, 10.25f, 8.2f},
        {"no type, under the low chord, tailwater high", "", 8.7f, 8.6f, 0, 10.25f, 8.6f},
        {"unknown type text counts as none", "Orifice", 16, 10, 0, 16, 15},
    };
    for (const Case &c : cases) {
        CulvertFaceState s = base;
        s.flowType = QString::fromLatin1(c.flowType);
        s.us = c.us;
        s.ds = c.ds;
        s.culvWsOut = c.culvWsOut;
        // Only this case raises the downstream high chord to 15.5, above the upstream 15, so there
        // is no drop to subtract.
        if (QString(c.what).startsWith("weir, downstream chord not lower"))
            s.highChordDn = 15.5f;
        const CulvertSurfaces f = finalCulvertSurfaces(s);
        EXPECT_FLOAT_EQ(f.in, c.in) << c.what;
        EXPECT_FLOAT_EQ(f.out, c.out) << c.what;
    }
}

namespace {

// A culvert at 250 between sections 300 (upstream) and 200 (downstream), two profiles, with the
// Master rows as the profile-table reader and post-processing leave them.
void addCulvertModel(ExtractedTables &t)
{
    // seq goes up once per station and profile pass, so both faces of one profile share a seq.
    int seq = 0;
    // Each Master row is on river R, reach 1; the extra cells are appended after the key cells.
    auto master = [&](float station, const char *structure, int profno, const test::Cells &more) {
        test::Cells cells = {{"river", "R"}, {"reach", "1"}, {"River station", station}, {"structure", structure}, {"profno", profno},
                             {"seq", seq}};
        cells.insert(cells.end(), more.begin(), more.end());
        t.add("master", cells);
    };
    for (int p = 1; p <= 2; ++p) {
        ++seq;
        // Section 300, upstream of the culvert, has surfaces of 10 and 12; these become us.
        master(300, " ", p, {{"ws elev", p == 1 ? 10 : 12}});
    }
    // Profile 1 is low flow and profile 2 is weir flow; both faces of a profile carry the same
    // values.
    const test::Cells flows[2] = {
        {{"culvert flow type", "Low Flow"}, {"culv ws in", 9.75}, {"culv ws out", 7}, {"ws elev", 10.25}},
        {{"culvert flow type", "Weir Flow"}, {"culv ws in", 11}, {"culv ws out", 9}, {"ws elev", 11.5}},
    };
    for (int p = 1; p <= 2; ++p) {
        ++seq;
        for (const char *face : {"CULVERT-Up", "CULVERT-Dn"}) {
            test::Cells c = flows[p - 1];
            c.push_back({"culv inv el up", 9});
            c.push_back({"culv inv el dn", 8.5});
            master(250, face, p, c);
        }
    }
    for (int p = 1; p <= 2; ++p) {
        ++seq;
        // Section 200, downstream, gives ds: 8 for profile 1 and 11 for profile 2.
        master(200, " ", p, {{"ws elev", p == 1 ? 8 : 11}});
    }
    // Bank gives each face its chords: upstream 15 high and 9 low, downstream 14 high and 8.5 low.
    t.add("bank", {{"river", "R"}, {"reach", "1"}, {"River station", 250}, {"structure", "CULVERT-Up"}, {"high chord elevation", 15},
                   {"low chord elevation", 9}});
    t.add("bank", {{"river", "R"}, {"reach", "1"}, {"River station", 250}, {"structure", "CULVERT-Dn"}, {"high chord elevation", 14},
                   {"low chord elevation", 8.5}});
    // One Water Elevation row per station and face, with a surface per profile column.
    auto we = [&](float station, const char *structure, float p1, float p2) {
        t.add("Water Elevation", {{"RIVER", "R"}, {"REACH", "1"}, {"River Station", station}, {"Structure", structure},
                                  {"Prof 1", p1}, {"Prof 2", p2}, {"SEQ", 1}});
    };
    we(300, " ", 10, 12);
    we(250, "CULVERT-Up", 10.25f, 11.5f);
    we(250, "CULVERT-Dn", 10.25f, 11.5f);
    we(200, " ", 8, 11);
}

} // namespace

// Profile 1 is low flow with a free outlet, so in = culv ws in 9.75 and out = culv ws out 7.
// Profile 2 is weir flow, so in is section 300's 12 and out is 12 less the chord drop 1, which is
// 11.
TEST(CulvertDataProcess, SettledSurfacesGoOntoTheCulvertFaces)
{
    ExtractedTables t(2);
    addCulvertModel(t);
    culvertDataProcess(t.db, 2, t.extraction);
    EXPECT_EQ(t.extraction.extractError, "");
    EXPECT_EQ(t.rows("SELECT [structure],[profno],[high chord up],[low chord up],[high chord dn],[low chord dn],"
                     "[Final Culv WS In],[Final Culv WS out] FROM master WHERE [structure] LIKE 'CULVERT*' ORDER BY rowid"),
              QStringList({"CULVERT-Up\t1\t15\t9\t14\t8.5\t9.75\t7",  // low flow, outlet free
                           "CULVERT-Dn\t1\t15\t9\t14\t8.5\t9.75\t7",
                           "CULVERT-Up\t2\t15\t9\t14\t8.5\t12\t11", // weir: 14 + (12 - 15)
                           "CULVERT-Dn\t2\t15\t9\t14\t8.5\t12\t11"}));
    // Only the culvert's face rows change; the sections around it keep the report's surfaces.
    EXPECT_EQ(t.rows("SELECT [River Station],[Structure],[Prof 1],[Prof 2] FROM [Water Elevation] ORDER BY rowid"),
              QStringList({"300\t \t10\t12", "250\tCULVERT-Up\t9.75\t12", "250\tCULVERT-Dn\t7\t11", "200\t \t8\t11"}));
}

// With no culvert rows, the chord and final columns are left NULL and no error is set.
TEST(CulvertDataProcess, WithoutCulvertsNothingChanges)
{
    ExtractedTables t(1);
    t.add("master", {{"river", "R"}, {"reach", "1"}, {"River station", 300}, {"structure", " "}, {"profno", 1}, {"seq", 1},
                     {"ws elev", 10}});
    t.add("Water Elevation", {{"RIVER", "R"}, {"REACH", "1"}, {"River Station", 300}, {"Structure", " "}, {"Prof 1", 10}, {"SEQ", 1}});
    culvertDataProcess(t.db, 1, t.extraction);
    EXPECT_EQ(t.extraction.extractError, "");
    EXPECT_EQ(t.rows("SELECT [high chord up],[Final Culv WS In] FROM master"), QStringList{"NULL\tNULL"});
}

TEST(CulvertDataProcess, CulvertAtTheEndKeepsThePreviousTailwater)
{
    // Two culverts; the second has no section below it, so its downstream surfaces are those of
    // the first culvert's downstream section.
    ExtractedTables t(1);
    int seq = 0;
    // Here seq goes up with every row, so the order of seq follows the stream from 400 down to
    // 250.
    auto master = [&](float station, const char *structure, float ws, const test::Cells &more = {}) {
        test::Cells cells = {{"river", "R"}, {"reach", "1"}, {"River station", station}, {"structure", structure}, {"profno", 1},
                             {"seq", ++seq}, {"ws elev", ws}};
        cells.insert(cells.end(), more.begin(), more.end());
        t.add("master", cells);
    };
    const test::Cells culvert = {{"culv inv el up", 5}, {"culv inv el dn", 4}};
    master(400, " ", 12);
    master(350, "CULVERT-Up", 11, culvert);
    master(300, " ", 9);
    master(250, "CULVERT-Up", 8, culvert);
    t.add("bank", {{"river", "R"}, {"reach", "1"}, {"River station", 250}, {"structure", "CULVERT-Up"}, {"high chord elevation", 15},
                   {"low chord elevation", 10}});
    t.add("bank", {{"river", "R"}, {"reach", "1"}, {"River station", 250}, {"structure", "CULVERT-Dn"}, {"high chord elevation", 14},
                   {"low chord elevation", 8.5}});
    // Only the second culvert has a Water Elevation row, so only that row can change.
    t.add("Water Elevation", {{"RIVER", "R"}, {"REACH", "1"}, {"River Station", 250}, {"Structure", "CULVERT-Dn"}, {"Prof 1", 8}, {"SEQ", 4}});
    culvertDataProcess(t.db, 1, t.extraction);
    EXPECT_EQ(t.extraction.extractError, "");
    // First culvert: no chords, the surface of 400 passes over. Second: below its low chord,
    // with the tailwater 9 of section 300 kept from the first culvert (over the low chord 8.5).
    EXPECT_EQ(t.rows("SELECT [River station],[Final Culv WS In],[Final Culv WS out] FROM master WHERE [structure] <> ' ' ORDER BY [seq]"),
              QStringList({"350\t12\t12", "250\t8\t9"}));
    // The Dn row takes the second culvert's outlet surface, 9.
    EXPECT_EQ(t.rows("SELECT [Prof 1] FROM [Water Elevation]"), QStringList{"9"});
}

// Dropping Bank makes the culvert step fail, and the failure shows only as the error text.
TEST(CulvertDataProcess, DatabaseFailureSetsTheError)
{
    ExtractedTables t(2);
    addCulvertModel(t);
    t.db.execute("DROP TABLE [bank]");
    culvertDataProcess(t.db, 2, t.extraction);
    EXPECT_EQ(t.extraction.extractError, "ERROR: Culvert process...");
}
