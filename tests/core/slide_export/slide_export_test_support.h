/*
 * Builds export requests out of plain slides and waits for the futures the export hands back. A
 * test takes the request, changes a field where it needs to, starts the export and polls its
 * future to the end.
 */
#pragma once

#include "core/rendering/slide_image_source.h"
#include "core/slide_export/slide_file_names.h"
#include "core/slide_export/slide_image_export.h"
#include "support/exported_slides.h"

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

// An export of the slides in deck order at the export scale.
inline SlideExportRequest requestFor(const std::vector<SlideModel> &slides,
                                     const fs::path &directory,
                                     SlideOrientation orientation = SlideOrientation::landscape)
{
    SlideExportRequest request;
    request.player.slideSize = SlideSizeModel::standard().orientated(orientation);
    request.player.renderScale = kSlideExportRenderScale;
    // Only the render size carries the export scale. outputSize below is the plain slide size, so
    // the export has to resize each frame.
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
    // Finished can also mean failed: the error comes out only when the caller asks the future for
    // it, as with waitForFinished().
    return true;
}

} // namespace tavrel::testing
