/*
 * Plain records for changing the list of found Lumeno devices; each has a static name and, where
 * needed, a payload that the slice's reducer copies into the next state.
 */
#pragma once

#include "core/models/lumeno_device_model.h"
#include "core/models/ordered_map.h"
#include "core/models/ordered_set.h"

#include <string>
#include <string_view>

namespace tavrel {

// Merges the devices by IP address.
struct AddConnectedLumenos
{
    static constexpr std::string_view kName = "AddConnectedLumenos";
    OrderedMap<std::string, LumenoDeviceModel> lumenos;
};

// Empties the device list only; the searching flag and the own addresses stay.
struct ClearConnectedLumenos
{
    static constexpr std::string_view kName = "ClearConnectedLumenos";
};

struct SetIsSearchingForLumenos
{
    static constexpr std::string_view kName = "SetIsSearchingForLumenos";
    bool isSearching = false;
};

// The machine's own network addresses.
struct SetOwnAddresses
{
    static constexpr std::string_view kName = "SetOwnAddresses";
    OrderedSet<std::string> addresses;
};

} // namespace tavrel
