#pragma once

#include "app/store/async/async_action.h"
#include "app/store/connected_lumenos/lumeno_device_model.h"

#include <string>

namespace tavrel {

// A new device search: clears the listed devices, notes this computer's addresses and lists
// every report of the discovery until the search ends; it is stopped 30 s after it started
// (that stop is never withdrawn, so it ends whatever search runs then).
AsyncAction startLumenoDiscovery();
// Ends the running search; the devices listed stay until the next search.
AsyncAction stopLumenoDiscovery();

// Confirms, writes the open show to a temporary show file named after it and uploads that.
AsyncAction uploadCurrentShowfile(LumenoDeviceModel device);
// Picks a show file on disk and uploads it.
AsyncAction uploadOtherShowfile(LumenoDeviceModel device);
// Fetches the device's show, saves it where the user chooses and offers to open it.
AsyncAction downloadShowfile(LumenoDeviceModel device);

// The device's show name as a file name to suggest: path separators and control characters
// become "_", and the name is cut to a length every file system takes.
std::string suggestedShowfileName(const std::string &showName);

} // namespace tavrel
