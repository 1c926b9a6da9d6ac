/*
 * Pins how text, actor and track content is read from JSON, written back and changed through
 * copyWithText, and which text counts as holding a placeholder in braces. The three kinds share
 * one style type but not one set of rules: text fills in absent font keys, while actor and track
 * require them. Actor content also carries no text of its own, whatever the input says. Error
 * tests look at the message, since it has to name the key or word at fault.
 */
#include "core/elements/layout_element_model.h"
#include "core/elements/text_element_models.h"

#include "core/enum-converters/enum_conversion_error.h"
#include "element_test_support.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace tavrel;
using tavrel::testing::keysOf;
using tavrel::testing::messageOf;
using tavrel::testing::parse;

namespace {

// The parsed map lives only until this function returns, so the tests also depend on the returned
// content holding its own data.
LayoutElementChild readChild(const std::string &text)
{
    const Json map = parse(text);
    return LayoutElementChild::fromMap(&map);
}

// Serves as the base for actor tests, and for track tests once elementType is changed. Colour and
// shadow keys are left out; they are optional and fall back to defaults.
const std::string kActorWithEveryKey = R"({"elementType": "actor", "trackRef": {"uid": "t1"},
    "text": "", "subtitleFieldId": "", "fontFamily": "Arial", "fontSize": 24.0, "italics": false,
    "bold": false, "underline": false, "alignment": "center"})";

} // namespace

TEST(TextElementModel, HasInterpolationAgreesWithThePlaceholderPattern)
{
    struct Row
    {
        const char *text;
        bool expected;
    };
    // A match needs "{", at least one character that is not a line break, and then "}". "{}" has
    // nothing in between, but in "{}}" the first "}" counts as the content. "\n", "\r", U+2028 and
    // U+2029 all end a line, so a placeholder cannot cross them. In "first {\nsecond {x}" the
    // first brace fails and the search succeeds at the second.
    const std::vector<Row> rows{
        {"{Romeo}", true},
        {"Tonight {Romeo} and {Juliet}", true},
        {"no braces at all", false},
        {"", false},
        {"{}", false},
        {"{} and {}", true}, // the pattern spans "} and {"
        {"{}}", true},
        {"}{x", false},
        {"{Ro\nmeo}", false},
        {"{Ro\rmeo}", false},
        {"{Ro\u2028meo}", false},
        {"{Ro\u2029meo}", false},
        {"first {\nsecond {x}", true},
        {"{Rom\u00e9o}", true},
        {"{\u00e9}", true},
    };
    const QRegularExpression &pattern = TextElementModel::matchInterpolationRegex();
    // An invalid pattern matches nothing, so without this check the rows that expect false would
    // pass for the wrong reason.
    ASSERT_TRUE(pattern.isValid());
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        const TextElementModel model{row.text, {}};
        // The model's answer and the pattern are held to the same expectation, so neither can
        // change its rule without the other.
        EXPECT_EQ(model.hasInterpolation(), row.expected);
        EXPECT_EQ(pattern.match(QString::fromUtf8(row.text)).hasMatch(), row.expected);
    }
}

TEST(TextElementModel, PlaceholderPatternIsGreedyPerLine)
{
    const QRegularExpression &pattern = TextElementModel::matchInterpolationRegex();
    QStringList matches;
    // One match runs from the first "{" to the last "}" on its line, so {A} and {B} come out as a
    // single piece. The line break stops it, and {C} is found separately.
    auto it = pattern.globalMatch(QStringLiteral("{A} and {B}\nthen {C}"));
    while (it.hasNext())
        matches << it.next().captured(0);
    EXPECT_EQ(matches, (QStringList{"{A} and {B}", "{C}"}));

    QString placeholder = QStringLiteral("{Ro|meo}");
    // The second pattern matches the marks and not the name: removing "{", "|" and "}" from
    // "{Ro|meo}" leaves "Romeo".
    placeholder.remove(TextElementModel::matchInterpolationOperatorsRegex());
    EXPECT_EQ(placeholder, "Romeo");
}

TEST(TextElementModel, TextObjectWithOnlyAlignmentTakesTheTextDefaults)
{
    const LayoutElementChild child = readChild(R"({"elementType": "text", "alignment": "left"})");
    ASSERT_TRUE(child.is<TextElementModel>());
    const TextElementModel &text = *child.as<TextElementModel>();
    EXPECT_EQ(text.text, "");
    // Starts from the default style and changes the one value the input gives. The literal checks
    // after it fix the defaults themselves, because comparing two default styles would not notice
    // a changed default.
    TextElementStyle expected;
    expected.alignment = TextAlign::left;
    EXPECT_EQ(text.style, expected);
    EXPECT_EQ(text.style.fontFamily, "Arial");
    EXPECT_EQ(text.style.fontSize, 48.0);
    EXPECT_EQ(text.style.color, 0xff000000u);
    EXPECT_FALSE(text.hasInterpolation());

    // Defaults are written out too: an input with two keys produces thirteen, in a fixed order.
    EXPECT_EQ(keysOf(text.toMap()),
              (std::vector<std::string>{"elementType", "text", "fontFamily", "fontSize", "italics",
                                        "bold", "underline", "alignment", "color", "shadowColor",
                                        "shadowXOffset", "shadowYOffset", "shadowBlurRadius"}));
}

