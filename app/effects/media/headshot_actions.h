#pragma once

#include "app/effects/async/async_action.h"
#include "core/async/task.h"
#include "core/models/media_refs.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tavrel {

class Store;

// The alert that lists the photos of a folder import that were not stored; completes when it
// closes (at once without a dialog host).
Task<void> showFailedHeadshotsAlertDialog(Store &store, std::vector<std::string> fileNames);

// Asks for a folder and adds one artist per photo in it (not recursively), named after the file,
// under a progress dialog; photos that fail are listed and leave no artist and no file behind.
AsyncAction addActorsFromDirectory();
// Makes the thumbnails of these headshots on a worker under a notice the user may hide.
AsyncAction processThumbnailsInBackground(std::vector<ImageRef> headshots);
// Replaces the headshot of the artist selected now (and its thumbnail) under "Processing photo".
AsyncAction updateActorHeadshot(std::filesystem::path file);
// Clears the headshot of the artist selected now and deletes its files.
AsyncAction clearHeadshot();

} // namespace tavrel
