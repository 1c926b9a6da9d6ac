/*
 * Breaks styled text into lines in slide units, records the outcome as plain values and draws it
 * through a painter. LaidOutText::create picks a font, has QTextLayout break the lines, shifts
 * them for the alignment and only then copies the glyph runs into a TextForm. Drawing first tries
 * a cache of glyph images meant for large unrotated text, and hands the text to Qt when that route
 * declines. The caches guard their state with mutexes, and TextLayoutCache lays out with its mutex
 * released.
 */
#include "core/rendering/text_layout.h"

#include "core/font-loading/built_in_fonts.h"
#include "core/font-loading/font_loading.h"
#include "core/rendering/coverage_fill.h"
#include "core/rendering/making_claims.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>

namespace tavrel {

namespace {

// A device of 72 dots per inch, so that a font's point size is its pixel size: text is laid out
// with the font size in slide units exactly, whatever the screen's resolution.
class SlideUnitDevice final : public QPaintDevice
{
public:
    // The device only answers questions about metrics; nothing can be painted on it.
    QPaintEngine *paintEngine() const override { return nullptr; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 72;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt expects this ratio as an integer multiplied by its fixed scale, so the scale
            // itself stands for a ratio of 1.
            return static_cast<int>(devicePixelRatioFScale());
        case PdmDepth:
            return 32;
        default:
            return 1;
        }
    }
};

const SlideUnitDevice &slideUnitDevice()
{
    static const SlideUnitDevice device;
    return device;
}

bool isHardBreak(QChar c)
{
    return c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// QTextLayout only breaks at U+2028.
QString withLineSeparators(QString text)
{
    // The pair has to go first: replaced one by one, its two characters would give two breaks and
    // an empty line between them.
    text.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    text.replace(QLatin1Char('\r'), QChar::LineSeparator);
    text.replace(QChar::ParagraphSeparator, QChar::LineSeparator);
    return text;
}

// Qt fills glyphs larger than this many pixels as outlines on every draw.
constexpr double kQtCachedGlyphLimit = 64.0;
// Larger glyphs are rare enough to be filled as outlines.
constexpr double kLargestCachedGlyph = 1024.0;
// Glyphs are cached at quarter-pixel positions across, so one glyph at one scale and colour has at
// most four images, for phases 0 to 3.
constexpr int kSubpixelSteps = 4;

// A face as its form says, whichever thread's font engine it comes from.
TextForm::Face faceOf(const QRawFont &font)
{
    TextForm::Face face;
    face.family = font.familyName();
    face.style = font.styleName();
    face.pixelSize = font.pixelSize();
    face.weight = font.weight();
    face.slant = int(font.style());
    face.hinting = int(font.hintingPreference());
    // The head table carries the font file's own checksum and revision, which tells apart faces
    // that share a family and style name.
    face.head = font.fontTable("head");
    face.hash = qHashMulti(0, face.family, face.style, face.pixelSize, face.weight, face.slant,
                           face.hinting, face.head);
    return face;
}

// Plain values only, as the keys kept outlive the threads whose fonts drew them.
struct GlyphKey
{
    std::shared_ptr<const TextForm::Face> face;
    quint32 glyph = 0;
    // Device pixels per slide unit, compared exactly: a slightly different zoom makes its own
    // images.
    double scale = 0.0;
    int phase = 0;
    QRgb color = 0;

    bool operator==(const GlyphKey &other) const
    {
        // The cheap fields are compared first, and two pointers to the same face spare the
        // comparison of names and tables. Equal faces from separate layouts are different objects,
        // so the values have to be compared as well.
        return glyph == other.glyph && scale == other.scale && phase == other.phase &&
               color == other.color && (face == other.face || *face == *other.face);
    }
};

struct GlyphKeyHash
{
    std::size_t operator()(const GlyphKey &key) const
    {
        // The face's hash was computed once in faceOf, so a lookup does not hash its strings and
        // table again.
        std::size_t hash = key.face->hash;
        hash = hash * 31 + key.glyph;
        hash = hash * 31 + std::hash<double>()(key.scale);
        hash = hash * 31 + static_cast<std::size_t>(key.phase);
        return hash * 31 + key.color;
    }
};

struct GlyphImage
{
    QImage image;
    // From the glyph's origin on the baseline to the image's top-left corner, device pixels.
    QPoint offset;
    // A glyph without an outline that still covers pixels (colour emoji, bitmap faces).
    bool outlineless = false;
};

// Qt leaves the subpixel shift of the last glyph it rasterised on the thread's FreeType face,
// and the outlines it reads afterwards carry it: up to 1/64 pixel at the font's size, 1/16 once
// drawn four times larger. Without this the pixels of large text would depend on what the thread
// drew before. Qt keeps no glyphs for a projective transform, so this one is rasterised anew,
// unshifted, which clears the shift.
void clearLeftoverGlyphShift(const QRawFont &font, quint32 glyph)
{
    // The 1e-9 is too small to matter for the shape but above the 1e-12 that QTransform treats as
    // zero, so the transform still counts as projective.
    static const QTransform uncached(1.0, 0.0, 1e-9, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0);
    font.alphaMapForGlyph(glyph, QRawFont::PixelAntialiasing, uncached);
}

// Fills the glyph's outline at the key's scale and phase. The outline comes in slide units,
// because the font was laid out with its size in them, and the result is in device pixels around
// the glyph's origin.
GlyphImage rasterise(const QRawFont &font, const GlyphKey &key)
{
    clearLeftoverGlyphShift(font, key.glyph);
    QTransform transform;
    // QTransform applies the later call first, so the outline is scaled and then shifted, and the
    // shift is in device pixels: phase 3 moves it by 0.75 pixel at any scale.
    transform.translate(static_cast<double>(key.phase) / kSubpixelSteps, 0.0);
    transform.scale(key.scale, key.scale);
    QPainterPath path = transform.map(font.pathForGlyph(key.glyph));
    // As font rasterisers do: a glyph may draw a letter as overlapping contours.
    path.setFillRule(Qt::WindingFill);
    // Rounded outwards with one pixel to spare on each side, so that antialiased edges are not cut
    // off.
    const QRect box = path.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1);
    if (path.isEmpty() || box.isEmpty()) {
        GlyphImage none;
        // A space has neither outline nor extent and counts as an empty glyph. A colour emoji has
        // an extent but no outline, and its flag makes drawFromGlyphCache give the whole text to
        // Qt.
        none.outlineless = !font.boundingRect(key.glyph).isEmpty();
        return none;
    }
    QImage image(box.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Moves the box's corner to pixel (0, 0); the offset returned below undoes this when the image
    // is placed.
    painter.translate(-box.topLeft());
    painter.fillPath(path, QColor::fromRgba(key.color));
    painter.end();
    return {image, box.topLeft(), false};
}

} // namespace

// Qt emits fontDatabaseChanged with its font database locked, and a worker asking Qt about a
// family waits for that lock: the answers' lock is never held while Qt is called.
struct InstalledFontFamilies::Known
{
    std::mutex mutex;
    std::map<QString, bool> answers;
    // Counts the times the answers were forgotten, so that an answer Qt gave before a change
    // is not kept after it.
    std::uint64_t generation = 0;
    // Valid once a thread has connected; guarded by the mutex, as are the answers and the
    // generation.
    QMetaObject::Connection forget;
    std::atomic<bool> watching{false};
};

InstalledFontFamilies::InstalledFontFamilies() : m_known(std::make_shared<Known>()) {}

InstalledFontFamilies::~InstalledFontFamilies()
{
    QMetaObject::Connection forget;
    {
        // The connection is taken out under the lock but cut after it is released, since
        // disconnect is a call into Qt.
        std::lock_guard lock(m_known->mutex);
        forget = std::exchange(m_known->forget, {});
    }
    QObject::disconnect(forget);
}

void InstalledFontFamilies::watchFontChanges()
{
    // Once a connection is stored, this check spares later calls the mutex. Without an application
    // object there is nothing to connect to, so the next call tries again.
    if (m_known->watching.load(std::memory_order_acquire) || !qGuiApp)
        return;
    QMetaObject::Connection made =
        QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp,
                         [weak = std::weak_ptr<Known>(m_known)] {
                             // The connection holds the state only weakly, so a signal that
                             // arrives while the owner is being destroyed finds either live state
                             // or nothing.
                             if (const std::shared_ptr<Known> known = weak.lock()) {
                                 std::lock_guard forgetting(known->mutex);
                                 known->answers.clear();
                                 ++known->generation;
                             }
                         });
    bool kept = false;
    {
        std::lock_guard lock(m_known->mutex);
        // Several threads may have connected by now, as connecting happens outside the lock. The
        // first one here keeps its connection and the others cut theirs, which leaves one.
        if (!m_known->forget) {
            m_known->forget = made;
            kept = true;
        }
    }
    if (kept)
        m_known->watching.store(true, std::memory_order_release);
    else
        QObject::disconnect(made); // another thread connected first
}

