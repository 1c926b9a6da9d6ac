#pragma once

#include "core/elements/element_map.h"
#include "core/elements/layout_element_model.h"
#include "core/models/actor_model.h"
#include "core/models/cast_change_model.h"
#include "core/models/identities.h"
#include "core/models/ordered_map.h"
#include "core/models/track_model.h"
#include "core/rendering/element_views.h"
#include "core/rendering/layout_block.h"
#include "core/rendering/slide_image_source.h"

#include <optional>
#include <string>

namespace tavrel {

using ActorMap = OrderedMap<ActorRef, ActorModel>;
using TrackMap = OrderedMap<TrackRef, TrackModel>;
using TrackRefsByName = OrderedMap<std::string, TrackRef>;

// What one level of a slide is built with. Every field may be left out: no artists, no cast
// change, no tracks (as the slide thumbnails build), not in the editor, no pictures.
struct ElementBuildOptions
{
    ActorMap actors;
    std::optional<CastChangeModel> castChange;
    ElementRef highlightedContainerId;
    bool isInSlideEditor = false;
    TrackRefsByName trackRefsByName;
    TrackMap tracks;
    // The pictures of image elements and headshots; none draws no pictures.
    const SlideImageSource *images = nullptr;

    const CastChangeModel *castChangePtr() const { return castChange ? &*castChange : nullptr; }
};

// The flags and padding a content is built with; buildElements gives them to top-level elements
// only, so a group's children are drawn without their own paddings.
struct BuildChildFlags
{
    EdgeInsets elementPadding;
    bool isEditingContainer = false;
    bool isHighlighted = false;
    bool isInSlideEditor = false;
};

// The elements of one level (a slide's top level, a group's children) that are to be shown,
// placed as blocks in the map's order, each with its content view, resolved through the cast
// change. A pure function of its arguments (the pictures aside).
LayoutBlockMap buildElements(const ElementMap &elements, const ElementBuildOptions &options = {});

// buildElements for a view that shows one level again and again (the editor's canvas): an
// element stored unchanged since the last build keeps its block, view and all, while the options
// stay the same, so its text is not laid out again and the canvas sees it unchanged.
class ElementBlocksCache final
{
public:
    LayoutBlockMap build(const ElementMap &elements, const ElementBuildOptions &options);

private:
    bool m_built = false;
    ElementBuildOptions m_options;
    ElementMap m_elements;
    LayoutBlockMap m_blocks;
};

// False for a headshot, artist-name or track-name content whose track the cast change cuts, and
// for a group made only of such parts when any of them is cut. Always true without a cast change.
bool shouldBuildElement(const LayoutElementModel &element, const CastChangeModel *castChange);

// The content view of one element content.
std::shared_ptr<const ElementView> buildChild(const LayoutElementChild &content,
                                              const ElementBuildOptions &options,
                                              const BuildChildFlags &flags = {});

EdgeInsets buildEdgeInsets(const LayoutElementModel &element);

// The text an artist-name, track-name or text content shows: placeholders between braces are
// replaced by the assigned artist of the track with that internal title ("NOT FOUND" for an
// unknown one); other contents give "".
std::string lookupText(const LayoutElementChild &content, const CastChangeModel *castChange,
                       const ActorMap &actors, const TrackMap &tracks,
                       const TrackRefsByName &trackRefsByName);
// "Unassigned" for no track or an unknown one, "Untitled track" for one without a title.
std::string lookupTrackName(const TrackRef &trackRef, const TrackMap &tracks);
// "Unassigned", "Artist's name" (nobody assigned), "Artist missing", the artist's name, or the
// artist's value of the subtitle field ("" when the artist has none).
std::string lookupActorName(const TrackRef &trackRef, const std::string &subtitleFieldId,
                            const CastChangeModel *castChange, const ActorMap &actors,
                            const TrackMap &tracks);
// The artist whose photo a headshot shows; nullptr when nobody (or the cut, unassigned or blank
// artist) is assigned.
const ActorModel *getAssignedActor(const HeadshotElementModel &content,
                                   const CastChangeModel *castChange, const ActorMap &actors);

} // namespace tavrel
