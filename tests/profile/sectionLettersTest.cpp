// Cross-section letters for a whole stream: the usual sequence, a list read from a CSV file, and
// both written into the Working table of the skewed-culvert project (tests/data/extraction/barrels).
#include "profile/sectionLetters.h"

#include "support/openedProject.h"

using namespace tambril;
using namespace tambril::test;

TEST(SectionLetters, TheUsualSequenceWithoutIAndO)
{
    const std::pair<int, const char *> cases[] = {
        {1, "A"},   {8, "H"},    {9, "J"},    {13, "N"},   {14, "P"},    {24, "Z"},
        {25, "AA"}, {32, "AH"},  {33, "AJ"},  {48, "AZ"},  {49, "BA"},   {600, "ZZ"}, {601, "AAA"},
    };
    for (const auto &[n, letter] : cases)
        EXPECT_EQ(sectionLetter(n), QString::fromLatin1(letter)) << n;
}

TEST(SectionLetters, ReadFromACsvFile)
{
    const SectionLetterList read = parseSectionLetters("River,Reach,River Station,Letter\r\n"
                                                       "Skew Creek,Main,800,A\r\n"
                                                       "\r\n"
                                                       "\"Smith, Creek\",Main, 950.5 ,\"B\"\r\n"
                                                       "Caf\xe9 Run,Upper,12,AC\n");
    ASSERT_EQ(read.error, QString());
    ASSERT_EQ(read.letters.size(), 3u);
    EXPECT_EQ(read.letters[1].river, "Smith, Creek");
    EXPECT_EQ(read.letters[1].station, 950.5);
    EXPECT_EQ(read.letters[1].letter, "B");
    EXPECT_EQ(read.letters[1].line, 4);
    EXPECT_EQ(read.letters[2].river, QString::fromUtf8("Caf\u00e9 Run")); // Windows-1252, not UTF-8

    const std::pair<const char *, const char *> bad[] = {
        {"Skew Creek,Main,800\n", "line 1: 3 fields, where river, reach, river station and letter are four"},
        {"Skew Creek,Main,800,A\nSkew Creek,Main,upper,B\n", "line 2: the river station \"upper\" is not a number"},
        {"Skew Creek,Main,800,\n", "line 1: no letter"},
        {"Skew Creek,Main,800,ABCDEFGHIJK\n", "line 1: the letter \"ABCDEFGHIJK\" is longer than 10 characters"},
    };
    for (const auto &[text, error] : bad)
        EXPECT_EQ(parseSectionLetters(text).error, QString::fromLatin1(error)) << text;
}

namespace {

// The members are initialised in declaration order, so project is built before ok runs
// extractDatabase on it; with the two members swapped, ok would extract from a project not yet
// constructed.
struct Extracted {
    OpenedHecRasProject project{dataPath(QStringLiteral("extraction/barrels/barrels.prj"))};
    bool ok = extractDatabase(project.state, project.services, project.ui);
};

// Each row comes back tab-separated, with a null value shown as NULL.
QStringList letters(db::Database &d)
{
    return dumpRows(d, "SELECT [river station],[structure],[label letter] FROM [Working]");
}

} // namespace

TEST(SectionLetters, ListedLettersReplaceTheTablesLetters)
{
    Extracted e;
    ASSERT_TRUE(e.ok);
    db::Database d = e.project.open();
    d.execute("UPDATE [Working] SET [label letter]='Q' WHERE [river station]=1000");
    const std::vector<SectionLetter> unmatched = applySectionLetters(
        d, {{"skew creek", "MAIN", 800, "A", 2}, {"Skew Creek", "Main", 950, "B", 3}, {"Skew Creek", "Main", 123, "C", 4}});
    ASSERT_EQ(unmatched.size(), 1u);
    EXPECT_EQ(unmatched[0].line, 4);
    // The culvert's letter stands at its downstream face; 1000 loses the letter it had.
    EXPECT_EQ(letters(d), (QStringList{"800\t \tA", "900\t \tNULL", "950\tCULVERT-Dn\tB", "950\tCULVERT-Up\tNULL",
                                       "1000\t \tNULL"}));
}

// The table is rebuilt in station order, and a copy of the 900 row is appended. Re-inserting by
// station and rowid puts the copy right after the original, and the culvert's downstream row is
// given a stray Q.
TEST(SectionLetters, EveryCrossSectionFromTheDownstreamEnd)
{
    Extracted e;
    ASSERT_TRUE(e.ok);
    db::Database d = e.project.open();
    // A lateral structure's labelled copy of 900 follows it.
    d.execute("CREATE TABLE [ordered] AS SELECT * FROM [Working] ORDER BY [river station],rowid");
    d.execute("INSERT INTO [ordered] SELECT * FROM [Working] WHERE [river station]=900");
    d.execute("DELETE FROM [Working]");
    d.execute("INSERT INTO [Working] SELECT * FROM [ordered] ORDER BY [river station],rowid");
    d.execute("UPDATE [Working] SET [label letter]='Q' WHERE [structure]='CULVERT-Dn'");
    // Letters go from the downstream end to plain cross sections only: 800 gets A, the first 900
    // gets B and 1000 gets C. The copy of 900 and both culvert rows are left null, so the Q is
    // cleared and the count is 3.
    EXPECT_EQ(letterEveryCrossSection(d), 3);
    EXPECT_EQ(dumpRows(d, "SELECT [river station],[label letter] FROM [Working] ORDER BY [river station],rowid"),
              (QStringList{"800\tA", "900\tB", "900\tNULL", "950\tNULL", "950\tNULL", "1000\tC"}));
}
