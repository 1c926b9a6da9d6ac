#pragma once

#include "app/effects/async/async_action.h"
#include "core/async/task.h"
#include "core/models/last_orvant_export_settings_model.h"
#include "core/slide_export/slide_image_export.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tavrel {

struct AppState;
class Storage;
class Store;
struct SlideExportPreDialogResult;

// Exports slides as JPEG files into a folder: asks for the folder and the options, clears the
// folder's earlier export pictures when asked, writes the pictures under the export's progress
// dialog, then tells the outcome and, after a success, remembers the options as the last export
// settings (in the state and in the settings file).
AsyncAction exportSlidesToImages();
Task<void> exportSlidesToImagesTask(Store &store);

// Deletes the plain files directly in the folder (not in sub-folders) whose names the slide
// export writes (isSlideImageFileName); every other picture of the folder stays. All deletions
// run at once; after they have all ended the first failure is raised. A missing folder is left.
QFuture<void> deleteJpgsFromDirectory(std::filesystem::path directory);

// The export of the chosen slides of the state's show into the folder, in deck order.
SlideExportRequest slideExportRequest(const AppState &state,
                                      const SlideExportPreDialogResult &options,
                                      std::filesystem::path directory);

// The last export settings from the settings file; the defaults when there is none or it cannot
// be read (logged at WARNING).
LastOrvantExportSettingsModel readLastExportSettings(const Storage &storage);
// Replaces the settings file at once: a crash while writing leaves the old file.
void writeLastExportSettings(const Storage &storage, const LastOrvantExportSettingsModel &settings);

} // namespace tavrel
