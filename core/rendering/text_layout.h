#pragma once

#include "core/elements/text_element_style.h"

#include <QByteArray>
#include <QFont>
#include <QGlyphRun>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QPainter;
class QTextLayout;

namespace tavrel {

// Whether a family is installed: Qt asks fontconfig every time, so the answers are kept until
// fonts are added or removed. Safe to share between threads; its owner may destroy it on any
// thread.
class InstalledFontFamilies final
{
public:
    InstalledFontFamilies();
    ~InstalledFontFamilies();
    InstalledFontFamilies(const InstalledFontFamilies &) = delete;
    InstalledFontFamilies &operator=(const InstalledFontFamilies &) = delete;

    bool has(const QString &family);

private:
    struct Known;
    void watchFontChanges();
    // Shared with the handler that forgets the answers when the font database changes, which
    // may run on the UI thread while the owner goes away.
    std::shared_ptr<Known> m_known;
};

// Glyphs larger than Qt's own glyph cache takes (the slide export's), rasterised once per font,
// size, horizontal quarter-pixel phase and colour, as Qt does for small ones. Emptied when it
// grows past its budget. Safe to share between threads: a glyph one thread rasterised serves
// them all, though Qt gives each thread fonts of its own, and a thread that needs a glyph another
// is rasterising gets the text's other glyphs first and then waits for it.
class LargeGlyphCache final
{
public:
    static constexpr std::size_t kDefaultBudgetBytes = 96u * 1024u * 1024u;

    explicit LargeGlyphCache(std::size_t budgetBytes = kDefaultBudgetBytes);
    ~LargeGlyphCache();
    LargeGlyphCache(const LargeGlyphCache &) = delete;
    LargeGlyphCache &operator=(const LargeGlyphCache &) = delete;

    std::size_t bytes() const;
    std::size_t count() const;
    std::size_t budgetBytes() const { return m_budgetBytes; }

private:
    friend class LaidOutText;
    struct Glyphs;

    const std::size_t m_budgetBytes;
    std::unique_ptr<Glyphs> m_glyphs;
};

// The family Qt is asked for when a show names one: the face registered under the show's
// family name, else the family itself when installed, else kFallbackFontFamily. Without the
// families' cache fontconfig is asked.
QString resolveFontFamily(const std::string &family, InstalledFontFamilies *families = nullptr);

// Liberation Sans has the metrics of Arial, the default family of a text element.
inline constexpr const char *kFallbackFontFamily = "Liberation Sans";

// The font of a text style at its size in slide units, unhinted, so that its advances are the
// same whatever scale it is painted at.
QFont slideFont(const TextElementStyle &style, InstalledFontFamilies *families = nullptr);

// A text style's shadow at a render scale.
struct TextShadow
{
    Argb color = kOpaqueBlack;
    QPointF offset;
    double blurRadius = 0.0;
};

// A text style at a render scale, for views that draw text with Qt directly (the in-place text
// editor): font size, shadow offsets and shadow blur multiplied by the scale, bold as weight 700,
// and a shadow only when an offset is not 0. The font's point size is its size in pixels on a
// 72-dpi device, as slide text is laid out; for a device of another resolution multiply it by
// 72 / the device's logical dpi.
struct TextStyle
{
    QFont font;
    Argb color = kOpaqueBlack;
    std::optional<TextShadow> shadow;
};
TextStyle asTextStyle(const TextElementStyle &style, double renderScale,
                      InstalledFontFamilies *families = nullptr);

// TextAligner: the offset of a text of the given size in its box. Center and justify stand in
// the middle, left and start at the middle of the left edge, right and end at the middle of the
// right edge. A text higher than its box starts at the box's top (and is cut at its bottom).
QPointF alignTextInBox(TextAlign alignment, const QSizeF &box, const QSizeF &text);

// What decides the pixels a laid-out text draws, in plain values that any thread may compare,
// copy and destroy: Qt's fonts and layouts belong to the thread that made them (each thread has
// font engines of its own), so a text laid out on one thread equals one laid out on another
// only by its form. Compared exactly.
struct TextForm
{
    // A face at a size; the head table tells apart faces of one name from different files.
    struct Face
    {
        QString family;
        QString style;
        double pixelSize = 0.0;
        int weight = 0;
        int slant = 0;
        int hinting = 0;
        QByteArray head;
        // Of the values above, worked out once for the lookups of every glyph.
        std::size_t hash = 0;
        bool operator==(const Face &) const = default;
    };
    struct Run
    {
        std::shared_ptr<const Face> face;
        std::vector<quint32> glyphs;
        // x and y of each glyph, slide units.
        std::vector<double> positions;
        int flags = 0;
        bool operator==(const Run &other) const;
    };
    struct Line
    {
        int start = 0;
        int length = 0;
        double x = 0.0;
        double y = 0.0;
        std::vector<Run> runs;
        bool operator==(const Line &) const = default;
    };

