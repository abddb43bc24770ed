/*
 * Supplies the fonts that texts are drawn with: stroke fonts parsed from Hershey-format files and
 * outline fonts read through QRawFont, each giving per-character advances and glyph paths that are
 * cached after first use. Outline metrics are divided by the cap height so that it becomes 1, and
 * stroke coordinates are divided by 21. FontLibrary loads each font once per key, falls back to
 * the "rowmans" stroke font when a stroke file gives no glyphs, and fontFor picks and remembers a
 * font for each style name and font file. Outline fonts need a QGuiApplication; without one only
 * stroke fonts load.
 */
#include "drawing/fonts.h"

#include "drawing/document.h"
#include "platform/fontFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

namespace tambril::drawing {

double TextFont::width(const QString &text) const
{
    double w = 0;
    // The sum of each code point's advance; no kerning is applied between characters.
    for (const char32_t c : text.toUcs4())
        w += advance(c);
    return w;
}

const TextFont::GlyphLine &TextFont::glyphLine(const QString &text) const
{
    // Laid-out lines are cached per text string, so a repeated string is shaped only once.
    if (const auto found = glyphLines_.constFind(text); found != glyphLines_.constEnd())
        return *found;
    GlyphLine line;
    // Without a raw font an empty line is cached and returned.
    if (const QRawFont *raw = rawFont()) {
        line.glyphs = raw->glyphIndexesForString(text);
        // Each glyph's position is the running sum of the kerned advances before it: advances 10
        // and 12 give positions 0 and 10 and a width of 22.
        const QList<QPointF> advances = raw->advancesForGlyphIndexes(line.glyphs, QRawFont::KernedAdvances);
        line.positions.reserve(line.glyphs.size());
        for (const QPointF &a : advances) {
            line.positions << QPointF(line.width, 0);
            line.width += a.x();
        }
    }
    return *glyphLines_.insert(text, std::move(line));
}

// ---- Hershey stroke fonts

std::unique_ptr<StrokeFont> StrokeFont::load(const QString &path, const QString &name)
{
    auto font = std::unique_ptr<StrokeFont>(new StrokeFont);
    font->name_ = name;
    QFile file(path);
    // An unreadable file gives an empty font, which the library treats as missing.
    if (!file.open(QIODevice::ReadOnly))
        return font;
    const QByteArray data = file.readAll();
    // A glyph: a 5-character number, a 3-character count of coordinate pairs, then the pairs
    // (the first one the left and right margins, " R" lifts the pen); a long glyph goes on over
    // the following lines.
    qsizetype at = 0;
    const qsizetype n = data.size();
    // The lowest pen height seen, in raw units, from which the descent is taken.
    double lowest = 9;
    while (at < n) {
        const qsizetype lineEnd = data.indexOf('\n', at) < 0 ? n : data.indexOf('\n', at);
        // A line too short to hold the 8-character header is skipped.
        if (lineEnd - at < 8) {
            at = lineEnd + 1;
            continue;
        }
        bool ok = false;
        // The pair count sits in columns 5 to 7; a count that is not a number, or below 1, skips
        // the line.
        const int pairs = data.mid(at + 5, 3).trimmed().toInt(&ok);
        if (!ok || pairs < 1) {
            at = lineEnd + 1;
            continue;
        }
        QByteArray body;
        qsizetype p = at + 8;
        while (body.size() < 2 * pairs && p < n) {
            if (data[p] != '\n' && data[p] != '\r')
                body.append(data[p]);
            ++p;
        }
        at = p;
        while (at < n && (data[at] == '\n' || data[at] == '\r'))
            ++at;
        // A glyph cut off by the end of the file ends loading, and the glyphs read before it are
        // kept.
        if (body.size() < 2 * pairs)
            break;
        Glyph g;
        // Coordinates are characters counted from 'R', in units of 1/21. Margins 'I' and '[' are
        // -9 and 9, so the advance is 18/21 ≈ 0.857.
        const int left = body[0] - 'R', right = body[1] - 'R';
        g.advance = (right - left) / 21.0;
        bool penDown = false;
        for (int k = 1; k < pairs; ++k) {
            const char cx = body[2 * k], cy = body[2 * k + 1];
            if (cx == ' ' && cy == 'R') {
                penDown = false;
                continue;
            }
            const double x = ((cx - 'R') - left) / 21.0;
            // y is flipped so that up is positive, and raw row 9 maps to 0.
            const double y = (9 - (cy - 'R')) / 21.0;
            lowest = std::min(lowest, double(9 - (cy - 'R')));
            if (penDown)
                g.path.lineTo(x, y);
            else
                g.path.moveTo(x, y);
            penDown = true;
        }
        // Glyph k in file order stands for character 32 + k; the number in a glyph's first five
        // columns is not read.
        font->glyphs_.push_back(std::move(g));
    }
    if (!font->glyphs_.empty())
        font->descent_ = std::max(0.0, -lowest / 21.0);
    return font;
}

const StrokeFont::Glyph *StrokeFont::find(char32_t c) const
{
    // Characters from 32 onward index the glyphs directly.
    if (c >= 32 && c - 32 < glyphs_.size())
        return &glyphs_[c - 32];
    // Characters the font lacks: a few Latin-1 ones by their base letter, the rest as '?'.
    static const QHash<char32_t, char32_t> plain = {
        {0xB0, 'o'}, {0xB1, '+'}, {0xD8, 'O'}, {0x2300, 'O'}, {0xA0, ' '}, {0xC9, 'E'}, {0xE9, 'e'}, {0xE8, 'e'},
        {0xC0, 'A'}, {0xE0, 'a'}, {0xC7, 'C'}, {0xE7, 'c'}, {0xD6, 'O'}, {0xF6, 'o'}, {0xDC, 'U'}, {0xFC, 'u'},
        {0xC4, 'A'}, {0xE4, 'a'}, {0xDF, 's'}, {0xF1, 'n'}, {0xD1, 'N'}, {0x2013, '-'}, {0x2014, '-'},
        {0x2019, '\''}, {0x2018, '\''}, {0x201C, '"'}, {0x201D, '"'}};
    // A missing character takes its base letter from the table, or '?' otherwise; null comes back
    // when even that glyph is missing.
    const char32_t base = plain.value(c, '?');
    if (base >= 32 && base - 32 < glyphs_.size())
        return &glyphs_[base - 32];
    return nullptr;
}

double StrokeFont::advance(char32_t c) const
{
    const Glyph *g = find(c);
    // A character without a glyph advances by 1.
    return g ? g->advance : 1.0;
}

const QPainterPath &StrokeFont::glyph(char32_t c) const
{
    static const QPainterPath none;
    const Glyph *g = find(c);
    return g ? g->path : none;
}

// ---- outline fonts

std::unique_ptr<OutlineFont> OutlineFont::load(const QString &path, double widthScale)
{
    // Returns null when there is no QGuiApplication.
    if (!FontLibrary::outlinesAvailable())
        return nullptr;
    auto font = std::unique_ptr<OutlineFont>(new OutlineFont);
    font->widthScale_ = widthScale > 0 ? widthScale : 1;
    // Glyphs are taken at a large size and cut into straight pieces there once, so that drawing
    // many texts fills polygons instead of flattening curves each time.
    font->raw_.loadFromFile(path, 400, QFont::PreferNoHinting);
    if (!font->raw_.isValid())
        return nullptr;
    // unit_ is the cap height in raw pixels, and every metric is divided by it so that the cap
    // height becomes 1. The fallbacks are the height of "H", then 0.72 × ascent.
    double cap = font->raw_.capHeight();
    if (!(cap > 0)) {
        // A font without the cap height in its tables: the height of "H".
        const quint32 h = font->raw_.glyphIndexesForString(QStringLiteral("H")).value(0);
        cap = font->raw_.pathForGlyph(h).boundingRect().height();
    }
    if (!(cap > 0))
        cap = font->raw_.ascent() * 0.72;
    font->unit_ = cap;
    // The descent, as a fraction of the cap height.
    font->descent_ = font->raw_.descent() / cap;
    font->name_ = QFileInfo(path).fileName();
    font->path_ = path;
    return font;
}

double OutlineFont::advance(char32_t c) const
{
    const auto found = advances_.constFind(c);
    if (found != advances_.cend())
        return *found;
    const QString s = QString::fromUcs4(&c, 1);
    const QList<quint32> glyphs = raw_.glyphIndexesForString(s);
    // The advances of all glyphs for the code point are summed. With a cap of 280 and an advance
    // of 224 the result is 0.8, or 0.68 at width scale 0.85. A result of 0 is cached as well.
    double a = 0;
    if (!glyphs.isEmpty()) {
        const QList<QPointF> adv = raw_.advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances);
        for (const QPointF &p : adv)
            a += p.x();
    }
    a = a / unit_ * widthScale_;
    advances_.insert(c, a);
    return a;
}

