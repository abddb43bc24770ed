#include "shell/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace tambril {

double parseLenient(std::string_view text)
{
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    const size_t start = i;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9') {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && text[i] >= '0' && text[i] <= '9') {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0.0;
    size_t end = i;
    if (i < n && (text[i] == 'E' || text[i] == 'e')) {
        size_t j = i + 1;
        if (j < n && (text[j] == '+' || text[j] == '-'))
            ++j;
        size_t expDigits = 0;
        while (j < n && text[j] >= '0' && text[j] <= '9') {
            ++j;
            ++expDigits;
        }
        if (expDigits > 0)
            end = j;
    }
    std::string number(text.substr(start, end - start));
    if (!number.empty() && number[0] == '+')
        number.erase(0, 1);
    const double v = std::strtod(number.c_str(), nullptr);
    return std::isfinite(v) ? v : 0.0;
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
    char buffer[32];
    const auto res = std::to_chars(buffer, buffer + sizeof buffer, f);
    double out = 0.0;
    std::from_chars(buffer, res.ptr, out);
    return out;
}

QString singleText(float v)
{
    if (v == 0.0f)
        return QStringLiteral("0");
    char buffer[32];
    const auto res = std::to_chars(buffer, buffer + sizeof buffer, v);
    return QString::fromLatin1(buffer, int(res.ptr - buffer));
}

QString doubleText(double v)
{
    if (v == 0.0)
        return QStringLiteral("0");
    char buffer[40];
    const auto res = std::to_chars(buffer, buffer + sizeof buffer, v);
    return QString::fromLatin1(buffer, int(res.ptr - buffer));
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
