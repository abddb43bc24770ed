/*
 * Tests the numeric and text helpers: lenient reading of a leading number, detecting values past
 * single-precision range, storing and showing singles by their shortest decimal, half-even
 * rounding, line interpolation, fixed-column slicing, SQL quoting and Windows-1252/UTF-8
 * conversion. Most tests are tables of inputs and expected results checked in a loop, with the
 * input text attached to each failure. One test instead compares the helpers against
 * std::from_chars and std::to_chars over pseudo-random inputs. The tests share no state.
 */
#include "base/numbers.h"
#include "base/text.h"

#include <charconv>
#include <gtest/gtest.h>
#include <random>
#include <string>

using namespace tambril;

// The cases show the parse skips leading blanks and tabs, takes a sign, a bare leading point and
// an exponent, and stops at the first character that cannot continue the number. "7E" keeps 7
// because the exponent has no digits, and "-", "  -." and text without digits give 0.
TEST(Numbers, LenientParseTakesTheLeadingNumber)
{
    const struct {
        const char *text;
        double value;
    } cases[] = {
        {"  12.5 ft", 12.5}, {"-0.27", -0.27}, {"+3", 3},     {"abc", 0},      {"", 0},
        {".5", 0.5},         {"1.2E3x", 1200}, {"7E", 7},     {"  -.", 0},     {"12 34", 12},
        {"5.99", 5.99},      {"1e-2", 0.01},   {"\t42", 42},  {"-", 0},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(parseLenient(std::string_view(c.text)), c.value) << c.text;
}

// A number is beyond when its magnitude passes the largest float: 3.4E+38 is inside, 3.5E+38
// outside. Underflow ("1e-400"), zero with a huge exponent and text with no number are not beyond.
// The two long digit runs have 39 and 40 digits, about 1.2e38 and 1.2e39, one on each side of the
// limit.
TEST(Numbers, LeadingNumbersBeyondSinglePrecision)
{
    const struct {
        const char *text;
        bool beyond;
    } cases[] = {
        {"3.4E+38", false},  {"3.5E+38", true},   {"-1e39", true},     {"1E+308", true},    {"1E+400", true},
        {" 0.5e400 x", true}, {"-.001e+42", true}, {"1e-400", false},  {"0.0001e-320", false}, {"99999", false},
        {"abc", false},       {"0e999", false},    {"7E", false},      {"123456789012345678901234567890123456789", false},
        {"1234567890123456789012345678901234567890", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(leadingNumberBeyondSingle(std::string_view(c.text)), c.beyond) << c.text;
    // What the lenient parse makes of them stays as it was: beyond a double's range is 0.
    EXPECT_EQ(parseLenient(std::string_view("1E+400")), 0.0);
    // 1E+308 still fits a double, so it reads as itself although it is beyond single.
    EXPECT_EQ(parseLenient(std::string_view("1E+308")), 1e308);
}

// singleText prints the float's shortest decimal that reads back to the same float.
// normalizeSingle returns the double that decimal reads as, so 1/3 gives 0.33333334. 16777217
// cannot be held by a float and becomes 16777216.
TEST(Numbers, SingleValuesKeepTheirShortestDecimalForm)
{
    const struct {
        double in;
        const char *text;
        double stored;
    } cases[] = {
        {5.99, "5.99", 5.99},         {1763.44, "1763.44", 1763.44}, {2497.116, "2497.116", 2497.116},
        {-0.27, "-0.27", -0.27},      {0.0, "0", 0.0},               {100.0, "100", 100.0},
        {1.0 / 3.0, "0.33333334", 0.33333334}, {16777217.0, "16777216", 16777216.0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(singleText(float(c.in)).toStdString(), c.text);
        EXPECT_EQ(normalizeSingle(c.in), c.stored) << c.text;
        // The float arithmetic of a value read back gives the same single.
        EXPECT_EQ(float(normalizeSingle(c.in)), float(c.in));
    }
}

// Plain decimals are read to exactly the double the standard reading gives, and a single's stored
// form is exactly the double its shortest decimal reads as, whole numbers included.
TEST(Numbers, ReadingAndStoringAgreeWithTheStandardConversions)
{
    // A fixed seed gives the same 300000 inputs on every run, so a failure can be repeated.
    std::mt19937_64 random(17);
    const double kPowers[] = {10.0, 100.0, 1000.0, 10000.0};
    for (int i = 0; i < 300000; ++i) {
        // Each text has 1 to 17 digits and a minus sign about one time in three. A point goes
        // before digit number point only when point is between 1 and digits-1; 0 or digits gives a
        // whole number. Leading zeros such as "007.3" can occur.
        const int digits = 1 + int(random() % 17);
        std::string text = random() % 3 == 0 ? "-" : "";
        const int point = int(random() % size_t(digits + 1));
        for (int d = 0; d < digits; ++d) {
            if (d == point && d > 0)
                text += '.';
            text += char('0' + random() % 10);
        }
        double expected = 0;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        // ASSERT_EQ compares bit for bit, so the lenient parse must round exactly as from_chars
        // does, not merely come close.
        ASSERT_EQ(parseLenient(std::string_view(text)), expected) << text;

        // Alternately: the float of the text, a whole number, a number of one to four decimals such
        // as models hold (elevations, stations, lengths).
        const int64_t whole = int64_t(random() % 40000000) - 20000000;
        // whole lies in [-20000000, 19999999]. The third form keeps whole % 2000000 and divides by
        // 10 to 10000, e.g. 1234567 / 100 = 12345.67.
        const float f = i % 3 == 0   ? float(expected)
                        : i % 3 == 1 ? float(double(whole))
                                     : float(double(whole % 2000000) / kPowers[random() % 4]);
        char buffer[32];
        // to_chars on a float with no format writes its shortest round-tripping decimal. Reading
        // that text as a double gives the exact value normalizeSingle must return.
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, f).ptr;
        double shortest = 0;
        std::from_chars(buffer, end, shortest);
        ASSERT_EQ(normalizeSingle(double(f)), shortest) << std::string(buffer, end);
    }
}

// The table's forms: stations as the model names them, elevations and distances to two decimals,
// whatever single-precision arithmetic left in the stored value.
TEST(Numbers, ShownFormsOfStationsElevationsAndDistances)
{
    // The stored values come from float arithmetic, so they carry a float's binary error, as
    // 57.60001f does. TwoDecimals rounds that away to two places and shows -0.001 as 0.00 with no
    // sign. Shortest gives the float's shortest decimal, with no trailing zeros and no point for
    // whole numbers.
    struct Case {
        double stored;
        NumberForm form;
        const char *shown;
    } cases[] = {
        {double(4497.9f - 0.0005f), NumberForm::TwoDecimals, "4497.90"}, // a cumulative distance summed in single
        {double(74.55087f), NumberForm::TwoDecimals, "74.55"},
        {double(57.60001f), NumberForm::TwoDecimals, "57.60"},
        {0, NumberForm::TwoDecimals, "0.00"},
        {double(-0.001f), NumberForm::TwoDecimals, "0.00"},
        {double(-12.5f), NumberForm::TwoDecimals, "-12.50"},
        {double(5.875f), NumberForm::Shortest, "5.875"},
        {double(12345.678f), NumberForm::Shortest, "12345.678"},
        {double(1000.0f), NumberForm::Shortest, "1000"},
        {double(0.27f), NumberForm::Shortest, "0.27"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shownNumber(c.stored, c.form), QString::fromLatin1(c.shown)) << c.stored;
}

// Ties go to the even neighbour: 2.5 to 2, 3.5 to 4, -2.5 to -2. Values off a tie, such as 2.6,
// round to the nearest.
TEST(Numbers, RoundingIsHalfToEven)
{
    EXPECT_EQ(roundHalfEven(2.5), 2);
    EXPECT_EQ(roundHalfEven(3.5), 4);
    EXPECT_EQ(roundHalfEven(-2.5), -2);
    EXPECT_EQ(roundHalfEven(2.6), 3);
    // 1.125 is exactly representable in binary, so it is a true tie at two places and goes to the
    // even 1.12.
    EXPECT_DOUBLE_EQ(roundTo(1.125, 2), 1.12);
    EXPECT_DOUBLE_EQ(roundTo(12.3456, 1), 12.3);
}

TEST(Numbers, LineInterpolate)
{
    // The arguments are two x values, two y values and the x to find: 5 is halfway from 0 to 10,
    // so the result is halfway from 100 to 200.
    EXPECT_FLOAT_EQ(lineInterpolate(0, 10, 100, 200, 5), 150);
    EXPECT_FLOAT_EQ(lineInterpolate(0, 10, 100, 200, 20), 300); // extrapolates
    EXPECT_FLOAT_EQ(lineInterpolate(3, 3, 7, 9, 5), 7);         // equal x: first y
    EXPECT_FLOAT_EQ(lineInterpolate(0, 10, 7, 7, 5), 7);        // equal y
}

TEST(Text, ColumnsAreOneBasedAndInclusive)
{
    // Columns count from 1 and include both ends. A start of 0 is treated as 1 and an end past the
    // line stops at its end. A start past the end gives empty text. columnsFrom takes everything
    // from a column on.
    const std::string_view line = "GR  12.5   100.0";
    EXPECT_EQ(columns(line, 1, 2), "GR");
    EXPECT_EQ(columns(line, 5, 8), "12.5");
    EXPECT_EQ(columns(line, 12, 40), "100.0");
    EXPECT_EQ(columns(line, 30, 40), "");
    EXPECT_EQ(columns(line, 0, 2), "GR");
    EXPECT_EQ(columnsFrom(line, 12), "100.0");
    EXPECT_EQ(trimmed("  a b \r\n"), "a b");
}

TEST(Text, QuotingAndNames)
{
    // Both single and double quotes are doubled. testUpperCase is false for capitals and digits
    // only and for empty text, and true once a lowercase letter or a blank appears.
    EXPECT_EQ(quoteForSql(QStringLiteral("O'Brien \"East\"")), QStringLiteral("O''Brien \"\"East\"\""));
    EXPECT_EQ(stripApostrophes(QStringLiteral("O'Brien Creek")), QStringLiteral("OBrien Creek"));
    EXPECT_FALSE(testUpperCase(QStringLiteral("ABC123")));
    EXPECT_TRUE(testUpperCase(QStringLiteral("AbC")));
    EXPECT_TRUE(testUpperCase(QStringLiteral("A B")));
    EXPECT_FALSE(testUpperCase(QString()));
}

TEST(Text, ModelNamesReadTheSameFromWindows1252AndUtf8)
{
    // Valid UTF-8 is read as UTF-8, and anything else as Windows-1252, including a lone lead byte
    // such as "\xc3". The literals are split and escaped ("\xc3\x91" "and", "\x65") because a hex
    // escape would otherwise swallow a following a or e. Each text must also survive toModelText
    // and a second read.
    const struct {
        std::string bytes;
        const char *text; // UTF-8
    } cases[] = {
        {"Willow Creek", "Willow Creek"},
        {"R\xedo Sauce", "Río Sauce"},                 // Windows-1252
        {"R\xc3\xado Sauce", "Río Sauce"},             // UTF-8
        {"\xc3\x91" "and\xc3\xba", "Ñandú"},
        {"Gro\xdf\x65 Aue", "Große Aue"},              // ß in Windows-1252
        {"\xd0\x9c\xd1\x81\xd1\x82\xd0\xb0", "Мста"},
        {"Caf\xe9 \x93x\x94", "Café “x”"},            // not UTF-8: Windows-1252
        {"\xc3", "Ã"},                                  // a sequence cut short
    };
    for (const auto &c : cases) {
        const QString t = fromModelText(c.bytes);
        EXPECT_EQ(t, QString::fromUtf8(c.text)) << c.bytes;
        EXPECT_EQ(fromModelText(toModelText(t).toStdString()), t) << c.bytes;
    }
}

TEST(Text, Windows1252RoundTrip)
{
    // Bytes 0x93, 0x94 and 0x80 are the Windows-1252 curly quotes and euro sign, and toCp1252 must
    // give back the same bytes. startsWithNoCase is false when the text is shorter than the
    // prefix.
    const std::string bytes = "Caf\xe9 \x93quoted\x94 \x80";
    const QString s = fromCp1252(bytes);
    EXPECT_EQ(s, QString::fromUtf8("Café “quoted” €"));
    EXPECT_EQ(toCp1252(s).toStdString(), bytes);
    EXPECT_TRUE(startsWithNoCase("Current Plan=p01", "CURRENT PLAN="));
    EXPECT_FALSE(startsWithNoCase("Cur", "CURRENT"));
}
