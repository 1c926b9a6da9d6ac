/*
 * Pins down how a device record is read from a JSON reply, written back, copied and shown as text.
 * The tests take the complete reply from reply() and change single keys, so a different result can
 * be traced to that key. Texts and the port have defaults when missing or null, but the
 * connectivity state must be a known word. A value of the wrong type raises JsonReadError, and a
 * missing, null or unknown state raises EnumConversionError.
 */
#include "core/models/lumeno_device_model.h"

#include "core/enum-converters/enum_conversion_error.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrel {
namespace {

// Parsed anew on each call, so a test may change its copy without touching another's.
Json reply()
{
    return Json::parse(R"({"validationKey": "lumeno-tavrel-4", "ipAddress": "203.0.113.9",
        "port": 8080, "connectivityState": "full", "deviceName": "Front of house",
        "showName": "Company", "softwareVersion": "2.1.0", "deviceId": "dev-42",
        "hostName": "foh.local"})");
}

TEST(LumenoDeviceModel, EveryRecordCarriesTheFixedValidationText)
{
    EXPECT_EQ(kLumenoValidationKey.size(), 15u);
    EXPECT_EQ(LumenoDeviceModel{}.validationKey, kLumenoValidationKey);

    // The reader accepts a reply with another key and still gives the record the fixed text, so
    // the record cannot tell what the reply held.
    Json foreign = reply();
    foreign["validationKey"] = "somebody-else-1";
    EXPECT_EQ(LumenoDeviceModel::fromMap(foreign).validationKey, kLumenoValidationKey)
        << "the reply's key is never copied";
}

TEST(LumenoDeviceModel, ReadsAProbeReply)
{
    const LumenoDeviceModel device = LumenoDeviceModel::fromMap(reply());
    EXPECT_EQ(device.ipAddress, "203.0.113.9");
    EXPECT_EQ(device.port, 8080);
    EXPECT_EQ(device.connectivityState, LumenoConnectivityState::full);
    EXPECT_EQ(device.deviceName, "Front of house");
    EXPECT_EQ(device.deviceId, "dev-42");
    EXPECT_EQ(device.showName, "Company");
    EXPECT_EQ(device.softwareVersion, "2.1.0");
    EXPECT_EQ(device.hostName, "foh.local");
}

// The state is the only key a reply must have. A null counts as missing: texts become empty and
// the port 0.
TEST(LumenoDeviceModel, MissingOrNullTextsAndPortTakeTheirDefaults)
{
    const LumenoDeviceModel bare =
        LumenoDeviceModel::fromMap(Json::parse(R"({"connectivityState": "partial"})"));
    EXPECT_EQ(bare.connectivityState, LumenoConnectivityState::partial);
    EXPECT_EQ(bare.port, 0);
    // The joined text is empty only if all six parts are.
    EXPECT_EQ(bare.ipAddress + bare.deviceName + bare.deviceId + bare.showName +
                  bare.softwareVersion + bare.hostName,
              "");

    Json nulls = reply();
    for (const char *key : {"ipAddress", "port", "deviceName", "showName", "hostName"})
        nulls[key] = nullptr;
    const LumenoDeviceModel device = LumenoDeviceModel::fromMap(nulls);
    EXPECT_EQ(device.ipAddress, "");
    EXPECT_EQ(device.port, 0);
    EXPECT_EQ(device.hostName, "");
    // A key that was not set to null keeps its value, so the defaults apply field by field.
    EXPECT_EQ(device.deviceId, "dev-42");
}

// The fraction is dropped towards zero: 8031.9 gives 8031, and -2.5 gives -2 where rounding down
// would give -3. A negative port is not refused here.
TEST(LumenoDeviceModel, APortWithAFractionIsCutOff)
{
    Json map = reply();
    map["port"] = 8031.9;
    EXPECT_EQ(LumenoDeviceModel::fromMap(map).port, 8031);
    map["port"] = -2.5;
    EXPECT_EQ(LumenoDeviceModel::fromMap(map).port, -2);
}

