/*
 * Checks how a slide's element models become layout blocks: which elements are left out, what text
 * or headshot fallback the others show, and which views a second build through the cache shares
 * with the first. Tests that depend on casting start from showCast, adjust its options where
 * needed, build a small element map and read the result back through textOf, fallbackOf and
 * pathsOf. The table of texts goes to lookupText directly, without building blocks. Each test
 * makes its own cast, map and image source, so they can run in any order.
 */
#include "render_test_support.h"

#include "core/rendering/element_builder.h"

#include <gtest/gtest.h>

using namespace tavrel;
using namespace tavrel::testing;

namespace {

// Missing blocks and content of another kind come back as marker strings, so a wrong build shows
// up as a readable mismatch in EXPECT_EQ and not as a null dereference. The lookup covers the keys
// of the given map; children of a group sit in the group's own view and are not found here.
std::string textOf(const LayoutBlockMap &blocks, const std::string &path)
{
    const LayoutBlock *block = blocks.find(ElementRef::fromString(path));
    if (!block)
        return "<not built>";
    const TextElement *text = contentOf<TextElement>(*block);
    return text ? text->text().toStdString() : "<not a text>";
}

// An empty result means the block holds something else, for example an ImageElement with a photo.
// Comparing it with a reason then fails the expectation without touching a null pointer.
std::optional<HeadshotFallbackReason> fallbackOf(const LayoutBlock &block)
{
    if (const auto *fallback = contentOf<HeadshotFallback>(block))
        return fallback->reason;
    return std::nullopt;
}

// Keeps the iteration order of the map, so one comparison with a vector checks both which blocks
// exist and the order they are drawn in.
std::vector<std::string> pathsOf(const LayoutBlockMap &blocks)
{
    std::vector<std::string> paths;
    for (const auto &entry : blocks)
        paths.push_back(entry.key.path());
    return paths;
}

// LEAD is covered by Ann (with a photo), SWING by Bob (without), ENSEMBLE is cut, UNDERSTUDY is
// assigned to an artist that is not in the show, EXTRA is assigned to nobody.
Cast showCast()
{
    Cast cast;
    // The second argument of track is the title that track elements show, the third the internal
    // name that placeholders such as {LEAD} look up. The empty title of t-understudy is what later
    // gives "Untitled track". Passing "CUT" in place of an artist id is how a track is marked as
    // cut.
    cast.track("t-lead", "Juliet", "LEAD")
        .track("t-swing", "Swing", "SWING")
        .track("t-ensemble", "Ensemble", "ENSEMBLE")
        .track("t-understudy", "", "UNDERSTUDY")
        .track("t-extra", "Extra", "EXTRA")
        .actor("a-ann", "Ann", ImageRef{"ann-photo", ".jpg"})
        .actor("a-bob", "Bob")
        .assign("t-lead", "a-ann")
        .assign("t-swing", "a-bob")
        .assign("t-ensemble", "CUT")
        .assign("t-understudy", "a-gone");
    return cast;
}

} // namespace

TEST(BuildElements, CopiesGeometryAndKeepsTheOrderWithoutSkippedElements)
{
    Cast cast = showCast();
    LayoutElementModel rotated = element("s", shape(kRed), 10.0, 20.0, 30.0, 40.0);
    rotated.rotation = 0.5;
    // One element of each role-bound kind points at the cut track, and they stand before, between
    // and after the two that stay. A build that dropped the wrong entry or reordered the rest
    // would not give exactly s, t.
    const ElementMap elements = mapOf({
        element("h-cut", HeadshotElementModel{TrackRef{"t-ensemble"}}, 0, 0, 10, 10),
        rotated,
        element("a-cut", ActorElementModel(TrackRef{"t-ensemble"}, kBlack), 0, 0, 10, 10),
        element("t", text("plain"), 1, 2, 3, 4),
        element("k-cut", TrackElementModel(TrackRef{"t-ensemble"}, kBlack), 0, 0, 10, 10),
    });

    const LayoutBlockMap blocks = buildElements(elements, cast.options);
    EXPECT_EQ(pathsOf(blocks), (std::vector<std::string>{"s", "t"}));
    // Position, size and rotation all have different values in the model, so two swapped fields
    // cannot pass unnoticed.
    const LayoutBlock &block = blocks.at(ElementRef::fromString("s"));
    EXPECT_EQ(block.id, ElementRef::fromString("s"));
    EXPECT_EQ(block.xPos, 10.0);
    EXPECT_EQ(block.yPos, 20.0);
    EXPECT_EQ(block.width, 30.0);
    EXPECT_EQ(block.height, 40.0);
    EXPECT_EQ(block.rotation, 0.5);
    ASSERT_NE(contentOf<ShapeElement>(block), nullptr);
    EXPECT_EQ(contentOf<ShapeElement>(block)->fill, kRed);
}

