#include "base/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace tambril {

namespace {

// The leading decimal digits of text from `from`: [+-]digits[.digits], the digits as one whole
// number while it is exact.
struct DecimalScan {
    bool negative = false;
    std::uint64_t mantissa = 0;
    size_t digits = 0, fraction = 0;
    size_t end = 0; // just past the last character taken
};

DecimalScan scanDecimal(std::string_view text, size_t i)
{
    DecimalScan d;
    const size_t n = text.size();
    d.negative = i < n && text[i] == '-';
    if (i < n && (text[i] == '+' || text[i] == '-'))
        ++i;
    while (i < n && text[i] >= '0' && text[i] <= '9') {
        d.mantissa = d.mantissa * 10 + std::uint64_t(text[i] - '0');
        ++i;
        ++d.digits;
    }
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && text[i] >= '0' && text[i] <= '9') {
            d.mantissa = d.mantissa * 10 + std::uint64_t(text[i] - '0');
            ++i;
            ++d.digits;
            ++d.fraction;
        }
    }
    d.end = i;
    return d;
}

// Up to 15 digits: the whole number and the power of ten are both exact, so their quotient is the
// correctly rounded value, as from_chars gives it.
bool exactValue(const DecimalScan &d, double &value)
{
    if (d.digits == 0 || d.digits > 15)
        return false;
    static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double v = double(d.mantissa) / kPowers[d.fraction];
    value = d.negative ? -v : v;
    return true;
}

} // namespace

namespace {

// The leading number of a text as the lenient parse takes it: its digits and where its exponent
// ends (the exponent only when it has digits).
struct LeadingNumber {
    size_t start = 0; // the sign or first digit
    DecimalScan digits;
    size_t end = 0;   // past the exponent, or past the digits when there is none
    bool hasExponent = false;
};

LeadingNumber leadingNumber(std::string_view text)
{
    LeadingNumber l;
    const size_t n = text.size();
    while (l.start < n && (text[l.start] == ' ' || text[l.start] == '\t'))
        ++l.start;
    l.digits = scanDecimal(text, l.start);
    l.end = l.digits.end;
    const size_t i = l.digits.end;
    if (l.digits.digits > 0 && i < n && (text[i] == 'E' || text[i] == 'e')) {
        size_t j = i + 1;
        if (j < n && (text[j] == '+' || text[j] == '-'))
            ++j;
        const size_t first = j;
        while (j < n && text[j] >= '0' && text[j] <= '9')
            ++j;
        if (j > first) {
            l.end = j;
            l.hasExponent = true;
        }
    }
    return l;
}

// The leading number read by from_chars; false when it is beyond a double's range either way.
bool readLeadingNumber(std::string_view text, const LeadingNumber &l, double &v)
{
    const size_t from = text[l.start] == '+' ? l.start + 1 : l.start;
    const auto res = std::from_chars(text.data() + from, text.data() + l.end, v);
    return res.ec == std::errc();
}

} // namespace

double parseLenient(std::string_view text)
{
    const LeadingNumber l = leadingNumber(text);
    if (l.digits.digits == 0)
        return 0.0;
    double value = 0.0;
    if (!l.hasExponent && exactValue(l.digits, value))
        return value;
    double v = 0.0;
    if (!readLeadingNumber(text, l, v))
        return 0.0; // out of range
    return std::isfinite(v) ? v : 0.0;
}

bool leadingNumberBeyondSingle(std::string_view text)
{
    const LeadingNumber l = leadingNumber(text);
    if (l.digits.digits == 0)
        return false;
    double v = 0.0;
    if (readLeadingNumber(text, l, v))
        return std::fabs(v) > double(std::numeric_limits<float>::max());
    // Beyond a double's range: too large when the first significant digit, moved by the exponent,
    // stands left of the decimal point.
    long place = 0; // the decimal place of the first significant digit, 1 for the units
    bool significant = false, fraction = false;
    for (size_t i = l.start; i < l.digits.end; ++i) {
        const char c = text[i];
        if (c == '.') {
            fraction = true;
        } else if (c >= '0' && c <= '9') {
            significant = significant || c != '0';
            if (significant && !fraction)
                ++place; // a digit before the point
            else if (!significant && fraction)
                --place; // a zero between the point and the first significant digit
        }
    }
    if (!significant)
        return false;
    long exponent = 0;
    if (l.hasExponent) {
        size_t j = l.digits.end + 1;
        const bool negative = text[j] == '-';
        if (text[j] == '+' || text[j] == '-')
            ++j;
        for (; j < l.end; ++j)
            exponent = std::min(exponent * 10 + (text[j] - '0'), 1000000L);
        if (negative)
            exponent = -exponent;
    }
    return place + exponent > 0;
}