// Answers from the map when it can, else asks Qt with the mutex released. Two threads may ask
// about the same family at once; the second emplace then changes nothing.
bool InstalledFontFamilies::has(const QString &family)
{
    // Comes before the lookup, so that a font change after an answer is stored also clears it.
    watchFontChanges();
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(m_known->mutex);
        const auto it = m_known->answers.find(family);
        if (it != m_known->answers.end())
            return it->second;
        // Read under the same lock as the failed lookup and before Qt is asked. If it was 4 here
        // and a font change makes it 5 meanwhile, the answer is returned but not stored.
        generation = m_known->generation;
    }
    const bool installed = QFontDatabase::hasFamily(family);
    std::lock_guard lock(m_known->mutex);
    if (m_known->generation == generation)
        m_known->answers.emplace(family, installed);
    return installed;
}

struct LargeGlyphCache::Glyphs
{
    using Waiting = MakingClaims<GlyphKey>::Waiting;

    // Rasterised by one thread; the others wait for it, or with Waiting::leave get null and
    // rasterise other glyphs meanwhile.
    std::shared_ptr<const GlyphImage> get(const QRawFont &font, const GlyphKey &key,
                                          std::size_t budgetBytes, Waiting waiting)
    {
        using Kept = std::optional<std::shared_ptr<const GlyphImage>>;
        std::unique_lock lock(mutex);
        return making
            .get(
                lock, key,
                [&]() -> Kept {
                    const auto it = glyphs.find(key);
                    if (it == glyphs.end())
                        return std::nullopt;
                    return it->second;
                },
                [&] { return std::make_shared<const GlyphImage>(rasterise(font, key)); },
                [&](std::shared_ptr<const GlyphImage> glyph) -> Kept {
                    const auto size = static_cast<std::size_t>(glyph->image.sizeInBytes());
                    // When the new glyph does not fit, the cache is emptied rather than trimmed:
                    // with a budget of 100 bytes, 80 held and 30 to add, all go and the count
                    // becomes 30. Draws still holding a dropped glyph keep it alive through their
                    // shared pointer.
                    if (bytes + size > budgetBytes) {
                        glyphs.clear();
                        bytes = 0;
                    }
                    bytes += size;
                    glyphs.emplace(key, glyph);
                    return glyph;
                },
                waiting)
            .value_or(nullptr);
    }