TEST(BuildElements, WithoutCastChangeEverythingIsDrawnWithPlaceholders)
{
    Cast cast = showCast();
    // Without a cast change nothing counts as cut, so the actor element on ENSEMBLE is built too.
    // The assignments are gone as well: Ann has a photo, yet the headshot of her track falls back
    // to noActor.
    cast.options.castChange.reset();
    const ElementMap elements = mapOf({
        element("actor", ActorElementModel(TrackRef{"t-ensemble"}, kBlack), 0, 0, 10, 10),
        element("track", TrackElementModel(TrackRef{"t-lead"}, kBlack), 0, 0, 10, 10),
        element("photo", HeadshotElementModel{TrackRef{"t-lead"}}, 0, 0, 10, 10),
    });
    const LayoutBlockMap blocks = buildElements(elements, cast.options);
    EXPECT_EQ(textOf(blocks, "actor"), "Artist's name");
    EXPECT_EQ(textOf(blocks, "track"), "Juliet");
    EXPECT_EQ(fallbackOf(blocks.at(ElementRef::fromString("photo"))),
              HeadshotFallbackReason::noActor);

    // As the slide thumbnails build: no tracks at all.
    const LayoutBlockMap bare = buildElements(elements);
    // With no tracks in the options the track itself cannot be found. That is reported ahead of a
    // missing artist, so the texts change from "Artist's name" and "Juliet" to "Unassigned", and
    // the headshot reason from noActor to noTrack.
    EXPECT_EQ(textOf(bare, "actor"), "Unassigned");
    EXPECT_EQ(textOf(bare, "track"), "Unassigned");
    EXPECT_EQ(fallbackOf(bare.at(ElementRef::fromString("photo"))),
              HeadshotFallbackReason::noTrack);
}

