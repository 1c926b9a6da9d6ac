#pragma once

#include "core/models/lumeno_device_model.h"
#include "core/models/ordered_map.h"
#include "core/models/ordered_set.h"

#include <memory>
#include <string>

namespace tavrel {

// The Lumeno devices found on the network, by IP address in the order they were found.
struct ConnectedLumenosState
{
    OrderedMap<std::string, LumenoDeviceModel> lumenos;
    bool isSearching = false;
    // The addresses of this computer's network interfaces.
    OrderedSet<std::string> ownAddresses;

    static std::shared_ptr<const ConnectedLumenosState> initial()
    {
        return std::make_shared<const ConnectedLumenosState>();
    }
};

using ConnectedLumenosStatePtr = std::shared_ptr<const ConnectedLumenosState>;

} // namespace tavrel
