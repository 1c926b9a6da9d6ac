// The demonstration show the build writes, opened as the program opens it.
#include "app_window_fixture.h"

#include "app/effects/file/showfile_actions.h"
#include "assets/demo_show_asset.h"
#include "core/elements/multi_child_element_models.h"
#include "core/elements/simple_element_models.h"
#include "core/elements/text_element_models.h"
#include "core/rendering/container_layout.h"
#include "core/storage/storage.h"

#include <algorithm>
#include <optional>
#include <set>

namespace tavrel::testing {
namespace {

// Writes through the pointer once opening is over, so the caller's variable has to live until
// then. An empty optional means still running, and false means finished without success.
Task<void> openDemoShow(Store &store, std::optional<bool> *opened)
{
    Task<bool> opening = openShowfileFrom(store, OpenShowfileSource{true, demoShowBytes(), {}});
    *opened = co_await std::move(opening);
}

// The tracks the parts of a trio are bound to.
std::set<std::string> tracksOf(const LayoutElementModel &trio)
{
    // A set drops repeats: three parts bound to the same track give one uid, while parts that
    // disagree give several.
    std::set<std::string> tracks;
    const auto *group = trio.child.as<GroupElementModel>();
    // An element that isn't a group yields an empty set, which matches no expected trio.
    if (!group)
        return tracks;
    for (const auto &part : group->children) {
        // The child has one type at a time, so at most one of these three checks adds a uid; other
        // parts are passed over.
        if (const auto *headshot = part.value->child.as<HeadshotElementModel>())
            tracks.insert(headshot->trackRef.uid);
        if (const auto *name = part.value->child.as<ActorElementModel>())
            tracks.insert(name->trackRef.uid);
        if (const auto *title = part.value->child.as<TrackElementModel>())
            tracks.insert(title->trackRef.uid);
    }
    return tracks;
}

class DemoShowTest : public AppWindowTest
{
protected:
    void open()
    {
        std::optional<bool> opened;
        store().dispatch(
            AsyncAction{"openDemoShow", [&opened](Store &s) { return openDemoShow(s, &opened); }});
        // The fake clock is moved on while waiting, and the local result stays alive until the
        // coroutine has filled it.
        ASSERT_TRUE(eventuallyAdvancing([&] { return opened.has_value(); }));
        // The wait only shows that opening ended; this shows that it worked.
        ASSERT_TRUE(*opened);
    }

    const PresetModel &presetNamed(const std::string &name) const
    {
        for (const auto &preset : state().showState->presets) {
            if (preset.value->name == name)
                return *preset.value;
        }
        // A reference can't stand for nothing found, so a missing preset throws and the test fails
        // with its name.
        throw std::runtime_error("no preset " + name);
    }

