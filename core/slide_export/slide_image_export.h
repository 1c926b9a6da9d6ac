#pragma once

#include "core/enum-converters/element_enums.h"
#include "core/rendering/player.h"

#include <QFuture>
#include <QSize>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavrel {

class SlideImageSource;

// The scale the slides are rendered at before they are shrunk to the slide size: pictures and
// text are sampled four times per output pixel.
inline constexpr double kSlideExportRenderScale = 4.0;

// One slide to export.
struct SlideExportJob
{
    std::string slideUid;
    // Shown in the progress dialog while the slide is in hand.
    std::string displayName;
    // The file name without extension (getSlideFileName).
    std::string fileBaseName;
};

struct SlideExportRequest
{
    // The show as the slides are drawn: slides, cast, the oriented slide size, the export scale
    // and the frame size. Each job sets its slide as the current one.
    Player player;
    // In deck order.
    std::vector<SlideExportJob> jobs;
    std::filesystem::path directory;
    bool overwriteExisting = true;
    // JPEG quality, 1 to 100.
    int quality = 90;
    ImageInterpolationType interpolation = ImageInterpolationType::average;
    // The pixels of a written picture: the slide size.
    QSize outputSize{1920, 1080};
    // Called from the export's threads through one lock; null draws no pictures.
    const SlideImageSource *images = nullptr;
    // Slides in hand at once; 0 for one per core. Each holds a frame of 4 x 4 slide sizes.
    int parallelSlides = 0;
};

// The time the stages took, summed over the threads.
struct SlideExportTimings
{
    std::atomic<std::int64_t> renderNs{0};
    std::atomic<std::int64_t> shrinkNs{0};
    std::atomic<std::int64_t> encodeNs{0};
    std::atomic<std::int64_t> writeNs{0};

    // Each slide's time from its painting to its file in place, and whether it was the first its
    // worker exported: the first slides also make what the caches keep for all.
    struct Slide
    {
        bool firstOfWorker;
        std::int64_t ns;
    };
    std::mutex slidesMutex;
    std::vector<Slide> slides;
};

// A slide that could not be rendered, shrunk, encoded or written; the text names the slide, the
// file and the cause.
class SlideExportError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Exports the slides on background threads, several at a time: each is rendered, shrunk, encoded
// and written under its name (chooseSlideImageFileName). The future's progress value counts the
// pictures written (its range is the number of jobs) and its progress text is the display name
// of the first slide not yet written. It finishes when every picture is written, or fails with
// SlideExportError on the first slide that fails: no further slide is started then, and the
// files already written stay. Cancelling the future stops it after the slides in hand; the
// caller keeps the image source alive until the future has finished.
QFuture<void> exportSlideImages(SlideExportRequest request,
                                std::shared_ptr<SlideExportTimings> timings = {});

// Each picture is written beside its place under a temporary name first; an export cut off by
// the program's end (a signal's abandoned wait, a crash) leaves those in the folder. Deletes them
// (plain files of exactly that naming only) and gives how many went; never throws. Every export
// does this first, before it writes anything.
std::size_t removeLeftoverSlideTemporaries(const std::filesystem::path &directory);

} // namespace tavrel