TEST(TextElementModel, ArtistAndTrackKindsWriteTheirKeysInOrder)
{
    const ActorElementModel actor{TrackRef{"t1"}, 0xff102030, "f1"};
    // The actor list differs from the track list below only by subtitleFieldId, which follows
    // text.
    EXPECT_EQ(keysOf(actor.toMap()),
              (std::vector<std::string>{"elementType", "trackRef", "text", "subtitleFieldId",
                                        "fontFamily", "fontSize", "italics", "bold", "underline",
                                        "alignment", "color", "shadowColor", "shadowXOffset",
                                        "shadowYOffset", "shadowBlurRadius"}));
    const TrackElementModel track{TrackRef{"t1"}, kOpaqueBlack};
    EXPECT_EQ(keysOf(track.toMap()),
              (std::vector<std::string>{"elementType", "trackRef", "text", "fontFamily", "fontSize",
                                        "italics", "bold", "underline", "alignment", "color",
                                        "shadowColor", "shadowXOffset", "shadowYOffset",
                                        "shadowBlurRadius"}));
    // The constructor's defaults: the text style with a size of 24.0 and the given colour.
    TextElementStyle expected;
    // The style type defaults to a size of 48, but actor and track constructors set 24. The track
    // is compared while the expected colour is still the default black, and the colour is changed
    // only for the actor.
    expected.fontSize = 24.0;
    EXPECT_EQ(track.style, expected);
    expected.color = 0xff102030;
    EXPECT_EQ(actor.style, expected);
    EXPECT_EQ(actor.subtitleFieldId, "f1");
    EXPECT_EQ(json::dump(track.toMap()["trackRef"]), R"({"uid":"t1"})");
    // The decimal point matters: reading refuses an integer fontSize, so a value written as "24"
    // could not be read back.
    EXPECT_EQ(json::dump(track.toMap()["fontSize"]), "24.0");
}

TEST(TextElementModel, ArtistKindRequiresItsFontKeysWhereTextDefaultsThem)
{
    // Each pass spoils one key in two fresh objects, erased for the actor and set to null for the
    // track, so both forms of absence are covered.
    for (const char *key :
         {"trackRef", "fontFamily", "fontSize", "italics", "bold", "underline", "alignment"}) {
        SCOPED_TRACE(key);
        Json actor = parse(kActorWithEveryKey);
        actor.erase(key);
        const std::string message =
            messageOf<JsonReadError>([&] { LayoutElementChild::fromMap(&actor); });
        EXPECT_NE(message.find(std::string("\"") + key + "\""), std::string::npos) << message;

        Json track = parse(kActorWithEveryKey);
        track["elementType"] = "track";
        track[key] = nullptr; // null counts as missing
        EXPECT_THROW(LayoutElementChild::fromMap(&track), JsonReadError);
    }
    // For text, null also counts as missing, but it leads to the default and not to an error, so
    // fontSize becomes 48.0.
    const LayoutElementChild text = readChild(R"({"elementType": "text", "alignment": "left",
        "italics": null, "fontSize": null})");
    EXPECT_EQ(text.as<TextElementModel>()->style.fontSize, 48.0);
    EXPECT_THROW(readChild(R"({"elementType": "text"})"), JsonReadError) << "alignment is required";
}

TEST(TextElementModel, OptionalKeysOfTheArtistKind)
{
    const LayoutElementChild child = readChild(kActorWithEveryKey);
    const ActorElementModel &actor = *child.as<ActorElementModel>();
    EXPECT_EQ(actor.subtitleFieldId, "");
    // The input has no colour or shadow keys, so these values are the fallbacks: opaque black and
    // no horizontal shadow offset.
    EXPECT_EQ(actor.style.color, 0xff000000u);
    EXPECT_EQ(actor.style.shadowColor, 0xff000000u);
    EXPECT_EQ(actor.style.shadowXOffset, 0.0);
    EXPECT_EQ(actor.trackRef, TrackRef{"t1"});
}

