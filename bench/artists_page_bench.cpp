// One state change on the artists page of a large show: 500 artists with a separator before
// every 25th, 200 tracks, the selected artist renamed back and forth, so its row and the
// details change and every other row stays. The page is shown offscreen at a desktop size;
// the work the event loop does afterwards (the avatars' batched file check, the repaint) is
// timed apart.
#include "app/screens/ShowSetup/artists_setup_page.h"
#include "bench/support/apply_in_turn.h"
#include "bench/support/shared_fixture.h"
#include "support/scripted_services.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace tavrel;

constexpr int kArtists = 500;
constexpr int kTracks = 200;
constexpr int kSeparatorEvery = 25;
constexpr int kSelected = 250;

// Builds the shown page and two view models that differ in the name of one artist, so applying
// them in turn makes a real change each time. Everything costly to prepare happens here, outside
// the timed loops.
struct Fixture
{
    Fixture()
    {
        const std::filesystem::path thumbs =
            std::filesystem::path(QDir::tempPath().toStdString()) / "artists_page_bench_thumbs";
        page = std::make_unique<ArtistsSetupPage>(
            [] {},
            [](const ImageRef &ref) -> std::optional<std::filesystem::path> {
                // An artist without a photo carries a default ImageRef with an empty uid, and gets
                // no path rather than a path to the bare folder. The thumbnail lookup below
                // follows the same rule.
                if (ref.uid.empty())
                    return std::nullopt;
                // Neither this folder nor the thumbnail folder is created here; the lookups only
                // compose paths.
                return std::filesystem::path("/nonexistent/headshots") / ref.basename();
            },
            [thumbs](const ImageRef &ref) -> std::optional<std::filesystem::path> {
                if (ref.uid.empty())
                    return std::nullopt;
                return thumbs / (ref.uid + ".png");
            },
            panels);
        page->resize(1400, 900);
        page->show();
        // A page that is not exposed gets no repaint, which would make the settled timing
        // meaningless, so the run aborts instead of reporting it.
        if (!QTest::qWaitForWindowExposed(page.get()))
            qFatal("The artists page was never shown");

        OrderedMap<ActorRef, ActorModel> actors;
        std::vector<ActorOrDividerViewModel> rows;
        for (int i = 0; i < kArtists; ++i) {
            // The separator goes in before the artist of the same index. With 500 artists and one
            // every 25 this gives "Group 0" to "Group 19", 520 rows in all.
            if (i % kSeparatorEvery == 0)
                rows.push_back({ActorOrDividerViewModelType::divider, nullptr,
                                ActorIndexDivider{"divider-" + std::to_string(i),
                                                  "Group " + std::to_string(i / kSeparatorEvery)}});
            const ActorRef ref{"artist-" + std::to_string(i)};
            // Every third artist has a photo.
            const ImageRef headshot =
                i % 3 == 0 ? ImageRef{"headshot-" + std::to_string(i), ".jpg"} : ImageRef{};
            actors.insert(ref, ActorModel{ref, "Artist Number " + std::to_string(i), headshot, {}});
            rows.push_back({ActorOrDividerViewModelType::actor, actors.ptr(ref), std::nullopt});
        }
        OrderedMap<TrackRef, TrackModel> tracks;
        std::vector<TrackOrDividerViewModel> trackRows;
        for (int i = 0; i < kTracks; ++i) {
            const TrackRef ref{"track-" + std::to_string(i)};
            tracks.insert(
                ref, TrackModel{ref, "Role " + std::to_string(i), "Role #" + std::to_string(i)});
            trackRows.push_back(
                {TrackOrDividerViewModelType::track, tracks.ptr(ref), std::nullopt});
        }

        // 250 is a multiple of 25, so the selected artist comes straight after the separator
        // "Group 10", at row 261 counted from 0. It is not a multiple of 3, so this artist has no
        // photo.
        const ActorRef selected{"artist-" + std::to_string(kSelected)};
        for (int which = 0; which < 2; ++which) {
            // Each pass starts from a fresh copy of the unrenamed artists, so the two states
            // differ from each other only in the selected artist's name.
            OrderedMap<ActorRef, ActorModel> state = actors;
            ActorModel renamed = state.at(selected);
            renamed.name = which == 0 ? "Renamed Once" : "Renamed Twice";
            state.insert(selected, renamed);
            ShowSetupViewModel &vm = viewModels[which];
            vm.selectedActorRef = selected;
            vm.actors = std::make_shared<const OrderedMap<ActorRef, ActorModel>>(state);
            vm.actorViewModels = rows;
            // The copied rows still point at the unrenamed artist, so the selected one is pointed
            // at this state's version. The other 499 artist rows keep the same pointers in both
            // view models, which makes them unchanged by address as well as by content. Separator
            // rows hold a null actor, hence the test before the dereference.
            for (ActorOrDividerViewModel &row : vm.actorViewModels) {
                if (row.actor && row.actor->ref == selected)
                    row.actor = state.ptr(selected);
            }
            // Each view model gets its own copy of the track map with equal contents, so the two
            // maps differ by address although no track changed. The track rows hold the same
            // pointers in both.
            vm.tracks = std::make_shared<const OrderedMap<TrackRef, TrackModel>>(tracks);
            vm.trackViewModels = trackRows;
            // The callbacks do nothing: no store stands behind the page, and a call from it must
            // not alter the prepared view models.
            vm.onAddNewActor = [] {};
            vm.onActorNameChanged = [](const std::string &) {};
            vm.onActorHeadshotChanged = [](const std::filesystem::path &) {};
            vm.onRemoveActor = [](const ActorRef &) {};
            vm.onDuplicateActor = [](const ActorRef &) {};
            vm.onActorSelected = [](const ActorRef &) {};
            vm.onAddActorsFromFolder = [] {};
            vm.onClearHeadshot = [] {};
            vm.onReorderActor = [](std::int64_t, std::int64_t) {};
            vm.onInsertActorDivider = [] {};
            vm.onEditActorDivider = [](const std::string &, std::int64_t) {};
            vm.onDeleteActorDivider = [](const std::string &, std::int64_t) {};
            vm.onReorderActorDividers = [] {};
            vm.subtitlesViewModel.fields = {{"field-1", "Pronouns"}, {"field-2", "Honours"}};
            vm.subtitlesViewModel.onAddField = [] {};
            vm.subtitlesViewModel.onFieldValueChanged = [](const std::string &,
                                                           const std::string &) {};
        }
        // The first apply builds every row; the benchmark times the changes after it.
        page->apply(viewModels[1]);
        bench::settle();
    }

    // Declared before the page, which is given it on construction: members are destroyed in
    // reverse order, so the panels outlive the page.
    testing::ScriptedFilePanels panels;
    std::unique_ptr<ArtistsSetupPage> page;
    ShowSetupViewModel viewModels[2];
};

Fixture &fixture()
{
    return bench::sharedFixture<Fixture>();
}

// Times the apply alone; the false leaves out the event loop's work, which the next benchmark
// includes by passing true. The difference between the two results is roughly the cost of that
// later work.
void BM_ArtistsPageApplyOneRename(benchmark::State &state)
{
    Fixture &f = fixture();
    bench::applyInTurn(state, *f.page, f.viewModels, false);
}
BENCHMARK(BM_ArtistsPageApplyOneRename)->Unit(benchmark::kMillisecond);

// The apply and what the event loop does after it: the batched avatar check starts, the
// changed row and the details repaint.
void BM_ArtistsPageApplyOneRenameAndSettle(benchmark::State &state)
{
    Fixture &f = fixture();
    bench::applyInTurn(state, *f.page, f.viewModels, true);
}
BENCHMARK(BM_ArtistsPageApplyOneRenameAndSettle)->Unit(benchmark::kMillisecond);

} // namespace
