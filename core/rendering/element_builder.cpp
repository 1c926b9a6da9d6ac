/*
 * Turns the elements of a slide into views, resolving pictures, names and texts against the show's
 * data on the way. A top-level element first passes the cut filter, then buildChild picks the view
 * by the kind of content. Groups and containers lead back into buildChild for their children;
 * containers do so through buildContainer, which applies the cut filter to each child, while a
 * group is kept or dropped as a whole. ElementBlocksCache sits on top and rebuilds only elements
 * that changed, as long as the options stay equal.
 */
#include "core/rendering/element_builder.h"

#include "core/elements/text_element_models.h"
#include "core/rendering/container_layout.h"

#include <QRegularExpression>

namespace tavrel {

namespace {

// Without an image service or a uid the result is a null QImage; callers still wrap it in an
// ImageElement.
QImage loadPicture(const ElementBuildOptions &options, SlideImageKind kind, const ImageRef &ref)
{
    // The storage service has no file for an empty uid.
    if (!options.images || ref.uid.empty())
        return {};
    return options.images->loadImage(kind, ref);
}

// Replaces each marker in the text with the name of the artist playing the track it names.
// Matching runs over the source, not the result, so a name that itself looks like a marker is not
// expanded again.
std::string interpolate(const std::string &text, const CastChangeModel *castChange,
                        const ActorMap &actors, const TrackMap &tracks,
                        const TrackRefsByName &trackRefsByName)
{
    const QString source = QString::fromStdString(text);
    QString result;
    qsizetype copied = 0;
    auto matches = TextElementModel::matchInterpolationRegex().globalMatch(source);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        // copied is the end of the last marker. For a marker at 6 to 12, characters 0 to 5 are
        // copied, the name is added and copied becomes 12; the tail after the last marker follows
        // the loop.
        result += QStringView(source).mid(copied, match.capturedStart() - copied);
        QString key = match.captured();
        key.remove(TextElementModel::matchInterpolationOperatorsRegex());
        // An unknown track name leaves a visible NOT FOUND in the text instead of dropping the
        // marker silently.
        if (const TrackRef *track = trackRefsByName.find(key.toStdString()))
            result += QString::fromStdString(
                lookupActorName(*track, std::string(), castChange, actors, tracks));
        else
            result += QStringLiteral("NOT FOUND");
        copied = match.capturedEnd();
    }
    result += QStringView(source).mid(copied);
    return result.toStdString();
}

std::shared_ptr<const ElementView> textView(const LayoutElementChild &content,
                                            const TextElementStyle &style,
                                            const ElementBuildOptions &options,
                                            const EdgeInsets &padding)
{
    const std::string text = lookupText(content, options.castChangePtr(), options.actors,
                                        options.tracks, options.trackRefsByName);
    return makeView(TextElement::make(QString::fromStdString(text), style), padding);
}

std::shared_ptr<const ElementView> headshotView(const HeadshotElementModel &headshot,
                                                const ElementBuildOptions &options,
                                                const EdgeInsets &padding)
{
    // The order of the checks decides which reason is shown: an unknown track wins over a missing
    // artist, and that over a missing photo. An assigned artist who is not in the actor map also
    // counts as noActor.
    if (!options.tracks.contains(headshot.trackRef))
        return makeView(HeadshotFallback{HeadshotFallbackReason::noTrack}, padding);
    const ActorModel *actor = getAssignedActor(headshot, options.castChangePtr(), options.actors);
    if (!actor)
        return makeView(HeadshotFallback{HeadshotFallbackReason::noActor}, padding);
    if (!actor->headshotRef.uid.empty())
        return makeView(
            ImageElement{loadPicture(options, SlideImageKind::headshot, actor->headshotRef)},
            padding);
    return makeView(HeadshotFallback{HeadshotFallbackReason::noPhoto}, padding);
}

// Children of a group: no paddings, no cut filter, no editor flags.
std::shared_ptr<const ElementView> groupView(const GroupElementModel &group,
                                             const ElementBuildOptions &options,
                                             const EdgeInsets &padding)
{
    MultiChildCanvasItem item;
    item.elementPadding = padding;
    item.blocks.reserve(group.children.size());
    for (const auto &entry : group.children) {
        const LayoutElementModel &child = *entry.value;
        // Positions and sizes are passed on as stored. Leaving out the flags keeps the group's
        // padding from being applied to its children as well.
        item.blocks.push_back(LayoutBlock{child.uid, buildChild(child.child, options), child.xPos,
                                          child.yPos, child.width, child.height, child.rotation});
    }
    return makeView(std::move(item));
}

} // namespace

