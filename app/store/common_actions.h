#pragma once

#include "app/store/slides/slides_state.h"
#include "core/slides/slide_orientation.h"

#include <memory>
#include <string_view>

namespace tavrel {

// A loaded show (manifest, slide data, show data, playback state), read by the storage service.
struct ImportedShowData;

// Actions that replace the open show as a whole, reduced by several slices.

// A new empty show: every show slice back to its initial value, the setup's artists page shown.
struct CreateNewShowFile
{
    static constexpr std::string_view kName = "CreateNewShowFile";
};

// An opened show (from a file, the backup or the demonstration show) replaces the open one.
// The loaded show is immutable and shared, so the store needs no more than its declaration.
struct ImportShowData
{
    static constexpr std::string_view kName = "ImportShowData";
    std::shared_ptr<const ImportedShowData> importedShowData;
};

// Replaces all slides (already moved into the turned slide size) and sets the show's
// orientation. Not undoable.
struct UpdateSlideOrientation
{
    static constexpr std::string_view kName = "UpdateSlideOrientation";
    SlideMap slides;
    SlideOrientation orientation = SlideOrientation::landscape;
};

} // namespace tavrel
