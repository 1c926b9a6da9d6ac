// An apply of the tracks page with 500 tracks in a shown window, the event loop run after it so
// that any layout the apply asked for is done: nothing changed, one track renamed, and, for
// comparison, every row replaced (new keys).
#include "app/screens/ShowSetup/tracks_setup_page.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace tavrel;

// The rename benchmark picks index 250, so this count has to stay above it or no track would
// change.
constexpr int kTracks = 500;

// Rows are keyed by prefix plus index, so two models with one prefix hold the same keys and two
// prefixes share none. Passing -1 as the renamed index matches no track.
ShowSetupViewModel viewModel(const std::string &keyPrefix, int renamed, int generation)
{
    ShowSetupViewModel vm;
    auto tracks = std::make_shared<OrderedMap<TrackRef, TrackModel>>();
    for (int i = 0; i < kTracks; ++i) {
        TrackModel track{TrackRef{keyPrefix + std::to_string(i)}, "Role " + std::to_string(i),
                         "ROLE " + std::to_string(i)};
        // Index 250 with generation 2 gives "Role 250 (2)". The title changes before the track is
        // copied into the map and the row below, so both carry it; the internal title stays as it
        // was.
        if (i == renamed)
            track.title += " (" + std::to_string(generation) + ")";
        tracks->insert(track.ref, track);
        vm.trackViewModels.push_back({TrackOrDividerViewModelType::track,
                                      std::make_shared<const TrackModel>(track), std::nullopt});
        vm.existingInternalTitles.insert(track.internalTitle);
    }
    vm.tracks = tracks;
    vm.selectedTrackRef = TrackRef{keyPrefix + "0"};
    vm.onTrackSelected = [](const TrackRef &) {};
    vm.onRemoveTrack = [](const TrackRef &) {};
    vm.onDuplicateTrack = [](const TrackRef &) {};
    vm.onReorderTrack = [](std::int64_t, std::int64_t) {};
    vm.onTrackTitleChanged = [](const std::string &) {};
    vm.onTrackInternalTitleChanged = [](const std::string &) {};
    return vm;
}

// Takes the first apply, the show and the first layout out of the timed loops, which then measure
// only updates of a filled page.
struct ShownPage
{
    ShownPage()
    {
        page.resize(1200, 800);
        page.apply(viewModel("t", -1, 0));
        page.show();
        QApplication::processEvents();
    }

    TracksSetupPage page{[] {}};
};

void applyAndSettle(TracksSetupPage &page, const ShowSetupViewModel &vm)
{
    page.apply(vm);
    QApplication::processEvents();
}

void BM_ApplyUnchanged(benchmark::State &state)
{
    ShownPage shown;
    // Equal in content to what the page already holds but built separately, so the first timed
    // apply brings other track objects.
    const ShowSetupViewModel vm = viewModel("t", -1, 0);
    for (auto _ : state)
        applyAndSettle(shown.page, vm);
}
BENCHMARK(BM_ApplyUnchanged)->Unit(benchmark::kMicrosecond);

void BM_ApplyOneTrackRenamed(benchmark::State &state)
{
    ShownPage shown;
    // Both titles differ from the plain "Role 250" of the starting page and from each other, so
    // every apply renames the row, the first included.
    const ShowSetupViewModel first = viewModel("t", 250, 1);
    const ShowSetupViewModel second = viewModel("t", 250, 2);
    bool odd = false;
    for (auto _ : state) {
        applyAndSettle(shown.page, odd ? first : second);
        odd = !odd;
    }
}
BENCHMARK(BM_ApplyOneTrackRenamed)->Unit(benchmark::kMicrosecond);

void BM_ApplyEveryRowReplaced(benchmark::State &state)
{
    ShownPage shown;
    // The page starts with "t" keys, so even the first timed apply finds none of its rows again.
    const ShowSetupViewModel first = viewModel("a", -1, 0);
    const ShowSetupViewModel second = viewModel("b", -1, 0);
    bool odd = false;
    for (auto _ : state) {
        applyAndSettle(shown.page, odd ? first : second);
        // processEvents does not deliver deferred deletes when no event loop is running. Without
        // this call, objects released through deleteLater would pile up over the iterations; with
        // it, their destruction is part of the measured time.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        odd = !odd;
    }
}
BENCHMARK(BM_ApplyEveryRowReplaced)->Unit(benchmark::kMillisecond);

} // namespace
