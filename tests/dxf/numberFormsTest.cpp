// The number forms of the DXF writer, case by case.
#include "shell/numbers.h"

#include <gtest/gtest.h>

using namespace tambril;

namespace {
struct Case {
    double value;
    const char *text;
};
} // namespace

TEST(NumberForms, F5KeepsFourDecimalsAndAFifthWhenNotZero)
{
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
    const HashCase cases[] = {
        {12.5, 2, "12.5"}, {12, 2, "12."},   {0.25, 2, ".25"},   {-3.456, 2, "-3.46"}, {1234567.891, 2, "1234567.89"},
        {12.6, 0, "13"},   {0, 0, ""},       {-40.2, 0, "-40"},  {101.34, 1, "101.3"}, {7, 1, "7."},
    };
    for (const HashCase &c : cases)
        EXPECT_EQ(formHash(c.value, c.decimals).toStdString(), c.text) << c.value << " " << c.decimals;
}

TEST(NumberForms, Fixed2HasAnIntegerDigitAndTwoDecimals)
{
    const Case cases[] = {
        {500.0 / 5280, "0.09"}, {1000.0 / 5280, "0.19"}, {0, "0.00"},      {660.0 / 5280, "0.13"},
        {6500.0 / 5280, "1.23"}, {10560.0 / 5280, "2.00"}, {-0.5, "-0.50"}, {123456.004, "123456.00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formFixed2(c.value).toStdString(), c.text) << c.value;
}

TEST(NumberForms, SingleSIsSevenDigitsWithALeadingBlank)
{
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
    EXPECT_EQ(formT(252, Precision::Single).toStdString(), "252");
    EXPECT_EQ(formT(0.5, Precision::Single).toStdString(), ".5");
    EXPECT_EQ(formT(-3, Precision::Single).toStdString(), "-3");
    EXPECT_EQ(formT(0, Precision::Single).toStdString(), "0");
    EXPECT_EQ(formP(1, Precision::Single).toStdString(), " 1 ");
    EXPECT_EQ(formP(-2, Precision::Double).toStdString(), "-2 ");
}