TEST(BuildElements, TextsResolveThroughTheCastChange)
{
    Cast cast = showCast();
    // The third argument names a subtitle field, which makes the element show that value of the
    // artist in place of the name.
    ActorElementModel subtitle(TrackRef{"t-lead"}, kBlack, "field-hometown");
    ActorElementModel bobSubtitle(TrackRef{"t-swing"}, kBlack, "field-hometown");
    // Copies Ann, adds the value to the copy and inserts it under the same key, which replaces her
    // entry. Bob is left without a value, so his subtitle must resolve to an empty text and not to
    // his name.
    cast.options.actors.insert(ActorRef{"a-ann"}, [&] {
        ActorModel ann = cast.options.actors.at(ActorRef{"a-ann"});
        ann.subtitleValues.insert("field-hometown", "Verona");
        return ann;
    }());

    struct Row
    {
        const char *name;
        LayoutElementChild content;
        std::string expected;
    };
    // The artist rows follow the lookup step by step: no such track gives "Unassigned", a track
    // without an assignment "Artist's name", an assigned artist who is not in the show "Artist
    // missing". In a text, a key runs to the last closing brace of its line. "{LEAD} and {SWING}"
    // therefore asks for "LEAD} and {SWING", which no track is called, and the whole stretch
    // becomes "NOT FOUND". A line break ends the search, so the same two names on separate lines
    // both resolve. An opening brace without a closing one stays as typed.
    const std::vector<Row> rows = {
        {"artist name", ActorElementModel(TrackRef{"t-lead"}, kBlack), "Ann"},
        {"subtitle value", subtitle, "Verona"},
        {"subtitle the artist has no value for", bobSubtitle, ""},
        {"artist not in the show", ActorElementModel(TrackRef{"t-understudy"}, kBlack),
         "Artist missing"},
        {"nobody assigned", ActorElementModel(TrackRef{"t-extra"}, kBlack), "Artist's name"},
        {"unknown track", ActorElementModel(TrackRef{"t-nowhere"}, kBlack), "Unassigned"},
        {"empty track", ActorElementModel(TrackRef{""}, kBlack), "Unassigned"},
        {"track title", TrackElementModel(TrackRef{"t-lead"}, kBlack), "Juliet"},
        {"untitled track", TrackElementModel(TrackRef{"t-understudy"}, kBlack), "Untitled track"},
        {"placeholder", text("Tonight: {LEAD}"), "Tonight: Ann"},
        {"operators are removed", text("{LE|AD} sings"), "Ann sings"},
        {"two placeholders on a line are one key", text("{LEAD} and {SWING}"), "NOT FOUND"},
        {"placeholders on two lines", text("{LEAD}\n{SWING}"), "Ann\nBob"},
        {"cut track in a placeholder", text("{ENSEMBLE}"), "Artist missing"},
        {"unknown internal title", text("{NOBODY}!"), "NOT FOUND!"},
        {"no placeholder", text("Just {text"), "Just {text"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(lookupText(row.content, cast.options.castChangePtr(), cast.options.actors,
                             cast.options.tracks, cast.options.trackRefsByName),
                  row.expected);
    }
}

TEST(BuildElements, HeadshotsShowThePhotoOrWhyNot)
{
    Cast cast = showCast();
    FakeImageSource images;
    // Ann's photo is the one picture the source holds. It is registered under the name in her
    // ImageRef, without the ".jpg" extension.
    images.add(SlideImageKind::headshot, "ann-photo", solidImage(4, 4, kRed));
    cast.options.images = &images;
    const ElementMap elements = mapOf({
        element("ann", HeadshotElementModel{TrackRef{"t-lead"}}, 0, 0, 10, 10),
        element("bob", HeadshotElementModel{TrackRef{"t-swing"}}, 0, 0, 10, 10),
        element("gone", HeadshotElementModel{TrackRef{"t-understudy"}}, 0, 0, 10, 10),
        element("nobody", HeadshotElementModel{TrackRef{"t-extra"}}, 0, 0, 10, 10),
        element("unknown", HeadshotElementModel{TrackRef{"t-nowhere"}}, 0, 0, 10, 10),
    });
    const LayoutBlockMap blocks = buildElements(elements, cast.options);

    const ImageElement *photo = contentOf<ImageElement>(blocks.at(ElementRef::fromString("ann")));
    ASSERT_NE(photo, nullptr);
    // A red pixel shows that the view carries the picture from the image source and not an empty
    // image.
    EXPECT_EQ(photo->file.pixel(0, 0), QColor(Qt::red).rgba());
    // Exactly one request: the four elements that end in a fallback must be settled from the cast
    // data, without asking the source for a picture.
    EXPECT_EQ(images.requests(), (std::vector<std::pair<SlideImageKind, std::string>>{
                                     {SlideImageKind::headshot, "ann-photo"}}));
    // Bob is in the show but has no photo, hence noPhoto. An artist who is not in the show and a
    // track with nobody assigned both give noActor, and a track that does not exist gives noTrack.
    EXPECT_EQ(fallbackOf(blocks.at(ElementRef::fromString("bob"))),
              HeadshotFallbackReason::noPhoto);
    EXPECT_EQ(fallbackOf(blocks.at(ElementRef::fromString("gone"))),
              HeadshotFallbackReason::noActor);
    EXPECT_EQ(fallbackOf(blocks.at(ElementRef::fromString("nobody"))),
              HeadshotFallbackReason::noActor);
    EXPECT_EQ(fallbackOf(blocks.at(ElementRef::fromString("unknown"))),
              HeadshotFallbackReason::noTrack);
}

TEST(BuildElements, ImagesComeFromTheImageFolderAndAnEmptyRefAsksForNothing)
{
    FakeImageSource images;
    images.add(SlideImageKind::image, "pic", solidImage(2, 2, kBlue));
    ElementBuildOptions options;
    options.images = &images;
    const LayoutBlockMap blocks =
        buildElements(mapOf({element("a", ImageElementModel{ImageRef{"pic", ".png"}}, 0, 0, 5, 5),
                             element("b", ImageElementModel{}, 0, 0, 5, 5)}),
                      options);
    // An empty ref still yields an ImageElement, but with a null image and without a request. The
    // count of one below belongs to "pic" alone.
    EXPECT_FALSE(contentOf<ImageElement>(blocks.at(ElementRef::fromString("a")))->file.isNull());
    EXPECT_TRUE(contentOf<ImageElement>(blocks.at(ElementRef::fromString("b")))->file.isNull());
    EXPECT_EQ(images.requests().size(), 1u);
}

TEST(BuildElements, GroupsDisappearWhenAllTheirPartsAreRoleBoundAndOneIsCut)
{
    Cast cast = showCast();
    auto headshot = [](const std::string &path, const std::string &track) {
        return element(path, HeadshotElementModel{TrackRef{track}}, 0, 0, 10, 10);
    };
    // A group goes only if every part is role-bound and at least one of them is cut. "both" has no
    // cut part and stays; "cut" loses its second headshot and goes. "mixed" also has a cut part,
    // but its shape belongs to no role, so it stays. "nested" holds nothing but a group that would
    // itself go, so the rule has to look through the levels. "empty" has no part that could be cut
    // and is drawn.
    const ElementMap elements = mapOf({
        element("both", group({headshot("both/a", "t-lead"), headshot("both/b", "t-swing")}), 0, 0,
                20, 10),
        element("cut", group({headshot("cut/a", "t-lead"), headshot("cut/b", "t-ensemble")}), 0, 0,
                20, 10),
        element(
            "mixed",
            group({headshot("mixed/a", "t-ensemble"), element("mixed/s", shape(kRed), 0, 0, 5, 5)}),
            0, 0, 20, 10),
        element("nested",
                group({element(
                    "nested/g",
                    group({headshot("nested/g/a", "t-lead"), headshot("nested/g/b", "t-ensemble")}),
                    0, 0, 10, 10)}),
                0, 0, 10, 10),
        element("empty", group({}), 0, 0, 10, 10),
    });
    const LayoutBlockMap blocks = buildElements(elements, cast.options);
    EXPECT_EQ(pathsOf(blocks), (std::vector<std::string>{"both", "mixed", "empty"}));

    // Children of a drawn group are not filtered: the cut headshot shows nobody.
    const auto *mixed = contentOf<MultiChildCanvasItem>(blocks.at(ElementRef::fromString("mixed")));
    ASSERT_NE(mixed, nullptr);
    ASSERT_EQ(mixed->blocks.size(), 2u);
    EXPECT_EQ(mixed->blocks[0].id, ElementRef::fromString("mixed/a"));
    EXPECT_EQ(fallbackOf(mixed->blocks[0]), HeadshotFallbackReason::noActor);
}

TEST(BuildElements, PaddingsApplyToTopLevelElementsOnly)
{
    LayoutElementModel padded = element("g", group({[] {
                                            // The child gets a padding of its own, which must have
                                            // no effect: its view is expected to report zero
                                            // further down.
                                            LayoutElementModel child =
                                                element("g/s", shape(kRed), 5, 6, 7, 8);
                                            child.leftPadding = 3;
                                            return child;
                                        }()}),
                                        0, 0, 50, 50);
    padded.leftPadding = 1;
    padded.topPadding = 2;
    padded.rightPadding = 3;
    padded.bottomPadding = 4;
    LayoutElementModel paddedShape = element("s", shape(kRed), 0, 0, 50, 50);
    paddedShape.topPadding = 9;

    const LayoutBlockMap blocks = buildElements(mapOf({padded, paddedShape}));
    const LayoutBlock &groupBlock = blocks.at(ElementRef::fromString("g"));
    const auto *groupView = contentOf<MultiChildCanvasItem>(groupBlock);
    ASSERT_NE(groupView, nullptr);
    // The group's padding moves into elementPadding, in the order left, top, right, bottom, while
    // the padding of the view itself stays zero. Filling in both would inset the group twice.
    EXPECT_EQ(groupView->elementPadding, (EdgeInsets{1, 2, 3, 4}));
    EXPECT_TRUE(groupBlock.child->padding().isZero());
    const LayoutBlock &child = groupView->blocks.at(0);
    EXPECT_TRUE(child.child->padding().isZero());
    // The child keeps the position from its model, 5 and not 5 plus the group's left padding of 1.
    // Padding is stored at this stage and not yet worked into the geometry.
    EXPECT_EQ(child.xPos, 5.0);
    EXPECT_EQ(child.height, 8.0);
    EXPECT_EQ(blocks.at(ElementRef::fromString("s")).child->padding(), (EdgeInsets{0, 9, 0, 0}));
}

TEST(BuildElements, ContainersCarryTheEditorFlags)
{
    const ElementMap elements = mapOf({
        element("c1", ContainerElementModel{}, 0, 0, 10, 10),
        element("c2", ContainerElementModel{}, 0, 0, 10, 10),
    });
    ElementBuildOptions options;
    options.isInSlideEditor = true;
    // Highlighting goes by id, so of two equal containers just c2 may carry the flag. It does not
    // imply editing: isEditingContainer stays false.
    options.highlightedContainerId = ElementRef::fromString("c2");
    const LayoutBlockMap blocks = buildElements(elements, options);
    const auto *first = contentOf<ContainerElement>(blocks.at(ElementRef::fromString("c1")));
    const auto *second = contentOf<ContainerElement>(blocks.at(ElementRef::fromString("c2")));
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->isInSlideEditor);
    EXPECT_FALSE(first->isHighlighted);
    EXPECT_TRUE(second->isHighlighted);
    EXPECT_FALSE(second->isEditingContainer);

    const auto *plain =
        contentOf<ContainerElement>(buildElements(elements).at(ElementRef::fromString("c1")));
    EXPECT_FALSE(plain->isInSlideEditor);
}