const QRawFont *OutlineFont::rawFont() const
{
    if (!registered_) {
        // A raw font read from a file's bytes has no file behind it, and a PDF would draw its
        // glyphs as shapes; the same face through the font database keeps its file.
        registered_ = QRawFont();
        const int id = QFontDatabase::addApplicationFont(path_);
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty()) {
            QFont f(families.first());
            f.setStyleName(raw_.styleName());
            f.setPixelSize(int(raw_.pixelSize()));
            f.setHintingPreference(QFont::PreferNoHinting);
            registered_ = QRawFont::fromFont(f);
        }
        // Falls back to raw_ when registration gave no valid font.
        if (!registered_->isValid())
            registered_ = raw_;
    }
    return &*registered_;
}

QTransform OutlineFont::rawToCap() const
{
    // Maps raw pixels to cap units and flips y, the same mapping glyph applies to its contours.
    return QTransform::fromScale(widthScale_ / unit_, -1 / unit_);
}

const QPainterPath &OutlineFont::glyph(char32_t c) const
{
    const auto found = glyphs_.constFind(c);
    if (found != glyphs_.cend())
        return *found;
    QPainterPath path;
    const QList<quint32> glyphs = raw_.glyphIndexesForString(QString::fromUcs4(&c, 1));
    if (!glyphs.isEmpty()) {
        // Qt's y runs down; the glyph's baseline is at 0.
        QTransform t;
        t.scale(widthScale_ / unit_, -1 / unit_);
        QPainterPath flat;
        flat.setFillRule(Qt::WindingFill);
        // Each contour is cut into a polygon, then scaled and flipped; the path is cached per
        // character, an empty one included.
        for (const QPolygonF &contour : raw_.pathForGlyph(glyphs.first()).toSubpathPolygons())
            flat.addPolygon(t.map(contour));
        path = flat;
    }
    return *glyphs_.insert(c, path);
}