bool parsePlainDecimal(std::string_view text, double &value)
{
    const DecimalScan d = scanDecimal(text, 0);
    return d.end == text.size() && exactValue(d, value);
}

double parseLenient(const QString &text)
{
    const QByteArray bytes = text.toLatin1();
    return parseLenient(std::string_view(bytes.constData(), size_t(bytes.size())));
}

double normalizeSingle(double v)
{
    if (!std::isfinite(v))
        return v;
    const float f = static_cast<float>(v);
    if (!std::isfinite(f))
        return f;
    // A whole number a float holds exactly is its own shortest form.
    if (std::fabs(f) < 16777216.0f && f == std::trunc(f))
        return double(f);
    // Most values of a model have a few decimals (566.22, 0.5). The nearest number of one to four
    // decimals that gives the float back, with the fewest decimals, is its shortest form, and
    // n / 10^k is exactly the double that reading those digits gives (n and 10^k are exact, the
    // division rounds once).
    if (std::fabs(f) < 8388608.0f) {
        const double d = f;
        for (const double scale : {10.0, 100.0, 1000.0, 10000.0}) {
            const double candidate = std::nearbyint(d * scale) / scale;
            if (static_cast<float>(candidate) == f)
                return candidate;
        }
    }
    // The same few thousand values (stations, elevations) come again and again: the last one
    // seen at each of 4096 places, by the float's bits, is taken as it is.
    struct Remembered {
        std::uint32_t bits = 0;
        bool filled = false;
        double value = 0;
    };
    thread_local Remembered remembered[4096];
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    Remembered &r = remembered[(bits ^ (bits >> 12) ^ (bits >> 24)) & 4095];
    if (r.filled && r.bits == bits)
        return r.value;
    char buffer[32];
    const auto res = std::to_chars(buffer, buffer + sizeof buffer, f);
    double out = 0.0;
    std::from_chars(buffer, res.ptr, out);
    r = {bits, true, out};
    return out;
}

namespace {

// The shortest text that reads back as the same value; 0 for zero of either sign.
template<class T> QString shortestText(T v)
{
    if (v == T(0))
        return QStringLiteral("0");
    char buffer[40];
    const auto res = std::to_chars(buffer, buffer + sizeof buffer, v);
    return QString::fromLatin1(buffer, int(res.ptr - buffer));
}

} // namespace

QString singleText(float v)
{
    return shortestText(v);
}

QString doubleText(double v)
{
    return shortestText(v);
}

QString shownNumber(double v, NumberForm form)
{
    if (form == NumberForm::Shortest)
        return singleText(float(v));
    QString text = QString::number(v, 'f', 2);
    // A value that rounds to zero is shown without its sign.
    if (text == QLatin1String("-0.00"))
        text.remove(0, 1);
    return text;
}

long long roundHalfEven(double v)
{
    const double r = std::nearbyint(v); // the default rounding mode is to nearest, ties to even
    return static_cast<long long>(r);
}

double roundTo(double v, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return double(roundHalfEven(v * scale)) / scale;
}

float lineInterpolate(float x1, float x2, float y1, float y2, float x)
{
    if (x1 == x2 || y1 == y2)
        return y1;
    return y1 + (x - x1) * (y2 - y1) / (x2 - x1);
}

} // namespace tambril

// ---- Number forms of the DXF sheet writer ----

