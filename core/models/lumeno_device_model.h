#pragma once

#include "core/enum-converters/enum_words.h"
#include "core/models/json_fields.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrel {

// The text every device record carries and a device's probe reply must carry; shared with the
// Lumeno software.
inline constexpr std::string_view kLumenoValidationKey = "lumeno-tavrel-4";
static_assert(kLumenoValidationKey.size() == 15);

// The datagram that asks a device for its record: five capital letters the Lumeno software
// recognises.
const std::string &discoveryMagicBytes();

// How far a device is known: found by service discovery only (partial), answered the probe
// (full), or lost.
enum class LumenoConnectivityState { disconnected, partial, full };

// "LumenoConnectivityState.full"
template <> struct EnumWords<LumenoConnectivityState>
{
    static constexpr std::string_view kTypeName = "LumenoConnectivityState";
    static constexpr std::array<std::string_view, 3> kValueNames = {"disconnected", "partial",
                                                                    "full"};
};
// The written word: "full" for full, "partial" for partial and disconnected alike.
std::string convertLumenoConnectivityState(LumenoConnectivityState value);
// "partial" and "full" only: any other word, and no word, raise EnumConversionError ending with
// the text ("null" for none).
LumenoConnectivityState parseLumenoConnectivityState(std::optional<std::string_view> text);

// One Lumeno playback device on the local network, keyed by its IP address in the store.
struct LumenoDeviceModel
{
    // Always kLumenoValidationKey; never taken from input.
    std::string validationKey{kLumenoValidationKey};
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

    // A copy with any of the three replaced; every other field as it is.
    LumenoDeviceModel copyWith(std::optional<LumenoConnectivityState> connectivityState,
                               std::optional<std::string> hostName = std::nullopt,
                               std::optional<std::string> ipAddress = std::nullopt) const;

    // The keys "validationKey", "ipAddress", "port", "connectivityState", "deviceName",
    // "showName", "softwareVersion", "deviceId", "hostName", in that order.
    Json toMap() const;
    std::string toJson() const;
    // A device's probe reply. Texts and port default to "" and 0 when missing or null; a value of
    // another JSON type, a port outside 64-bit integers, and a "connectivityState" that is missing
    // or neither "partial" nor "full" fail (JsonReadError, EnumConversionError). The reply's
    // "validationKey" is not copied.
    static LumenoDeviceModel fromMap(const Json &map);

    // "[Lumeno Device] IP: 10.0.0.5  Port: 80   State: LumenoConnectivityState.full   deviceId: d1"
    std::string toString() const;

    friend bool operator==(const LumenoDeviceModel &, const LumenoDeviceModel &) = default;
};

} // namespace tavrel
