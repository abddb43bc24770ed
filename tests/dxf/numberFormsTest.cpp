// The number forms of the DXF writer, case by case.
#include "base/numbers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <iomanip>
#include <random>
#include <string>

using namespace tambril;

namespace {
// Each case pairs a value with the exact text its form must produce.
struct Case {
    double value;
    const char *text;
};
} // namespace

TEST(NumberForms, F5KeepsFourDecimalsAndAFifthWhenNotZero)
{
    // Rounding is applied before the fifth decimal is judged. So 1.000005 keeps "1.00001",
    // -0.000001 becomes an unsigned ".0000", and 99999.999996 carries into "100000.0000".
    const Case cases[] = {
        {12.5, "12.5000"},        {0.25, ".2500"},          {0.0, ".0000"},          {-0.25, "-.2500"},
        {1.234567, "1.23457"},    {1.234564, "1.23456"},    {123.45678, "123.45678"}, {100, "100.0000"},
        {1.000005, "1.00001"},    {0.000015, ".00002"},     {-0.000001, ".0000"},     {99999.999996, "100000.0000"},
        {-1234.5, "-1234.5000"},  {2100000.12, "2100000.1200"}, {6.00001, "6.00001"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formF5(c.value).toStdString(), c.text) << c.value;
}

TEST(NumberForms, F4DropsTrailingZerosButKeepsThePoint)
{
    // Values round to four decimals and then lose trailing zeros but not the point. 0.03125 rounds
    // up to ".0313", and 0 becomes a lone ".".
    const Case cases[] = {
        {12, "12."},     {0.25, ".25"},      {0, "."},          {1.23456, "1.2346"}, {-3.5, "-3.5"},
        {0.03125, ".0313"}, {12.00004, "12."}, {2000.1, "2000.1"}, {0.001, ".001"},   {-0.00004, "."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formF4(c.value).toStdString(), c.text) << c.value;
}

TEST(NumberForms, HashFormsKeepThePointOnlyWithDecimals)
{
    struct HashCase {
        double value;
        int decimals;
        const char *text;
    };
    // With 0 decimals there is no point. Zero then prints as an empty string, and 12.6 rounds to
    // "13".
    const HashCase cases[] = {
        {12.5, 2, "12.5"}, {12, 2, "12."},   {0.25, 2, ".25"},   {-3.456, 2, "-3.46"}, {1234567.891, 2, "1234567.89"},
        {12.6, 0, "13"},   {0, 0, ""},       {-40.2, 0, "-40"},  {101.34, 1, "101.3"}, {7, 1, "7."},
    };
    for (const HashCase &c : cases)
        EXPECT_EQ(formHash(c.value, c.decimals).toStdString(), c.text) << c.value << " " << c.decimals;
}

TEST(NumberForms, Fixed2HasAnIntegerDigitAndTwoDecimals)
{
    // Unlike F5 and F4, this form keeps the leading zero. 500 / 5280, about 0.0947, gives "0.09".
    const Case cases[] = {
        {500.0 / 5280, "0.09"}, {1000.0 / 5280, "0.19"}, {0, "0.00"},      {660.0 / 5280, "0.13"},
        {6500.0 / 5280, "1.23"}, {10560.0 / 5280, "2.00"}, {-0.5, "-0.50"}, {123456.004, "123456.00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formFixed2(c.value).toStdString(), c.text) << c.value;
}

TEST(NumberForms, SingleSIsSevenDigitsWithALeadingBlank)
{
    // Non-negative values get a leading blank and seven significant digits. 16777217 needs eight
    // digits, so it turns to "1.677722E+07", and 9.9999999 rounds to " 10".
    const Case cases[] = {
        {500, " 500"},          {0.5, " .5"},           {-30, "-30"},           {0, " 0"},
        {1.0 / 3, " .3333333"}, {16777217, " 1.677722E+07"}, {1234567, " 1234567"}, {0.0001, " .0001"},
        {0.00001, " 1E-05"},     {100.25, " 100.25"},    {-0.75, "-.75"},        {95.1f, " 95.1"},
        {2000, " 2000"},         {252, " 252"},          {9.9999999, " 10"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formS(c.value, Precision::Single).toStdString(), c.text) << c.value;
}

TEST(NumberForms, DoubleSIsFifteenDigits)
{
    // 0.14 * 500 is not exactly 70 in double, but it prints " 70" at fifteen digits. 95.1f,
    // widened to double, shows its float error.
    const Case cases[] = {
        {0.14 * 500, " 70"},       {0.12 * 500, " 60"},  {0.14 * 400, " 56"},
        {1.0 / 3, " .333333333333333"}, {500.0 / 5280, " .0946969696969697"},
        {1e15, " 1E+15"},          {-12.5, "-12.5"},     {95.1f, " 95.0999984741211"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formS(c.value, Precision::Double).toStdString(), c.text) << c.value;
}

TEST(NumberForms, TrimmedAndPaddedS)
{
    // formT is the S form without the leading blank. formP adds a trailing blank, so 1 becomes " 1
    // ", and a negative value has no leading blank.
    EXPECT_EQ(formT(252, Precision::Single).toStdString(), "252");
    EXPECT_EQ(formT(0.5, Precision::Single).toStdString(), ".5");
    EXPECT_EQ(formT(-3, Precision::Single).toStdString(), "-3");
    EXPECT_EQ(formT(0, Precision::Single).toStdString(), "0");
    EXPECT_EQ(formP(1, Precision::Single).toStdString(), " 1 ");
    EXPECT_EQ(formP(-2, Precision::Double).toStdString(), "-2 ");
}

namespace {

// The fixed forms' rule, written out on printf's 15-significant-digit text: rounded half away
// from zero at the kept decimal, no leading zero (unless asked), decimals past `kept` only when
// not 0.
std::string fixedRule(double v, int decimals, int kept, bool intDigit)
{
    char sci[64];
    // %.14e gives fifteen significant digits. The mantissa joins the first digit with the fourteen
    // after the point, skipping the point itself.
    std::snprintf(sci, sizeof sci, "%.14e", std::fabs(v));
    std::string mantissa = std::string(1, sci[0]) + std::string(sci + 2, 14);
    const int exponent = std::atoi(std::strchr(sci, 'e') + 1);
    std::string digits; // with the point after intLen of them
    // intLen is the count of digits before the point. For 0.0123 the exponent is -2, so one zero
    // is prepended and the point sits before "0123…".
    int intLen = exponent + 1;
    if (intLen <= 0) {
        digits = std::string(size_t(-intLen), '0') + mantissa;
        intLen = 0;
    } else {
        digits = mantissa;
    }
    // The digits are padded with zeros so that the digit just past the last kept decimal always
    // exists.
    digits.resize(size_t(std::max<int>(int(digits.size()), intLen + decimals + 1)), '0');
    // The half is judged on the 15-digit text, not on the binary value, and it rounds away from
    // zero.
    const bool up = digits[size_t(intLen + decimals)] >= '5';
    digits.resize(size_t(intLen + decimals));
    // A carry through all nines adds a leading 1. For example, 99999.999996 at five decimals
    // becomes 100000.00000.
    if (up) {
        int i = int(digits.size()) - 1;
        while (i >= 0 && digits[size_t(i)] == '9')
            digits[size_t(i--)] = '0';
        if (i >= 0) {
            ++digits[size_t(i)];
        } else {
            digits.insert(digits.begin(), '1');
            ++intLen;
        }
    }
    // Leading integer zeros are dropped, so zero's "0.0…" leaves intLen 0 and prints as ".0000" in
    // the F5 rule.
    while (intLen > 0 && digits[0] == '0') {
        digits.erase(0, 1);
        --intLen;
    }
    std::string frac = digits.substr(size_t(intLen));
    // Decimals past `kept` are trimmed only while they are zeros.
    while (int(frac.size()) > kept && frac.back() == '0')
        frac.pop_back();
    // The minus sign is written only when some digit survives, so -0.000001 gives ".0000" in the
    // F5 rule.
    const bool zero = digits.find_first_not_of('0') == std::string::npos;
    return std::string(v < 0 && !zero ? "-" : "") + (intLen == 0 && intDigit ? "0" : "") + digits.substr(0, size_t(intLen)) +
           "." + frac;
}

} // namespace

TEST(NumberForms, FixedFormsFollowTheirRuleOverEveryMagnitude)
{
    // Values of every size the sheets meet and beyond, among them halves at the last decimal kept,
    // where the 15-digit text decides.
    std::mt19937_64 random(17);
    // The fixed seed 17 makes every run test the same values, so a failure can be repeated.
    std::uniform_real_distribution<double> unit(-1, 1);
    std::vector<double> values = {0.000005, 0.000015, 1.000005, 2.5, 0.125, 12345.678905, 1e-300, 123456789.123455};
    for (int i = 0; i < 200000; ++i) {
        // Magnitudes run from 1e-8 to 1e15, drawn as whole powers of ten.
        const double magnitude = std::pow(10.0, int(random() % 24) - 8);
        double v = unit(random) * magnitude;
        if (i % 4 == 0) // a half at the fifth, fourth or second decimal
            v = (std::round(v * 1e5) + 0.5) / 1e5;
        if (i % 8 == 1)
            v = double(float(v));
        values.push_back(v);
    }
    for (const double v : values) {
        // The three forms keep at least 4, 0 and 2 decimals, and only formFixed2 keeps an integer
        // digit. The value is printed to 17 digits so a failure can be reproduced exactly.
        ASSERT_EQ(formF5(v).toStdString(), fixedRule(v, 5, 4, false)) << std::setprecision(17) << v;
        ASSERT_EQ(formF4(v).toStdString(), fixedRule(v, 4, 0, false)) << std::setprecision(17) << v;
        ASSERT_EQ(formFixed2(v).toStdString(), fixedRule(v, 2, 2, true)) << std::setprecision(17) << v;
    }
}