    // Guards the map, the claims and the byte count together.
    mutable std::mutex mutex;
    std::unordered_map<GlyphKey, std::shared_ptr<const GlyphImage>, GlyphKeyHash> glyphs;
    MakingClaims<GlyphKey> making;
    // Pixel bytes of the images in the map; keys and bookkeeping are not counted.
    std::size_t bytes = 0;
};

LargeGlyphCache::LargeGlyphCache(std::size_t budgetBytes)
    : m_budgetBytes(budgetBytes), m_glyphs(std::make_unique<Glyphs>())
{}

// Defined where Glyphs is complete, as deleting it through the smart pointer requires.
LargeGlyphCache::~LargeGlyphCache() = default;

std::size_t LargeGlyphCache::bytes() const
{
    std::lock_guard lock(m_glyphs->mutex);
    return m_glyphs->bytes;
}

std::size_t LargeGlyphCache::count() const
{
    std::lock_guard lock(m_glyphs->mutex);
    return m_glyphs->glyphs.size();
}

// A built-in family is registered on first use, before Qt is asked whether it has it.
QString resolveFontFamily(const std::string &family, InstalledFontFamilies *families)
{
    // The order sets the precedence: a registered font wins over a built-in or installed one of
    // the same name, and the fallback family is used when none matches.
    if (auto face = FontLoading::registeredFace(family))
        return face->family;
    const QString name = QString::fromStdString(family);
    if (std::optional<QString> builtIn = builtInFaceFamily(name))
        return *builtIn;
    if (!name.isEmpty() && (families ? families->has(name) : QFontDatabase::hasFamily(name)))
        return name;
    return QString::fromLatin1(kFallbackFontFamily);
}

