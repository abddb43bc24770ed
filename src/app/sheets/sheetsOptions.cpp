#include "app/sheets/sheetsOptions.h"

namespace tambril::sheets {

QString usageText()
{
    return QStringLiteral(
        "usage: tambril-sheets PROJECT.prj|DATABASE.mdb [options]\n"
        "\n"
        "Makes the flood-profile sheets of a HEC-RAS project (extracting its report and geometry)\n"
        "or of a saved project database, without a window.\n"
        "\n"
        "  --reach \"RIVER/REACH\"   a river/reach of the chain, repeatable, in the order of the stream;\n"
        "                          needed when the model has several\n"
        "  --dxf FILE              write the sheets (the panel window file goes beside it)\n"
        "  --save-db FILE          save the project database (Working, work Header, Panel, Landmark, backwater)\n"
        "  --hscale N              horizontal scale, feet per inch (default 500)\n"
        "  --vscale N              vertical scale, feet per inch (default 5)\n"
        "  --unit UNIT             Feet, Hundred Feet, Thousand Feet, Mile, Meters or Kilometers\n"
        "  --start-panel N         number of the first panel\n"
        "  --datum NGVD29|NAVD88   vertical datum of the legend\n"
        "  --legend new|old        legend option\n"
        "  --title KEY=TEXT        community, county, state, stream or distance (repeatable)\n"
        "  --profiles \"Prof 1=10 Year Flood,Prof 3=100 Year Flood\"   choose and name profiles\n"
        "  --backwater \"ELEV,ELEV,...:TEXT\"                         backwater elevations and note\n"
        "  --work-db FILE          use FILE as the run's system database and keep it\n"
        "  --force                 replace output files that exist\n"
        "  --quiet                 no progress\n"
        "  --version, --help\n");
}

namespace {

std::optional<int> positiveInt(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v <= 0)
        return std::nullopt;
    return v;
}

} // namespace

ParseResult parseArguments(const QStringList &arguments)
{
    ParseResult r;
    const auto usage = [&r](const QString &error) {
        r.kind = ParseResult::Usage;
        r.error = error;
        return r;
    };
    static const QStringList titleKeys = {QStringLiteral("community"), QStringLiteral("county"), QStringLiteral("state"),
                                          QStringLiteral("stream"), QStringLiteral("distance")};
    static const QStringList valued = {"--reach", "--dxf", "--save-db", "--hscale", "--vscale", "--unit",
                                       "--start-panel", "--datum", "--legend", "--title", "--profiles",
                                       "--backwater", "--work-db"};
    Options &o = r.options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        QString arg = arguments[i];
        QString value;
        bool hasValue = false;
        if (arg.startsWith(QLatin1String("--")) && arg.contains(QLatin1Char('='))) {
            value = arg.mid(arg.indexOf(QLatin1Char('=')) + 1);
            arg = arg.left(arg.indexOf(QLatin1Char('=')));
            hasValue = true;
        }
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            r.kind = ParseResult::Help;
            return r;
        }
        if (arg == QLatin1String("--version")) {
            r.kind = ParseResult::Version;
            return r;
        }
        if (arg == QLatin1String("--quiet")) {
            o.quiet = true;
            continue;
        }
        if (arg == QLatin1String("--force")) {
            o.force = true;
            continue;
        }
        if (valued.contains(arg)) {
            if (!hasValue) {
                if (i + 1 >= arguments.size())
                    return usage(arg + QStringLiteral(" needs a value"));
                value = arguments[++i];
            }
            if (arg == QLatin1String("--reach")) {
                if (!value.contains(QLatin1Char('/')))
                    return usage(QStringLiteral("--reach takes RIVER/REACH, not \"%1\"").arg(value));
                o.reaches << value;
            } else if (arg == QLatin1String("--dxf")) {
                o.dxfFile = value;
            } else if (arg == QLatin1String("--save-db")) {
                o.saveDb = value;
            } else if (arg == QLatin1String("--work-db")) {
                o.workDb = value;
            } else if (arg == QLatin1String("--hscale") || arg == QLatin1String("--vscale") || arg == QLatin1String("--start-panel")) {
                const auto v = positiveInt(value);
                if (!v)
                    return usage(arg + QStringLiteral(" takes a positive whole number, not \"%1\"").arg(value));
                (arg == QLatin1String("--hscale") ? o.hScale : arg == QLatin1String("--vscale") ? o.vScale : o.startPanel) = v;
            } else if (arg == QLatin1String("--unit")) {
                static const QStringList units = {"Feet", "Hundred Feet", "Thousand Feet", "Mile", "Meters", "Kilometers"};
                QString match;
                for (const QString &u : units)
                    if (u.compare(value.trimmed(), Qt::CaseInsensitive) == 0)
                        match = u;
                if (match.isEmpty())
                    return usage(QStringLiteral("--unit takes one of: ") + units.join(QStringLiteral(", ")));
                o.unit = match;
            } else if (arg == QLatin1String("--datum")) {
                const QString v = value.trimmed().toUpper().remove(QLatin1Char(' '));
                if (v == QLatin1String("NGVD29"))
                    o.datum = 0;
                else if (v == QLatin1String("NAVD88"))
                    o.datum = 1;
                else
                    return usage(QStringLiteral("--datum takes NGVD29 or NAVD88"));
            } else if (arg == QLatin1String("--legend")) {
                const QString v = value.trimmed().toLower();
                if (v == QLatin1String("new"))
                    o.legend = 0;
                else if (v == QLatin1String("old"))
                    o.legend = 1;
                else
                    return usage(QStringLiteral("--legend takes new or old"));
            } else if (arg == QLatin1String("--title")) {
                const qsizetype eq = value.indexOf(QLatin1Char('='));
                const QString key = value.left(eq).trimmed().toLower();
                if (eq < 0 || !titleKeys.contains(key))
                    return usage(QStringLiteral("--title takes KEY=TEXT with KEY one of ") + titleKeys.join(QStringLiteral(", ")));
                o.titles.insert(key, value.mid(eq + 1));
            } else if (arg == QLatin1String("--profiles")) {
                for (const QString &item : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                    const qsizetype eq = item.indexOf(QLatin1Char('='));
                    const QString column = (eq < 0 ? item : item.left(eq)).trimmed();
                    if (!column.startsWith(QLatin1String("Prof "), Qt::CaseInsensitive))
                        return usage(QStringLiteral("--profiles takes \"Prof N=NAME,...\", not \"%1\"").arg(item));
                    o.profiles.append({column, eq < 0 ? QString() : item.mid(eq + 1).trimmed()});
                }
            } else if (arg == QLatin1String("--backwater")) {
                const qsizetype colon = value.indexOf(QLatin1Char(':'));
                const QString elevations = colon < 0 ? value : value.left(colon);
                o.backwaterText = colon < 0 ? QString() : value.mid(colon + 1);
                for (const QString &e : elevations.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                    bool ok = false;
                    const double v = e.trimmed().toDouble(&ok);
                    if (!ok)
                        return usage(QStringLiteral("--backwater takes \"ELEV,ELEV,...:TEXT\", not \"%1\"").arg(value));
                    o.backwaterElevations << v;
                }
                o.hasBackwater = true;
            }
            continue;
        }
        if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1)
            return usage(QStringLiteral("unknown option ") + arg);
        if (!o.input.isEmpty())
            return usage(QStringLiteral("one project or database at a time (got \"%1\" and \"%2\")").arg(o.input, arg));
        o.input = arg;
    }
    if (o.input.isEmpty())
        return usage(QStringLiteral("no project or database given"));
    return r;
}

} // namespace tambril::sheets
