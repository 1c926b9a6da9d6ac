/*
 * Supplies the pieces of the busy slide: generated pictures, a shadowed text style, a row of
 * headshots with shapes, and the container of trios. Everything is computed from sizes, seeds and
 * loop indexes, so the result does not vary between runs. The elements name tracks 0 to 19 by uid
 * only, and the player that shows them has to hold those tracks.
 */
#include "bench/support/busy_slide_parts.h"

#include "core/elements/simple_element_models.h"

#include <string>

namespace tavrel::bench {

QImage picture(int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        // The cast relies on Format_RGB32, which stores a pixel in 32 bits as QRgb does.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // A cheap hash instead of a random generator. The product wraps as unsigned, the shift
            // keeps its top 6 bits and the mask leaves 0 to 15: x 1, y 0, seed 0 gives 4.
            const int noise = ((x * 7 + y * 13 + seed * 31) * 2654435761u >> 26) & 15;
            // The masks wrap instead of clamping, so a channel can jump from bright to dark: at
            // the right edge of a 600 wide picture red is 254, and noise 15 makes it 269, which
            // wraps to 13.
            line[x] = qRgb((x * 255 / width + noise) & 255, (y * 255 / height + seed * 40) & 255,
                           (128 + noise * 4 + seed * 17) & 255);
        }
    }
    return image;
}

TextElementStyle shadowed(double fontSize, double blur)
{
    TextElementStyle style;
    style.fontSize = fontSize;
    style.color = 0xffffffff;
    style.bold = true;
    style.shadowColor = 0xcc000000;
    style.shadowXOffset = 3.0;
    style.shadowYOffset = 4.0;
    style.shadowBlurRadius = blur;
    return style;
}

void addHeadshotsAndShapes(const std::function<void(LayoutElementModel)> &add)
{
    // The last headshot starts at x 1650 and ends at 1850, inside a slide 1920 wide.
    for (int i = 0; i < 8; ++i)
        add(element("headshot-" + std::to_string(i),
                    HeadshotElementModel{TrackRef{"track-" + std::to_string(12 + i)}}, 40 + i * 230,
                    640, 200, 260));
    for (int i = 0; i < 6; ++i) {
        ShapeElementModel shape;
        shape.type = i % 2 ? ShapeElementType::circle : ShapeElementType::square;
        shape.fill = 0x80224488;
        shape.lineColor = 0xffffffff;
        shape.lineWeight = 4;
        add(element("shape-" + std::to_string(i), shape, 30 + i * 310, 300, 280, 20 + i * 10));
    }
}

ContainerElementModel castTrios(bool italicRoles)
{
    ContainerElementModel container;
    container.wrapEnabled = true;
    for (int i = 0; i < 12; ++i) {
        // The paths start with "cast/" because makeBusySlide adds this container under the uid
        // "cast"; the two must change together.
        const std::string trio = "cast/trio-" + std::to_string(i);
        const TrackRef track{"track-" + std::to_string(i)};
        GroupElementModel group;
        // In a trio 220 wide and 300 high, the photo is centred with 20 on both sides, the name
        // covers y 225 to 265 and the role 265 to 295.
        group.children.insert(
            ElementRef::fromString(trio + "/photo"),
            element(trio + "/photo", HeadshotElementModel{track}, 20, 0, 180, 220));
        ActorElementModel name(track, 0xffffffff);
        name.style = shadowed(26, 6);
        group.children.insert(ElementRef::fromString(trio + "/name"),
                              element(trio + "/name", name, 0, 225, 220, 40));
        TrackElementModel role(track, 0xffdddddd);
        role.style.fontSize = 20;
        if (italicRoles)
            role.style.italics = true;
        group.children.insert(ElementRef::fromString(trio + "/role"),
                              element(trio + "/role", role, 0, 265, 220, 30));
        container.children.insert(ElementRef::fromString(trio),
                                  element(trio, group, 0, 0, 220, 300));
    }
    return container;
}

} // namespace tavrel::bench
