#pragma once

#include "core/async/task.h"

#include <chrono>
#include <functional>

namespace tavrel {

class Store;

inline constexpr const char *kCheckingForUpdatesMessage = "Checking for software updates";
inline constexpr const char *kUpdateReadyMessage = "A new update is ready to install.";
inline constexpr const char *kInstallUpdateLabel = "Install";
inline constexpr const char *kUpdatedMessage = "Tavrel Orvant has been updated";
inline constexpr const char *kViewChangesLabel = "View Changes";
inline constexpr std::chrono::milliseconds kUpdateReadyDuration = std::chrono::seconds(10);
inline constexpr std::chrono::milliseconds kUpdatedDuration = std::chrono::seconds(8);

// Indigo, for the standard duration, without an action.
void showCheckingForUpdatesSnackBar(Store &store);
// Indigo with "Install" for 10 seconds: true only when it closed because "Install" was pressed;
// false when it ran out, was dismissed, or no notice host is mounted.
Task<bool> showUpdateReadySnackbar(Store &store);
// Grey for 8 seconds; "View Changes" runs viewChanges (the change log viewer).
void showUpdateSuccessSnackBar(Store &store, std::function<void()> viewChanges);

} // namespace tavrel