    std::string trackNamed(const std::string &title) const
    {
        for (const auto &track : state().showState->tracks) {
            if (track.value->title == title)
                return track.value->ref.uid;
        }
        // A missing track gives an empty uid; the test checks for that before using it in
        // comparisons.
        return {};
    }
};

TEST_F(DemoShowTest, HoldsTheCastPresetsAndSlidesTheTourTalksAbout)
{
    ASSERT_FALSE(demoShowBytes().isEmpty());
    open();
    EXPECT_TRUE(state().fileState->manifest.isDemoShow);

    const ShowState &show = *state().showState;
    std::vector<std::string> artists;
    for (const ActorIndexBase &entry : show.actorIndex) {
        // The index also holds rows that are not actors. They give null here and are left out, so
        // the list shows the actors in the order of the index.
        if (const ActorIndex *listed = entry.asEntry())
            artists.push_back(show.actors.find(listed->ref)->name);
    }
    EXPECT_EQ(artists,
              (std::vector<std::string>{"Catniss", "Maximillion", "Sherlock Bones", "Noodle"}));
    ASSERT_FALSE(trackNamed("Polly").empty());
    ASSERT_FALSE(trackNamed("Elijah").empty());
    const bool meowersHeading = std::any_of(
        show.trackIndex.begin(), show.trackIndex.end(), [](const TrackIndexBase &entry) {
            // The heading lives in the index alone, among the tracks, and is recognised by its
            // type before its title is read.
            const auto *divider = std::get_if<TrackIndexDivider>(&entry.entry);
            return divider && divider->title == "Meowers";
        });
    EXPECT_TRUE(meowersHeading);

    std::vector<std::string> presets;
    for (const auto &preset : show.presets)
        presets.push_back(preset.value->name);
    EXPECT_EQ(presets, (std::vector<std::string>{"Default", "Max Off", "Noodle Off"}));
    EXPECT_TRUE(show.presets.valueAt(0).isBuiltIn());
    const ActorRef *elijahOnMaxOff =
        presetNamed("Max Off").castChange.assignments.find(TrackRef{trackNamed("Elijah")});
    // The preset has to name a replacement for this track; without an assignment the pointer is
    // null.
    ASSERT_TRUE(elijahOnMaxOff);
    EXPECT_EQ(show.actors.find(*elijahOnMaxOff)->name, "Sherlock Bones");

    std::vector<const SlideModel *> slides;
    for (const auto &slide : state().slidesState->slides)
        slides.push_back(slide.value.get());
    // The order of the container isn't relied on: the slides are sorted by their own index before
    // being picked by position.
    std::sort(slides.begin(), slides.end(),
              [](const SlideModel *a, const SlideModel *b) { return a->index < b->index; });
    // Guards the accesses by position below.
    ASSERT_GE(slides.size(), 3u);
    EXPECT_TRUE(slides[0]->elements.valueAt(0).child.is<TextElementModel>());
    // As a set of sets this ignores the order of the elements. A trio with mixed tracks would add
    // an inner set of two uids, and an element that is no group would add an empty one; either
    // makes the comparison fail.
    std::set<std::set<std::string>> trios;
    for (const auto &element : slides[1]->elements)
        trios.insert(tracksOf(*element.value));
    EXPECT_EQ(trios,
              (std::set<std::set<std::string>>{{trackNamed("Polly")}, {trackNamed("Elijah")}}));
    // Every headshot the artists name came along.
    for (const auto &actor : show.actors)
        EXPECT_TRUE(std::filesystem::exists(storage().activeShowPaths().headshots /
                                            actor.value->headshotRef.basename()))
            << actor.value->name;
}

TEST_F(DemoShowTest, TheEnsembleContainerReflowsWhenNoodleIsCut)
{
    open();
    const ShowState &show = *state().showState;
    const SlideModel *ensemble = nullptr;
    for (const auto &slide : state().slidesState->slides) {
        // The slide is picked by its index and not by its place in the container.
        if (slide.value->index == 2)
            ensemble = slide.value.get();
    }
    ASSERT_TRUE(ensemble);
    const LayoutElementModel *box = nullptr;
    for (const auto &element : ensemble->elements) {
        // The container is found by type, so other elements on the slide may be added or moved.
        if (element.value->child.is<ContainerElementModel>())
            box = element.value.get();
    }
    ASSERT_TRUE(box);

    // Builds and lays out the same box for one preset and returns the rectangles in placement
    // order. Actors, tracks and names are the same in each call, so a different result can come
    // only from the preset's cast change.
    auto layoutWith = [&](const PresetModel &preset) {
        ElementBuildOptions options;
        options.actors = show.actors;
        options.tracks = show.tracks;
        options.trackRefsByName = show.trackRefsByName;
        options.castChange = preset.castChange;
        const ContainerElement built =
            buildContainer(*box->child.as<ContainerElementModel>(), options);
        std::vector<QRectF> rects;
        // The box's own size is used both times, so the rectangles can be compared directly.
        for (const PlacedContainerItem &placed : layoutContainer(built, box->size()).placed)
            rects.push_back(placed.rect);
        return rects;
    };
    const std::vector<QRectF> everyone = layoutWith(presetNamed("Default"));
    const std::vector<QRectF> withoutNoodle = layoutWith(presetNamed("Noodle Off"));
    ASSERT_EQ(everyone.size(), 3u);
    // Two rectangles, not three with one empty: the cut actor's item gives up its place
    // altogether. The counts also guard the indexes used below.
    ASSERT_EQ(withoutNoodle.size(), 2u);
    // The two left spread over the box: neither stays where it stood with three.
    EXPECT_NE(withoutNoodle[0].left(), everyone[0].left());
    // The last of two is compared with the last of three, hence the different indexes.
    EXPECT_NE(withoutNoodle[1].left(), everyone[2].left());
}

} // namespace
} // namespace tavrel::testing