// ---- the library

FontLibrary::FontLibrary(std::shared_ptr<const FontFiles> files)
    : files_(std::move(files))
{
}

FontLibrary::~FontLibrary() = default;

std::shared_ptr<const FontLibrary> FontLibrary::system()
{
    // Never destroyed: Qt's font engines must not be released after Qt itself has gone at exit.
    static const auto *library =
        new std::shared_ptr<const FontLibrary>(std::make_shared<FontLibrary>(std::make_shared<SystemFontFiles>()));
    // Every caller shares this one library and its caches.
    return *library;
}

bool FontLibrary::outlinesAvailable()
{
    // False in a process whose application object is a plain QCoreApplication.
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

QString FontLibrary::strokeFontForShx(const QString &shxName)
{
    // The directory and extension are dropped and the rest lowercased: "ROMANS.SHX" becomes
    // "romans" and so "rowmans". Any name not listed also gives "rowmans".
    QString base = QFileInfo(shxName).completeBaseName().toLower();
    if (base.isEmpty())
        base = shxName.toLower();
    static const QHash<QString, QString> nearest = {
        {QStringLiteral("romant"), QStringLiteral("rowmant")},   {QStringLiteral("romand"), QStringLiteral("rowmand")},
        {QStringLiteral("romans"), QStringLiteral("rowmans")},   {QStringLiteral("romanc"), QStringLiteral("rowmand")},
        {QStringLiteral("simplex"), QStringLiteral("rowmans")},  {QStringLiteral("txt"), QStringLiteral("rowmans")},
        {QStringLiteral("monotxt"), QStringLiteral("rowmans")},  {QStringLiteral("complex"), QStringLiteral("rowmand")},
        {QStringLiteral("italic"), QStringLiteral("timesi")},    {QStringLiteral("italicc"), QStringLiteral("timesi")},
        {QStringLiteral("italict"), QStringLiteral("timesib")},  {QStringLiteral("scripts"), QStringLiteral("scripts")},
        {QStringLiteral("scriptc"), QStringLiteral("scriptc")},  {QStringLiteral("greeks"), QStringLiteral("greeks")},
        {QStringLiteral("greekc"), QStringLiteral("greekc")},    {QStringLiteral("gothice"), QStringLiteral("gothiceng")},
        {QStringLiteral("gothicg"), QStringLiteral("gothicger")}, {QStringLiteral("gothici"), QStringLiteral("gothicita")},
        {QStringLiteral("cyrillic"), QStringLiteral("cyrillic")}, {QStringLiteral("cyriltlc"), QStringLiteral("cyrilc_1")},
        {QStringLiteral("syastro"), QStringLiteral("astrology")}, {QStringLiteral("symath"), QStringLiteral("mathlow")},
        {QStringLiteral("symeteo"), QStringLiteral("meteorology")}, {QStringLiteral("symusic"), QStringLiteral("music")},
    };
    return nearest.value(base, QStringLiteral("rowmans"));
}

FontLibrary::Substitute FontLibrary::substituteFor(const QString &trueTypeName)
{
    const QString base = QFileInfo(trueTypeName).completeBaseName().toLower();
    // Faces of similar metrics from Debian's fonts-liberation and fonts-dejavu-core. Univers 57
    // Condensed, the sheets' face, sets narrower than Liberation Sans Narrow: its stand-in is
    // narrowed to 85 %, the width at which the sheets' longest legend line keeps inside its box
    // and the title inside its strip, as they were laid out for the original face.
    static const QHash<QString, Substitute> substitutes = {
        {QStringLiteral("unvr57w"), {QStringLiteral("LiberationSansNarrow-Regular.ttf"), 0.85}},
        {QStringLiteral("univers condensed"), {QStringLiteral("LiberationSansNarrow-Regular.ttf"), 0.85}},
        {QStringLiteral("arialn"), {QStringLiteral("LiberationSansNarrow-Regular.ttf"), 1}},
        {QStringLiteral("arial"), {QStringLiteral("LiberationSans-Regular.ttf"), 1}},
        {QStringLiteral("arialbd"), {QStringLiteral("LiberationSans-Bold.ttf"), 1}},
        {QStringLiteral("helvetica"), {QStringLiteral("LiberationSans-Regular.ttf"), 1}},
        {QStringLiteral("times"), {QStringLiteral("LiberationSerif-Regular.ttf"), 1}},
        {QStringLiteral("timesbd"), {QStringLiteral("LiberationSerif-Bold.ttf"), 1}},
        {QStringLiteral("cour"), {QStringLiteral("LiberationMono-Regular.ttf"), 1}},
        {QStringLiteral("consola"), {QStringLiteral("DejaVuSansMono.ttf"), 1}},
        {QStringLiteral("isocp"), {QStringLiteral("DejaVuSansCondensed.ttf"), 1}},
        {QStringLiteral("verdana"), {QStringLiteral("DejaVuSans.ttf"), 1}},
        {QStringLiteral("tahoma"), {QStringLiteral("DejaVuSans.ttf"), 1}},
        {QStringLiteral("calibri"), {QStringLiteral("LiberationSans-Regular.ttf"), 1}},
    };
    // An unknown name gives a default Substitute with an empty file, which fontFor treats as no
    // substitute.
    return substitutes.value(base);
}

const TextFont &FontLibrary::stroke(const QString &name) const
{
    const QString key = QStringLiteral("stroke:") + name;
    if (auto found = fonts_.constFind(key); found != fonts_.cend())
        return **found;
    QString path = files_->strokeFont(name);
    std::shared_ptr<TextFont> font = StrokeFont::load(path, name);
    // A stroke font without glyphs is replaced by "rowmans", taken from the cache or loaded. The
    // replacement is stored under the requested key, so the failing file is not read again.
    if (static_cast<StrokeFont &>(*font).isEmpty() && name != QLatin1String("rowmans"))
        font = fonts_.value(QStringLiteral("stroke:rowmans"),
                            std::shared_ptr<TextFont>(StrokeFont::load(files_->strokeFont(QStringLiteral("rowmans")),
                                                                       QStringLiteral("rowmans"))));
    fonts_.insert(key, font);
    return *font;
}

const TextFont *FontLibrary::outline(const QString &fileName, double widthScale) const
{
    // The key carries the width scale, so a narrowed substitute is cached apart from the same file
    // at scale 1.
    const QString key = QStringLiteral("outline:%1:%2").arg(fileName.toLower()).arg(widthScale);
    if (auto found = fonts_.constFind(key); found != fonts_.cend())
        return found->get();
    const QString path = files_->trueTypeFile(fileName);
    std::shared_ptr<TextFont> font;
    if (!path.isEmpty())
        font = OutlineFont::load(path, widthScale);
    // A null result is cached too, so a missing file is looked up only once.
    fonts_.insert(key, font);
    return font.get();
}

namespace {

bool isStrokeName(const QString &styleName)
{
    static const QStringList names = {QStringLiteral("ROMANT"),  QStringLiteral("ROMAND"),  QStringLiteral("ROMANS"),
                                      QStringLiteral("ROMANC"),  QStringLiteral("SIMPLEX"), QStringLiteral("TXT"),
                                      QStringLiteral("COMPLEX"), QStringLiteral("ITALIC"),  QStringLiteral("ITALICC"),
                                      QStringLiteral("ITALICT"), QStringLiteral("SCRIPTS"), QStringLiteral("SCRIPTC"),
                                      QStringLiteral("MONOTXT")};
    // Matched regardless of case.
    return names.contains(styleName.toUpper());
}

} // namespace

const TextFont &FontLibrary::fontFor(const TextStyle &style) const
{
    // The chosen font is remembered per style name and font file; it stays owned by fonts_.
    const QString key = style.name.toUpper() + QLatin1Char('|') + style.fontFile.toLower();
    if (const auto found = byStyleFont_.constFind(key); found != byStyleFont_.cend())
        return **found;
    const TextFont *font = nullptr;
    const QString file = style.fontFile.trimmed();
    const QString suffix = QFileInfo(file).suffix().toLower();
    // An empty file, a file without an extension or an .shx file takes a stroke font; an empty
    // file goes through "txt" to "rowmans".
    if (file.isEmpty() || suffix.isEmpty() || suffix == QLatin1String("shx")) {
        font = &stroke(strokeFontForShx(file.isEmpty() ? QStringLiteral("txt") : file));
    } else {
        // A TrueType name: the file itself when this system has it; else the stroke font the
        // style is named for (a style ROMANT was made for Roman Triplex); else a substitute of
        // similar metrics; else DejaVu Sans; else the plain stroke font.
        font = outline(file);
        if (!font && isStrokeName(style.name))
            font = &stroke(strokeFontForShx(style.name));
        // For example, a missing "arial.ttf" on a style without a stroke name becomes
        // LiberationSans-Regular.ttf at width 1.
        if (const Substitute s = substituteFor(file); !font && !s.file.isEmpty())
            font = outline(s.file, s.widthScale);
        if (!font)
            font = outline(QStringLiteral("DejaVuSans.ttf"));
        if (!font)
            font = &stroke(QStringLiteral("rowmans"));
    }
    byStyleFont_.insert(key, font);
    return *font;
}

} // namespace tambril::drawing
