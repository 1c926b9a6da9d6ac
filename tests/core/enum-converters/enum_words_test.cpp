/*
 * Checks the table-driven conversions between enum values and their words in both directions. A
 * typed suite takes the values of each listed enum to their word and back, and plain tests cover
 * declared order, text that matches no word, and numbers outside the list. The optional look-ups
 * answer with nullopt, whereas the parsing and converting calls throw with a message. Two small
 * probe enums bring their own word tables, so exact words and messages can be checked.
 */
#include "core/enum-converters/element_enums.h"
#include "core/enum-converters/enum_words.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace tavrel {

// No enumerator has a number set, so they run from 0 to 2, and the 7 and -1 used further down lie
// outside the list.
enum class WordsProbe { first, second, third };
enum class WordsProbeWithOutside : unsigned char { only };

// The words stand in the order of the enumerators. The specialisation has to come before the first
// use of the conversions with this enum.
template <> struct EnumWords<WordsProbe>
{
    static constexpr std::string_view kTypeName = "WordsProbe";
    static constexpr std::array<std::string_view, 3> kValueNames = {"first", "second", "third"};
};

template <> struct EnumWords<WordsProbeWithOutside>
{
    static constexpr std::string_view kTypeName = "Probe";
    static constexpr std::array<std::string_view, 1> kValueNames = {"only"};
    // With this name a value outside the table reads as Probe.unknown; WordsProbe has none and
    // shows the number instead, as in WordsProbe.7.
    static constexpr std::string_view kOutsideName = "unknown";
};

namespace {

template <class E> class EnumWordsRoundTrip : public ::testing::Test
{
};

using WordedEnums = ::testing::Types<WordsProbe, TextAlign, MainAxisAlignment, CrossAxisAlignment,
                                     RunAlignment, Axis, ContainerRunLoading, ShapeElementType,
                                     HoverSide, HeadshotFallbackReason, ImageInterpolationType>;
TYPED_TEST_SUITE(EnumWordsRoundTrip, WordedEnums);

TYPED_TEST(EnumWordsRoundTrip, EveryValueReadsBackFromItsWordAndShowsItInItsTextForm)
{
    using E = TypeParam;
    // Collects the words to catch a duplicate, which would make reading back ambiguous.
    std::set<std::string_view> words;
    for (E value : enumValues<E>()) {
        const std::optional<std::string_view> word = enumWord(value);
        ASSERT_TRUE(word.has_value());
        SCOPED_TRACE(std::string(*word));
        EXPECT_TRUE(words.insert(*word).second) << "two values share a word";
        EXPECT_EQ(enumFromWord<E>(*word), value);
        EXPECT_EQ(parseEnum<E>(*word, "E"), value);
        EXPECT_EQ(convertEnum(value, "E"), *word);
        EXPECT_EQ(valueName(value), *word);
        EXPECT_EQ(toString(value), std::string(EnumWords<E>::kTypeName) + "." + std::string(*word));
    }
    // No word came twice, so equal counts mean that the list of values is as long as the table.
    EXPECT_EQ(words.size(), EnumWords<E>::kValueNames.size());
}

TEST(EnumWords, ValuesComeInDeclaredOrder)
{
    constexpr auto values = enumValues<WordsProbe>();
    static_assert(values.size() == 3);
    EXPECT_EQ(values[0], WordsProbe::first);
    EXPECT_EQ(values[2], WordsProbe::third);
}

TEST(EnumWords, UnknownTextsAreRefusedWithTheTextInTheMessage)
{
    // An absent text and an empty one are separate rows: the first shows as null in the message,
    // the second leaves nothing after the last space.
    const std::vector<std::tuple<std::optional<std::string_view>, std::string>> rows = {
        {"First", "First"},   // case counts
        {"firsts", "firsts"}, // a longer word
        {"firs", "firs"},     // a prefix
        {" first", " first"}, {"", ""}, {std::nullopt, "null"},
    };
    for (const auto &[text, shown] : rows) {
        SCOPED_TRACE(shown);
        if (text) {
            EXPECT_EQ(enumFromWord<WordsProbe>(*text), std::nullopt);
        }
        try {
            parseEnum<WordsProbe>(text, "Probe");
            ADD_FAILURE() << "no error";
        } catch (const EnumConversionError &e) {
            EXPECT_EQ(e.message(),
                      "Unknown value when trying to parse String into Probe. Unknown value is " +
                          shown);
        }
    }
}

TEST(EnumWords, AValueOutsideTheListHasNoWord)
{
    // The enum rests on int, so 7 and -1 are legal values of the type although no enumerator has
    // them.
    const auto outside = static_cast<WordsProbe>(7);
    EXPECT_EQ(enumWord(outside), std::nullopt);
    EXPECT_EQ(enumWord(static_cast<WordsProbe>(-1)), std::nullopt);
    EXPECT_EQ(toString(outside), "WordsProbe.7");
    EXPECT_EQ(toString(static_cast<WordsProbeWithOutside>(200)), "Probe.unknown");
    EXPECT_EQ(toString(WordsProbeWithOutside::only), "Probe.only");
    EXPECT_THROW(std::ignore = valueName(outside), std::out_of_range);
    try {
        convertEnum(outside, "Probe");
        ADD_FAILURE() << "no error";
    } catch (const EnumConversionError &e) {
        EXPECT_EQ(e.message(), "Unknown value when trying to convert Probe into String. Unknown "
                               "value is WordsProbe.7");
    }
}

} // namespace
} // namespace tavrel