namespace tambril {
namespace {

// |v| rounded to a number of decimals, half away from zero, on its 15-significant-digit decimal
// text (the text a person reads for a double), as digits with the point after intLen of them.
struct RoundedDecimal {
    char digits[420];
    int intLen = 0;
    int length = 0;
    bool negative = false;
};

void roundDecimal(double v, int decimals, RoundedDecimal &d)
{
    d.negative = false;
    d.intLen = 0;
    d.length = decimals;
    std::memset(d.digits, '0', size_t(decimals));
    if (!std::isfinite(v) || v == 0.0)
        return;

    char sci[40];
    const auto res = std::to_chars(sci, sci + sizeof sci, std::fabs(v), std::chars_format::scientific, 14);
    const char *e = static_cast<const char *>(std::memchr(sci, 'e', size_t(res.ptr - sci)));
    int exponent = 0;
    std::from_chars(e[1] == '+' ? e + 2 : e + 1, res.ptr, exponent);
    char mantissa[15];
    mantissa[0] = sci[0];
    std::memcpy(mantissa + 1, sci + 2, 14);

    // The digit string with the point after intLen digits; leading zeros where the value is below 1.
    const int point = exponent + 1;
    int n = 0;
    if (point <= 0) {
        for (int i = 0; i < -point; ++i)
            d.digits[n++] = '0';
        d.intLen = 0;
    } else {
        d.intLen = point;
    }
    for (int i = 0; i < 15; ++i)
        d.digits[n++] = mantissa[i];
    const int wanted = d.intLen + decimals + 1; // one digit past the last kept one decides
    while (n < wanted)
        d.digits[n++] = '0';

    const bool up = d.digits[d.intLen + decimals] >= '5';
    n = d.intLen + decimals;
    if (up) {
        int i = n - 1;
        while (i >= 0 && d.digits[i] == '9')
            d.digits[i--] = '0';
        if (i >= 0) {
            ++d.digits[i];
        } else {
            std::memmove(d.digits + 1, d.digits, size_t(n));
            d.digits[0] = '1';
            ++n;
            ++d.intLen;
        }
    }
    // No leading zeros before the point.
    int lead = 0;
    while (lead < d.intLen && d.digits[lead] == '0')
        ++lead;
    if (lead > 0) {
        std::memmove(d.digits, d.digits + lead, size_t(n - lead));
        n -= lead;
        d.intLen -= lead;
    }
    d.length = n;
    bool zero = true;
    for (int i = 0; i < n && zero; ++i)
        zero = d.digits[i] == '0';
    d.negative = v < 0 && !zero;
}

// The fixed form's text from its rounded digits: decimals past keptDecimals only when not 0.
NumberText fixedText(const RoundedDecimal &d, int keptDecimals, bool intDigitAlways)
{
    NumberText out;
    if (d.negative)
        out.append('-');
    if (d.intLen == 0 && intDigitAlways)
        out.append('0');
    out.append(d.digits, d.intLen);
    out.append('.');
    int fracEnd = d.length;
    while (fracEnd > d.intLen + keptDecimals && d.digits[fracEnd - 1] == '0')
        --fracEnd;
    out.append(d.digits + d.intLen, fracEnd - d.intLen);
    return out;
}

// The fixed form's text of |v| rounded to n units of its last decimal: the last `decimals` digits
// of n (zeros before them where it has fewer) after the point, the others before it.
NumberText scaledText(unsigned long long n, bool negative, int decimals, int keptDecimals, bool intDigitAlways)
{
    char digits[24];
    const int len = n == 0 ? 0 : int(std::to_chars(digits, digits + sizeof digits, n).ptr - digits);
    const int intLen = len > decimals ? len - decimals : 0;
    NumberText out;
    if (negative && n != 0)
        out.append('-');
    if (intLen == 0 && intDigitAlways)
        out.append('0');
    out.append(digits, intLen);
    out.append('.');
    char after[8];
    const int pad = decimals - (len - intLen);
    std::memset(after, '0', size_t(pad));
    std::memcpy(after + pad, digits + intLen, size_t(len - intLen));
    int afterEnd = decimals;
    while (afterEnd > keptDecimals && after[afterEnd - 1] == '0')
        --afterEnd;
    out.append(after, afterEnd);
    return out;
}

NumberText fixedForm(double v, int decimals, int keptDecimals, bool intDigitAlways)
{
    // Most values are settled without the 15-digit text: |v| scaled to the last decimal kept is a
    // whole number and a fraction, and only a fraction next to one half can round either way once
    // v is cut to 15 significant digits (a change of at most w * 5e-15) or scaled (w * 1.2e-16).
    static constexpr double scales[] = {1, 10, 100, 1000, 1e4, 1e5};
    const double a = std::fabs(v);
    if (decimals <= 5 && a < 1e9) {
        const double w = a * scales[decimals];
        const double whole = std::floor(w);
        const double fraction = w - whole;
        if (std::fabs(fraction - 0.5) > w * 1e-14 + 1e-9) {
            const auto n = static_cast<unsigned long long>(whole) + (fraction > 0.5 ? 1 : 0);
            return scaledText(n, v < 0, decimals, keptDecimals, intDigitAlways);
        }
    }
    RoundedDecimal d;
    roundDecimal(v, decimals, d);
    return fixedText(d, keptDecimals, intDigitAlways);
}


} // namespace

NumberText textF5(double v)
{
    return fixedForm(v, 5, 4, false);
}

NumberText textF4(double v)
{
    return fixedForm(v, 4, 0, false);
}

QByteArray formHash(double v, int decimals)
{
    QByteArray out = fixedForm(v, decimals, 0, false).toByteArray();
    if (decimals <= 0 && out.endsWith('.'))
        out.chop(1);
    return out;
}

NumberText textFixed2(double v)
{
    return fixedForm(v, 2, 2, true);
}

NumberText textS(double v, Precision p)
{
    NumberText out;
    if (!std::isfinite(v) || v == 0.0) {
        out.append(" 0", 2);
        return out;
    }
    const int significant = int(p);
    char sci[40];
    const auto res = p == Precision::Single
        ? std::to_chars(sci, sci + sizeof sci, std::fabs(float(v)), std::chars_format::scientific, significant - 1)
        : std::to_chars(sci, sci + sizeof sci, std::fabs(v), std::chars_format::scientific, significant - 1);
    const char *e = static_cast<const char *>(std::memchr(sci, 'e', size_t(res.ptr - sci)));
    int exponent = 0;
    std::from_chars(e[1] == '+' ? e + 2 : e + 1, res.ptr, exponent);
    char m[20];
    int len = 0;
    for (const char *c = sci; c < e; ++c)
        if (*c != '.')
            m[len++] = *c;
    while (len > 1 && m[len - 1] == '0')
        --len;

    out.append(v < 0 ? '-' : ' ');
    if (exponent >= significant || exponent < -4) {
        // Outside the plain range: one digit, the point, the rest, and a signed two-digit exponent.
        out.append(m[0]);
        if (len > 1) {
            out.append('.');
            out.append(m + 1, len - 1);
        }
        out.append(exponent < 0 ? "E-" : "E+", 2);
        const int a = exponent < 0 ? -exponent : exponent;
        if (a < 10)
            out.append('0');
        char digits[8];
        const auto end = std::to_chars(digits, digits + sizeof digits, a).ptr;
        out.append(digits, int(end - digits));
    } else if (exponent >= 0) {
        const int intDigits = exponent + 1;
        out.append(m, std::min(intDigits, len));
        for (int i = len; i < intDigits; ++i)
            out.append('0');
        if (len > intDigits) {
            out.append('.');
            out.append(m + intDigits, len - intDigits);
        }
    } else {
        out.append('.');
        for (int i = 0; i < -exponent - 1; ++i)
            out.append('0');
        out.append(m, len);
    }
    return out;
}

NumberText textT(double v, Precision p)
{
    const NumberText s = textS(v, p);
    NumberText out;
    const int skip = s.data()[0] == ' ' ? 1 : 0;
    out.append(s.data() + skip, s.size() - skip);
    return out;
}

NumberText textP(double v, Precision p)
{
    NumberText out = textS(v, p);
    out.append(' ');
    return out;
}

QByteArray formF5(double v)
{
    return textF5(v).toByteArray();
}

QByteArray formF4(double v)
{
    return textF4(v).toByteArray();
}

QByteArray formFixed2(double v)
{
    return textFixed2(v).toByteArray();
}

QByteArray formS(double v, Precision p)
{
    return textS(v, p).toByteArray();
}

QByteArray formT(double v, Precision p)
{
    return textT(v, p).toByteArray();
}

QByteArray formP(double v, Precision p)
{
    return textP(v, p).toByteArray();
}

QByteArray formReal(double v)
{
    if (!std::isfinite(v))
        return QByteArrayLiteral("0.0");
    char buffer[40];
    const auto res = std::to_chars(buffer, buffer + sizeof buffer, v);
    QByteArray out(buffer, int(res.ptr - buffer));
    if (!out.contains('.') && !out.contains('e'))
        out += ".0";
    return out;
}

} // namespace tambril
