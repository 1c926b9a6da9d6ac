#pragma once

#include "core/models/manifest_model.h"
#include "core/models/playback_state_model.h"
#include "core/models/show_data_model.h"
#include "core/slides/slide_data_model.h"

namespace tavrel {

// A show read from its documents, as the open action hands it to the store. Change it with
// copyWith (core/models/copy_with.h).
struct ImportedShowData
{
    ManifestModel manifest;
    SlideDataModel slideData;
    ShowDataModel showData;
    PlaybackStateModel playbackState;

    friend bool operator==(const ImportedShowData &, const ImportedShowData &) = default;
};

} // namespace tavrel
