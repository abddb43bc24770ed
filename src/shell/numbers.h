// Number forms used across the system: the lenient parse, single precision and its shortest
// decimal text, rounding, interpolation. Each form is written here once.
#pragma once

#include <QString>
#include <string_view>

namespace tambril {

// Leading blanks skipped, the longest leading decimal number taken ([+-]digits[.digits][E[+-]digits]);
// 0 when the text does not start with a number.
double parseLenient(std::string_view text);
double parseLenient(const QString &text);

// The double whose shortest decimal text equals that of the single-precision value nearest to v.
// A value stored in a single column is kept in this form, so that the literal 5.99 matches it.
double normalizeSingle(double v);

// Shortest decimal text that reads back as the same single-precision value ("5.99", "-0.27", "0").
QString singleText(float v);
// Shortest decimal text of a double ("2497.116", "1E+20" stays plain where it fits).
QString doubleText(double v);

// Round half to even, as the original's integer conversions do.
long long roundHalfEven(double v);
// v rounded to the given number of decimals, ties to even.
double roundTo(double v, int decimals);

// y1 + (x - x1)(y2 - y1)/(x2 - x1) in single precision; y1 when x1 = x2 or y1 = y2.
float lineInterpolate(float x1, float x2, float y1, float y2, float x);

} // namespace tambril
