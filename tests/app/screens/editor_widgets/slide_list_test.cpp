/*
 * Runs the slide list against the real store: tests dispatch actions or use the pointer, apply the
 * resulting state and compare thumbnails, stored order and painted pixels. The list does not
 * follow the store by itself; a callback dispatches, and apply() has to be called before the list
 * shows the new state. Rendering happens on painting, so tests about miniatures call paint()
 * before they read the render count. That count adds up over a test, so later expectations include
 * the earlier renders.
 */
#include "app/effects/app_store.h"
#include "app/screens/editor/slide_list/slide_list.h"
#include "app/screens/editor/slide_list/slide_thumbnail.h"
#include "app/services/show_slide_images.h"
#include "app/store/app_state.h"
#include "app/store/editor/editor_actions.h"
#include "app/store/slides/slides_actions.h"
#include "core/elements/simple_element_models.h"
#include "core/theme/theme.h"
#include "editor_widgets_test_support.h"
#include "support/element_fixtures.h"
#include "support/fake_clock.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tavrel {
namespace {

using testing::Calls;

constexpr Argb kRed = 0xffff0000;
constexpr Argb kGreen = 0xff00ff00;

// The index counts from 0, while thumbnails show it from 1. An empty name makes the thumbnail fall
// back to "Slide" and that number.
SlideModel slide(const std::string &uid, std::int64_t index, const std::string &name = {},
                 double holdTime = 5.0)
{
    SlideModel model;
    model.uid = uid;
    model.index = index;
    model.name = name;
    model.holdTime = holdTime;
    model.backgroundColor = 0xffffffff;
    return model;
}

// Only x varies between calls, so two squares with the same id differ in position and in nothing
// else.
LayoutElementModel square(const std::string &id, double x)
{
    ShapeElementModel shape;
    shape.fill = 0xff0000ff;
    return testing::element(id, shape, x, 100, 400, 400);
}

// The slide list in a shown window, on the real store and reducers: the callbacks dispatch what
// the editor's view model dispatches, and every state change is applied again.
class SlideListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppStoreServices services;
        // The store gets the address of the clock. The clock is declared before app and is
        // therefore destroyed after it.
        services.clock = &clock;
        app = makeAppStore(std::move(services));
        // Null means no source of pictures; the test that needs one builds a list of its own.
        list = window.add(new SlideList(nullptr));
        window.show();
    }

    // Reads the store anew on each call. The callbacks log first and then dispatch, and they leave
    // applying to the test, so a test can look at the store before the list has caught up.
    SlideListViewModel params()
    {
        const AppState &state = *app.store->state();
        SlideListViewModel p;
        p.slides = state.slidesState->slides;
        p.selectedSlideId = state.editorState->selectedSlideId;
        p.onSlideSelected = [this](const std::string &uid) {
            log.add("selected " + uid);
            app.store->dispatch(SelectSlide{uid});
        };
        p.onSlidesReordered = [this](std::int64_t from, std::int64_t to) {
            log.add("reordered " + std::to_string(from) + " " + std::to_string(to));
            app.store->dispatch(ReorderSlides{from, to});
        };
        return p;
    }

    void apply()
    {
        list->apply(params());
        testing::drainEvents();
    }

    // Applies once after the last slide, so the list gets the whole deck in one step.
    void addSlides(const std::vector<SlideModel> &slides)
    {
        for (const SlideModel &s : slides)
            app.store->dispatch(AddNewSlide{s});
        apply();
    }

    // Finds the thumbnail by its object name, which ends in the slide's uid, and gives null if
    // none is shown for it.
    SlideThumbnail *thumbnail(const std::string &uid) const
    {
        return window.find<SlideThumbnail>(QStringLiteral("editor.slideList.slide.") +
                                           QString::fromStdString(uid));
    }

    // Uid and index of each thumbnail from the top.
    std::vector<std::string> shownOrder() const
    {
        std::vector<std::string> order;
        for (std::size_t i = 0; i < list->thumbnailCount(); ++i) {
            const SlideThumbnail *t = list->thumbnailAt(i);
            // Takes the uid from behind the last dot of the object name, so uids in these tests
            // must not contain dots. Slide a at the top gives "a@1".
            order.push_back(t->objectName().section('.', -1).toStdString() + "@" +
                            t->numberText().toStdString());
        }
        return order;
    }

    // The deck order according to the store, in the format of shownOrder(), so that both can be
    // compared with the same list. The pairs sort by index first, and 1 is added to match the
    // number on the thumbnail.
    std::vector<std::string> storedOrder() const
    {
        std::vector<std::pair<std::int64_t, std::string>> byIndex;
        for (const auto &entry : app.store->state()->slidesState->slides)
            byIndex.emplace_back(entry.value->index, entry.key);
        std::sort(byIndex.begin(), byIndex.end());
        std::vector<std::string> order;
        for (const auto &[index, uid] : byIndex)
            order.push_back(uid + "@" + std::to_string(index + 1));
        return order;
    }

    // Waits until every shown thumbnail has been painted.
    void paint()
    {
        // repaint() paints at once instead of queueing an update, so the render count is current
        // when this returns.
        list->viewport()->repaint();
        testing::drainEvents();
    }

    // The colour a person sees at a point of a thumbnail.
    static QRgb colourAt(SlideThumbnail *t, QPoint at) { return t->grab().toImage().pixel(at); }

    testing::FakeClock clock;
    AppStore app;
    testing::WidgetWindow window;
    testing::CallLog log;
    SlideList *list = nullptr;
};

