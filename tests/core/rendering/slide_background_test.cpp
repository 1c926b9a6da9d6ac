/*
 * Checks which background a slide ends up with, how its picture is loaded, and where that picture
 * is painted. Small decks from slide and deck go through getSlideBackground for the choice alone,
 * then through getBackgroundDecoration, which also asks a FakeImageSource for the picture. The
 * last test fills a decoration by hand, so painting is checked apart from the choice.
 */
#include "render_test_support.h"

#include "core/rendering/slide_background.h"

#include <gtest/gtest.h>

using namespace tavrel;
using namespace tavrel::testing;

namespace {

// The colour is stored even when usePrevious is set, which lets a test tell an inherited colour
// from the slide's own.
SlideModel slide(const std::string &uid, std::int64_t index, Argb color, bool usePrevious,
                 ImageRef background = {})
{
    SlideModel model;
    model.uid = uid;
    model.index = index;
    model.backgroundColor = color;
    model.usePreviousBackground = usePrevious;
    model.backgroundRef = std::move(background);
    return model;
}

SlideMap deck(const std::vector<SlideModel> &slides)
{
    SlideMap map;
    for (const SlideModel &s : slides)
        map.insert(s.uid, s);
    return map;
}

} // namespace

TEST(SlideBackground, SameAsPreviousFollowsTheDeckBackToAnOwnBackground)
{
    const ImageRef picture{"bg-a", ".jpg"};
    struct Row
    {
        const char *name;
        SlideMap slides;
        // The uid of the slide to resolve; it must be in the row's deck.
        std::string slide;
        SlideBackground expected;
    };
    // In the chained row, c at index 2 and b at index 1 both defer, so the walk reaches a and
    // yields its picture and kBlue, not c's kGreen. Index 0 keeps its own colour when asked
    // directly, but while it defers it does not count as an own background for later slides: b
    // then gets white, not a's kGreen. Indexes may have gaps, as in the last row, where e at 4
    // takes kRed from d at 3.
    const std::vector<Row> rows = {
        {"own background", deck({slide("a", 0, kBlue, false, picture)}), "a", {picture, kBlue}},
        {"chained through two slides",
         deck({slide("a", 0, kBlue, false, picture), slide("b", 1, kGreen, true),
               slide("c", 2, kGreen, true), slide("d", 3, kRed, false)}),
         "c",
         {picture, kBlue}},
        {"a later own background is not looked at",
         deck({slide("a", 0, kBlue, false), slide("b", 1, kGreen, true),
               slide("d", 2, kRed, false)}),
         "d",
         {{}, kRed}},
        {"index 0 never looks back",
         deck({slide("a", 0, kGreen, true), slide("b", 1, kRed, false)}),
         "a",
         {{}, kGreen}},
        {"no earlier slide of its own gives white",
         deck({slide("a", 0, kGreen, true), slide("b", 1, kRed, true)}),
         "b",
         {{}, kWhite}},
        {"the walk uses index, not the map's order",
         deck({slide("d", 3, kRed, false), slide("c", 2, kGreen, true), slide("b", 1, kBlack, true),
               slide("a", 0, kBlue, false, picture), slide("e", 4, kGreen, true)}),
         "c",
         {picture, kBlue}},
        {"the nearest earlier own background wins",
         deck({slide("d", 3, kRed, false), slide("a", 0, kBlue, false),
               slide("e", 4, kGreen, true)}),
         "e",
         {{}, kRed}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(getSlideBackground(row.slides, row.slides.at(row.slide)), row.expected);
    }
}

TEST(SlideBackground, DecorationLoadsTheBackgroundPicture)
{
    FakeImageSource images;
    images.add(SlideImageKind::background, "bg-a", solidImage(16, 9, kRed));
    const SlideMap slides = deck({slide("a", 0, kBlue, false, ImageRef{"bg-a", ".jpg"}),
                                  slide("b", 1, kGreen, true), slide("c", 2, kGreen, false)});

    // Slide b defers to a, so the picture requested is a's.
    const BackgroundDecoration shared = getBackgroundDecoration(slides, "b", &images);
    EXPECT_EQ(shared.color, kBlue);
    EXPECT_EQ(shared.imageRef, (ImageRef{"bg-a", ".jpg"}));
    EXPECT_FALSE(shared.image.isNull());

    const BackgroundDecoration own = getBackgroundDecoration(slides, "c", &images);
    EXPECT_EQ(own.color, kGreen);
    EXPECT_FALSE(own.imageRef);
    EXPECT_TRUE(own.image.isNull());

    // An unknown uid gives colour 0, fully transparent, unlike the white of a deck without an own
    // background.
    const BackgroundDecoration missing = getBackgroundDecoration(slides, "nope", &images);
    EXPECT_EQ(missing.color, 0u);
    EXPECT_FALSE(missing.imageRef);

    // A ref with an extension but no uid names no file.
    const SlideMap noUid = deck({slide("a", 0, kBlue, false, ImageRef{"", ".jpg"})});
    EXPECT_FALSE(getBackgroundDecoration(noUid, "a", &images).imageRef);
    // Of the four calls only the one for b reached the source. The fake logs failed lookups too,
    // so this proves that the other three asked for nothing.
    EXPECT_EQ(images.requests().size(), 1u);
}

TEST(SlideBackground, PictureIsFittedAndCentredOverTheColour)
{
    BackgroundDecoration decoration;
    decoration.color = kBlue;
    decoration.image = solidImage(100, 100, kRed);
    // The canvas is white, so blue in the bands can only come from the decoration's colour.
    QImage image = canvas(200, 100);
    QPainter painter(&image);
    paintBackgroundDecoration(painter, decoration, QRectF(0, 0, 200, 100));
    painter.end();
    // A square picture in a wide frame leaves colour bands left and right.
    EXPECT_TRUE(near(image.pixel(10, 50), kBlue));
    // The picture already fits the height of 100, so it keeps its size and starts at (200 - 100) /
    // 2 = 50, covering columns 50 to 149.
    EXPECT_TRUE(near(image.pixel(100, 50), kRed));
    EXPECT_TRUE(near(image.pixel(190, 50), kBlue));
    // Just inside the left and top edges: a smaller or shifted picture would show blue here.
    EXPECT_TRUE(near(image.pixel(51, 2), kRed));
}
