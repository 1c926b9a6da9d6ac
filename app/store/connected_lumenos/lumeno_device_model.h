#pragma once

#include <cstdint>
#include <string>

namespace tavrel {

// How far a device is known: found by service discovery only (partial), answered the probe
// (full), or lost.
enum class LumenoConnectivityState { disconnected, partial, full };

// One Lumeno playback device on the local network, keyed by its IP address in the store.
// The device issue adds its map form, its probe-reply reader and the fixed validation text.
struct LumenoDeviceModel
{
    std::string validationKey;
    // Dotted IPv4; "" when none was resolved.
    std::string ipAddress;
    // As reported; 0 when none. Never used to connect.
    std::int64_t port = 0;
    LumenoConnectivityState connectivityState = LumenoConnectivityState::partial;
    std::string deviceName;
    std::string deviceId;
    std::string showName;
    std::string softwareVersion;
    std::string hostName;

    friend bool operator==(const LumenoDeviceModel &, const LumenoDeviceModel &) = default;
};

} // namespace tavrel
