#pragma once

#include "core/models/lumeno_device_model.h"
#include "core/models/ordered_map.h"
#include "core/models/ordered_set.h"

#include <QUrl>

#include <functional>
#include <string>

namespace tavrel {

// What the devices screen shows and what it can do; an empty callback shows its control
// disabled.
struct LumenosViewModel
{
    using DeviceCallback = std::function<void(const LumenoDeviceModel &device)>;

    // By IP address, in the order they were found.
    OrderedMap<std::string, LumenoDeviceModel> lumenos;
    bool isSearching = false;
    // This computer's own addresses.
    OrderedSet<std::string> ownAddresses;
    // The open show is the demonstration show.
    bool isDemoShow = false;

    std::function<void()> onStartDiscovery;
    std::function<void()> onStopDiscovery;
    DeviceCallback onUploadCurrentShow;
    DeviceCallback onUploadOtherShow;
    DeviceCallback onDownloadShow;
    DeviceCallback onUploadDemoShow;
    // Opens a web page in the system browser.
    std::function<void(const QUrl &url)> onOpenUrl;
};

} // namespace tavrel
