/*
 * Turns the command line into one of four results: help, version, a usage error, or the options of
 * one run or of a batch of several projects. parseArguments registers every valued option and flag
 * with a QCommandLineParser and wraps it in a GivenOptions. readRunFiles and then readSheetValues
 * fill one Options, and each returns the first usage error it meets, which ends parsing. More than
 * one input, or any batch option, sends the result through readBatch. runOptionsOf then keeps the
 * arguments that each project's own run should get.
 */
#include "app/sheets/sheetsOptions.h"

#include "network/connection.h"
#include "platform/settings.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace tambril::sheets {

// The limits stated here for scales and --start-panel match kLargestSheetNumber, which sheetNumber
// enforces.
QString usageText()
{
    return QStringLiteral(
        "usage: tambril-sheets PROJECT.prj|PLAN.pNN.hdf|DECK.dat|DATABASE.mdb [options]\n"
        "       tambril-sheets PROJECT... [--list FILE] --out-dir DIR [--jobs N] [options]\n"
        "\n"
        "Makes the flood-profile sheets of a HEC-RAS project (extracting its report and geometry, or\n"
        "its current plan's results file when the report lacks the program's table), of a HEC-RAS 5\n"
        "or 6 plan results file, of a HEC-2 data file (HEC-2 is run from the program's folder and its\n"
        "output read), or of a saved project database, without a window.\n"
        "\n"
        "  --hec2-output FILE      HEC-2's output of the data file, run elsewhere: read instead of running HEC-2\n"
        "  --hec2-time-limit S     stop HEC-2 when it runs longer than S seconds (default 600; 0 for no limit)\n"
        "  --reach \"RIVER/REACH\"   a river/reach of the chain, repeatable, in the order of the stream;\n"
        "                          needed when the model has several\n"
        "  --dxf FILE              write the sheets (the panel window file goes beside it)\n"
        "  --save-db FILE          save the project database (Working, work Header, Panel, Landmark, backwater)\n"
        "  --pdf FILE              print every sheet as one page of a PDF: 11 x 17 inches landscape, at the\n"
        "                          plotted scale, with the print dialog's default pens\n"
        "  --pdf-panels LIST       only these panels, in this order: numbers of the panel window file\n"
        "                          (1 for the first sheet), \"3,1,2\"\n"
        "  --hscale N              horizontal scale, feet per inch (default 500)\n"
        "  --vscale N              vertical scale, feet per inch (default 5)\n"
        "  --unit UNIT             Feet, Hundred Feet, Thousand Feet, Mile, Meters or Kilometers\n"
        "  --start-panel N         number of the first panel\n"
        "  --datum NGVD29|NAVD88   vertical datum of the legend\n"
        "  --legend new|old        legend option\n"
        "  --title KEY=TEXT        community, county, state, stream or distance (repeatable)\n"
        "  --profiles \"Prof 1=10 Year Flood,Prof 3=100 Year Flood\"   choose and name profiles (a profile by its\n"
        "                          column, Prof N, or by the model's name of it: \"PF#3=100 Year Flood\")\n"
        "  --backwater \"ELEV,ELEV,...:TEXT\"                         backwater elevations and note\n"
        "  --letters FILE|auto     cross-section letters: a CSV of river, reach, river station, letter,\n"
        "                          or auto: every cross section from the downstream end, A ... Z, AA,\n"
        "                          AB ... (no I or O); they replace the letters of node names\n"
        "  --work-db FILE          use FILE as the run's system database and keep it\n"
        "  --out-dir DIR           several projects: each one's sheets (NAME.dxf, NAME.pnl) and project\n"
        "                          database (NAME.mdb) go into DIR, named after the project\n"
        "  --list FILE             several projects: more inputs, one a line (# starts a comment;\n"
        "                          a relative path is taken from the list's folder)\n"
        "  --jobs N                several projects: how many run at once (default: the machine's cores)\n"
        "  --pdfs                  several projects: each one's sheets printed to NAME.pdf as well\n"
        "  --force                 replace output files that exist\n"
        "  --quiet                 no progress\n"
        "  --version, --help\n"
        "  --                      ends the options (for a project whose name starts with -)\n"
        "\n"
        "Scales and --start-panel go from 1 to 32767. A chain of reaches runs downstream first, as the\n"
        "listing printed for a model of several reaches gives it.\n"
        "\n"
        "With several projects, each runs on its own and one line per project says \"done\" or why it\n"
        "failed; a failing project leaves the others' outputs alone. The exit code is 0 only when every\n"
        "project succeeded.\n");
}