QFont slideFont(const TextElementStyle &style, InstalledFontFamilies *families)
{
    QFont font;
    font.setFamilies({resolveFontFamily(style.fontFamily, families)});
    // A style name overrides weight and slant in Qt's font matching, so setting it for bold or
    // italic text would keep the plain face.
    if (!style.bold && !style.italics) {
        // A show font registered from a single face keeps that face.
        if (auto face = FontLoading::registeredFace(style.fontFamily);
            face && !face->styleName.isEmpty())
            font.setStyleName(face->styleName);
    }
    // For a size that is zero, negative or not finite, QFont's default size stays.
    if (std::isfinite(style.fontSize) && style.fontSize > 0.0)
        font.setPointSizeF(style.fontSize);
    font.setWeight(style.bold ? QFont::Bold : QFont::Normal);
    font.setItalic(style.italics);
    font.setUnderline(style.underline);
    font.setKerning(true);
    // Hinted advances depend on the pixel size; unhinted ones scale evenly, so lines broken in
    // slide units still fit when drawn larger.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::ForceOutline));
    return font;
}

TextStyle asTextStyle(const TextElementStyle &style, double renderScale,
                      InstalledFontFamilies *families)
{
    TextElementStyle scaled = style;
    scaled.fontSize = style.fontSize * renderScale;
    TextStyle result;
    result.font = slideFont(scaled, families);
    result.color = style.color;
    // An offset in either direction makes a shadow; with both at 0 there is none, whatever the
    // blur radius. At a render scale of 2, an offset of 3 and a blur of 4 become 6 and 8, in step
    // with the font.
    if (style.shadowXOffset != 0.0 || style.shadowYOffset != 0.0)
        result.shadow = TextShadow{
            style.shadowColor,
            QPointF(style.shadowXOffset * renderScale, style.shadowYOffset * renderScale),
            style.shadowBlurRadius * renderScale};
    return result;
}

QPointF alignTextInBox(TextAlign alignment, const QSizeF &box, const QSizeF &text)
{
    double x = 0.0;
    switch (alignment) {
    case TextAlign::left:
    case TextAlign::start:
        break;
    case TextAlign::right:
    case TextAlign::end:
        // Negative when the text is wider than the box: 140 in a box of 100 gives -40 here and -20
        // when centred, so it sticks out to the left or on both sides.
        x = box.width() - text.width();
        break;
    case TextAlign::center:
    case TextAlign::justify:
        x = (box.width() - text.width()) / 2.0;
        break;
    }
    // Text that is too tall starts at the top and overflows downwards; otherwise it is centred, so
    // 60 in a box of 100 starts at 20.
    const double y = text.height() > box.height() ? 0.0 : (box.height() - text.height()) / 2.0;
    return QPointF(x, y);
}

LaidOutText::~LaidOutText() = default;

