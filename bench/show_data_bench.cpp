// Reading and writing "showdata.json" for shows of 1,000 to 100,000 artists and as many tracks.
// Time per record ("per_record", one artist with its track) should stay flat as the show grows.

#include "core/models/json_fields.h"
#include "core/models/show_data_model.h"

#include <nlohmann/json.hpp>

#include <benchmark/benchmark.h>

#include <string>

using namespace tavrel;

namespace {

// N artists with a headshot and two subtitle values, N tracks, both lists with a divider every
// 20 entries, and three presets that each assign every track.
ShowDataModel makeShow(std::size_t count)
{
    ShowDataModel show;
    show.tracks.reserve(count);
    show.trackRefsByName.reserve(count);
    show.actors.reserve(count);
    show.subtitleFields.insert("field-1", SubtitleFieldModel{"field-1", "Understudy"});
    show.subtitleFields.insert("field-2", SubtitleFieldModel{"field-2", "Notes"});
    for (std::size_t i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        const TrackRef track{"track-" + n};
        show.tracks.insert(track, TrackModel{track, "Role " + n, "ROLE_" + n});
        // Keyed by the internal title, so "ROLE_7" leads to "track-7".
        show.trackRefsByName.insert("ROLE_" + n, track);
        ActorModel actor{
            ActorRef{"actor-" + n}, "Artist Number " + n, ImageRef{"headshot-" + n, ".jpg"}, {}};
        actor.subtitleValues.insert("field-1", "Role " + n);
        actor.subtitleValues.insert("field-2", "Debut");
        show.actors.insert(actor.ref, actor);
        // The divider precedes the entry it is made with, and index 0 already gets one. A show of
        // 1,000 has 50 dividers, hence 1,050 entries in each index list.
        if (i % 20 == 0) {
            show.actorIndex.push_back(ActorIndexDivider{"adiv-" + n, "Group " + n});
            show.trackIndex.push_back(TrackIndexDivider{"tdiv-" + n, "Group " + n});
        }
        show.actorIndex.push_back(ActorIndex{actor.ref});
        show.trackIndex.push_back(TrackIndex{track});
    }
    for (int p = 0; p < 3; ++p) {
        PresetModel preset{"preset-" + std::to_string(p), "Preset", "", {}, false, p};
        preset.castChange.assignments.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            // Each preset shifts the cast by its own number and wraps at the end, so no artist is
            // assigned twice within a preset. With 1,000 tracks and preset 2, track 997 gets
            // artist 999, track 998 gets artist 0 and track 999 gets artist 1.
            const std::size_t artist = (i + static_cast<std::size_t>(p)) % count;
            preset.castChange.assignments.insert(TrackRef{"track-" + std::to_string(i)},
                                                 ActorRef{"actor-" + std::to_string(artist)});
        }
        show.presets.insert(preset.uid, preset);
    }
    return show;
}

// Call it after the timed loop, when the iteration count is final. The bytes are those of one
// iteration; the benchmarks without text pass 0.
void setCounters(benchmark::State &state, std::size_t bytes)
{
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["records"] = static_cast<double>(state.range(0));
    // The rate is records times iterations over time, and inverting it gives seconds per record:
    // 10,000 records in 50 ms come out as 5 microseconds.
    state.counters["per_record"] = benchmark::Counter(
        static_cast<double>(state.range(0)),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Text to records: parse, then fromMap.
void BM_ReadShowData(benchmark::State &state)
{
    const auto count = static_cast<std::size_t>(state.range(0));
    // Built once, so neither making the show nor dumping it is timed. The destruction of the
    // parsed tree and of the records does fall inside the loop.
    const std::string text = json::dump(makeShow(count).toMap());
    for (auto _ : state) {
        ShowDataModel show = ShowDataModel::fromMap(json::parseDocument(text));
        benchmark::DoNotOptimize(show);
    }
    setCounters(state, text.size());
}

// Records to text: toMap, then compact dump.
void BM_WriteShowData(benchmark::State &state)
{
    const auto count = static_cast<std::size_t>(state.range(0));
    const ShowDataModel show = makeShow(count);
    // Overwritten in each iteration; the show is const, so the last size stands for all of them.
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = json::dump(show.toMap());
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    setCounters(state, bytes);
}

// The records alone, without the JSON text: the part of reading that this library owns.
void BM_ShowDataFromMap(benchmark::State &state)
{
    const auto count = static_cast<std::size_t>(state.range(0));
    // Kept as a const tree that every iteration reads again, so it must not be moved into fromMap.
    // The full read hands over a temporary instead.
    const Json map = makeShow(count).toMap();
    for (auto _ : state) {
        ShowDataModel show = ShowDataModel::fromMap(map);
        benchmark::DoNotOptimize(show);
    }
    setCounters(state, 0);
}

// Set against the full write at the same size, this shows how much of that time goes into building
// the tree and how much into the dump.
void BM_ShowDataToMap(benchmark::State &state)
{
    const auto count = static_cast<std::size_t>(state.range(0));
    const ShowDataModel show = makeShow(count);
    for (auto _ : state) {
        Json map = show.toMap();
        benchmark::DoNotOptimize(map);
    }
    setCounters(state, 0);
}

} // namespace

// The range gives 1,000, 10,000 and 100,000 records. The linear fit uses the N that setCounters
// sets, so a benchmark that skipped that call would have nothing to fit against.
BENCHMARK(BM_ReadShowData)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteShowData)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowDataFromMap)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowDataToMap)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// Defines main, so this source needs an executable of its own and cannot be linked with another
// that has a main.
BENCHMARK_MAIN();
