#pragma once

#include "core/rendering/making_claims.h"

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QTransform>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

namespace tavrel {

struct TextForm;

// The blurred coverage of a shadow, one byte per pixel.
struct ShadowMask
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> alpha;
};

// Blurs the alpha channel of whatever was drawn into `coverage` (ARGB32 premultiplied is read
// fastest) with three box blurs per direction, close to a Gaussian of the given standard
// deviation in pixels. The area outside the image counts as transparent. Time grows with the
// image's area only, not with the deviation.
ShadowMask blurCoverage(const QImage &coverage, double sigma);

// Blurred masks of text shadows kept for the next paint that draws the same text into the same
// coverage and blurs it by the same deviation: a text that crosses several bands of an export
// frame is blurred once, and the slides of a deck repeat their texts. A mask found is neither
// drawn nor blurred again. Safe to share between threads: different masks are made at the same
// time, and a thread that needs a mask another is making waits for it. What it keeps stays
// within its budget, and a budget of 0 keeps nothing.
class BlurredMaskCache final
{
public:
    // What decides a coverage: the form of the text as laid out, drawn with its paragraph box's
    // corner at `origin` into a mask covering `region` (both slide units) at `resolution` mask
    // pixels per slide unit.
    struct Coverage
    {
        std::shared_ptr<const TextForm> text;
        QPointF origin;
        QRectF region;
        double resolution = 1.0;
    };

    explicit BlurredMaskCache(std::size_t budgetBytes = 0) : m_budgetBytes(budgetBytes) {}
    BlurredMaskCache(const BlurredMaskCache &) = delete;
    BlurredMaskCache &operator=(const BlurredMaskCache &) = delete;

    // blurCoverage of what `paint` draws for the coverage, kept or taken from what is kept.
    std::shared_ptr<const ShadowMask> get(const Coverage &coverage, double sigma,
                                          const std::function<QImage()> &paint);

    std::size_t count() const;

private:
    struct Key
    {
        Coverage coverage;
        double sigma;
        std::size_t hash;
        bool operator==(const Key &other) const;
    };
    struct Entry
    {
        Key key;
        std::shared_ptr<const ShadowMask> blurred;
    };

    const std::size_t m_budgetBytes;
    mutable std::mutex m_mutex;
    std::list<Entry> m_entries;
    MakingClaims<Key> m_making;
    std::size_t m_bytes = 0;
};

// The mask filled with the colour and resampled (bilinear) onto the device pixels of `target`,
// the rectangle the mask covers in device coordinates; only the device pixels within `bounds`
// are produced, so a wide blur costs no more than the device it lands on. The result's top-left
// pixel is at `origin`, the whole device pixel at or above and left of the target's corner (or
// the corner of `bounds`, whichever lies further in). Drawing it
// unscaled avoids Qt's transformed drawing, which hands small pictures to its thread pool.
// The image is written into `buffer`, which it does not own: it is valid while the buffer is
// neither changed nor destroyed (reusing one buffer spares the fresh pages of a large image).
QImage colorizeShadowOnto(const ShadowMask &mask, unsigned int argb, const QRectF &target,
                          const QRect &bounds, QPoint *origin, std::vector<std::uint32_t> &buffer);

// The same for any affine placement: `maskToDevice` maps mask pixel coordinates (0 to width, 0 to
// height) onto the device; only the device pixels within `bounds` are produced.
QImage colorizeShadowTransformed(const ShadowMask &mask, unsigned int argb,
                                 const QTransform &maskToDevice, const QRect &bounds,
                                 QPoint *origin, std::vector<std::uint32_t> &buffer);

// Shadows laid onto the device as colorizeShadowOnto and colorizeShadowTransformed make them,
// kept for the next paint that asks for the same shadow at the same place: the slides of a deck
// repeat their texts where they stood, and the export paints them one after the other. A shadow
// is the same one only for the same blurred mask (text, style and scale), colour, placement and
// bounds. Safe to share between threads; what it keeps stays within its budget, and a budget of
// 0 keeps nothing.
class PlacedShadowCache final
{
public:
    explicit PlacedShadowCache(std::size_t budgetBytes = 0) : m_budgetBytes(budgetBytes) {}
    PlacedShadowCache(const PlacedShadowCache &) = delete;
    PlacedShadowCache &operator=(const PlacedShadowCache &) = delete;

    // Where a shadow lands: the target rectangle of colorizeShadowOnto, or the transform of
    // colorizeShadowTransformed.
    struct Placement
    {
        bool transformed = false;
        std::array<double, 6> values{};
        QRect bounds;
        bool operator==(const Placement &) const = default;
    };
    static Placement onto(const QRectF &target, const QRect &bounds);
    static Placement transformed(const QTransform &maskToDevice, const QRect &bounds);

    // The shadow kept for these, or the one `make` gives (an image valid until the next call,
    // and its origin), kept when it fits. What is kept leaves out the clear rows and columns
    // around the shadow (all of it when it is clear), so it is meant to be drawn over the frame
    // (source over), where they change nothing. A thread that needs a shadow another is making
    // waits for it.
    QImage get(const ShadowMask &mask, unsigned int argb, const Placement &placement,
               QPoint *origin, const std::function<QImage(QPoint *)> &make);

    std::size_t bytes() const;
    std::size_t count() const;

private:
    struct Key
    {
        std::size_t hash;
        int width;
        int height;
        // The mask's own coverage while it is being made, else the kept copy.
        const std::vector<std::uint8_t> *alpha;
        unsigned int argb;
        Placement placement;
        bool operator==(const Key &other) const;
    };
    struct Entry
    {
        Key key;
        std::vector<std::uint8_t> alpha;
        QImage image;
        QPoint origin;
    };
    struct Made
    {
        QImage image;
        QPoint origin;
        bool keep = false;
    };

    const std::size_t m_budgetBytes;
    mutable std::mutex m_mutex;
    std::list<Entry> m_entries;
    MakingClaims<Key> m_making;
    std::size_t m_bytes = 0;
};

} // namespace tavrel
