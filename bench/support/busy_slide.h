#pragma once

#include "core/rendering/player.h"
#include "core/rendering/slide_image_source.h"

#include <QImage>

#include <map>
#include <string>
#include <utility>

// A busy slide for the rendering and export benchmarks: 40 elements (texts with blurred shadows,
// headshots with photos, a container of 12 trios, shapes, pictures) on a background picture.
namespace tavrel::bench {

class MemoryImages final : public SlideImageSource
{
public:
    void add(SlideImageKind kind, const std::string &uid, QImage image)
    {
        m_images[{kind, uid}] = std::move(image);
    }
    QImage loadImage(SlideImageKind kind, const ImageRef &ref) const override
    {
        const auto it = m_images.find({kind, ref.uid});
        return it == m_images.end() ? QImage() : it->second;
    }

private:
    std::map<std::pair<SlideImageKind, std::string>, QImage> m_images;
};

struct BusySlide
{
    Player player;
    MemoryImages images;
};

// The player holds the slide "busy" as its current slide, at scale 1.
BusySlide makeBusySlide();
// Built once.
const BusySlide &busySlide();

} // namespace tavrel::bench
