#pragma once

#include "core/elements/layout_element_model.h"
#include "core/elements/simple_element_models.h"
#include "core/rendering/slide_image_source.h"
#include "core/slide_export/slide_file_names.h"
#include "core/slide_export/slide_image_export.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace tavrel::testing {

namespace fs = std::filesystem;

inline constexpr Argb kSlideRed = 0xffd02020;
inline constexpr Argb kBoxBlue = 0xff2040e0;

// A slide with a red background and, in its top-left quarter, a blue box.
inline SlideModel boxSlide(const std::string &uid, std::int64_t index, const std::string &name,
                           const SlideSizeModel &size = {})
{
    SlideModel slide;
    slide.uid = uid;
    slide.index = index;
    slide.name = name;
    slide.backgroundColor = kSlideRed;
    ShapeElementModel box;
    box.fill = kBoxBlue;
    box.lineWeight = 0.0;
    LayoutElementModel element;
    element.uid = ElementRef::fromString("box");
    element.width = double(size.width) / 2;
    element.height = double(size.height) / 2;
    element.child = box;
    slide.elements.insert(element.uid, element);
    return slide;
}

// An export of the slides in deck order at the export scale.
inline SlideExportRequest requestFor(const std::vector<SlideModel> &slides,
                                     const fs::path &directory,
                                     SlideOrientation orientation = SlideOrientation::landscape)
{
    SlideExportRequest request;
    request.player.slideSize = SlideSizeModel::standard().orientated(orientation);
    request.player.renderScale = kSlideExportRenderScale;
    request.player.renderSize = request.player.slideSize.toSize() * kSlideExportRenderScale;
    request.outputSize = request.player.slideSize.toSize().toSize();
    for (const SlideModel &slide : slides) {
        request.player.slides.insert(slide.uid, slide);
        request.jobs.push_back({slide.uid, slide.name, getSlideFileName(&slide)});
    }
    request.directory = directory;
    return request;
}

// Waits for the export without spinning the event loop (it needs none); false after a minute.
inline bool finishes(const QFuture<void> &future)
{
    QDeadlineTimer deadline(std::chrono::minutes(1));
    while (!future.isFinished()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
    return true;
}

inline std::set<std::string> filesIn(const fs::path &directory)
{
    std::set<std::string> names;
    for (const auto &entry : fs::directory_iterator(directory))
        names.insert(entry.path().filename().string());
    return names;
}

inline QByteArray bytesOf(const fs::path &file)
{
    QFile in(QString::fromStdString(file.string()));
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

inline void expectNear(QRgb actual, Argb expected, int tolerance = 12)
{
    EXPECT_NEAR(qRed(actual), int((expected >> 16) & 0xff), tolerance);
    EXPECT_NEAR(qGreen(actual), int((expected >> 8) & 0xff), tolerance);
    EXPECT_NEAR(qBlue(actual), int(expected & 0xff), tolerance);
}

} // namespace tavrel::testing