TEST(TextElementModel, WrongTypesAndWords)
{
    struct Row
    {
        const char *text;
        const char *key;
    };
    // Types are strict: 48 and 0 are refused where a floating-point number is wanted, and the
    // string "true" is not a boolean. For nested objects the message must quote the inner key, "r"
    // inside shadowColor and "uid" inside trackRef.
    const std::vector<Row> rows{
        {R"({"elementType": "text", "alignment": "left", "fontSize": 48})", "fontSize"},
        {R"({"elementType": "text", "alignment": "left", "text": 5})", "text"},
        {R"({"elementType": "text", "alignment": "left", "bold": "true"})", "bold"},
        {R"({"elementType": "text", "alignment": "left", "shadowXOffset": 0})", "shadowXOffset"},
        {R"({"elementType": "text", "alignment": "left", "color": []})", "color"},
        {R"({"elementType": "text", "alignment": "left", "shadowColor": {"r": 1.5}})", "r"},
        {R"({"elementType": "text", "alignment": 1})", "alignment"},
        {R"({"elementType": "track", "trackRef": {"uid": 4}, "fontFamily": "A", "fontSize": 1.0,
             "italics": false, "bold": false, "underline": false, "alignment": "left"})",
         "uid"},
        {R"({"elementType": "actor", "trackRef": {"uid": "t"}, "fontFamily": "A",
             "fontSize": 1.0, "italics": false, "bold": false, "underline": false,
             "alignment": "left", "subtitleFieldId": 3})",
         "subtitleFieldId"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        const std::string message = messageOf<JsonReadError>([&] { readChild(row.text); });
        EXPECT_NE(message.find(std::string("\"") + row.key + "\""), std::string::npos) << message;
    }
    // "Center" is a string, so the type check passes and the failure comes from the word lookup,
    // with its own error type. Words are case-sensitive.
    EXPECT_EQ(messageOf<EnumConversionError>(
                  [] { readChild(R"({"elementType": "text", "alignment": "Center"})"); }),
              "Unknown value when trying to parse String into TextAlign. Unknown value is Center");
}

TEST(TextElementModel, ArtistTextIsAlwaysEmpty)
{
    Json map = parse(kActorWithEveryKey);
    map["text"] = "something typed";
    const LayoutElementChild child = LayoutElementChild::fromMap(&map);
    // The stored text is dropped on reading, so it cannot reappear when the content is written.
    EXPECT_EQ(child.toMap()["text"], "");

    map["text"] = 42; // never read
    EXPECT_NO_THROW(LayoutElementChild::fromMap(&map));
}

TEST(TextElementModel, CopyWithKeepsTheKindAndRecomputesThePlaceholderFlag)
{
    const LayoutElementChild text = TextElementModel{"plain", {}};
    // Only the fields named in the braces change. The placeholder flag must follow the new text,
    // while the content copied from still answers false.
    const LayoutElementChild withPlaceholder = copyWithText(text, {.text = "Hello {Romeo}"});
    ASSERT_TRUE(withPlaceholder.is<TextElementModel>());
    EXPECT_TRUE(withPlaceholder.as<TextElementModel>()->hasInterpolation());
    EXPECT_FALSE(text.as<TextElementModel>()->hasInterpolation());
    EXPECT_EQ(copyWithText(withPlaceholder, {.text = "none"}).as<TextElementModel>()->text, "none");

    const LayoutElementChild actor = ActorElementModel{TrackRef{"t"}, kOpaqueBlack, "field"};
    // An actor has no text to replace, so a change of text alone gives an equal actor and no
    // error.
    EXPECT_EQ(copyWithText(actor, {.text = "ignored"}), actor);

    // Size and alignment are given, so trackRef, subtitleFieldId and the font family must come
    // through from the source.
    const LayoutElementChild styled =
        copyWithText(actor, {.fontSize = 30.0, .alignment = TextAlign::left});
    ASSERT_TRUE(styled.is<ActorElementModel>());
    const ActorElementModel &a = *styled.as<ActorElementModel>();
    EXPECT_EQ(a.trackRef, TrackRef{"t"});
    EXPECT_EQ(a.subtitleFieldId, "field");
    EXPECT_EQ(a.style.fontSize, 30.0);
    EXPECT_EQ(a.style.alignment, TextAlign::left);
    EXPECT_EQ(a.style.fontFamily, "Arial");

    const LayoutElementChild shape = ShapeElementModel{};
    // Content without a text style is handed back as the same shared content, which is a stronger
    // demand than an equal copy.
    EXPECT_TRUE(copyWithText(shape, {.fontSize = 3.0}).sharesContentWith(shape));
}

TEST(TextElementModel, CopyOfATrackElementIsATrackElement)
{
    TrackElementModel track{TrackRef{"t9"}, 0xff00ff00};
    track.style.underline = true;
    const LayoutElementChild original = track;
    // No parent id is needed, because a track has no children whose paths would have to be
    // rebuilt.
    const LayoutElementChild copied = original.copy();
    ASSERT_TRUE(copied.is<TrackElementModel>());
    EXPECT_EQ(copied.as<TrackElementModel>()->trackRef, TrackRef{"t9"});
    // Comparing the whole style covers the underline set after construction as well as the colour
    // passed to the constructor.
    EXPECT_EQ(copied.as<TrackElementModel>()->style, track.style);
}
