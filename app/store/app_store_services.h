#pragma once

#include <exception>
#include <functional>
#include <string_view>

namespace tavrel {

class Clock;
class ImageCompressor;
class Storage;
class StorageMedia;

// Told about an exception that escaped an asynchronous action (or a state listener), with the
// action's name. It must not throw.
using AsyncErrorHandler = std::function<void(std::string_view actionName, std::exception_ptr)>;

// The one way asynchronous actions reach the outside: they take what they need from
// store.services(), never from a singleton, so tests hand in fakes for the operating system's
// boundaries and real objects for the rest. Whoever builds the bundle owns the services, and
// they outlive the store. The window's services (dialogs, file panels, notices, waiting dialogs,
// the URL launcher) join it as further members.
struct AppStoreServices
{
    // Time and timers; required.
    Clock *clock = nullptr;
    Storage *storage = nullptr;
    // The media files of the storage's active show.
    StorageMedia *media = nullptr;
    ImageCompressor *imageCompressor = nullptr;
    // Shows the "No more actions to undo" notice; may be empty.
    std::function<void()> onNothingToUndo;
    // Where errors of asynchronous actions go; empty logs them on the general logger.
    AsyncErrorHandler onAsyncError;
};

} // namespace tavrel