TEST(HoldTimeLabelTest, ShowsWholeSecondsWithHalvesRoundedUp)
{
    // 2.5 must give 3, which rounding halves to the even number would turn into 2. 0.49 and 12.499
    // lie just below a half and go down.
    const std::pair<double, const char *> cases[] = {
        {7.5, "8"}, {5.0, "5"}, {2.5, "3"}, {0.49, "0"}, {0.5, "1"}, {12.499, "12"}, {0.0, "0"},
    };
    for (const auto &[seconds, shown] : cases)
        EXPECT_EQ(holdTimeLabel(seconds), QString::fromLatin1(shown)) << seconds;
}

TEST_F(SlideListTest, ThumbnailsFollowTheIndexesWithNumberHoldTimeAndName)
{
    // Stored out of deck order: the list goes by index.
    addSlides({slide("c", 2, "", 7.5), slide("a", 0, "Intro", 5.0), slide("b", 1, "", 12.0)});
    ASSERT_EQ(list->thumbnailCount(), 3u);
    EXPECT_EQ(shownOrder(), (std::vector<std::string>{"a@1", "b@2", "c@3"}));
    EXPECT_EQ(thumbnail("c")->holdTimeText(), "8");
    EXPECT_EQ(thumbnail("a")->holdTimeText(), "5");
    EXPECT_EQ(thumbnail("a")->nameText(), "Intro");
    // Slide b has no name and index 1, which makes it "Slide 2".
    EXPECT_EQ(thumbnail("b")->nameText(), "Slide 2");
    EXPECT_EQ(thumbnail("c")->nameText(), "Slide 3");
    EXPECT_EQ(list->width(), 160);
    EXPECT_EQ(thumbnail("a")->frameRect().size(), QSize(100, 75));

    // Added, duplicated under a new uid and deleted slides come and go; the others stay.
    SlideThumbnail *kept = thumbnail("a");
    SlideModel copy = slide("d", 3, "Intro copy", 5.0);
    // The new slide has index 3. Deleting b then closes the gap: c moves to index 1 and d to index
    // 2, so the unnamed c becomes "Slide 2" below.
    app.store->dispatch(AddNewSlide{copy});
    app.store->dispatch(DeleteSlide{"b"});
    apply();
    EXPECT_EQ(shownOrder(), (std::vector<std::string>{"a@1", "c@2", "d@3"}));
    // The same widget, not just an equal one: apply keeps the thumbnails of slides that remain.
    EXPECT_EQ(thumbnail("a"), kept);
    EXPECT_EQ(thumbnail("b"), nullptr);
    EXPECT_EQ(thumbnail("c")->nameText(), "Slide 2");
}

TEST_F(SlideListTest, AShowWithoutSlidesIsAnEmptyColumn)
{
    apply();
    EXPECT_EQ(list->thumbnailCount(), 0u);
    EXPECT_EQ(list->width(), 160);
    EXPECT_TRUE(list->isVisible());
}

