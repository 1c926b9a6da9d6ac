/*
 * Makes up a show for the storage benchmarks in two halves: benchShow builds the model in memory,
 * writeBenchMedia writes the image files it refers to. The halves don't call each other and meet
 * only in headshotRef, which gives the same uid for the same index. Names come from counters and
 * bytes from a generator with a fixed seed, so the show is the same on each run.
 */
#pragma once

// The show of the storage benchmark: 300 headshots of 250 KB, their thumbnails and 100 slides.

#include "core/elements/layout_element_child.h"
#include "core/elements/layout_element_model.h"
#include "core/models/preset_model.h"
#include "core/storage/storage.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel::bench {

inline constexpr int kHeadshots = 300;
inline constexpr int kHeadshotBytes = 250 * 1024;
inline constexpr int kThumbnailBytes = 6 * 1024;
inline constexpr int kSlides = 100;

// Entropy-coded image data does not deflate; random bytes behind the format's magic stand in.
inline std::string mediaBytes(std::mt19937 &random, int size, std::string_view magic)
{
    // The size must be at least the magic's length; a shorter string would grow to the magic's
    // length in the replace below.
    std::string bytes(std::size_t(size), '\0');
    for (char &byte : bytes)
        byte = char(random());
    // Overwrites the first bytes instead of inserting, so the length stays as asked: a headshot is
    // 256,000 bytes with its magic included.
    bytes.replace(0, magic.size(), magic);
    return bytes;
}

inline LayoutElementModel benchElement(const ElementRef &ref, double x, LayoutElementChild child)
{
    LayoutElementModel model;
    model.uid = ref;
    model.xPos = x;
    model.yPos = 100.0;
    model.width = 300.0;
    model.height = 400.0;
    model.child = std::move(child);
    return model;
}

inline ImageRef headshotRef(int i)
{
    // The model and the file names both come from here, so a change to the uid reaches both.
    return {"headshot-" + std::to_string(i) + "-9b2f4c1e-3a5d-4e8f-b6a7", ".jpg"};
}

// Writes the headshots and thumbnails into the show directory.
inline void writeBenchMedia(const ShowStoragePaths &show)
{
    // One generator runs through the whole loop, so no file repeats the bytes of another by
    // design. Changing a size or the order of the two writes changes the content of the files that
    // follow.
    std::mt19937 random(7);
    for (int i = 0; i < kHeadshots; ++i) {
        const ImageRef photo = headshotRef(i);
        // The folders must exist beforehand, as an ofstream creates files but no directories. The
        // stream is a temporary, so the file is closed at the end of the statement, before the
        // next one opens.
        std::ofstream(show.headshots / photo.basename(), std::ios::binary)
            << mediaBytes(random, kHeadshotBytes, "\xFF\xD8\xFF\xE0");
        // A thumbnail is found by the photo's uid and is a PNG, though the photo itself is a .jpg.
        std::ofstream(show.thumbs / (photo.uid + ".png"), std::ios::binary)
            << mediaBytes(random, kThumbnailBytes, "\x89PNG\r\n\x1a\n");
    }
}

inline WriteCurrentShowArguments benchShow(const std::filesystem::path &target)
{
    WriteCurrentShowArguments show;
    std::vector<TrackRef> tracks;
    for (int i = 0; i < kHeadshots; ++i) {
        const std::string n = std::to_string(i);
        ActorModel actor;
        actor.ref = ActorRef{"actor-" + n + "-5c7d1f0a-2b4e-4a6c-9d8e"};
        actor.name = "Artist Number " + n;
        actor.headshotRef = headshotRef(i);
        show.actors.insert(actor.ref, actor);
        show.actorIndex.push_back(ActorIndex{actor.ref});

        const TrackModel track{TrackRef{"track-" + n + "-1e3f5a7c-9b2d-4f6e-8a0c"}, "Role " + n,
                               "role-" + n};
        show.tracks.insert(track.ref, track);
        show.trackRefsByName.insert(track.internalTitle, track.ref);
        show.trackIndex.push_back(TrackIndex{track.ref});
        // Kept in the order of creation, so that the slides below can pick a track by its number.
        tracks.push_back(track.ref);
    }
    show.presets.insert(PresetModel::builtIn().uid, PresetModel::builtIn());

    for (int s = 0; s < kSlides; ++s) {
        SlideModel slide;
        slide.uid = "slide-" + std::to_string(s) + "-4d6f8a0c-2e4a-4c6e-8f0a";
        slide.index = s;
        slide.name = "Slide " + std::to_string(s);
        TextElementModel title;
        title.text = "Tonight's performance";
        const ElementRef titleRef = ElementRef::fromSingle(slide.uid + "-title");
        slide.elements.insert(titleRef, benchElement(titleRef, 50.0, title));
        for (int h = 0; h < 3; ++h) {
            // Walks through the tracks three at a time: slide 0 takes 0, 1 and 2, slide 99 takes
            // 297, 298 and 299. With 100 slides and 300 tracks each track is used once; the modulo
            // starts over at track 0 if there are more slides.
            const TrackRef &track = tracks[std::size_t((s * 3 + h) % kHeadshots)];
            const ElementRef photoRef =
                ElementRef::fromSingle(slide.uid + "-photo-" + std::to_string(h));
            // The photos start at x 100, 500 and 900; with benchElement's width of 300 that leaves
            // gaps of 100.
            slide.elements.insert(
                photoRef, benchElement(photoRef, 100.0 + 400.0 * h, HeadshotElementModel{track}));
        }
        show.slides.insert(slide.uid, slide);
    }
    show.manifest.showId = "bench-show";
    show.manifest.fileName = "Tonight";
    show.manifest.fileVersion = kCurrentShowFileVersion;
    show.targetFile = target;
    return show;
}

} // namespace tavrel::bench
