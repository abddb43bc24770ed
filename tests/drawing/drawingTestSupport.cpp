/*
 * Gives the drawing tests two readers to set side by side: ezdxf, run through /usr/bin/python3
 * with ezdxfSamples.py and answering one JSON object per line, and our own Document, reduced to
 * the same shapes. EzdxfInfo unpacks ezdxf's answer into counts, block names, layer names and
 * figure summaries, and countsOf, blocksOf, tableLayersOf and figuresOf build the matching lists
 * from a Document. Both sides upper-case names and drop the model and paper space blocks and the
 * layers 0 and DEFPOINTS, so equal lists mean the readers agree. runProgram is the one way out to
 * other programs, both python and tambril-sheets.
 */
#include "drawingTestSupport.h"

#include "drawing/plotOutput.h"
#include "support/application.h"
#include "support/testSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <optional>

namespace tambril::test {

namespace {

const char *const python = "/usr/bin/python3";

const auto &application = testApplication<QGuiApplication>("test_drawing");

QString script()
{
    return tambril::test::sourcePath(QStringLiteral("tests/drawing/ezdxfSamples.py"));
}

// runProgram merges standard error into the output, so lines that are not JSON objects, such as
// python warnings, are skipped rather than failing the parse.
std::vector<EzdxfInfo> parse(const QString &out)
{
    std::vector<EzdxfInfo> infos;
    for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QJsonDocument doc = QJsonDocument::fromJson(line.toUtf8());
        if (doc.isObject())
            infos.push_back({doc.object()});
    }
    return infos;
}

// Upper-casing first makes the test case-blind, and the prefix match also takes numbered paper
// spaces such as *Paper_Space0, while the $ forms must match exactly.
bool isSpaceBlock(const QString &name)
{
    const QString n = name.toUpper();
    return n.startsWith(QLatin1String("*MODEL_SPACE")) || n.startsWith(QLatin1String("*PAPER_SPACE")) ||
           n == QLatin1String("$MODEL_SPACE") || n == QLatin1String("$PAPER_SPACE");
}

} // namespace

// exitCode must not be null. After a timeout the process is killed, whatever it wrote so far is
// returned and the code is -1; a crash also gives -1, so only a normal exit reports the program's
// own code.
QString runProgram(const QString &program, const QStringList &args, int timeoutMs, int *exitCode)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        *exitCode = -1;
        return QString::fromLocal8Bit(p.readAll());
    }
    *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAll());
}

QString EzdxfInfo::file() const
{
    return json.value(QStringLiteral("file")).toString();
}

// Keys are "TYPE\tLAYER" as the script writes them; a value that is not a number becomes 0.
std::map<QString, int> EzdxfInfo::counts() const
{
    std::map<QString, int> out;
    const QJsonObject c = json.value(QStringLiteral("counts")).toObject();
    for (auto it = c.begin(); it != c.end(); ++it)
        out[it.key()] = it.value().toInt();
    return out;
}

// Upper-cased and sorted so the list equals blocksOf of the same drawing whatever case or order
// the file used.
QStringList EzdxfInfo::blocks() const
{
    QStringList out;
    for (const QJsonValue &v : json.value(QStringLiteral("blocks")).toArray())
        if (!isSpaceBlock(v.toString()))
            out << v.toString().toUpper();
    out.sort();
    return out;
}

// ezdxf gives every drawing the layers 0 and Defpoints, also one whose file has neither.
static bool alwaysThere(const QString &layer)
{
    return layer == QLatin1String("0") || layer == QLatin1String("DEFPOINTS");
}

QStringList EzdxfInfo::layers() const
{
    QStringList out;
    for (const QJsonValue &v : json.value(QStringLiteral("layers")).toArray())
        if (!alwaysThere(v.toString().toUpper()))
            out << v.toString().toUpper();
    // Removing duplicates only after upper-casing merges names that differ in case alone, such as
    // Layer1 and LAYER1.
    out.removeDuplicates();
    out.sort();
    return out;
}