namespace {

// What the sheets can carry: scales and panel numbers are 16-bit fields of the sheet format.
constexpr int kLargestSheetNumber = 32767;

// Whole numbers only, after trimming: " 500 " gives 500, while "0", "-3", "40000" and "5.5" all
// give no value.
std::optional<int> sheetNumber(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v <= 0 || v > kLargestSheetNumber)
        return std::nullopt;
    return v;
}

// The options with a value, and the flags, as the parser knows them.
const QStringList kValued = {"reach", "dxf", "save-db", "pdf", "pdf-panels", "hscale", "vscale", "unit", "start-panel", "datum",
                             "legend", "title", "profiles", "backwater", "work-db", "letters", "hec2-output", "hec2-time-limit"};
// Options that take no value; -h/--help is registered apart from these in parseArguments.
const QStringList kFlags = {"force", "quiet", "version"};
// The options of a run of several projects, which its projects' runs do not get.
const QStringList kBatchValued = {"out-dir", "list", "jobs"};
const QStringList kBatchFlags = {"pdfs"};
// The options that name one run's files, which a run of several projects names itself.
const QStringList kOneRunFiles = {"dxf", "save-db", "work-db", "pdf", "hec2-output"};

// The arguments as given, without the program's name, the inputs and the batch's own options.
QStringList runOptionsOf(const QStringList &arguments)
{
    QStringList kept;
    // Index 0 is the program's name, so the scan starts at 1.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        // Everything after "--" is an input, so nothing after it is kept.
        if (a == QLatin1String("--"))
            break;
        // A word without a leading dash, or a lone "-", is an input.
        if (!a.startsWith(QLatin1Char('-')) || a.size() == 1)
            continue; // an input
        // "--dxf=a.dxf" and "-dxf=a.dxf" both give the name "dxf" with an inline value; the
        // single-dash form matches the parser's long-option mode.
        QString name = a.mid(a.startsWith(QLatin1String("--")) ? 2 : 1);
        const qsizetype eq = name.indexOf(QLatin1Char('='));
        const bool inline_ = eq >= 0;
        name = name.left(eq < 0 ? name.size() : eq);
        // Example: "prog a.prj --out-dir D --hscale 200 b.prj" keeps "--hscale 200". --out-dir is
        // the batch's own and is dropped, but its value D is still stepped over, so it is not
        // taken for an input.
        const bool valued = kValued.contains(name) || kBatchValued.contains(name);
        const bool batchOwn = kBatchValued.contains(name) || kBatchFlags.contains(name);
        if (!batchOwn) {
            kept << a;
            // A valued option that ends the line is kept without a value.
            if (valued && !inline_ && i + 1 < arguments.size())
                kept << arguments[i + 1];
        }
        if (valued && !inline_)
            ++i;
    }
    return kept;
}

} // namespace

