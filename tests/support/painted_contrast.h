#pragma once

// Contrast measured on what widgets paint: the text against the colour around it, and a state
// change (the focus arriving) against what it replaced.
#include "core/theme/contrast.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QRgb>

#include <algorithm>
#include <map>

namespace tavrel::testing {

// The colour most pixels of the area have: what a text or a mark is painted on.
inline QColor dominantColor(const QImage &image, const QRect &area)
{
    std::map<QRgb, int> counts;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000u];
    const auto most =
        std::max_element(counts.begin(), counts.end(),
                         [](const auto &a, const auto &b) { return a.second < b.second; });
    return most == counts.end() ? QColor() : QColor::fromRgb(most->first);
}

// The most contrasting pixel of the area against the background: what the eye finds of a text.
inline double strongestContrastAgainst(const QImage &image, const QRect &area,
                                       const QColor &background)
{
    double strongest = 1.0;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            strongest =
                std::max(strongest, theme::contrastRatio(image.pixelColor(x, y), background));
    return strongest;
}

// A text's contrast against the colour it stands on, both read from the painted area.
inline double paintedTextContrast(const QImage &image, const QRect &area)
{
    return strongestContrastAgainst(image, area, dominantColor(image, area));
}

// The strongest change between the same pixel of two grabs of one size: how well a focus ring
// shows against what it is drawn over.
inline double strongestChange(const QImage &before, const QImage &after, const QRect &area)
{
    double strongest = 1.0;
    const QRect inside = area & before.rect() & after.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            strongest = std::max(
                strongest, theme::contrastRatio(after.pixelColor(x, y), before.pixelColor(x, y)));
    return strongest;
}

} // namespace tavrel::testing