// Each figure is an array [type, layer, colour, point]; when the fourth element is not an array
// the figure has no point.
std::vector<FigureSummary> EzdxfInfo::figures() const
{
    std::vector<FigureSummary> out;
    for (const QJsonValue &v : json.value(QStringLiteral("figures")).toArray()) {
        const QJsonArray a = v.toArray();
        FigureSummary f;
        f.type = a[0].toString();
        f.layer = a[1].toString();
        f.colour = a[2].toInt();
        if (a[3].isArray()) {
            f.hasPoint = true;
            f.point = QPointF(a[3].toArray()[0].toDouble(), a[3].toArray()[1].toDouble());
        }
        out.push_back(f);
    }
    return out;
}

// Figures are compared by position, so both lists must be in the same order. The first
// disagreement is reported; a size difference is reported before any figure is looked at.
QString compareFigures(const std::vector<FigureSummary> &ours, const std::vector<FigureSummary> &theirs)
{
    if (ours.size() != theirs.size())
        return QStringLiteral("%1 figures, not %2").arg(ours.size()).arg(theirs.size());
    for (size_t i = 0; i < ours.size(); ++i) {
        const FigureSummary &a = ours[i], &b = theirs[i];
        const auto describe = [](const FigureSummary &f) {
            return QStringLiteral("%1 on %2 colour %3 at %4").arg(f.type, f.layer).arg(f.colour)
                .arg(f.hasPoint ? QStringLiteral("(%1, %2)").arg(f.point.x(), 0, 'g', 12).arg(f.point.y(), 0, 'g', 12) : QStringLiteral("-"));
        };
        bool same = a.type == b.type && a.layer == b.layer && a.colour == b.colour;
        // A figure without a point in one reader is compared by its kind alone.
        if (same && a.hasPoint && b.hasPoint) {
            // The tolerance is relative to the larger coordinate of theirs, but never below 1: a
            // point at x = 5000 may differ by 5e-6 on each axis, and one near the origin by 1e-9.
            const double scale = std::max({1.0, std::abs(b.point.x()), std::abs(b.point.y())});
            same = std::abs(a.point.x() - b.point.x()) <= 1e-9 * scale && std::abs(a.point.y() - b.point.y()) <= 1e-9 * scale;
        }
        if (!same)
            return QStringLiteral("figure %1: %2, not %3").arg(i).arg(describe(a), describe(b));
    }
    return {};
}

bool haveEzdxf()
{
    // The check runs python only once per test run; later calls return the cached answer.
    static const bool have = [] {
        int code = 0;
        runProgram(QString::fromLatin1(python), {QStringLiteral("-c"), QStringLiteral("import ezdxf")}, 30000, &code);
        return code == 0;
    }();
    return have;
}

std::vector<EzdxfInfo> ezdxfSamples(const QString &folder)
{
    int code = 0;
    const QString out = runProgram(QString::fromLatin1(python), {script(), QStringLiteral("make"), folder}, 120000, &code);
    // A failing script is recorded as a non-fatal failure, and whatever lines it did write are
    // still parsed and returned.
    EXPECT_EQ(code, 0) << out.toStdString();
    return parse(out);
}

std::vector<EzdxfInfo> ezdxfRead(const QStringList &files)
{
    int code = 0;
    const QString out =
        runProgram(QString::fromLatin1(python), QStringList{script(), QStringLiteral("read")} + files, 300000, &code);
    EXPECT_EQ(code, 0) << out.toStdString();
    return parse(out);
}

QString sampleSheets(const QString &folder)
{
    // The folder is created first so that tambril-sheets can write into it.
    QDir().mkpath(folder);
    const QString dxf = QDir(folder).filePath(QStringLiteral("sample.dxf"));
    int code = 0;
    const QString out = runProgram(
        binaryPath(QStringLiteral("tambril-sheets")),
        {tambril::test::sourcePath(QStringLiteral("examples/sample/sample.prj")), QStringLiteral("--dxf"), dxf,
         QStringLiteral("--force"), QStringLiteral("--quiet"), QStringLiteral("--backwater"),
         QStringLiteral("76,76,76,76:Backwater from Lake Norvaline")},
        120000, &code);
    EXPECT_EQ(code, 0) << out.toStdString();
    return code == 0 ? dxf : QString();
}

