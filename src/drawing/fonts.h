// The fonts texts are drawn in. A text style names a font file; the library turns that name into
// a font of this machine: SHX names into the nearest Hershey stroke font, TrueType names into the
// file or a metric-close substitute, anything missing into a fallback. Glyphs are in units of the
// cap height (a text of height 1), x along the baseline from the glyph's start, y up.
#pragma once

#include <QHash>
#include <QPainterPath>
#include <QRawFont>
#include <QTransform>
#include <QString>
#include <memory>
#include <optional>

namespace tambril {
class FontFiles;
}

namespace tambril::drawing {

struct TextStyle;

class TextFont {
public:
    virtual ~TextFont() = default;
    // Stroke glyphs are drawn with a pen; outline glyphs are filled.
    virtual bool strokes() const = 0;
    virtual double advance(char32_t c) const = 0;
    // How far descenders reach below the baseline.
    virtual double descent() const = 0;
    virtual const QPainterPath &glyph(char32_t c) const = 0;
    // What the font is, for messages and tests ("rowmant", "LiberationSansNarrow-Regular.ttf").
    virtual QString name() const = 0;
    double width(const QString &text) const;
    // The font file's own glyphs, for output that keeps texts as text (a PDF): the raw font and
    // the map from its pixels (y down) to cap-height units. Null for stroke fonts.
    virtual const QRawFont *rawFont() const { return nullptr; }
    virtual QTransform rawToCap() const { return {}; }

    // A text set in rawFont()'s glyphs: the glyph indexes, each one's place along the baseline
    // (raw font pixels) and the width they set. Worked out once per text: the font engine loads
    // every glyph anew to give its advance, and a sheet repeats its numbers and labels page after
    // page. Nothing for a font without a raw font.
    struct GlyphLine {
        QList<quint32> glyphs;
        QList<QPointF> positions;
        double width = 0;
    };
    const GlyphLine &glyphLine(const QString &text) const;

private:
    mutable QHash<QString, GlyphLine> glyphLines_;
};

// A Hershey font (.jhf): glyphs for the characters 32 to 127, strokes in whole units, the capital
// height 21 units (from -12 to the baseline at 9, y down).
class StrokeFont : public TextFont {
public:
    // Reads the file; an unreadable or empty file gives a font of empty glyphs one unit wide.
    static std::unique_ptr<StrokeFont> load(const QString &path, const QString &name);
    bool strokes() const override { return true; }
    double advance(char32_t c) const override;
    double descent() const override { return descent_; }
    const QPainterPath &glyph(char32_t c) const override;
    QString name() const override { return name_; }
    bool isEmpty() const { return glyphs_.empty(); }

private:
    struct Glyph {
        double advance = 0;
        QPainterPath path;
    };
    const Glyph *find(char32_t c) const;
    std::vector<Glyph> glyphs_; // index = character - 32
    double descent_ = 7.0 / 21.0;
    QString name_;
};

// A TrueType or OpenType file through Qt. Needs a QGuiApplication (Qt's font engines live there).
class OutlineFont : public TextFont {
public:
    // widthScale narrows (below 1) or widens the glyphs and their advances: a substitute made to
    // set as wide as the face it stands in for.
    static std::unique_ptr<OutlineFont> load(const QString &path, double widthScale = 1);
    bool strokes() const override { return false; }
    double advance(char32_t c) const override;
    double descent() const override { return descent_; }
    const QPainterPath &glyph(char32_t c) const override;
    QString name() const override { return name_; }
    // The face as the font database knows it, so that a PDF can embed it by its file.
    const QRawFont *rawFont() const override;
    QTransform rawToCap() const override;

private:
    QRawFont raw_;
    QString path_;
    mutable std::optional<QRawFont> registered_;
    double unit_ = 1; // pixels of the raw font per cap height
    double widthScale_ = 1;
    double descent_ = 0.3;
    QString name_;
    mutable QHash<char32_t, double> advances_;
    mutable QHash<char32_t, QPainterPath> glyphs_;
};

class FontLibrary {
public:
    explicit FontLibrary(std::shared_ptr<const FontFiles> files);
    ~FontLibrary();
    // The library over this machine's font folders, made once and shared by every document.
    static std::shared_ptr<const FontLibrary> system();

    // The font a text style draws with.
    const TextFont &fontFor(const TextStyle &style) const;
    // The Hershey font for an SHX font name ("romant.shx", "txt"): the nearest one this system has.
    static QString strokeFontForShx(const QString &shxName);
    // The file standing in for a TrueType file this system lacks ("unvr57w.ttf" -> Liberation
    // Sans Narrow), or an empty file when there is no known substitute; with the width its glyphs
    // are set at to match the missing face.
    struct Substitute {
        QString file;
        double widthScale = 1;
    };
    static Substitute substituteFor(const QString &trueTypeName);
    // Whether outline fonts can be loaded in this process (a QGuiApplication exists).
    static bool outlinesAvailable();

private:
    const TextFont &stroke(const QString &name) const;
    const TextFont *outline(const QString &fileName, double widthScale = 1) const;
    std::shared_ptr<const FontFiles> files_;
    mutable QHash<QString, std::shared_ptr<TextFont>> fonts_;
    mutable QHash<QString, const TextFont *> byStyleFont_;
};

} // namespace tambril::drawing