// Works in passes whose order matters: the lines are broken, the block's width follows from them,
// each line is shifted within that width, and the glyph positions are read last.
std::shared_ptr<const LaidOutText> LaidOutText::create(const QString &text,
                                                       const TextElementStyle &style,
                                                       double maxWidth,
                                                       InstalledFontFamilies *families)
{
    std::shared_ptr<LaidOutText> result(new LaidOutText);
    auto form = std::make_shared<TextForm>();
    form->maxWidth = std::isfinite(maxWidth) ? std::max(0.0, maxWidth) : 0.0;
    const QString prepared = withLineSeparators(text);
    result->m_layout =
        std::make_unique<QTextLayout>(prepared, slideFont(style, families), &slideUnitDevice());
    QTextLayout &layout = *result->m_layout;

    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    option.setTextDirection(Qt::LeftToRight);
    // Only justified text is left to Qt. The other alignments are done by hand below, because they
    // refer to the block's final width, unknown until all lines are broken.
    option.setAlignment(style.alignment == TextAlign::justify ? Qt::AlignJustify : Qt::AlignLeft);
    layout.setTextOption(option);
    // Without this QTextLayout drops most of its shaping work at endLayout and would repeat it for
    // the glyph runs and each draw.
    layout.setCacheEnabled(true);

    // Every line takes at least one character, so this ends; the cap guards against a layout
    // engine that does not.
    const int maxLines = static_cast<int>(prepared.size()) + 2;
    double y = 0.0;
    double longest = 0.0;
    bool wrapped = false;
    layout.beginLayout();
    for (int count = 0; count < maxLines; ++count) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(form->maxWidth);
        line.setPosition(QPointF(0.0, y));
        y += line.height();
        longest = std::max(longest, line.naturalTextWidth());
        const int end = line.textStart() + line.textLength();
        // A line that stops before the end of the text, and not at a hard break, was broken for
        // lack of width. The separator belongs to the line it ends: in "AB", break, "CD" the first
        // line ends at 3 and the character at 2 is the break, so nothing wrapped.
        if (end < prepared.size() && !isHardBreak(prepared.at(end - 1)))
            wrapped = true;
    }
    layout.endLayout();

    form->fontSize = style.fontSize;
    // Wrapped text takes the whole width offered, unwrapped text only its longest line. With 500
    // offered and a longest line of 320, the width is 500 or 320.
    const double width = wrapped ? form->maxWidth : std::min(longest, form->maxWidth);
    form->width = width;
    form->height = y;
    form->longestLine = longest;
    for (int i = 0; i < layout.lineCount(); ++i) {
        QTextLine line = layout.lineAt(i);
        // In a block 320 wide, a line of 200 has a slack of 120: right alignment starts it at 120,
        // centring at 60.
        const double slack = width - line.naturalTextWidth();
        double x = 0.0;
        switch (style.alignment) {
        case TextAlign::right:
        case TextAlign::end:
            x = slack;
            break;
        case TextAlign::center:
            x = slack / 2.0;
            break;
        case TextAlign::left:
        case TextAlign::start:
        case TextAlign::justify:
            break;
        }
        line.setPosition(QPointF(x, line.y()));
    }
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const QList<QGlyphRun> runs = line.glyphRuns();
        // Filled in step with the form's lines and runs, since drawFromGlyphCache uses the same
        // two indexes for both.
        result->m_lineRuns.emplace_back(runs.begin(), runs.end());
        TextForm::Line &formLine = form->lines.emplace_back();
        formLine.start = line.textStart();
        formLine.length = line.textLength();
        formLine.x = line.x();
        formLine.y = line.y();
        for (const QGlyphRun &run : runs) {
            TextForm::Run &formRun = formLine.runs.emplace_back();
            // Copied into plain values, as the QRawFont belongs to this thread's font engine while
            // the form may be shared and kept.
            formRun.face = std::make_shared<const TextForm::Face>(faceOf(run.rawFont()));
            const QList<quint32> indexes = run.glyphIndexes();
            formRun.glyphs.assign(indexes.begin(), indexes.end());
            for (const QPointF &position : run.positions()) {
                formRun.positions.push_back(position.x());
                formRun.positions.push_back(position.y());
            }
            formRun.flags = int(run.flags());
        }
        // A face Qt makes bold or slanted itself has outlines that lack it.
        for (const QGlyphRun &run : runs) {
            const QRawFont font = run.rawFont();
            // One such run marks the whole text, and drawFromGlyphCache then leaves all of it to
            // Qt.
            if ((style.bold && font.weight() < QFont::DemiBold) ||
                (style.italics && font.style() == QFont::StyleNormal))
                form->syntheticFace = true;
        }
    }
    // Where Qt puts the underline when it draws the text itself: the offset rounded up and half
    // a unit lower, but within the descent.
    const QFontMetricsF metrics(layout.font());
    form->underline = style.underline;
    // With an underline offset of 3.2 this gives 4.5. A descent of 10 leaves that alone, while a
    // descent of 4 pulls it up to 3.5.
    double underline = std::ceil(metrics.underlinePos()) + 0.5;
    if (metrics.underlinePos() <= metrics.descent())
        underline = std::min(underline, metrics.descent() - 0.5);
    form->underlinePosition = underline;
    form->lineThickness = metrics.lineWidth();
    form->text = prepared;
    form->font = layout.font().key();
    result->m_form = std::move(form);
    return result;
}

std::vector<QString> LaidOutText::lineTexts() const
{
    std::vector<QString> lines;
    const QString &text = m_layout->text();
    for (int i = 0; i < m_layout->lineCount(); ++i) {
        const QTextLine line = m_layout->lineAt(i);
        QString part = text.mid(line.textStart(), line.textLength());
        // A line's length includes the separator that ended it, which is not part of the visible
        // text.
        while (!part.isEmpty() && isHardBreak(part.back()))
            part.chop(1);
        lines.push_back(part);
    }
    return lines;
}