    QString text;
    // The font asked for (QFont::key).
    QString font;
    double fontSize = 0.0;
    bool syntheticFace = false;
    bool underline = false;
    // The middle of the underline below the baseline, and its thickness, slide units.
    double underlinePosition = 0.0;
    double lineThickness = 0.0;
    double maxWidth = 0.0;
    double longestLine = 0.0;
    double width = 0.0;
    double height = 0.0;
    std::vector<Line> lines;
    bool operator==(const TextForm &) const = default;
};

// A text laid out once in slide units for one width: the lines break where they break at any
// render scale. Lines are placed for the style's alignment inside the paragraph box, which is as
// wide as the longest line, or the whole width once a line had to wrap. "\n" breaks a line.
class LaidOutText final
{
public:
    static std::shared_ptr<const LaidOutText> create(const QString &text,
                                                     const TextElementStyle &style, double maxWidth,
                                                     InstalledFontFamilies *families = nullptr);
    ~LaidOutText();

    double maxWidth() const { return m_form->maxWidth; }
    // The paragraph box, slide units.
    QSizeF size() const { return QSizeF(m_form->width, m_form->height); }
    // The widest line; wider than maxWidth only when a single character does not fit.
    double longestLine() const { return m_form->longestLine; }
    // The text of each line, without the line's trailing break.
    std::vector<QString> lineTexts() const;
    int lineCount() const;

    // Where a line stands: the characters of the text it holds (trailing spaces and its "\n"
    // included) and its top-left corner in the paragraph box, slide units.
    struct LinePlace
    {
        int start = 0;
        int length = 0;
        QPointF position;
        double height = 0.0;
    };
    std::vector<LinePlace> linePlaces() const;

    // Draws the lines with the paragraph box's top-left corner at origin, in the painter's
    // current coordinates (slide units), with the painter's pen colour. Glyphs too large for
    // Qt's own glyph cache (the slide export's) are rasterised once and drawn as pictures
    // instead of being filled as outlines glyph by glyph; the cache keeps them for the next
    // draw (without one they are rasterised again, to the same pixels).
    void draw(QPainter &painter, const QPointF &origin, LargeGlyphCache *glyphs = nullptr) const;

    // What decides the pixels draw paints, wherever it draws: texts of different elements or
    // slides with equal forms draw alike.
    const std::shared_ptr<const TextForm> &form() const { return m_form; }

private:
    LaidOutText() = default;
    bool drawFromGlyphCache(QPainter &painter, const QPointF &origin,
                            LargeGlyphCache *glyphs) const;

    std::unique_ptr<QTextLayout> m_layout;
    // The glyphs of each line, for drawing from the glyph cache.
    std::vector<std::vector<QGlyphRun>> m_lineRuns;
    // Also what draw reads of the layout besides its lines.
    std::shared_ptr<const TextForm> m_form;
};

// A text view's layout, kept for the width it was last asked for: the canvas resizes blocks
// without building their views again. Safe to share between threads. It belongs to the view
// it was built for, so views of different owners never evict each other's layouts.
class TextLayoutCache final
{
public:
    TextLayoutCache(QString text, TextElementStyle style);

    const QString &text() const { return m_text; }
    const TextElementStyle &style() const { return m_style; }
    std::shared_ptr<const LaidOutText> layoutFor(double maxWidth,
                                                 InstalledFontFamilies *families = nullptr) const;

private:
    QString m_text;
    TextElementStyle m_style;
    mutable std::mutex m_mutex;
    mutable std::shared_ptr<const LaidOutText> m_last;
};

} // namespace tavrel
