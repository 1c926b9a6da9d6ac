/*
 * Builds the models that rendering tests start from, paints laid out blocks into images and
 * measures the resulting pixels. Cast gathers tracks, artists and assignments in one set of build
 * options, and FakeImageSource answers picture requests from memory; both have to be filled before
 * the code under test reads them. paintSlide draws on a fresh canvas, and inkBounds and
 * countPixels scan an image through near, so its tolerance rule decides what both of them report.
 */
#pragma once

#include "core/elements/layout_element_model.h"
#include "core/elements/multi_child_element_models.h"
#include "core/elements/simple_element_models.h"
#include "core/elements/text_element_models.h"
#include "core/models/actor_model.h"
#include "core/models/cast_change_model.h"
#include "core/models/track_model.h"
#include "core/rendering/element_builder.h"
#include "core/rendering/element_painter.h"
#include "core/rendering/slide_image_source.h"
#include "support/element_fixtures.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>

#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tavrel::testing {

// Alpha is the top byte, then red, green and blue, the order QColor::fromRgba expects; all five
// are opaque.
inline constexpr Argb kRed = 0xffff0000;
inline constexpr Argb kGreen = 0xff00ff00;
inline constexpr Argb kBlue = 0xff0000ff;
inline constexpr Argb kBlack = 0xff000000;
inline constexpr Argb kWhite = 0xffffffff;

inline ShapeElementModel shape(Argb fill, double lineWeight = 0.0, Argb lineColor = kBlack,
                               ShapeElementType type = ShapeElementType::square)
{
    ShapeElementModel model;
    model.type = type;
    model.fill = fill;
    model.lineColor = lineColor;
    model.lineWeight = lineWeight;
    return model;
}

inline TextElementModel text(const std::string &value, double fontSize = 48.0,
                             TextAlign alignment = TextAlign::center, Argb color = kBlack)
{
    TextElementModel model;
    model.text = value;
    model.style.fontSize = fontSize;
    model.style.alignment = alignment;
    model.style.color = color;
    return model;
}

inline GroupElementModel group(const std::vector<LayoutElementModel> &children)
{
    GroupElementModel model;
    model.children = mapOf(children);
    return model;
}

// Tracks, artists and a cast change to resolve slides through.
struct Cast
{
    ElementBuildOptions options;

    // Both entries share one ref, and the name index is keyed by the internal name, not the title.
    // Returning the object lets calls be chained.
    Cast &track(const std::string &uid, const std::string &title, const std::string &internal)
    {
        const TrackRef ref{uid};
        options.tracks.insert(ref, TrackModel{ref, title, internal});
        options.trackRefsByName.insert(internal, ref);
        return *this;
    }
    Cast &actor(const std::string &uid, const std::string &name, ImageRef headshot = {})
    {
        const ActorRef ref{uid};
        options.actors.insert(ref, ActorModel{ref, name, std::move(headshot), {}});
        return *this;
    }
    // Takes the uids given to track and actor, not names, and does not check that they were added.
    Cast &assign(const std::string &track, const std::string &actor)
    {
        if (!options.castChange)
            options.castChange = CastChangeModel{};
        // The update comes back as a value and has to be stored again. The cast change must exist
        // by now, hence the creation on first use above.
        options.castChange =
            options.castChange->withUpdatedAssignment(TrackRef{track}, ActorRef{actor});
        return *this;
    }
};

// Pictures by kind and uid; remembers what was asked for.
class FakeImageSource final : public SlideImageSource
{
public:
    void add(SlideImageKind kind, const std::string &uid, QImage image)
    {
        // Adding the same kind and uid again replaces the earlier picture.
        m_images[{kind, uid}] = std::move(image);
    }
    QImage loadImage(SlideImageKind kind, const ImageRef &ref) const override
    {
        // Recorded before the lookup, so a request that finds nothing counts too. Only the uid is
        // used, so refs that differ in extension alone get the same picture.
        m_requests.push_back({kind, ref.uid});
        const auto it = m_images.find({kind, ref.uid});
        return it == m_images.end() ? QImage() : it->second;
    }
    const std::vector<std::pair<SlideImageKind, std::string>> &requests() const
    {
        return m_requests;
    }

private:
    std::map<std::pair<SlideImageKind, std::string>, QImage> m_images;
    // Mutable because loadImage is const yet has to log its calls. No lock guards it, so requests
    // must not overlap between threads.
    mutable std::vector<std::pair<SlideImageKind, std::string>> m_requests;
};

inline QImage solidImage(int width, int height, Argb color)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor::fromRgba(color));
    return image;
}

inline QImage canvas(int width, int height, Argb background = kWhite)
{
    QImage image(width, height, QImage::Format_RGBA8888);
    // A new QImage holds uninitialised pixels, so the fill is what makes the background
    // dependable.
    image.fill(QColor::fromRgba(background));
    return image;
}

// Width and height are final pixels. The scale reaches the blocks only through the context; the
// painter itself is not scaled here.
inline QImage paintSlide(const LayoutBlockMap &blocks, int width, int height, double scale,
                         Argb background = kWhite,
                         std::optional<ImageFilterQuality> quality = std::nullopt)
{
    QImage image = canvas(width, height, background);
    QPainter painter(&image);
    PaintContext context;
    context.renderScale = RenderScale{scale};
    context.filterQuality = quality;
    paintBlocks(painter, blocks, context);
    // Ends painting before the image is handed out, so that no active painter still refers to it.
    painter.end();
    return image;
}

// Compares channel by channel, alpha included, and the tolerance is inclusive: against kRed with
// the default 8, a red of 247 passes and 246 does not.
inline bool near(QRgb actual, Argb expected, int tolerance = 8)
{
    const QColor a = QColor::fromRgba(actual);
    const QColor e = QColor::fromRgba(expected);
    return std::abs(a.red() - e.red()) <= tolerance &&
           std::abs(a.green() - e.green()) <= tolerance &&
           std::abs(a.blue() - e.blue()) <= tolerance &&
           std::abs(a.alpha() - e.alpha()) <= tolerance;
}

// Prints decimal channels with alpha last, so kRed reads rgba(255,0,0,255).
inline std::string describe(QRgb pixel)
{
    const QColor c = QColor::fromRgba(pixel);
    return "rgba(" + std::to_string(c.red()) + "," + std::to_string(c.green()) + "," +
           std::to_string(c.blue()) + "," + std::to_string(c.alpha()) + ")";
}

// The bounding box of the pixels that differ from the background by more than the tolerance;
// an empty rect when there are none.
inline QRect inkBounds(const QImage &image, Argb background = kWhite, int tolerance = 40)
{
    // Starts inside out, so the first differing pixel sets all four edges; right stays -1 if there
    // is none.
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!near(image.pixel(x, y), background, tolerance)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0)
        return {};
    // Both corners are inclusive: a single pixel at (3, 4) gives a rect of width and height 1.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

inline int countPixels(const QImage &image, Argb color, int tolerance = 8)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += near(image.pixel(x, y), color, tolerance) ? 1 : 0;
    return count;
}

// Null for a block without a child, so check the result before using it.
template <class T> const T *contentOf(const LayoutBlock &block)
{
    return block.child ? block.child->as<T>() : nullptr;
}

} // namespace tavrel::testing