TEST(LumenoDeviceModel, UnreadableRepliesFail)
{
    // With erase set, the key is taken out of the reply and value is not used.
    struct Row
    {
        const char *name;
        const char *key;
        Json value;
        bool erase;
    };
    // The last port is 2^64 - 1, which fits an unsigned 64-bit integer but not a signed one. It
    // has to be refused and not wrapped to -1, just as 1e300 has to be refused before it is cut to
    // an integer.
    const std::vector<Row> typeErrors = {
        {"a number for a text", "deviceName", 5, false},
        {"a list for the address", "ipAddress", Json::array(), false},
        {"a text for the port", "port", "80", false},
        {"a port beyond 64 bits (real)", "port", 1e300, false},
        {"a port beyond 64 bits (integer)", "port", 18446744073709551615ull, false},
        {"a state that is no text", "connectivityState", true, false},
    };
    for (const Row &row : typeErrors) {
        SCOPED_TRACE(row.name);
        Json map = reply();
        map[row.key] = row.value;
        EXPECT_THROW(LumenoDeviceModel::fromMap(map), JsonReadError);
    }
    // Unlike the texts, a state that is missing or null has no default. Words are matched by exact
    // case, and "disconnected" is not accepted although the enum has that value.
    const std::vector<Row> stateErrors = {
        {"disconnected has no word of its own", "connectivityState", "disconnected", false},
        {"a word in capitals", "connectivityState", "FULL", false},
        {"no state", "connectivityState", nullptr, true},
        {"a null state", "connectivityState", nullptr, false},
    };
    for (const Row &row : stateErrors) {
        SCOPED_TRACE(row.name);
        Json map = reply();
        if (row.erase)
            map.erase(row.key);
        else
            map[row.key] = row.value;
        EXPECT_THROW(LumenoDeviceModel::fromMap(map), EnumConversionError);
    }
    // A list in place of the whole map counts as a wrong type too.
    EXPECT_THROW(LumenoDeviceModel::fromMap(Json::array()), JsonReadError);
}

TEST(LumenoDeviceModel, ParsingTheStateNamesTheOffendingWord)
{
    EXPECT_EQ(parseLumenoConnectivityState("partial"), LumenoConnectivityState::partial);
    EXPECT_EQ(parseLumenoConnectivityState("full"), LumenoConnectivityState::full);
    // Caught by hand because EXPECT_THROW does not look at the message, which must name the word
    // that was refused.
    try {
        parseLumenoConnectivityState("lost");
        FAIL() << "no error";
    } catch (const EnumConversionError &error) {
        EXPECT_STREQ(error.what(), "Unknown value when trying to parse String into "
                                   "LumenoConnectivityState. Unknown value is lost");
    }
    // The enum's text form does have a name for disconnected, though the parser knows no word for
    // it.
    EXPECT_EQ(toString(LumenoConnectivityState::disconnected),
              "LumenoConnectivityState.disconnected");
}

TEST(LumenoDeviceModel, TheMapFormHasItsOwnKeyOrderAndNoDisconnectedWord)
{
    LumenoDeviceModel device = LumenoDeviceModel::fromMap(reply());
    // Written out, a disconnected device becomes "partial". Reading it back would give another
    // state, which is why the round trip below uses full.
    device.connectivityState = LumenoConnectivityState::disconnected;
    // Compares the text and not the parsed map, so that the order of the keys is checked as well.
    EXPECT_EQ(device.toJson(),
              R"({"validationKey":"lumeno-tavrel-4","ipAddress":"203.0.113.9","port":8080,)"
              R"("connectivityState":"partial","deviceName":"Front of house",)"
              R"("showName":"Company","softwareVersion":"2.1.0","deviceId":"dev-42",)"
              R"("hostName":"foh.local"})");
    // The port must leave as an integer and not as a real number such as 8080.0.
    EXPECT_TRUE(device.toMap()["port"].is_number_integer());

    device.connectivityState = LumenoConnectivityState::full;
    EXPECT_EQ(LumenoDeviceModel::fromMap(device.toMap()), device) << "a full record reads back";
}

TEST(LumenoDeviceModel, CopyWithReplacesOnlyItsThreeFields)
{
    const LumenoDeviceModel device = LumenoDeviceModel::fromMap(reply());
    // The arguments are the state, the host name and the address, in that order. The last two are
    // both texts, so swapping them would still compile.
    const LumenoDeviceModel moved =
        device.copyWith(LumenoConnectivityState::partial, "stage.local", "198.51.100.2");
    EXPECT_EQ(moved.connectivityState, LumenoConnectivityState::partial);
    EXPECT_EQ(moved.hostName, "stage.local");
    EXPECT_EQ(moved.ipAddress, "198.51.100.2");
    EXPECT_EQ(moved.deviceId, "dev-42");
    EXPECT_EQ(moved.port, 8080);

    // An absent argument keeps the old value, so a copy without any new value equals the original.
    EXPECT_EQ(device.copyWith(std::nullopt), device);
    EXPECT_EQ(device.copyWith(std::nullopt, "h").ipAddress, "203.0.113.9");
}

TEST(LumenoDeviceModel, TextForm)
{
    const LumenoDeviceModel device = LumenoDeviceModel::fromMap(reply());
    // The gaps in this text are uneven, two spaces before the port and three before the state and
    // the id, and the comparison is exact.
    EXPECT_EQ(device.toString(), "[Lumeno Device] IP: 203.0.113.9  Port: 8080   State: "
                                 "LumenoConnectivityState.full   deviceId: dev-42");
}

} // namespace
} // namespace tavrel
