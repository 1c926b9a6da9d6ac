/*
 * Builds device records from JSON replies, writes them back as JSON or readable text, and maps the
 * connectivity state to and from its words. Reading fills a default-built record field by field
 * and returns it only at the end, so a bad value raises an error and yields no partial record.
 * Changes go through a copy, which leaves the original as it was.
 */
#include "core/models/lumeno_device_model.h"

#include "core/enum-converters/enum_conversion_error.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <utility>

namespace tavrel {

const std::string &discoveryMagicBytes()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const std::string bytes{'L', 'U', 'M', 'E', 'N'};
    return bytes;
}

std::string convertLumenoConnectivityState(LumenoConnectivityState value)
{
    // The mapping loses a state: a disconnected device written by toMap comes back from fromMap as
    // partial.
    return value == LumenoConnectivityState::full ? "full" : "partial";
}

// A missing text is not equal to the refused word, so it passes the first test and is left to
// parseEnum.
LumenoConnectivityState parseLumenoConnectivityState(std::optional<std::string_view> text)
{
    // "disconnected" is never written, so it is no word to read back.
    if (text == "disconnected")
        throw unknownEnumWordError("LumenoConnectivityState", text);
    return parseEnum<LumenoConnectivityState>(text, "LumenoConnectivityState");
}

LumenoDeviceModel LumenoDeviceModel::copyWith(std::optional<LumenoConnectivityState> state,
                                              std::optional<std::string> host,
                                              std::optional<std::string> address) const
{
    LumenoDeviceModel next = *this;
    // An empty optional keeps the field, while an empty string is a value: passing "" as host
    // clears hostName.
    if (state)
        next.connectivityState = *state;
    if (host)
        next.hostName = std::move(*host);
    if (address)
        next.ipAddress = std::move(*address);
    return next;
}

Json LumenoDeviceModel::toMap() const
{
    Json map = Json::object();
    map["validationKey"] = validationKey;
    map["ipAddress"] = ipAddress;
    map["port"] = port;
    map["connectivityState"] = convertLumenoConnectivityState(connectivityState);
    map["deviceName"] = deviceName;
    map["showName"] = showName;
    map["softwareVersion"] = softwareVersion;
    map["deviceId"] = deviceId;
    map["hostName"] = hostName;
    return map;
}

std::string LumenoDeviceModel::toJson() const
{
    return json::dump(toMap());
}

LumenoDeviceModel LumenoDeviceModel::fromMap(const Json &map)
{
    json::requireObject(map, "Lumeno device");
    LumenoDeviceModel device;
    device.ipAddress = json::readText(map, "ipAddress", "");
    // Any number, a real's fraction cut off; one beyond 64-bit integers is refused rather than
    // converted into nonsense.
    if (const Json *port = json::field(map, "port")) {
        if (port->is_number_float()) {
            // Truncation comes first, so 80.9 gives 80 and -0.5 gives 0. The range test must
            // precede the cast, since converting an out-of-range double to an integer is
            // undefined. The upper bound is exclusive because 2^63 itself does not fit, and the
            // negated form also refuses NaN, for which both comparisons are false.
            const double whole = std::trunc(port->get<double>());
            if (!(whole >= -9223372036854775808.0 && whole < 9223372036854775808.0))
                throw JsonReadError("\"port\" is out of range for an integer");
            device.port = static_cast<std::int64_t>(whole);
        } else {
            device.port = json::intValue(*port, "port");
        }
    }
    device.connectivityState =
        parseLumenoConnectivityState(json::optText(map, "connectivityState"));
    device.deviceName = json::readText(map, "deviceName", "");
    device.deviceId = json::readText(map, "deviceId", "");
    device.showName = json::readText(map, "showName", "");
    device.softwareVersion = json::readText(map, "softwareVersion", "");
    device.hostName = json::readText(map, "hostName", "");
    return device;
}

std::string LumenoDeviceModel::toString() const
{
    // The enum's toString needs its namespace here, because the plain name would find this member
    // function instead.
    return "[Lumeno Device] IP: " + ipAddress + "  Port: " + std::to_string(port) +
           "   State: " + tavrel::toString(connectivityState) + "   deviceId: " + deviceId;
}

} // namespace tavrel