TEST_F(SlideListTest, AClickSelectsTheSlideAndOnlyItsFrameAndNameTakeTheAccentColour)
{
    addSlides({slide("a", 0, "One"), slide("b", 1, "Two"), slide("c", 2, "Three")});
    window.click(thumbnail("b"));
    EXPECT_EQ(log.take(), (Calls{"selected b"}));
    EXPECT_EQ(app.store->state()->editorState->selectedSlideId, "b");
    // The click has only changed the store so far; the thumbnails take the new selection from the
    // params.
    apply();

    const QRgb accent = theme::colors().secondaryText.rgb();
    const QRgb plain = theme::colors().onSurface.rgb();
    for (const char *uid : {"a", "b", "c"}) {
        SlideThumbnail *t = thumbnail(uid);
        const bool selected = std::string(uid) == "b";
        EXPECT_EQ(t->isSelected(), selected) << uid;
        const QImage seen = t->grab().toImage();
        // The frame's one-pixel border, at the middle of its top edge.
        const QRect frame = t->frameRect();
        // Frame coordinates are used directly as image pixels, which fits a device pixel ratio of
        // 1.
        EXPECT_EQ(seen.pixel(frame.center().x(), frame.top()), selected ? accent : plain) << uid;
        // Some pixel of the name is drawn in the colour.
        bool nameInAccent = false;
        // Smoothed text has many blended pixels, so the whole name area is searched for one pixel
        // in the pure accent colour.
        const QRect name = t->nameRect();
        for (int y = name.top(); y <= name.bottom(); ++y)
            for (int x = name.left(); x <= name.right(); ++x)
                nameInAccent = nameInAccent || seen.pixel(x, y) == accent;
        EXPECT_EQ(nameInAccent, selected) << uid;
    }
}

TEST_F(SlideListTest, DraggingTheSecondOfFourBelowTheFourthMovesItToTheEnd)
{
    addSlides({slide("s1", 0), slide("s2", 1), slide("s3", 2), slide("s4", 3)});
    SlideThumbnail *second = thumbnail("s2");
    // The handle shows while the pointer is over the thumbnail, in place of the number.
    EXPECT_FALSE(second->isHovering());
    window.moveOver(second);
    EXPECT_TRUE(second->isHovering());
    // The press has to hit the handle; it starts the drag at once, before the pointer moves.
    window.press(window.at(second, second->handleRect().center()));
    EXPECT_TRUE(list->isDragging());
    const SlideThumbnail *fourth = thumbnail("s4");
    // Three pixels above the lower edge is well into the lower half of the fourth thumbnail, so
    // the drop goes behind it.
    const QPoint below = window.at(fourth, QPoint(50, fourth->height() - 3));
    window.moveTo(below);
    window.release(below);
    EXPECT_FALSE(list->isDragging());
    // The target is a gap counted while the dragged slide is still in its place: 4 lies behind the
    // last of four slides. Once s2 is taken out, it ends up at index 3, shown as 4.
    EXPECT_EQ(log.take(), (Calls{"reordered 1 4"}));
    EXPECT_EQ(storedOrder(), (std::vector<std::string>{"s1@1", "s3@2", "s4@3", "s2@4"}));
    apply();
    EXPECT_EQ(shownOrder(), (std::vector<std::string>{"s1@1", "s3@2", "s4@3", "s2@4"}));

    // Dropped just under itself, or a press and release on the thumbnail: no move.
    SlideThumbnail *first = thumbnail("s1");
    window.moveOver(first);
    window.press(window.at(first, first->handleRect().center()));
    // This is the gap right behind the dragged slide itself. Dropping there would leave the order
    // as it is, so nothing is reported.
    window.moveTo(window.at(first, QPoint(50, first->height() - 3)));
    window.release(window.at(first, QPoint(50, first->height() - 3)));
    EXPECT_EQ(log.take(), Calls{});
}

TEST_F(SlideListTest, AThumbnailKeepsItsHoverAcrossApplies)
{
    addSlides({slide("a", 0), slide("b", 1)});
    window.moveOver(thumbnail("b"));
    ASSERT_TRUE(thumbnail("b")->isHovering());
    // Moves b to the top without any pointer movement, so the hover can only survive if it travels
    // with b's widget.
    app.store->dispatch(ReorderSlides{1, 0});
    apply();
    EXPECT_EQ(shownOrder(), (std::vector<std::string>{"b@1", "a@2"}));
    // Its widget stayed with the slide: still under the pointer's last state.
    EXPECT_TRUE(thumbnail("b")->isHovering());
    EXPECT_FALSE(thumbnail("a")->isHovering());
}

