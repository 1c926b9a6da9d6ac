/*
 * Covers the JSON forms of fonts, the show manifest, the playback state and the last export
 * settings, along with the ordered set some of them hold. The models read leniently where a
 * default makes sense and throw on wrong types, and unknown enum words raise their own error type.
 * Tests compare written text exactly, so key order is part of what they fix. Several also show
 * where reading and writing are not mirror images, such as the validation text and the
 * interpolation type.
 */
#include "core/models/copy_with.h"
#include "core/models/font_model.h"
#include "core/models/last_orvant_export_settings_model.h"
#include "core/models/manifest_model.h"
#include "core/models/playback_state_model.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace tavrel;

namespace {

Json manifestDoc(const char *text)
{
    return Json::parse(text);
}

// Equality of two ordered sets ignores order, so the members are copied to a vector when a test
// needs to check it.
template <class T> std::vector<T> members(const OrderedSet<T> &set)
{
    return std::vector<T>(set.begin(), set.end());
}

} // namespace

TEST(FontEncoding, WordsAndErrors)
{
    EXPECT_EQ(parseFontEncoding("ttf"), FontEncoding::ttf);
    EXPECT_EQ(parseFontEncoding("otf"), FontEncoding::otf);
    EXPECT_EQ(convertFontEncoding(FontEncoding::otf), "otf");
    EXPECT_EQ(toString(FontEncoding::ttf), "FontEncoding.ttf");
    struct Case
    {
        std::optional<std::string_view> text;
        const char *message;
    };
    // Matching is case-sensitive, so "TTF" is unknown. An absent text is reported as the word
    // null.
    const Case cases[] = {
        {"TTF",
         "Unknown value when trying to parse String into FontEncoding. Unknown value is TTF"},
        {"woff",
         "Unknown value when trying to parse String into FontEncoding. Unknown value is woff"},
        {std::nullopt,
         "Unknown value when trying to parse String into FontEncoding. Unknown value is null"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        try {
            parseFontEncoding(c.text);
            // Unlike FAIL, this does not leave the test, so the remaining rows still run.
            ADD_FAILURE() << "parsed";
        } catch (const EnumConversionError &e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    try {
        // A value without an enumerator has no name to print, so the message shows its number.
        convertFontEncoding(static_cast<FontEncoding>(7));
        FAIL();
    } catch (const EnumConversionError &e) {
        EXPECT_EQ(e.message(), "Unknown value when trying to convert FontEncoding into String. "
                               "Unknown value is FontEncoding.7");
    }
}

TEST(FontModel, ReadsAndWrites)
{
    const char *text =
        R"({"uid":"f1","familyName":"Gotham","ref":{"uid":"f1","ext":".otf"},"encoding":"otf"})";
    const FontModel font = FontModel::fromMap(manifestDoc(text));
    EXPECT_EQ(font, (FontModel{"f1", "Gotham", FontRef{"f1", ".otf"}, FontEncoding::otf}));
    EXPECT_EQ(json::dump(font.toMap()), text);

    // Everything except the encoding has a default.
    const FontModel bare = FontModel::fromMap(manifestDoc(R"({"encoding": "ttf"})"));
    EXPECT_EQ(bare, (FontModel{"", "", FontRef{}, FontEncoding::ttf}));

    // A ref may be left out, but one that is given needs its "ext" too.
    EXPECT_THROW(FontModel::fromMap(manifestDoc(R"({"ref": {"uid": "f1"}, "encoding": "ttf"})")),
                 JsonReadError);
    EXPECT_THROW(FontModel::fromMap(manifestDoc(R"({"familyName": 1, "encoding": "ttf"})")),
                 JsonReadError);
    // A value of the wrong type is a read error, while an unknown word or a missing encoding is a
    // conversion error. Callers that read fonts have to handle both.
    EXPECT_THROW(FontModel::fromMap(manifestDoc(R"({"encoding": 1})")), JsonReadError);
    try {
        FontModel::fromMap(manifestDoc(R"({"encoding": "eot"})"));
        FAIL();
    } catch (const EnumConversionError &e) {
        EXPECT_EQ(
            e.message(),
            "Unknown value when trying to parse String into FontEncoding. Unknown value is eot");
    }
    EXPECT_THROW(FontModel::fromMap(manifestDoc("{}")), EnumConversionError);
}

TEST(ManifestModel, OnlyFileVersionIsRequired)
{
    const ManifestModel manifest = ManifestModel::fromMap(manifestDoc(R"({"fileVersion": 3})"));
    EXPECT_EQ(manifest, (copyWith(ManifestModel{}, [](ManifestModel &m) { m.fileVersion = 3; })));
    EXPECT_TRUE(manifest.requiredFonts.empty());
    EXPECT_FALSE(manifest.isDemoShow);

    // The version must be a JSON integer, so 4.0 is refused as well as "4". The other keys may be
    // absent but not of the wrong type.
    const char *failures[] = {
        R"({})",
        R"({"fileVersion": null})",
        R"({"fileVersion": 4.0})",
        R"({"fileVersion": "4"})",
        R"({"fileVersion": 4, "showId": 1})",
        R"({"fileVersion": 4, "isDemoShow": "no"})",
        R"({"fileVersion": 4, "requiredFonts": {}})",
        R"({"fileVersion": 4, "requiredFonts": [3]})",
        R"([])",
    };
    for (const char *text : failures) {
        SCOPED_TRACE(text);
        EXPECT_THROW(ManifestModel::fromMap(manifestDoc(text)), JsonReadError);
    }
    // The empty object passes as a list element and then fails inside the font for lack of an
    // encoding, hence the different exception.
    EXPECT_THROW(
        ManifestModel::fromMap(manifestDoc(R"({"fileVersion": 4, "requiredFonts": [{}]})")),
        EnumConversionError);
}

TEST(ManifestModel, EmptyManifest)
{
    const ManifestModel empty;
    EXPECT_EQ(empty.validationKey, "");
    EXPECT_EQ(empty.showId, "");
    // A manifest made in code starts at version 1, whereas reading one demands the key.
    EXPECT_EQ(empty.fileVersion, 1);
    EXPECT_TRUE(empty.requiredFonts.empty());
    EXPECT_FALSE(empty.isDemoShow);
}

TEST(ManifestModel, AlwaysWritesTheValidationText)
{
    const ManifestModel read = ManifestModel::fromMap(manifestDoc(
        R"({"validationKey": "something else", "showId": "s1", "fileName": "Wicked",)"
        R"( "created": "2024-05-01T19:30:00.000", "modified": "", "createdByVersion": "1.2.0",)"
        R"( "fileVersion": 4, "requiredFonts": [{"uid": "f1", "familyName": "Gotham",)"
        R"( "ref": {"uid": "f1", "ext": ".ttf"}, "encoding": "ttf"}], "isDemoShow": true})"));
    // Reading keeps whatever text the document holds and does not reject a mismatch, so a caller
    // can still inspect it.
    EXPECT_EQ(read.validationKey, "something else");
    ASSERT_EQ(read.requiredFonts.size(), 1u);
    EXPECT_EQ(read.requiredFonts[0].familyName, "Gotham");

    const Json written = read.toMap();
    // Writing puts the constant in place of the text that was read, so "something else" is gone
    // after one round trip.
    EXPECT_EQ(json::dump(written),
              std::string(R"({"validationKey":")") + std::string(kManifestValidationKey) +
                  R"(","showId":"s1","fileName":"Wicked","created":"2024-05-01T19:30:00.000",)"
                  R"("modified":"","createdByVersion":"1.2.0","fileVersion":4,"requiredFonts":)"
                  R"([{"uid":"f1","familyName":"Gotham","ref":{"uid":"f1","ext":".ttf"},)"
                  R"("encoding":"ttf"}],"isDemoShow":true})");
    const ManifestModel again = ManifestModel::fromMap(written);
    EXPECT_EQ(again.validationKey, kManifestValidationKey);
    EXPECT_EQ(kManifestValidationKey.size(), 28u);
    // The range excludes spaces and control characters as well as bytes outside ASCII.
    for (const char c : kManifestValidationKey)
        EXPECT_TRUE(c > 0x20 && c < 0x7f);
}

TEST(PlaybackStateModel, EmptyObjectAndDefaultState)
{
    // An empty object leaves the preset id empty, while defaultState selects the built-in preset.
    // The two are not interchangeable.
    const PlaybackStateModel state = PlaybackStateModel::fromMap(manifestDoc("{}"));
    EXPECT_EQ(state.currentPresetId, "");
    EXPECT_TRUE(state.combinedPresetIds.empty());
    EXPECT_EQ(state.activeCastChange, CastChangeModel::empty());
    EXPECT_TRUE(state.disabledSlideIds.empty());
    EXPECT_TRUE(state.slidesMetadata.empty());

    const PlaybackStateModel fallback = PlaybackStateModel::defaultState();
    EXPECT_EQ(fallback.currentPresetId, "DEFAULT-BUILT-IN-PRESET");
    EXPECT_TRUE(fallback.combinedPresetIds.empty());
    EXPECT_TRUE(fallback.activeCastChange.assignments.empty());
}

TEST(PlaybackStateModel, ReadsEveryKey)
{
    // Reading the disabled ids skips 7 and null and drops the second "s2", which leaves s2, s1.
    // The index 2.7 is cut to 2, and an empty slide object takes defaults.
    const PlaybackStateModel state = PlaybackStateModel::fromMap(manifestDoc(
        R"({"currentPresetId": "p1", "combinedPresetIds": ["p3", "p2"],)"
        R"( "activeCastChange": {"assignments": {"t1": "CUT"}},)"
        R"( "disabledSlideIds": ["s2", 7, "s1", null, "s2"],)"
        R"( "slidesMetadata": [{"slideId": "s1", "slideName": "Title", "index": 2.7}, {}]})"));
    EXPECT_EQ(state.currentPresetId, "p1");
    EXPECT_EQ(state.combinedPresetIds, (std::vector<std::string>{"p3", "p2"}));
    EXPECT_TRUE(state.activeCastChange.isCut(TrackRef{"t1"}));
    EXPECT_EQ(members(state.disabledSlideIds), (std::vector<std::string>{"s2", "s1"}));
    ASSERT_EQ(state.slidesMetadata.size(), 2u);
    EXPECT_EQ(state.slidesMetadata[0], (SlideMetadataModel{"s1", "Title", 2}));
    EXPECT_EQ(state.slidesMetadata[1], (SlideMetadataModel{"", "", 0}));

    // Combined preset ids are strict where disabled slide ids are lenient: one member that is not
    // text fails the whole read. The index -1e19 lies below the signed 64-bit minimum of about
    // -9.22e18, so it is refused.
    const char *failures[] = {
        R"({"combinedPresetIds": ["p1", 2]})",
        R"({"combinedPresetIds": ["p1", null]})",
        R"({"combinedPresetIds": "p1"})",
        R"({"disabledSlideIds": {}})",
        R"({"slidesMetadata": [1]})",
        R"({"slidesMetadata": [{"index": "1"}]})",
        R"({"activeCastChange": {}})",
        R"({"currentPresetId": 1})",
        R"({"slidesMetadata": [{"index": -1e19}]})",
    };
    for (const char *text : failures) {
        SCOPED_TRACE(text);
        EXPECT_THROW(PlaybackStateModel::fromMap(manifestDoc(text)), JsonReadError);
    }
}

TEST(SlideMetadataModel, Forms)
{
    const SlideMetadataModel slide{"s1", "Curtain", 3};
    EXPECT_EQ(slide.toJson(), R"({"slideId":"s1","slideName":"Curtain","index":3})");
    // The text form leaves out the index, so two slides that differ just there look the same in
    // it.
    EXPECT_EQ(slide.toString(), "SlideMetadataModel(slideId: s1, slideName: Curtain)");
    EXPECT_EQ(SlideMetadataModel::fromMap(slide.toMap()), slide);
}

TEST(LastOrvantExportSettingsModel, DefaultsAndMissingKeysDiffer)
{
    // A new settings object starts with ratio 90 and overwriting on.
    const LastOrvantExportSettingsModel defaults;
    EXPECT_EQ(defaults.exportDirectory, "");
    EXPECT_EQ(defaults.compressionRatio, 90);
    EXPECT_TRUE(defaults.overwriteExisting);
    EXPECT_EQ(defaults.interpolationType, ImageInterpolationType::average);
    EXPECT_TRUE(defaults.disabledSlideIds.empty());
    EXPECT_FALSE(defaults.clearExisting);

    // Keys missing from JSON do not take those starting values: the ratio reads as 0 and
    // overwriting as false. The interpolation type has to be present for the read to succeed.
    const auto read = LastOrvantExportSettingsModel::fromJson(R"({"interpolationType":"nearest"})");
    EXPECT_EQ(read.compressionRatio, 0);
    EXPECT_FALSE(read.overwriteExisting);
    EXPECT_EQ(read.interpolationType, ImageInterpolationType::nearest);
    EXPECT_FALSE(read.clearExisting);
}

TEST(LastOrvantExportSettingsModel, RoundTrip)
{
    LastOrvantExportSettingsModel settings;
    settings.exportDirectory = "/home/stage/export";
    settings.compressionRatio = 75;
    // The ids are out of alphabetical order so that sorting on write or read would show.
    settings.disabledSlideIds = {"s3", "s1"};
    settings.clearExisting = true;
    const std::string text = settings.toJson();
    EXPECT_EQ(text, R"({"exportDirectory":"/home/stage/export","compressionRatio":75,)"
                    R"("overwriteExisting":true,"interpolationType":"average",)"
                    R"("disabledSlideIds":["s3","s1"],"clearExisting":true})");
    const auto read = LastOrvantExportSettingsModel::fromJson(text);
    EXPECT_EQ(read, settings);
    // The equality above would accept the ids in another order, so their order is checked
    // separately.
    EXPECT_EQ(members(read.disabledSlideIds), (std::vector<std::string>{"s3", "s1"}));
}

TEST(LastOrvantExportSettingsModel, InterpolationWords)
{
    // Linear and cubic are written as "average", so neither survives a round trip. The word
    // "linear" is not accepted on reading either.
    const ImageInterpolationType written[] = {ImageInterpolationType::linear,
                                              ImageInterpolationType::cubic,
                                              ImageInterpolationType::average};
    for (const ImageInterpolationType type : written) {
        const auto settings = copyWith(LastOrvantExportSettingsModel{},
                                       [type](auto &s) { s.interpolationType = type; });
        EXPECT_EQ(settings.toMap()["interpolationType"], "average");
    }
    try {
        LastOrvantExportSettingsModel::fromJson(R"({"interpolationType":"linear"})");
        FAIL();
    } catch (const EnumConversionError &e) {
        EXPECT_EQ(e.message(), "Unknown value when trying to parse String into "
                               "ImageInterpolationType. Unknown value is linear");
    }
}

TEST(LastOrvantExportSettingsModel, ReadingRules)
{
    // The ratio 80.9 is cut to 80. From the ids, the number is skipped and the repeated "a"
    // dropped, leaving a, b.
    const auto read = LastOrvantExportSettingsModel::fromJson(
        R"({"interpolationType":"average","compressionRatio":80.9,)"
        R"("disabledSlideIds":["a",1,"b","a"]})");
    EXPECT_EQ(read.compressionRatio, 80);
    EXPECT_EQ(members(read.disabledSlideIds), (std::vector<std::string>{"a", "b"}));

    // A missing interpolation type is a read error here, unlike a missing font encoding, which
    // raises the conversion error. Broken or empty text and documents that are not objects raise
    // the same read error, so one handler covers them.
    const char *failures[] = {
        R"({})",
        R"({"interpolationType": null})",
        R"({"interpolationType": 1})",
        R"({"interpolationType": "average", "compressionRatio": "90"})",
        R"({"interpolationType": "average", "overwriteExisting": 1})",
        R"({"interpolationType": "average", "disabledSlideIds": "s1"})",
        R"({"interpolationType": "average", "exportDirectory": false})",
        R"([])",
        R"("settings")",
        R"({"interpolationType": "average")",
        "",
    };
    for (const char *text : failures) {
        SCOPED_TRACE(text);
        EXPECT_THROW(LastOrvantExportSettingsModel::fromJson(text), JsonReadError);
    }
}

TEST(OrderedSet, KeepsFirstOrderAndComparesAsASet)
{
    // The repeated "b" is ignored and keeps its first position.
    OrderedSet<std::string> set{"b", "a", "b"};
    EXPECT_EQ(members(set), (std::vector<std::string>{"b", "a"}));
    // insert returns false when the member is already there, and erase returns true when it
    // removed one.
    EXPECT_FALSE(set.insert("a"));
    EXPECT_TRUE(set.erase("b"));
    EXPECT_FALSE(set.contains("b"));
    EXPECT_EQ((OrderedSet<std::string>{"x", "y"}), (OrderedSet<std::string>{"y", "x"}));
    // Order does not count, but each side must hold the same members, so a subset is not equal.
    EXPECT_FALSE((OrderedSet<std::string>{"x"} == OrderedSet<std::string>{"x", "y"}));
}
