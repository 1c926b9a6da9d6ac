// One change of an assignment on the cast changes page: 100 tracks, 300 artists with a
// separator before every 30th, the selected preset combined with 10 nested presets that each
// assign, leave unassigned or cut some of the tracks. The selected preset's artist of one track
// flips between two artists, so one row changes. Timed from the new view model to the rebuilt
// editor (the combination is built inside the apply); the repaint the event loop does after it
// is timed with it in the second benchmark.
#include "app/screens/ShowSetup/cast_change_setup_page.h"
#include "bench/support/apply_in_turn.h"
#include "bench/support/shared_fixture.h"

#include <QApplication>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace tavrel;

constexpr int kTracks = 100;
constexpr int kArtists = 300;
constexpr int kSeparatorEvery = 30;
constexpr int kNested = 10;
// A row in view, so that the repaint is timed too.
constexpr int kChangedTrack = 0;

struct Fixture
{
    Fixture()
    {
        page = std::make_unique<CastChangeSetupPage>([] {});
        page->resize(1366, 768);
        page->show();
        if (!QTest::qWaitForWindowExposed(page.get()))
            qFatal("The cast changes page was never shown");

        auto actors = std::make_shared<OrderedMap<ActorRef, ActorModel>>();
        std::vector<ActorOrDividerViewModel> actorRows;
        for (int i = 0; i < kArtists; ++i) {
            if (i % kSeparatorEvery == 0)
                actorRows.push_back(
                    {ActorOrDividerViewModelType::divider, nullptr,
                     ActorIndexDivider{"divider-" + std::to_string(i),
                                       "Group " + std::to_string(i / kSeparatorEvery)}});
            const ActorRef ref{"artist-" + std::to_string(i)};
            actors->insert(ref, ActorModel{ref, "Artist Number " + std::to_string(i), {}, {}});
            actorRows.push_back(
                {ActorOrDividerViewModelType::actor, actors->ptr(ref), std::nullopt});
        }
        auto tracks = std::make_shared<OrderedMap<TrackRef, TrackModel>>();
        std::vector<TrackOrDividerViewModel> trackRows;
        for (int i = 0; i < kTracks; ++i) {
            const TrackRef ref{"track-" + std::to_string(i)};
            tracks->insert(
                ref, TrackModel{ref, "Role " + std::to_string(i), "Role " + std::to_string(i)});
            trackRows.push_back(
                {TrackOrDividerViewModelType::track, tracks->ptr(ref), std::nullopt});
        }

        PresetModel base;
        base.uid = "base";
        base.name = "Base";
        for (int t = 0; t < kTracks; ++t)
            base.castChange.assignments.insert(TrackRef{"track-" + std::to_string(t)},
                                               ActorRef{"artist-" + std::to_string(t)});
        std::vector<PresetModel> nested;
        for (int n = 0; n < kNested; ++n) {
            PresetModel preset;
            preset.uid = "nested-" + std::to_string(n);
            preset.name = "Nested " + std::to_string(n);
            preset.colorTagIndex = n;
            // Ten tracks each, apart from the changed one: an artist, unassigned or cut.
            for (int t = n * 9; t < n * 9 + 10; ++t) {
                if (t == kChangedTrack)
                    continue;
                const std::string actor = t % 3 == 0   ? "UNASSIGNED"
                                          : t % 3 == 1 ? "CUT"
                                                       : "artist-" + std::to_string(100 + t);
                preset.castChange.assignments.insert(TrackRef{"track-" + std::to_string(t)},
                                                     ActorRef{actor});
            }
            nested.push_back(preset);
        }

        for (int which = 0; which < 2; ++which) {
            PresetModel selected = base;
            selected.castChange = selected.castChange.withUpdatedAssignment(
                TrackRef{"track-" + std::to_string(kChangedTrack)},
                ActorRef{which == 0 ? "artist-7" : "artist-8"});
            auto presets = std::make_shared<PresetMap>();
            presets->insert(std::string(kBuiltInPresetUid), PresetModel::builtIn());
            presets->insert(selected.uid, selected);
            for (const PresetModel &preset : nested)
                presets->insert(preset.uid, preset);

            ShowSetupViewModel &vm = viewModels[which];
            vm.selectedPresetId = "base";
            vm.actors = actors;
            vm.actorViewModels = actorRows;
            vm.tracks = tracks;
            vm.trackViewModels = trackRows;
            vm.presets = presets;
            for (const auto &entry : *presets)
                vm.presetList.push_back(*entry.value);
            vm.nestedPresets = nested;
            vm.onAddNewPreset = [] {};
            vm.onRemovePreset = [](const std::string &) {};
            vm.onDuplicatePreset = [](const std::string &) {};
            vm.onPresetSelected = [](const std::string &) {};
            vm.onPresetNameChanged = [](const std::string &) {};
            vm.onPresetDetailsChanged = [](const std::string &) {};
            vm.onPresetColorTagChanged = [](int) {};
            vm.onNestedPresetsChanged = [](const std::vector<PresetModel> &) {};
            vm.onAssignmentChanged = [](const TrackRef &, const ActorRef &) {};
        }
        // The first apply builds every row; the benchmark times the changes after it.
        page->apply(viewModels[1]);
        bench::settle();
    }

    std::unique_ptr<CastChangeSetupPage> page;
    ShowSetupViewModel viewModels[2];
};

Fixture &fixture()
{
    return bench::sharedFixture<Fixture>();
}

void BM_CastChangePageApplyOneAssignment(benchmark::State &state)
{
    Fixture &f = fixture();
    bench::applyInTurn(state, *f.page, f.viewModels, false);
}
BENCHMARK(BM_CastChangePageApplyOneAssignment)->Unit(benchmark::kMillisecond);

void BM_CastChangePageApplyOneAssignmentAndRepaint(benchmark::State &state)
{
    Fixture &f = fixture();
    bench::applyInTurn(state, *f.page, f.viewModels, true);
}
BENCHMARK(BM_CastChangePageApplyOneAssignmentAndRepaint)->Unit(benchmark::kMillisecond);

} // namespace
