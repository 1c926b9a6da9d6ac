#pragma once

#include "app/effects/async/async_action.h"
#include "core/models/lumeno_device_model.h"

namespace tavrel {

// The copy of the demonstration show that is uploaded, in the show-file temporary directory.
inline constexpr const char *kDemoUploadFileName = "Sunday in the Park with Friends.tavrel";

// Copies the demonstration show out of the program's resources, uploads the copy to the device
// under "Uploading showfile. This may take a while..." and deletes it again. Any failure is
// logged and shown as "An error occured: Unable to upload showfile"; a failed upload leaves the
// copy where it is.
AsyncAction uploadDemoShowfile(LumenoDeviceModel device);

} // namespace tavrel