TEST_F(SlideListTest, OnlySlidesWhoseLookChangedAreRenderedAgain)
{
    SlideModel first = slide("s1", 0);
    first.elements.insert(ElementRef::fromString("box"), square("box", 100));
    addSlides({first, slide("s2", 1), slide("s3", 2), slide("s4", 3)});
    paint();
    // One render for each of the four slides; the counts below build on this.
    EXPECT_EQ(list->thumbnails().renderCount(), 4u);

    // An element moved on the first slide: that miniature alone.
    SlideModel moved = *app.store->state()->slidesState->slides.find("s1");
    // The square goes from x 100 to 900 under the same id, which changes the look of s1 only and
    // adds one render: 4 + 1 = 5.
    moved.elements.insert(ElementRef::fromString("box"), square("box", 900));
    app.store->dispatch(UpdateSlide{moved});
    apply();
    paint();
    EXPECT_EQ(list->thumbnails().renderCount(), 5u);

    // A rename, a new hold time, a move in the deck, a new selection: no miniature changes.
    SlideModel renamed = *app.store->state()->slidesState->slides.find("s2");
    renamed.name = "Renamed";
    renamed.holdTime = 9;
    // The changes are dispatched together and applied once. None of them touches what a miniature
    // draws, so the count has to stay at 5, while the new name still reaches the thumbnail.
    app.store->dispatch(UpdateSlide{renamed});
    app.store->dispatch(ReorderSlides{0, 3});
    app.store->dispatch(SelectSlide{"s3"});
    apply();
    paint();
    EXPECT_EQ(thumbnail("s2")->nameText(), "Renamed");
    EXPECT_EQ(list->thumbnails().renderCount(), 5u);
}

TEST_F(SlideListTest, ASlideWithSameAsPreviousShowsThePreviousBackground)
{
    SlideModel own = slide("own", 0);
    own.backgroundColor = kRed;
    SlideModel follows = slide("follows", 1);
    // The follower has a colour of its own that differs from the previous slide's, so drawing the
    // wrong one would be noticed.
    follows.backgroundColor = kGreen;
    follows.usePreviousBackground = true;
    addSlides({own, follows});
    paint();
    // The slides have no elements, so the middle of the frame shows plain background.
    const auto middle = [](SlideThumbnail *t) { return t->frameRect().center(); };
    EXPECT_EQ(colourAt(thumbnail("follows"), middle(thumbnail("follows"))), QRgb(kRed));

    // The previous slide's colour changes: the follower is drawn again with it.
    own.backgroundColor = kGreen;
    app.store->dispatch(UpdateSlide{own});
    apply();
    paint();
    EXPECT_EQ(colourAt(thumbnail("follows"), middle(thumbnail("follows"))), QRgb(kGreen));
    // Two renders at first and two after the change. Only the first slide was updated, but the
    // follower's look depends on it, so it has to be rendered again as well.
    EXPECT_EQ(list->thumbnails().renderCount(), 4u);
}

TEST_F(SlideListTest, MiniaturesShowTheShowsPicturesDecodedSmall)
{
    QTemporaryDir dir;
    const ShowStoragePaths show(std::filesystem::path(dir.path().toStdString()) / "show");
    show.createDirectories();
    QImage photo(1920, 1080, QImage::Format_RGB32);
    photo.fill(QColor::fromRgba(kRed));
    // The file name is made of the two parts of the ImageRef set on the slide below, "bg" and
    // ".png".
    ASSERT_TRUE(photo.save(QString::fromStdString((show.backgrounds / "bg.png").string())));
    const ShowSlideImages images(show);
    const ShrunkSlideImages small(images, 200);
    auto *pictured = window.add(new SlideList(&small));
    SlideModel withPicture = slide("p", 0);
    withPicture.backgroundRef = ImageRef{"bg", ".png"};
    app.store->dispatch(AddNewSlide{withPicture});
    // Goes to the new list only; the fixture's own list is not applied in this test.
    SlideListViewModel p = params();
    pictured->apply(p);
    testing::drainEvents();
    pictured->viewport()->repaint();
    auto *t = pictured->thumbnailOf("p");
    ASSERT_NE(t, nullptr);
    // The slide's own background is white, so red can only come from the picture. The photo is one
    // colour throughout, so scaling it down does not change the result.
    EXPECT_EQ(colourAt(t, t->frameRect().center()), QRgb(kRed));
    // The thumbnail is drawn by the repaint and again by the grab, but the file is decoded once.
    EXPECT_EQ(images.decodeCount(), 1u);
}

TEST_F(SlideListTest, ALongDeckRendersOnlyTheThumbnailsInView)
{
    std::vector<SlideModel> deck;
    for (int i = 0; i < 200; ++i)
        deck.push_back(slide("s" + std::to_string(i), i));
    addSlides(deck);
    paint();
    // The division drops the remainder, and the 2 allows for thumbnails that are partly visible at
    // the edges. With a viewport of 800 and thumbnails of 150, for example, that is 5 + 2 = 7, far
    // below the 200 slides.
    const int inView = list->viewport()->height() / SlideThumbnail::fixedHeight() + 2;
    // Without this check, a list that renders nothing would meet the upper limit too.
    EXPECT_GT(list->thumbnails().renderCount(), 0u);
    EXPECT_LE(list->thumbnails().renderCount(), std::uint64_t(inView));
}

} // namespace
} // namespace tavrel
