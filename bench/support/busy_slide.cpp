/*
 * Puts together a player with one crowded slide and the pictures it needs, held in memory. The
 * cast comes first: 24 tracks, each with an actor and a photo. The elements then refer to it only
 * by strings such as "track-7", "ROLE7" and "photo-7", so the numbers used here and in the parts
 * helpers must stay below 24.
 */
#include "bench/support/busy_slide.h"
#include "bench/support/busy_slide_parts.h"

#include "core/elements/layout_element_model.h"
#include "core/elements/multi_child_element_models.h"
#include "core/elements/simple_element_models.h"
#include "core/elements/text_element_models.h"

namespace tavrel::bench {

BusySlide makeBusySlide()
{
    BusySlide busy;
    Player &player = busy.player;
    // Set before the loop, which reads through it to make each assignment.
    player.castChange = CastChangeModel{};
    // The trios use tracks 0 to 11, the headshots 12 to 19, the single names 12 to 17 and the
    // pairs 20 and 21. Tracks 22 and 23 are in the cast but not on the slide.
    for (int i = 0; i < 24; ++i) {
        const std::string n = std::to_string(i);
        const TrackRef track{"track-" + n};
        player.tracks.insert(track, TrackModel{track, "Role number " + n, "ROLE" + n});
        player.trackRefsByName.insert("ROLE" + n, track);
        const ActorRef actor{"actor-" + n};
        player.actors.insert(
            actor, ActorModel{actor, "Performer Surname " + n, ImageRef{"photo-" + n, ".jpg"}, {}});
        // The update returns a changed cast change, so the result has to be stored back or the
        // assignment is lost.
        player.castChange = player.castChange->withUpdatedAssignment(track, actor);
        busy.images.add(SlideImageKind::headshot, "photo-" + n, picture(600, 800, i));
    }
    busy.images.add(SlideImageKind::background, "background", picture(1920, 1080, 99));
    for (int i = 0; i < 3; ++i)
        busy.images.add(SlideImageKind::image, "image-" + std::to_string(i),
                        picture(800, 600, 50 + i));

    ElementMap elements;
    auto add = [&](LayoutElementModel model) {
        // Copied out before the model is moved into the map; reading the uid in the same call
        // could find it already moved from.
        const ElementRef key = model.uid;
        elements.insert(key, std::move(model));
    };

    // A container of 12 trios: photo, artist name and role name.
    add(element("cast", castTrios(true), 60, 330, 1800, 700));

    // 14 texts with blurred shadows, some with placeholders.
    for (int i = 0; i < 14; ++i) {
        TextElementModel text;
        // Texts 0, 3, 6, 9 and 12 carry a placeholder, which matches the names put into
        // trackRefsByName above.
        text.text = i % 3 == 0 ? "Tonight the role of {ROLE" + std::to_string(i) + "} is sung by"
                               : "Performance notice line " + std::to_string(i);
        // Text 0 is the large title at size 96. The others cycle through sizes 36 to 54 and blurs
        // of 8, 14 and 20: text 5 gets size 42 and blur 20.
        text.style = shadowed(i == 0 ? 96 : 36 + (i % 4) * 6, 8 + (i % 3) * 6);
        // Two columns, filled row by row: text 5 lands at x 980, y 108. Rows are 44 apart but the
        // boxes are 60 high, so neighbouring rows overlap.
        add(element("text-" + std::to_string(i), text, 40 + (i % 2) * 940, 20 + (i / 2) * 44, 900,
                    i == 0 ? 120 : 60));
    }
    // 6 artist names with shadows.
    for (int i = 0; i < 6; ++i) {
        ActorElementModel name(TrackRef{"track-" + std::to_string(12 + i)}, 0xffffffff);
        name.style = shadowed(40, 10);
        add(element("name-" + std::to_string(i), name, 100 + i * 300, 1000, 280, 60));
    }
    addHeadshotsAndShapes(add);
    // 3 pictures.
    for (int i = 0; i < 3; ++i)
        add(element("image-" + std::to_string(i),
                    ImageElementModel{ImageRef{"image-" + std::to_string(i), ".jpg"}},
                    1300 + i * 200, 850, 180, 135));
    // 2 groups of a headshot and its name.
    for (int i = 0; i < 2; ++i) {
        const std::string g = "pair-" + std::to_string(i);
        const TrackRef track{"track-" + std::to_string(20 + i)};
        GroupElementModel group;
        // The photo takes the top 190 units and the name runs from 195 to 230, which fills the
        // group's height of 230.
        group.children.insert(ElementRef::fromString(g + "/photo"),
                              element(g + "/photo", HeadshotElementModel{track}, 0, 0, 150, 190));
        ActorElementModel name(track, 0xffffffff);
        name.style = shadowed(24, 4);
        group.children.insert(ElementRef::fromString(g + "/name"),
                              element(g + "/name", name, 0, 195, 150, 35));
        LayoutElementModel model = element(g, group, 1500 + i * 200, 60, 150, 230);
        // The two groups turn by the same amount in opposite directions.
        model.rotation = 0.05 * (i ? 1 : -1);
        add(model);
    }

    SlideModel slide;
    slide.uid = "busy";
    slide.backgroundRef = ImageRef{"background", ".jpg"};
    slide.backgroundColor = 0xff101020;
    // The map is copied here, so an add after this line would not reach the slide.
    slide.elements = elements;
    player.slides.insert(slide.uid, slide);
    player.currentSlideId = slide.uid;
    return busy;
}

const BusySlide &busySlide()
{
    // Shared by the callers and therefore const; a benchmark that has to change the player needs
    // its own copy from makeBusySlide.
    static const BusySlide busy = makeBusySlide();
    return busy;
}

} // namespace tavrel::bench