namespace {

std::optional<LayoutBlock> buildTopLevelBlock(const LayoutElementModel &element,
                                              const ElementBuildOptions &options)
{
    if (!shouldBuildElement(element, options.castChangePtr()))
        return std::nullopt;
    BuildChildFlags flags;
    flags.elementPadding = buildEdgeInsets(element);
    flags.isInSlideEditor = options.isInSlideEditor;
    // An element with the empty ref is taken as the container being edited, and is then
    // highlighted whatever highlightedContainerId says.
    flags.isEditingContainer = element.uid == ElementRef::empty();
    flags.isHighlighted = flags.isEditingContainer || element.uid == options.highlightedContainerId;
    return LayoutBlock{element.uid,     buildChild(element.child, options, flags),
                       element.xPos,    element.yPos,
                       element.width,   element.height,
                       element.rotation};
}

// Decides whether cached blocks may be reused. An option that affects the built views has to be
// compared here, or the cache would keep returning views built with its old value.
bool sameOptions(const ElementBuildOptions &a, const ElementBuildOptions &b)
{
    return a.images == b.images && a.isInSlideEditor == b.isInSlideEditor &&
           a.highlightedContainerId == b.highlightedContainerId && a.castChange == b.castChange &&
           a.actors == b.actors && a.tracks == b.tracks && a.trackRefsByName == b.trackRefsByName;
}

} // namespace

LayoutBlockMap buildElements(const ElementMap &elements, const ElementBuildOptions &options)
{
    LayoutBlockMap blocks;
    blocks.reserve(elements.size());
    for (const auto &entry : elements) {
        if (auto block = buildTopLevelBlock(*entry.value, options))
            blocks.insert(entry.key, std::move(*block));
    }
    return blocks;
}

// Tries the cheapest answer last known to hold: a full rebuild if the options differ, the stored
// map if the elements share its storage, otherwise an element-by-element merge.
LayoutBlockMap ElementBlocksCache::build(const ElementMap &elements,
                                         const ElementBuildOptions &options)
{
    // m_built is needed because the first call's options may equal the default ones, which would
    // pass for a hit on an empty cache.
    if (!m_built || !sameOptions(m_options, options)) {
        m_blocks = buildElements(elements, options);
        m_elements = elements;
        m_options = options;
        m_built = true;
        return m_blocks;
    }
    if (elements.sharesStorageWith(m_elements))
        return m_blocks;
    // Filled from the current elements only, so blocks of removed elements drop out by themselves.
    LayoutBlockMap blocks;
    blocks.reserve(elements.size());
    for (const auto &entry : elements) {
        // The very element of the last build, built with the same options, builds the same.
        if (m_elements.ptr(entry.key) == entry.value) {
            // No kept block means the cut filter left the element out last time. The cast change
            // is the same, so it would be left out again and needs no second try.
            if (const LayoutBlockMap::ValuePtr kept = m_blocks.ptr(entry.key))
                blocks.insertPtr(entry.key, kept);
            continue;
        }
        if (auto block = buildTopLevelBlock(*entry.value, options))
            blocks.insert(entry.key, std::move(*block));
    }
    // Blocks and elements must be stored together, since the next call judges the blocks by
    // comparing elements. m_options has just compared equal and can stay.
    m_blocks = blocks;
    m_elements = elements;
    return blocks;
}

// Without a cast change nothing is cut. Otherwise content tied to a track follows that track, and
// a group follows its children.
bool shouldBuildElement(const LayoutElementModel &element, const CastChangeModel *castChange)
{
    if (!castChange)
        return true;
    const LayoutElementChild &content = element.child;
    if (!content.canConditionallyRender())
        return true;
    if (const auto track = trackRefOf(content))
        return !castChange->isCut(*track);
    if (const auto *group = content.as<GroupElementModel>()) {
        // One child that cannot be rendered conditionally keeps the whole group, even if the
        // tracks of its other children are cut.
        for (const auto &child : group->children) {
            if (!child.value->child.canConditionallyRender())
                return true;
        }
        // Here all children are conditional, and a single cut one removes the group: of two
        // headshots with one track cut, neither is shown. An empty group passes both loops and is
        // built.
        for (const auto &child : group->children) {
            if (!shouldBuildElement(*child.value, castChange))
                return false;
        }
        return true;
    }
    return true;
}