std::vector<LaidOutText::LinePlace> LaidOutText::linePlaces() const
{
    std::vector<LinePlace> places;
    places.reserve(static_cast<std::size_t>(m_layout->lineCount()));
    for (int i = 0; i < m_layout->lineCount(); ++i) {
        const QTextLine line = m_layout->lineAt(i);
        // Start and length count in the prepared text, where a carriage return with its line feed
        // is a single character.
        places.push_back({line.textStart(), line.textLength(), line.position(), line.height()});
    }
    return places;
}

int LaidOutText::lineCount() const
{
    return m_layout->lineCount();
}

// A false result from the cached route means nothing has been painted yet, so Qt can draw the
// whole text without doubling glyphs.
void LaidOutText::draw(QPainter &painter, const QPointF &origin, LargeGlyphCache *glyphs) const
{
    if (drawFromGlyphCache(painter, origin, glyphs))
        return;
    // Qt fills glyphs this large as outlines, which must not carry a shift left on the face.
    if (m_form->fontSize * std::sqrt(std::abs(painter.deviceTransform().determinant())) >
        kQtCachedGlyphLimit) {
        // Runs of one font share its face: once cleared, it stays so until Qt draws.
        QRawFont cleared;
        for (const std::vector<QGlyphRun> &line : m_lineRuns) {
            for (const QGlyphRun &run : line) {
                const QList<quint32> indexes = run.glyphIndexes();
                QRawFont font = run.rawFont();
                if (indexes.isEmpty() || (cleared.isValid() && font == cleared))
                    continue;
                // One glyph is enough, because the shift sits on the face and not on the glyph.
                clearLeftoverGlyphShift(font, indexes.front());
                cleared = std::move(font);
            }
        }
    }
    m_layout->draw(&painter, origin);
}

bool TextForm::Run::operator==(const Run &other) const
{
    // Compares the faces themselves and not the pointers, as each layout creates its own face
    // objects.
    return *face == *other.face && glyphs == other.glyphs && positions == other.positions &&
           flags == other.flags;
}

