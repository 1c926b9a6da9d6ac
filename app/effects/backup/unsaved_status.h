#pragma once

namespace tavrel {

class Store;

// The unsaved-changes flag as the store's flows set it. A status file that cannot be written
// never undoes the open, save or edit that set the flag: the failure is logged, and when the
// flag says "unsaved" the user is told, since a crash now would not offer the backup.
void markUnsavedChanges(Store &store);
void markNoUnsavedChanges(Store &store);

// The notice shown when a change cannot be marked as unsaved.
inline constexpr const char *kUnsavedStatusFailedMessage =
    "Your changes could not be marked as unsaved (the backup folder cannot be written). Save the "
    "show to keep them.";

} // namespace tavrel