std::shared_ptr<const ElementView> buildChild(const LayoutElementChild &content,
                                              const ElementBuildOptions &options,
                                              const BuildChildFlags &flags)
{
    const EdgeInsets &padding = flags.elementPadding;
    // The kind is chosen at compile time for each alternative, so a branch may use fields that
    // only its own kind has.
    return content.visit([&](const auto &kind) -> std::shared_ptr<const ElementView> {
        using Kind = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<Kind, ShapeElementModel>) {
            return makeView(ShapeElement{kind.type, kind.fill, kind.lineColor, kind.lineWeight},
                            padding);
        } else if constexpr (std::is_same_v<Kind, ImageElementModel>) {
            return makeView(ImageElement{loadPicture(options, SlideImageKind::image, kind.ref)},
                            padding);
        } else if constexpr (std::is_same_v<Kind, HeadshotElementModel>) {
            return headshotView(kind, options, padding);
        } else if constexpr (std::is_same_v<Kind, GroupElementModel>) {
            return groupView(kind, options, padding);
        } else if constexpr (std::is_same_v<Kind, ContainerElementModel>) {
            // The open item and the selection stay at their defaults, so a container built on this
            // path has neither.
            ContainerBuildOptions containerOptions;
            containerOptions.isEditingContainer = flags.isEditingContainer;
            containerOptions.isHighlighted = flags.isHighlighted;
            containerOptions.isInSlideEditor = flags.isInSlideEditor;
            // The container's own padding is not applied; its items bring theirs from
            // buildContainer.
            return makeView(buildContainer(kind, options, containerOptions));
        } else if constexpr (std::is_same_v<Kind, TextElementModel> ||
                             std::is_same_v<Kind, ActorElementModel> ||
                             std::is_same_v<Kind, TrackElementModel>) {
            // The three kinds differ only in where their words come from, which lookupText sorts
            // out from content.
            return textView(content, kind.style, options, padding);
        } else {
            return makeView(EmptyBox{});
        }
    });
}

EdgeInsets buildEdgeInsets(const LayoutElementModel &element)
{
    return EdgeInsets{
        static_cast<double>(element.leftPadding), static_cast<double>(element.topPadding),
        static_cast<double>(element.rightPadding), static_cast<double>(element.bottomPadding)};
}

// Kinds that carry no words give an empty string.
std::string lookupText(const LayoutElementChild &content, const CastChangeModel *castChange,
                       const ActorMap &actors, const TrackMap &tracks,
                       const TrackRefsByName &trackRefsByName)
{
    if (const auto *actor = content.as<ActorElementModel>())
        return lookupActorName(actor->trackRef, actor->subtitleFieldId, castChange, actors, tracks);
    if (const auto *track = content.as<TrackElementModel>())
        return lookupTrackName(track->trackRef, tracks);
    if (const auto *text = content.as<TextElementModel>()) {
        // Plain text skips the regex pass and the conversion to QString and back.
        if (text->hasInterpolation())
            return interpolate(text->text, castChange, actors, tracks, trackRefsByName);
        return text->text;
    }
    return {};
}

// An empty ref and a ref to a track that is not in the map read the same; a known track with a
// blank title gets a wording of its own.
std::string lookupTrackName(const TrackRef &trackRef, const TrackMap &tracks)
{
    if (trackRef.isEmpty())
        return "Unassigned";
    const TrackModel *track = tracks.find(trackRef);
    if (!track)
        return "Unassigned";
    if (track->title.empty())
        return "Untitled track";
    return track->title;
}

// The checks go from the track to the assignment to the artist, and the first gap decides the
// placeholder shown. A subtitle field is looked at only once the artist is found.
std::string lookupActorName(const TrackRef &trackRef, const std::string &subtitleFieldId,
                            const CastChangeModel *castChange, const ActorMap &actors,
                            const TrackMap &tracks)
{
    if (trackRef.isEmpty() || !tracks.contains(trackRef))
        return "Unassigned";
    if (!castChange || !castChange->hasAssignment(trackRef))
        return "Artist's name";
    // Dereferencing the result of actorAt relies on hasAssignment having just returned true for
    // the same track.
    const ActorModel *actor = actors.find(*castChange->actorAt(trackRef));
    if (!actor)
        return "Artist missing";
    if (subtitleFieldId.empty())
        return actor->name;
    // An artist who has not filled in the field yields an empty text, not the artist's name.
    if (const std::string *value = actor->subtitleValues.find(subtitleFieldId))
        return *value;
    return {};
}

// Returns null without a cast change, for an unassigned or blank artist, and for one not in the
// map. The pointer refers to an entry of actors, which the caller does not own.
const ActorModel *getAssignedActor(const HeadshotElementModel &content,
                                   const CastChangeModel *castChange, const ActorMap &actors)
{
    if (!castChange)
        return nullptr;
    const std::optional<ActorRef> actor = castChange->actorAt(content.trackRef);
    if (!actor || actor->isBlank())
        return nullptr;
    return actors.find(*actor);
}

} // namespace tavrel