TEST(BuildElements, BlankContentIsAnEmptyBox)
{
    // An element without any content still gets a block, so it is not treated like a skipped one.
    const LayoutBlockMap blocks = buildElements(mapOf({element("b", {}, 1, 2, 3, 4)}));
    EXPECT_NE(contentOf<EmptyBox>(blocks.at(ElementRef::fromString("b"))), nullptr);
}

TEST(ElementBlocksCache, AnEditBuildsOnlyTheElementItChanged)
{
    Cast cast = showCast();
    ElementMap elements = mapOf({
        element("a", text("first"), 0, 0, 100, 40),
        element("b", text("second"), 0, 50, 100, 40),
        element("h-cut", HeadshotElementModel{TrackRef{"t-ensemble"}}, 0, 0, 10, 10),
        element("c", shape(kRed), 0, 100, 100, 40),
    });
    ElementBlocksCache cache;
    const LayoutBlockMap first = cache.build(elements, cast.options);
    EXPECT_EQ(pathsOf(first), (std::vector<std::string>{"a", "b", "c"}));

    // Inserting the edited copy under its existing uid replaces the entry in place, so b keeps its
    // position between a and c.
    LayoutElementModel edited = elements.at(ElementRef::fromString("b"));
    edited.child = text("edited");
    elements.insert(edited.uid, edited);
    const LayoutBlockMap second = cache.build(elements, cast.options);
    EXPECT_EQ(pathsOf(second), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(textOf(second, "b"), "edited");
    // Compares the view pointers, not their content: the same pointer proves that the view was
    // taken over and not built again with equal data.
    EXPECT_EQ(second.at(ElementRef::fromString("a")).child,
              first.at(ElementRef::fromString("a")).child);
    EXPECT_EQ(second.at(ElementRef::fromString("c")).child,
              first.at(ElementRef::fromString("c")).child);

    // Other options build every element again, as buildElements does.
    ElementBuildOptions editor = cast.options;
    editor.isInSlideEditor = true;
    // Dropping the cast change also brings h-cut back, at its place in the map before c. An
    // element skipped in earlier builds must not stay skipped once the options differ.
    editor.castChange.reset();
    const LayoutBlockMap third = cache.build(elements, editor);
    EXPECT_EQ(pathsOf(third), (std::vector<std::string>{"a", "b", "h-cut", "c"}));
    // The map second still holds the old view, so a newly built one cannot happen to get the same
    // address.
    EXPECT_NE(third.at(ElementRef::fromString("a")).child,
              second.at(ElementRef::fromString("a")).child);

    // An entry kept from the last build must not survive the removal of its element.
    elements.erase(ElementRef::fromString("a"));
    EXPECT_EQ(pathsOf(cache.build(elements, editor)),
              (std::vector<std::string>{"b", "h-cut", "c"}));
}
