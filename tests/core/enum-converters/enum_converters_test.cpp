/*
 * Checks that enum values turn into stored words and back without loss, and that anything outside
 * the known lists raises EnumConversionError with a fixed message. One helper runs values through
 * a converter and its parser, and the other compares the message of an expected error. Image
 * interpolation is tested apart from the round trips, because several of its values can share one
 * stored word.
 */
#include "core/enum-converters/enum_converters.h"

#include <gtest/gtest.h>

using namespace tavrel;

namespace {

// The caller lists the values, so a new enumerator is not covered until it is added to its list.
template <class E, class Convert, class Parse>
void expectRoundTrip(std::initializer_list<E> values, Convert convert, Parse parse)
{
    for (E value : values) {
        // Names the value in a failure report, since the line number is the same for all passes of
        // the loop.
        SCOPED_TRACE(toString(value));
        EXPECT_EQ(parse(convert(value)), value);
    }
}

void expectError(const std::function<void()> &call, const std::string &message)
{
    try {
        call();
        // Reached only when the call returns normally; without it, a call that raised no error
        // would pass unnoticed.
        ADD_FAILURE() << "no error for " << message;
    } catch (const EnumConversionError &e) {
        EXPECT_EQ(e.message(), message);
    }
}

} // namespace

TEST(EnumConverters, EveryWordReadsBack)
{
    using TA = TextAlign;
    expectRoundTrip({TA::left, TA::right, TA::center, TA::justify, TA::start, TA::end},
                    convertTextAlign, parseTextAlign);
    using M = MainAxisAlignment;
    expectRoundTrip({M::start, M::end, M::center, M::spaceBetween, M::spaceAround, M::spaceEvenly},
                    convertMainAxisAlignment, parseMainAxisAlignment);
    using R = RunAlignment;
    expectRoundTrip({R::start, R::end, R::center, R::spaceBetween, R::spaceAround, R::spaceEvenly},
                    convertRunAlignment, parseRunAlignment);
    using C = CrossAxisAlignment;
    expectRoundTrip({C::start, C::end, C::center, C::stretch}, convertCrossAxisAlignment,
                    parseCrossAxisAlignment);
    expectRoundTrip({Axis::horizontal, Axis::vertical}, writeAxis, parseAxis);
    expectRoundTrip({ContainerRunLoading::topOrLeftHeavy, ContainerRunLoading::bottomOrRightHeavy},
                    writeContainerRunLoading, parseContainerRunLoading);
    expectRoundTrip({ShapeElementType::square, ShapeElementType::circle}, convertShapeElementType,
                    parseShapeElementType);
}

TEST(EnumConverters, UnknownWordsFailWithTheirMessage)
{
    const std::string prefix = "Unknown value when trying to parse String into ";
    // A match must be exact: "Left" differs in case, and "lefts" merely begins with a known word.
    expectError([] { parseTextAlign("Left"); }, prefix + "TextAlign. Unknown value is Left");
    expectError([] { parseTextAlign("lefts"); }, prefix + "TextAlign. Unknown value is lefts");
    expectError([] { parseMainAxisAlignment("x"); },
                prefix + "MainAxisAliggnment. Unknown value is x");
    expectError([] { parseCrossAxisAlignment("x"); },
                prefix + "CrossAxisAliggnment. Unknown value is x");
    expectError([] { parseRunAlignment("x"); }, prefix + "runAlignment. Unknown value is x");
    expectError([] { parseAxis("diagonal"); }, prefix + "Axis. Unknown value is diagonal");
    // An empty word is an error and not a default, and the message then ends right after "is ".
    expectError([] { parseContainerRunLoading(""); },
                prefix + "ContainerRunLoading. Unknown value is ");
    expectError([] { parseShapeElementType("star"); },
                prefix + "ShapeElementType. Unknown value is star");
    // "linear" names an enumerator but is not a stored word, so parsing refuses it.
    expectError([] { parseImageInterpolationType("linear"); },
                prefix + "ImageInterpolationType. Unknown value is linear");
}

TEST(EnumConverters, ConverterOfAValueOutsideTheList)
{
    // The cast makes a value that no enumerator has. With no name to print, the message ends in
    // the number, "ShapeElementType.9".
    expectError([] { convertShapeElementType(static_cast<ShapeElementType>(9)); },
                "Unknown value when trying to convert ShapeElementType into String. Unknown value "
                "is ShapeElementType.9");
}

TEST(EnumConverters, InterpolationIsStoredAsNearestOrAverage)
{
    EXPECT_EQ(convertImageInterpolationType(ImageInterpolationType::nearest), "nearest");
    // Storing loses detail: cubic is written as "average", and "average" reads back as average, so
    // the original cubic cannot be recovered.
    EXPECT_EQ(convertImageInterpolationType(ImageInterpolationType::cubic), "average");
    EXPECT_EQ(parseImageInterpolationType("average"), ImageInterpolationType::average);
    // toString gives the type and enumerator name, which is separate from the stored word and
    // keeps linear distinct.
    EXPECT_EQ(toString(ImageInterpolationType::linear), "ImageInterpolationType.linear");
    EXPECT_EQ(toString(HoverSide::start), "HoverSide.start");
}
