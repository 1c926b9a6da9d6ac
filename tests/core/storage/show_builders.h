/*
 * Builds small, predictable show models for the storage tests, deriving names and references from
 * the uid passed in so that a test can foresee them. The builders of single models feed the one
 * that assembles the arguments for writing a whole show to an archive. Nothing here touches the
 * disk, so picture and font references are mere names until a test writes matching files.
 */
#pragma once

#include "core/elements/layout_element_child.h"
#include "core/elements/layout_element_model.h"
#include "core/models/preset_model.h"
#include "core/storage/showfile_writing.h"
#include "support/element_fixtures.h"

#include <string>
#include <vector>

namespace tavrel::testing {

inline ActorModel makeActor(const std::string &uid, ImageRef headshot = {})
{
    ActorModel actor;
    actor.ref = ActorRef{uid};
    actor.name = "Artist " + uid;
    actor.headshotRef = std::move(headshot);
    return actor;
}

inline TrackModel makeTrack(const std::string &uid)
{
    return TrackModel{TrackRef{uid}, "Role " + uid, "role-" + uid};
}

// Elements built here share the same two trailing numbers, so two of them differ by path and child
// alone.
inline LayoutElementModel makeElement(const ElementRef &ref, LayoutElementChild child)
{
    return element(ref.path(), std::move(child), 10.0, 20.0);
}

inline LayoutElementModel makeImage(const ElementRef &ref, ImageRef picture)
{
    return makeElement(ref, ImageElementModel{std::move(picture)});
}

inline SlideModel makeSlide(const std::string &uid, std::int64_t index,
                            std::vector<LayoutElementModel> elements = {}, ImageRef background = {})
{
    SlideModel slide;
    slide.uid = uid;
    slide.index = index;
    slide.name = "Slide " + uid;
    slide.backgroundRef = std::move(background);
    // The elements end up keyed by their own reference in the order given, which the migration
    // tests rely on when they read keyAt(0).
    slide.elements = mapOf(elements);
    return slide;
}

// A show with one artist per headshot (and one without), a track, the built-in preset and the
// given slides and fonts; the media files are the caller's to put in place.
inline WriteCurrentShowArguments makeShow(const std::vector<ImageRef> &headshots,
                                          const std::vector<SlideModel> &slides,
                                          const std::vector<FontModel> &fonts,
                                          const std::filesystem::path &target)
{
    WriteCurrentShowArguments show;
    int n = 0;
    for (const ImageRef &headshot : headshots) {
        // The counter follows the position in headshots, so two pictures give actor-0 and actor-1.
        const ActorModel actor = makeActor("actor-" + std::to_string(n++), headshot);
        show.actors.insert(actor.ref, actor);
        show.actorIndex.push_back(ActorIndex{actor.ref});
    }
    const ActorModel withoutPhoto = makeActor("actor-without-photo");
    show.actors.insert(withoutPhoto.ref, withoutPhoto);
    show.actorIndex.push_back(ActorIndex{withoutPhoto.ref});
    // A divider takes a place in the list without an actor behind it: with one headshot the map
    // holds 2 actors and the list 3 entries.
    show.actorIndex.push_back(ActorIndexDivider{"divider-1", "Orchestra"});

    const TrackModel track = makeTrack("track-1");
    show.tracks.insert(track.ref, track);
    show.trackRefsByName.insert(track.internalTitle, track.ref);
    show.trackIndex.push_back(TrackIndex{track.ref});
    show.presets.insert(PresetModel::builtIn().uid, PresetModel::builtIn());
    show.subtitleFields.insert("field-1", SubtitleFieldModel{"field-1", "Hometown"});

    for (const SlideModel &slide : slides)
        show.slides.insert(slide.uid, slide);
    show.slideOrientation = SlideOrientation::portrait;

    // validationKey is not set here. A test that saves and reopens this show has to fill it in
    // before comparing manifests.
    show.manifest.showId = "show-1";
    show.manifest.fileName = "Tonight";
    show.manifest.created = "2024-05-01T19:30:00.000";
    show.manifest.modified = "2024-05-02T19:30:00.000";
    show.manifest.createdByVersion = "1.2.3";
    show.manifest.fileVersion = 4;
    show.manifest.requiredFonts = fonts;
    show.targetFile = target;
    return show;
}

inline FontModel makeFont(const std::string &uid, const std::string &ext = ".ttf")
{
    FontModel font;
    font.uid = uid;
    font.familyName = "Family " + uid;
    font.ref = FontRef{uid, ext};
    // An extension other than ".otf" counts as ttf, including one with different capitals.
    font.encoding = ext == ".otf" ? FontEncoding::otf : FontEncoding::ttf;
    return font;
}

} // namespace tavrel::testing