QString realProjectSheets(const QString &project, const QString &folder)
{
    QDir().mkpath(folder);
    // completeBaseName keeps every dot but the last, so river.v2.prj gives river.v2.dxf.
    const QString dxf = QDir(folder).filePath(QFileInfo(project).completeBaseName() + QStringLiteral(".dxf"));
    int code = 0;
    const QString out = runProgram(binaryPath(QStringLiteral("tambril-sheets")),
                                   {project, QStringLiteral("--dxf"), dxf, QStringLiteral("--force"), QStringLiteral("--quiet")},
                                   300000, &code);
    EXPECT_EQ(code, 0) << project.toStdString() << ": " << out.toStdString();
    return code == 0 ? dxf : QString();
}

std::unique_ptr<drawing::Document> readOrFail(const QString &path)
{
    drawing::DrawingReadResult r = drawing::readDrawingFile(path);
    EXPECT_TRUE(r.document) << path.toStdString() << ": " << r.error.toStdString();
    // After a failed read the returned pointer is null, so a caller must check it before use.
    return std::move(r.document);
}

drawing::DrawingReadResult readText(const QByteArray &text)
{
    return drawing::readDrawing(text, QStringLiteral("test.dxf"));
}

std::map<QString, int> countsOf(const drawing::Document &doc)
{
    std::map<QString, int> out;
    for (const auto &[key, n] : drawing::entityCounts(doc))
        out[QString::fromLatin1(key.first) + QLatin1Char('\t') + key.second] = n;
    return out;
}

QStringList blocksOf(const drawing::Document &doc)
{
    QStringList out;
    for (const drawing::Block &b : doc.blocks)
        if (!isSpaceBlock(b.name))
            out << b.name.toUpper();
    out.sort();
    return out;
}

QStringList tableLayersOf(const drawing::Document &doc)
{
    QStringList out;
    // Only layers flagged inTable are listed, so the list compares with the layer table ezdxf
    // reports.
    for (const drawing::Layer &l : doc.layers)
        if (l.inTable && !alwaysThere(l.name.toUpper()))
            out << l.name.toUpper();
    out.removeDuplicates();
    out.sort();
    return out;
}

std::vector<FigureSummary> figuresOf(const drawing::Document &doc)
{
    using namespace drawing;
    std::vector<FigureSummary> out;
    for (const Entity &e : doc.entities) {
        // Erased and paper-space entities are left out, which makes this a model-space list like
        // ezdxf's.
        if (e.erased || e.paperSpace)
            continue;
        FigureSummary f;
        f.type = QString::fromLatin1(dxfNameOf(e));
        // e.layer is used directly as an index into doc.layers, so it must be in range.
        f.layer = doc.layers[size_t(e.layer)].name;
        f.colour = e.colour;
        std::optional<QPointF> p;
        // Each kind gives the first point its file record holds. A polyline or leader without
        // vertices, or a spline with neither control nor fit points, gets no point, and a spline
        // takes its first control point before its first fit point.
        if (const auto *g = e.get<LineGeom>())
            p = g->a;
        else if (const auto *g = e.get<PointGeom>())
            p = g->p;
        else if (const auto *g = e.get<CircleGeom>())
            p = g->centre;
        else if (const auto *g = e.get<ArcGeom>())
            p = g->centre;
        else if (const auto *g = e.get<EllipseGeom>())
            p = g->centre;
        else if (const auto *g = e.get<TextGeom>())
            p = g->first;
        else if (const auto *g = e.get<MTextGeom>())
            p = g->p;
        else if (const auto *g = e.get<PolylineGeom>(); g && !g->vertices.empty())
            p = g->vertices.front().p;
        else if (const auto *g = e.get<SolidGeom>())
            p = g->p[0];
        else if (const auto *g = e.get<InsertGeom>())
            p = g->p;
        else if (const auto *g = e.get<DimensionGeom>())
            p = g->definition;
        else if (const auto *g = e.get<LeaderGeom>(); g && !g->vertices.empty())
            p = g->vertices.front();
        else if (const auto *g = e.get<SplineGeom>(); g && (!g->control.empty() || !g->fit.empty()))
            p = g->control.empty() ? g->fit.front() : g->control.front();
        if (p) {
            f.hasPoint = true;
            f.point = *p;
        }
        out.push_back(f);
    }
    return out;
}

} // namespace tambril::test
