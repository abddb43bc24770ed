// Number forms used across the system: the lenient parse, single precision and its shortest
// decimal text, rounding, interpolation. Each form is written here once.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <string_view>

namespace tambril {

// Leading blanks skipped, the longest leading decimal number taken ([+-]digits[.digits][E[+-]digits]);
// 0 when the text does not start with a number.
double parseLenient(std::string_view text);
double parseLenient(const QString &text);
// Whether the number parseLenient finds at the start of text is too large in magnitude for single
// precision (beyond 3.4E+38; parseLenient gives 0 for one beyond a double's range). A tiny number
// is not: single precision holds it as 0.
bool leadingNumberBeyondSingle(std::string_view text);
// A text that is one plain decimal number and nothing else ([+-]digits[.digits], at most 15
// digits, no exponent, no blanks): its value as parseLenient reads it. False for any other text.
bool parsePlainDecimal(std::string_view text, double &value);

// The double whose shortest decimal text equals that of the single-precision value nearest to v.
// A value stored in a single column is kept in this form, so that the literal 5.99 matches it.
double normalizeSingle(double v);

// Shortest decimal text that reads back as the same single-precision value ("5.99", "-0.27", "0").
QString singleText(float v);
// Shortest decimal text of a double ("2497.116", "1E+20" stays plain where it fits).
QString doubleText(double v);

// How a table shows a number of a column whose meaning is known.
enum class NumberForm {
    Shortest,    // the shortest text that reads back as the same single value: a river station as the model names it
    TwoDecimals, // elevations and distances, as the model's tables print them (57.60, not 57.60001)
};
QString shownNumber(double v, NumberForm form);

// Round half to even, as the original's integer conversions do.
long long roundHalfEven(double v);
// v rounded to the given number of decimals, ties to even.
double roundTo(double v, int decimals);

// y1 + (x - x1)(y2 - y1)/(x2 - x1) in single precision; y1 when x1 = x2 or y1 = y2.
float lineInterpolate(float x1, float x2, float y1, float y2, float x);

// Number forms of the DXF sheet writer, as the bytes that go into the file.
enum class Precision { Single = 7, Double = 15 }; // significant digits of the S form

// A number form's text in a buffer of its own, so that a writer of millions of numbers makes no
// heap allocation per number. Long enough for the fixed forms of the largest double.
class NumberText {
public:
    static constexpr int capacity = 336;
    const char *data() const { return bytes_; }
    int size() const { return size_; }
    operator QByteArrayView() const { return QByteArrayView(bytes_, size_); }
    QByteArray toByteArray() const { return QByteArray(bytes_, size_); }
    void append(char c) { bytes_[size_++] = c; }
    void append(const char *text, int n)
    {
        for (int i = 0; i < n; ++i)
            bytes_[size_ + i] = text[i];
        size_ += n;
    }

private:
    char bytes_[capacity];
    int size_ = 0;
};

// The forms below into a NumberText; each QByteArray form is the same text.
NumberText textF5(double v);
NumberText textF4(double v);
NumberText textFixed2(double v);
NumberText textS(double v, Precision p);
NumberText textT(double v, Precision p);
NumberText textP(double v, Precision p);

// F5 ("###########.0000#"): no leading zero, four decimals always, a fifth when it is not 0;
// 12.5 -> "12.5000", 0.25 -> ".2500", 1.234567 -> "1.23457".
QByteArray formF5(double v);
// F4 ("######.####"): no leading zero, the point always, up to four decimals; 12 -> "12.", 0 -> ".".
QByteArray formF4(double v);
// A form of "#" digits with the given number of decimals: no leading zero, up to that many
// decimals; with decimals the point always, without none. 2: 12.5 -> "12.5", 12 -> "12.",
// 0.25 -> ".25"; 0: 12.6 -> "13", 0 -> "".
QByteArray formHash(double v, int decimals);
// "#####0.00": at least one integer digit and two decimals; 0.0947 -> "0.09".
QByteArray formFixed2(double v);
// S: shortest text of at most 7 (single) or 15 (double) significant digits, no leading zero, no
// point for whole values, a leading blank when not negative; 500 -> " 500", 0.5 -> " .5", -30 -> "-30".
QByteArray formS(double v, Precision p);
// T: S without its leading blank; 252 -> "252".
QByteArray formT(double v, Precision p);
// P: S with one trailing blank; 1 -> " 1 ".
QByteArray formP(double v, Precision p);

// The drawing document's real values: the shortest text that reads back as the same double,
// always with a point or an exponent; 12.5 -> "12.5", 3 -> "3.0", 1e20 -> "1e+20".
QByteArray formReal(double v);

} // namespace tambril
