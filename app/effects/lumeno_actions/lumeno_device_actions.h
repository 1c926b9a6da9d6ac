#pragma once

#include "app/effects/async/async_action.h"
#include "app/lumeno/lumeno_http.h"
#include "core/models/lumeno_device_model.h"

#include <QFuture>

#include <chrono>
#include <cstdint>
#include <string>

namespace tavrel {

class Storage;

// A new device search: clears the listed devices, notes this computer's addresses and lists
// every report of the discovery until the search ends; it is stopped 30 s after it started
// (that stop is never withdrawn, so it ends whatever search runs then).
AsyncAction startLumenoDiscovery();
// Ends the running search; the devices listed stay until the next search.
AsyncAction stopLumenoDiscovery();
// The search ends at once with this notice when the system's DNS-SD service is not running.
inline constexpr const char *kDiscoveryUnavailableNotice =
    "Unable to search for devices: the system's device discovery service (Avahi) is not running";

// Confirms, writes the open show to a temporary show file named after it and uploads that.
AsyncAction uploadCurrentShowfile(LumenoDeviceModel device);
// Picks a show file on disk and uploads it.
AsyncAction uploadOtherShowfile(LumenoDeviceModel device);
// What a download may take beyond the services' silence limit; tests shorten them.
struct DeviceDownloadOptions
{
    // A device packing a large show may take this long to answer the prepare, counted from the
    // request (an answer trickled byte by byte included).
    std::chrono::milliseconds prepareTimeout = kLumenoPrepareTimeout;
    // Less than kLumenoMinProgressBytes in any such window fails the download.
    std::chrono::milliseconds progressWindow = kLumenoProgressWindow;
    // A download, and the show file in it, larger than this is refused.
    std::int64_t maxBytes = kMaxLumenoDownloadBytes;
};

// Fetches the device's show (streamed to the temporary folder, only its show file taken out and
// checked before the save panel), saves it where the user chooses and offers to open it. A
// download the device answers with a status that is no success ends with a notice naming it.
AsyncAction downloadShowfile(LumenoDeviceModel device, DeviceDownloadOptions options = {});

// Removes on a worker what a download left in the temporary folder (up to a whole download,
// when the program ended while it ran); true when nothing is left. Run at start.
QFuture<bool> removeDownloadLeftovers(const Storage &storage);

// The bounds of a device upload or download with the services' silence limit.
LumenoTransferLimits deviceTransferLimits(const AppStoreServices &services);

// The device's show name as a file name to suggest: path separators and control characters
// become "_", bidirectional controls are taken out, and the name is cut to a length every file
// system takes.
std::string suggestedShowfileName(const std::string &showName);

} // namespace tavrel