namespace {

// The parser's own texts, in the words of this program's other usage messages.
QString parseFailure(const QCommandLineParser &parser)
{
    // Rewrites the parser's texts when they have these forms; any other text passes through
    // unchanged.
    const QString text = parser.errorText();
    static const QRegularExpression missing(QStringLiteral("^Missing value after '(.*)'\\.$"));
    static const QRegularExpression unexpected(QStringLiteral("^Unexpected value after '(.*)'\\.$"));
    if (const auto m = missing.match(text); m.hasMatch())
        return m.captured(1) + QStringLiteral(" needs a value");
    if (const auto m = unexpected.match(text); m.hasMatch())
        return m.captured(1) + QStringLiteral(" takes no value");
    if (!parser.unknownOptionNames().isEmpty()) {
        const QString name = parser.unknownOptionNames().constFirst();
        // A one-letter name is shown with one dash and any longer name with two: "x" gives "-x"
        // and "foo" gives "--foo".
        return QStringLiteral("unknown option ") + (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    }
    return text;
}

// The parsed options, read with their last value: an option given twice keeps its last value, as a
// person retyping it means.
class GivenOptions {
public:
    // Holds a reference, so it must not outlive the parser it reads.
    explicit GivenOptions(const QCommandLineParser &parser) : parser_(parser) {}
    QString last(const char *name) const
    {
        const QStringList values = parser_.values(QLatin1String(name));
        // value(-1) returns an empty string, so an option that was not given reads as "".
        return values.value(values.size() - 1);
    }
    bool given(const char *name) const { return parser_.isSet(QLatin1String(name)); }
    // Every value in the order given, for the repeatable options.
    QStringList all(const char *name) const { return parser_.values(QLatin1String(name)); }

private:
    const QCommandLineParser &parser_;
};

// The chain, the outputs, the work files and the letters; the usage error when one is wrong.
std::optional<QString> readRunFiles(const GivenOptions &g, Options &o)
{
    const auto last = [&g](const char *name) { return g.last(name); };
    const auto given = [&g](const char *name) { return g.given(name); };
    // The chain keeps the order given, and each entry needs a "/". A second entry that sameStream
    // matches to an earlier one is refused.
    for (const QString &value : g.all("reach")) {
        if (!value.contains(QLatin1Char('/')))
            return QStringLiteral("--reach takes RIVER/REACH, not \"%1\"").arg(value);
        for (const QString &earlier : std::as_const(o.reaches))
            if (sameStream(earlier, value))
                return QStringLiteral("--reach \"%1\" is given twice").arg(value);
        o.reaches << value;
    }
    o.dxfFile = last("dxf");
    o.saveDb = last("save-db");
    o.pdfFile = last("pdf");
    if (given("pdf-panels")) {
        // --pdfs also counts, because a batch prints each project to NAME.pdf.
        if (o.pdfFile.isEmpty() && !given("pdfs"))
            return QStringLiteral("--pdf-panels needs --pdf");
        // Empty items are not skipped, so "3,,1" or a trailing comma is an error. Numbers only
        // need to fit 16 bits here; whether a panel exists is checked when the PDF is printed.
        for (const QString &item : last("pdf-panels").split(QLatin1Char(','))) {
            bool ok = false;
            const int n = item.trimmed().toInt(&ok);
            if (!ok || n < -32768 || n > 32767)
                return QStringLiteral("--pdf-panels takes panel numbers separated by commas, not \"%1\"").arg(last("pdf-panels"));
            o.pdfPanels << n;
        }
    }
    o.workDb = last("work-db");
    o.hec2Output = last("hec2-output");
    if (given("hec2-time-limit")) {
        const std::optional<int> limit = timeLimitOf(last("hec2-time-limit"));
        // timeLimitOf yields no value for text it rejects, which becomes this usage error.
        if (!limit)
            return QStringLiteral("--hec2-time-limit takes a whole number of seconds (0 for no limit), not \"%1\"")
                             .arg(last("hec2-time-limit"));
        o.hec2TimeLimit = *limit;
    }
    if (given("letters")) {
        // "auto" is matched in any case after trimming, while a file name keeps the value as
        // given, untrimmed. A blank value is an error.
        const QString value = last("letters").trimmed();
        if (value.isEmpty())
            return QStringLiteral("--letters takes a file or auto");
        o.autoLetters = value.compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0;
        o.lettersFile = o.autoLetters ? QString() : last("letters");
    }
    return std::nullopt;
}

// The sheets' scales, unit, datum, legend, titles, profiles and backwater line; the usage error when
// one is wrong.
std::optional<QString> readSheetValues(const GivenOptions &g, Options &o)
{
    const auto last = [&g](const char *name) { return g.last(name); };
    const auto given = [&g](const char *name) { return g.given(name); };
    // The three options share one check. The nested conditional picks which optional receives the
    // value.
    for (const char *name : {"hscale", "vscale", "start-panel"}) {
        if (!given(name))
            continue;
        const QString value = last(name);
        const auto v = sheetNumber(value);
        if (!v)
            return QStringLiteral("--%1 takes a whole number from 1 to %2, not \"%3\"")
                             .arg(QLatin1String(name))
                             .arg(kLargestSheetNumber)
                             .arg(value);
        (qstrcmp(name, "hscale") == 0 ? o.hScale : qstrcmp(name, "vscale") == 0 ? o.vScale : o.startPanel) = v;
    }
    if (given("unit")) {
        // The value is matched without regard to case but stored in the list's spelling: "meters"
        // becomes "Meters".
        static const QStringList units = {"Feet", "Hundred Feet", "Thousand Feet", "Mile", "Meters", "Kilometers"};
        for (const QString &u : units)
            if (u.compare(last("unit").trimmed(), Qt::CaseInsensitive) == 0)
                o.unit = u;
        if (o.unit.isEmpty())
            return QStringLiteral("--unit takes one of: ") + units.join(QStringLiteral(", "));
    }
    if (given("datum")) {
        // "navd 88" becomes "NAVD88" and gives 1; NGVD29 gives 0.
        const QString v = last("datum").trimmed().toUpper().remove(QLatin1Char(' '));
        if (v == QLatin1String("NGVD29"))
            o.datum = 0;
        else if (v == QLatin1String("NAVD88"))
            o.datum = 1;
        else
            return QStringLiteral("--datum takes NGVD29 or NAVD88");
    }
    if (given("legend")) {
        // "new" gives 0 and "old" gives 1, in any case.
        const QString v = last("legend").trimmed().toLower();
        if (v == QLatin1String("new"))
            o.legend = 0;
        else if (v == QLatin1String("old"))
            o.legend = 1;
        else
            return QStringLiteral("--legend takes new or old");
    }
    static const QStringList titleKeys = {QStringLiteral("community"), QStringLiteral("county"), QStringLiteral("state"),
                                          QStringLiteral("stream"), QStringLiteral("distance")};
    for (const QString &value : g.all("title")) {
        // Only the part before the first "=" is the key, trimmed and lowercased. "State=Ohio"
        // gives key "state" with text "Ohio". "=x" has an empty key and is refused.
        const qsizetype eq = value.indexOf(QLatin1Char('='));
        const QString key = value.left(eq).trimmed().toLower();
        if (eq < 0 || !titleKeys.contains(key))
            return QStringLiteral("--title takes KEY=TEXT with KEY one of ") + titleKeys.join(QStringLiteral(", "));
        // The text after "=" is kept untrimmed.
        o.titles.insert(key, value.mid(eq + 1));
    }
    for (const QString &value : g.all("profiles")) {
        // Items are split on commas and empty items are dropped, so a name cannot hold a comma.
        // "Prof 1=10 Year Flood,PF#3" gives ("Prof 1", "10 Year Flood") and ("PF#3", "").
        for (const QString &item : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const qsizetype eq = item.indexOf(QLatin1Char('='));
            // The profile: its column ("Prof 3") or the model's name of it, found once the model is read.
            const QString column = (eq < 0 ? item : item.left(eq)).trimmed();
            if (column.isEmpty())
                return QStringLiteral("--profiles takes \"Prof N=NAME,...\", not \"%1\"").arg(item);
            o.profiles.append({column, eq < 0 ? QString() : item.mid(eq + 1).trimmed()});
        }
    }
    if (given("backwater")) {
        const QString value = last("backwater");
        // Only the first colon splits elevations from the note, so the note may hold colons.
        // "812.5,,813:Dam" gives elevations 812.5 and 813 with the note "Dam".
        const qsizetype colon = value.indexOf(QLatin1Char(':'));
        const QString elevations = colon < 0 ? value : value.left(colon);
        o.backwaterText = colon < 0 ? QString() : value.mid(colon + 1);
        for (const QString &e : elevations.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            const double v = e.trimmed().toDouble(&ok);
            if (!ok)
                return QStringLiteral("--backwater takes \"ELEV,ELEV,...:TEXT\", not \"%1\"").arg(value);
            o.backwaterElevations << v;
        }
        // Set even with no elevations, as with ":note", so the note alone still reaches the
        // backwater setup.
        o.hasBackwater = true;
    }

    return std::nullopt;
}

// Several projects (or a list, --jobs, --pdfs): the batch's options; the usage error when one is
// wrong.
std::optional<QString> readBatch(const QCommandLineParser &parser, const QStringList &arguments, const Options &o,
                                 BatchOptions &b)
{
    // The run options in o were already checked by parseArguments, so only the batch's own options
    // are checked here.
    const GivenOptions g(parser);
    const auto last = [&g](const char *name) { return g.last(name); };
    const auto given = [&g](const char *name) { return g.given(name); };
    const QStringList inputs = parser.positionalArguments();
    b.pdfs = given("pdfs");
    b.inputs = inputs;
    b.listFile = last("list");
    b.outDir = last("out-dir");
    b.quiet = o.quiet;
    // The message names the cause: several inputs, or a batch option given with a single input.
    if (b.outDir.isEmpty())
        return inputs.size() > 1 ? QStringLiteral("several projects need --out-dir DIR for their outputs")
                                       : QStringLiteral("--list, --jobs and --pdfs need --out-dir DIR for the outputs");
    // Each project's outputs are named after the project inside --out-dir, so options that name
    // one file are refused.
    for (const QString &name : kOneRunFiles)
        if (parser.isSet(name))
            return QStringLiteral("--%1 names one run's file; with --out-dir each project's outputs are named after it")
                             .arg(name);
    if (given("jobs")) {
        bool ok = false;
        b.jobs = last("jobs").trimmed().toInt(&ok);
        // When --jobs is not given, b.jobs keeps the value it had.
        if (!ok || b.jobs < 1 || b.jobs > 256)
            return QStringLiteral("--jobs takes a number from 1 to 256, not \"%1\"").arg(last("jobs"));
    }
    // Inputs may come from the list alone.
    if (b.inputs.isEmpty() && b.listFile.isEmpty())
        return QStringLiteral("no project or database given");
    b.runOptions = runOptionsOf(arguments);
    return std::nullopt;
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

    QCommandLineParser parser;
    // "-dxf" is read as "--dxf", not as the letters d, x and f.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const QStringList &names : {kValued, kBatchValued})
        for (const QString &name : names)
            parser.addOption(QCommandLineOption(name, QString(), QStringLiteral("value")));
    for (const QString &name : kFlags + kBatchFlags)
        parser.addOption(QCommandLineOption(name));
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
    // A parse error is reported before anything else is read.
    if (!parser.parse(arguments))
        return usage(parseFailure(parser));
    // Help and version are answered before any option value is checked, so "--help --hscale 0"
    // still gives help.
    if (parser.isSet(QStringLiteral("help"))) {
        r.kind = ParseResult::Help;
        return r;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        r.kind = ParseResult::Version;
        return r;
    }

    Options &o = r.options;
    o.quiet = parser.isSet(QStringLiteral("quiet"));
    o.force = parser.isSet(QStringLiteral("force"));
    const GivenOptions g(parser);
    // Run options are read and checked even for a batch, so a bad value fails before any project
    // runs.
    if (const std::optional<QString> error = readRunFiles(g, o))
        return usage(*error);
    if (const std::optional<QString> error = readSheetValues(g, o))
        return usage(*error);

    const QStringList inputs = parser.positionalArguments();
    // Any batch-only option makes a batch, even with a single input.
    if (inputs.size() > 1 || g.given("out-dir") || g.given("list") || g.given("jobs") || g.given("pdfs")) {
        if (const std::optional<QString> error = readBatch(parser, arguments, o, r.batch))
            return usage(*error);
        r.kind = ParseResult::Batch;
        return r;
    }
    if (inputs.isEmpty() || inputs[0].isEmpty())
        return usage(QStringLiteral("no project or database given"));
    o.input = inputs[0];
    // A single run must write at least one file.
    if (o.dxfFile.isEmpty() && o.saveDb.isEmpty() && o.pdfFile.isEmpty())
        return usage(QStringLiteral("nothing to write: give --dxf, --save-db, --pdf or several"));
    return r;
}
} // namespace tambril::sheets