// Collects all glyph images before it paints, so that it can still decline at any point up to
// then. Only translation with one positive scale for both axes is accepted; rotated, mirrored or
// stretched text is left to Qt.
bool LaidOutText::drawFromGlyphCache(QPainter &painter, const QPointF &origin,
                                     LargeGlyphCache *glyphs) const
{
    const QTransform device = painter.deviceTransform();
    const double scale = device.m11();
    if (m_form->syntheticFace || device.type() > QTransform::TxScale || scale <= 0.0 ||
        device.m22() != scale)
        return false;
    const double pixels = m_form->fontSize * scale;
    // Written as a negation so that a NaN size is declined too. A font of 40 at scale 1.5 is 60
    // pixels and left to Qt; at scale 2 it is 80 and drawn here.
    if (!(pixels > kQtCachedGlyphLimit) || pixels > kLargestCachedGlyph)
        return false;
    const QRgb color = painter.pen().color().rgba();
    // Without a cache the glyphs are kept for this draw only.
    std::optional<LargeGlyphCache> once;
    LargeGlyphCache &cache = glyphs ? *glyphs : once.emplace();
    struct Placed
    {
        std::shared_ptr<const GlyphImage> glyph;
        QPoint at;
        // Taken once the others are placed when another thread rasterises it.
        std::optional<GlyphKey> left;
        // Set only together with the key, for rasterising the glyph in the second pass.
        QRawFont font;
    };
    std::vector<Placed> placed;
    // Each line's glyph span, for its underline: left, right, baseline.
    std::vector<std::array<double, 3>> spans;
    for (std::size_t l = 0; l < m_lineRuns.size(); ++l) {
        // Starts inside out, so the first glyph sets both ends, and a line without glyphs fails
        // the check below and gets no underline.
        std::array<double, 3> span{std::numeric_limits<double>::max(),
                                   std::numeric_limits<double>::lowest(), 0.0};
        for (std::size_t r = 0; r < m_lineRuns[l].size(); ++r) {
            const QGlyphRun &run = m_lineRuns[l][r];
            const QRawFont font = run.rawFont();
            const std::shared_ptr<const TextForm::Face> &face = m_form->lines[l].runs[r].face;
            const QList<quint32> indexes = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            const QList<QPointF> advances = font.advancesForGlyphIndexes(indexes);
            for (qsizetype i = 0; i < indexes.size() && i < positions.size(); ++i) {
                span[0] = std::min(span[0], positions[i].x());
                span[1] = std::max(span[1], positions[i].x() + advances.value(i).x());
                span[2] = positions[i].y();
                const QPointF at = device.map(origin + positions[i]);
                double whole = std::floor(at.x());
                int phase = static_cast<int>(std::lround((at.x() - whole) * kSubpixelSteps));
                // Rounding can reach the next pixel: at x = 12.9 the fraction gives 3.6, rounded
                // to 4, so the glyph goes to pixel 13 with phase 0. At 12.3 it gives 1.2, so pixel
                // 12 with phase 1.
                if (phase == kSubpixelSteps) {
                    whole += 1.0;
                    phase = 0;
                }
                GlyphKey key{face, indexes[i], scale, phase, color};
                auto glyph = cache.m_glyphs->get(font, key, cache.m_budgetBytes,
                                                 LargeGlyphCache::Glyphs::Waiting::leave);
                // Left to Qt, which draws such glyphs itself.
                if (glyph && glyph->outlineless)
                    return false;
                // Vertically the baseline is rounded to a whole pixel; only the horizontal
                // position has phases.
                const QPoint corner(static_cast<int>(whole), static_cast<int>(std::lround(at.y())));
                // A null result is a glyph another thread is rasterising, noted for the second
                // pass. Spaces have a null image and are dropped, though they have already widened
                // the underline's span.
                if (!glyph)
                    placed.push_back({nullptr, corner, std::move(key), font});
                else if (!glyph->image.isNull())
                    placed.push_back({std::move(glyph), corner, std::nullopt, {}});
            }
        }
        if (span[1] > span[0])
            spans.push_back(span);
    }
    for (Placed &glyph : placed) {
        if (!glyph.left)
            continue;
        // Waiting starts only after this thread has rasterised what it could, so threads drawing
        // the same text share the work.
        glyph.glyph = cache.m_glyphs->get(glyph.font, *glyph.left, cache.m_budgetBytes,
                                          LargeGlyphCache::Glyphs::Waiting::wait);
        if (glyph.glyph->outlineless)
            return false;
    }

    painter.save();
    useDevicePixels(painter);
    for (const Placed &glyph : placed) {
        // Glyphs from the second pass were not checked for an empty image when they were noted.
        if (!glyph.glyph->image.isNull())
            painter.drawImage(glyph.at + glyph.glyph->offset, glyph.glyph->image);
    }
    if (m_form->underline) {
        // At least one device pixel thick: at scale 2 a thickness of 0.3 is raised to 0.5 slide
        // units.
        const double thickness = std::max(m_form->lineThickness, 1.0 / scale);
        for (const auto &[left, right, baseline] : spans) {
            const QRectF line(origin.x() + left,
                              origin.y() + baseline + m_form->underlinePosition - thickness / 2.0,
                              right - left, thickness);
            // Mapped with the transform taken at the start, since the painter now works in device
            // pixels.
            painter.fillRect(device.mapRect(line), QColor::fromRgba(color));
        }
    }
    painter.restore();
    return true;
}

TextLayoutCache::TextLayoutCache(QString text, TextElementStyle style)
    : m_text(std::move(text)), m_style(std::move(style))
{}

// Remembers only the layout for the last width asked for; callers holding an earlier one keep it
// through their shared pointer.
std::shared_ptr<const LaidOutText> TextLayoutCache::layoutFor(double maxWidth,
                                                              InstalledFontFamilies *families) const
{
    // The same clamping as in create, so the comparison below matches what the layout stored; a
    // NaN would never compare equal.
    const double width = std::isfinite(maxWidth) ? std::max(0.0, maxWidth) : 0.0;
    {
        std::lock_guard lock(m_mutex);
        if (m_last && m_last->maxWidth() == width)
            return m_last;
    }
    // Done without the lock, so a slow layout does not block other callers. Two threads may both
    // lay out the text, and the one that finishes last is remembered.
    auto laidOut = LaidOutText::create(m_text, m_style, width, families);
    std::lock_guard lock(m_mutex);
    m_last = laidOut;
    return laidOut;
}

} // namespace tavrel
