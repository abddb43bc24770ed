/*
 * Turns the text a person typed into a grid cell into the Value its column's FieldType stores, or
 * into a refusal with the message to show. Nothing is written here.
 */
#include "database/cellValue.h"

#include <QLocale>
#include <cmath>

namespace tambril::db {

CellValue cellValueFromText(const QString &column, FieldType type, const QString &typed)
{
    // Only the parsed kinds use the trimmed copy; a text column keeps what was typed, blanks
    // included.
    const QString text = typed.trimmed();
    switch (type) {
    case FieldType::Text:
    case FieldType::Other:
        return {true, typed, QString()};
    case FieldType::Boolean: {
        const QString t = text.toLower();
        if (t.isEmpty())
            return {true, Value(), QString()};
        // The comparison is on the lower-cased text, so "YES" and "True" pass, and -1 also counts
        // as true.
        if (t == QLatin1String("true") || t == QLatin1String("yes") || t == QLatin1String("-1") || t == QLatin1String("1"))
            return {true, true, QString()};
        if (t == QLatin1String("false") || t == QLatin1String("no") || t == QLatin1String("0"))
            return {true, false, QString()};
        return {false, Value(), QStringLiteral("The column %1 takes Yes or No; \"%2\" is neither.").arg(column, typed)};
    }
    case FieldType::Single:
    case FieldType::Double:
    case FieldType::Integer:
    case FieldType::Long:
        break;
    }
    if (text.isEmpty())
        return {true, Value(), QString()};
    bool ok = false;
    // The C locale reads a point as the decimal separator whatever the user's locale. An infinity
    // or NaN it returns is refused like a word.
    const double number = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(number))
        return {false, Value(), QStringLiteral("The column %1 takes a number; \"%2\" is not one.").arg(column, typed)};
    if (type == FieldType::Integer || type == FieldType::Long) {
        const double limit = type == FieldType::Integer ? 32767.0 : 2147483647.0;
        // A fraction, or a magnitude above the limit, is refused; for Integer both 2.5 and 40000
        // are.
        if (number != std::floor(number) || std::fabs(number) > limit)
            return {false, Value(),
                    QStringLiteral("The column %1 takes a whole number from %2 to %3; \"%4\" is not one.")
                        .arg(column, QString::number(-limit - 1, 'f', 0), QString::number(limit, 'f', 0), typed)};
        return {true, qlonglong(number), QString()};
    }
    return {true, number, QString()};
}

} // namespace tambril::db
