/*
 * Builds new elements with their starting geometry and content, and decides where elements go when
 * they are pasted, put into a container or found outside the slide. Nothing here changes a slide:
 * functions take their input as const and return new values that the caller has to store. Ids come
 * from the caller's source or, without one, from getUid. The trio is the one composite: its parts
 * are stacked, aligned by alignElements and then wrapped by combineIntoGroupElement, which turns
 * slide positions into positions inside the group.
 */
#include "app/utils/element_builders.h"

#include "app/utils/element_alignment.h"
#include "app/utils/element_grouping.h"
#include "core/image_compressor/image_processing_error.h"
#include "core/models/get_uid.h"

#include <algorithm>
#include <system_error>

namespace tavrel {

namespace {

// The trio's parts share one width and are stacked by these heights, so a full trio is 200 wide
// and 249.2 + 53.4 + 53.4 = 356 high.
constexpr double kTrioWidth = 200.0;
constexpr double kTrioHeadshotHeight = 249.2;
constexpr double kTrioNameHeight = 53.4;

std::string drawId(const ElementIdSource &newId)
{
    return newId ? newId() : getUid();
}

// Sets only the ref, the position, the size and the content; the remaining fields keep the
// defaults of LayoutElementModel.
LayoutElementModel newElement(const ElementRef &uid, double x, double y, double width,
                              double height, LayoutElementChild child)
{
    LayoutElementModel element;
    element.uid = uid;
    element.xPos = x;
    element.yPos = y;
    element.width = width;
    element.height = height;
    element.child = std::move(child);
    return element;
}

ShapeElementModel newShape(ShapeElementType type)
{
    ShapeElementModel shape;
    shape.type = type;
    shape.fill = kNewShapeFill;
    shape.lineColor = kNewElementGrey;
    shape.lineWeight = 5.0;
    return shape;
}

} // namespace

// The switch has no default label, so a tool that builds nothing is listed by name and ends at the
// empty result. The trio ignores uid and draws its ids from newId; the other tools leave newId
// unused.
std::optional<LayoutElementModel> buildNewElement(SlideEditorTool tool,
                                                  const TrioToolSelection &trioSelection,
                                                  const std::string &uid, double x, double y,
                                                  const ElementIdSource &newId)
{
    const ElementRef ref = ElementRef::fromSingle(uid);
    switch (tool) {
    case SlideEditorTool::text: {
        TextElementModel text;
        text.text = "Text";
        return newElement(ref, x, y, 380.0, 120.0, std::move(text));
    }
    case SlideEditorTool::square:
        return newElement(ref, x, y, 380.0, 120.0, newShape(ShapeElementType::square));
    case SlideEditorTool::circle:
        return newElement(ref, x, y, 380.0, 380.0, newShape(ShapeElementType::circle));
    case SlideEditorTool::container:
        return newElement(ref, x, y, 1100.0, 500.0, ContainerElementModel{});
    case SlideEditorTool::trio:
        return buildTrio(trioSelection, x, y, newId);
    case SlideEditorTool::image:
    case SlideEditorTool::pointer:
        break;
    }
    return std::nullopt;
}

// The group's id is drawn first, then one id for each chosen part from top to bottom, so a source
// with a fixed sequence gives predictable refs. The parts are laid out in slide coordinates and
// carry the group's ref as their prefix from the start.
LayoutElementModel buildTrio(const TrioToolSelection &selection, double x, double y,
                             const ElementIdSource &newId)
{
    const ElementRef group = ElementRef::fromSingle(drawId(newId));
    // Where the next part begins; without a photo the names move up to y. For y = 100 with all
    // parts, the photo starts at 100, the artist name at 349.2 and the track name at 402.6.
    const double headshotBottom = selection.headshot ? y + kTrioHeadshotHeight : y;
    std::vector<LayoutElementModel> parts;
    if (selection.headshot) {
        parts.push_back(newElement(group.withSuffix(drawId(newId)), x, y, kTrioWidth,
                                   kTrioHeadshotHeight, HeadshotElementModel{TrackRef{}}));
    }
    if (selection.actor) {
        parts.push_back(newElement(group.withSuffix(drawId(newId)), x, headshotBottom, kTrioWidth,
                                   kTrioNameHeight,
                                   ActorElementModel(TrackRef{}, kNewElementGrey)));
    }
    if (selection.track) {
        const double trackY = selection.actor ? headshotBottom + kTrioNameHeight : headshotBottom;
        parts.push_back(newElement(group.withSuffix(drawId(newId)), x, trackY, kTrioWidth,
                                   kTrioNameHeight,
                                   TrackElementModel(TrackRef{}, kNewElementGrey)));
    }
    // Snapping can shift the parts sideways: for x = 12 their common centre is 112, which snaps to
    // 110, so the group starts at 10 and not at 12.
    const ElementMap aligned = alignElements(parts, ElementAlignmentAction::center);
    std::vector<LayoutElementModel> members;
    members.reserve(aligned.size());
    for (const auto &entry : aligned)
        members.push_back(*entry.value);
    return combineIntoGroupElement(group, members);
}

LayoutElementModel buildNewContainerElement(const QSizeF &size, const ElementIdSource &newId)
{
    const double w = size.width();
    const double h = size.height();
    // On a 1920 by 1080 slide this gives y = 270, width 1900 and height 800, so the bottom edge
    // lies at 1070.
    return newElement(ElementRef::fromSingle(drawId(newId)), 10.0, 0.25 * h, w - 20.0,
                      0.75 * h - 10.0, ContainerElementModel{});
}

LayoutElementModel buildImageElement(const ImageRef &image, const std::string &uid)
{
    // These numbers centre the picture on a 1920 by 1080 slide: 660 + 300 = 960 and 240 + 300 =
    // 540.
    return newElement(ElementRef::fromSingle(uid), 660.0, 240.0, 600.0, 600.0,
                      ImageElementModel{image});
}

// A caller has three outcomes to tell apart: a filled ref, an empty ref for a missing file, and a
// failed future for a refused extension or a storage failure.
QFuture<ImageRef> addImage(const std::filesystem::path &file, const StoreImageFile &storeImage,
                           const ElementIdSource &newId)
{
    std::error_code error;
    // The overload with an error code does not throw for a file system error; it returns false, so
    // a path that cannot be examined is treated like a missing file.
    if (!std::filesystem::exists(file, error))
        return QtFuture::makeReadyFuture(ImageRef{});
    const ImageRef ref{drawId(newId), file.extension().string()};
    // The extension becomes part of a file name in the show, and a show holding a name its
    // reader refuses could not be opened again.
    if (!isSafeMediaExt(ref.ext)) {
        return QtFuture::makeExceptionalFuture<ImageRef>(std::make_exception_ptr(
            ImageProcessingError("The picture's file extension is not supported: " + ref.ext)));
    }
    // The continuation runs only when storing succeeded; a failure skips it and passes on to the
    // returned future, so a ref is never handed out for a picture that was not stored.
    return storeImage(ref, file).then([ref] { return ref; });
}

LayoutElementModel addChildrenToContainer(const LayoutElementModel &container,
                                          std::span<const LayoutElementModel> elements)
{
    const ElementMap *existing = childrenOf(container.child);
    // Works on a copy of the item map, so the container passed in keeps its items.
    ElementMap children = existing ? *existing : ElementMap{};
    for (const LayoutElementModel &element : elements) {
        // The new key is the container's ref plus the element's last segment. An element whose
        // last segment matches an item already there therefore replaces that item.
        LayoutElementModel item = reparentElement(element, container.uid);
        const ElementRef key = item.uid;
        children.insert(key, std::move(item));
    }
    LayoutElementModel result = container;
    result.child = copyWithNewChildrenCollection(container.child, std::move(children));
    return result;
}

ContainerResult findMatchingContainer(const std::optional<LayoutElementModel> &container,
                                      const SlideModel &slide, const ElementIdSource &newId)
{
    if (container)
        return {container, false};
    // Pointers into the slide are enough here, since the one that is chosen is copied into the
    // result before the function returns.
    std::vector<const LayoutElementModel *> containers;
    for (const auto &entry : slide.elements) {
        if (entry.value->child.is<ContainerElementModel>())
            containers.push_back(entry.value.get());
    }
    // The new container is only returned; the slide does not hold it until the caller inserts it.
    if (containers.empty())
        return {buildNewContainerElement(QSizeF(1920.0, 1080.0), newId), false};
    if (containers.size() == 1)
        return {*containers.front(), false};
    return {std::nullopt, true};
}

PasteOffset getPasteOffset(bool isSameSlide, const std::optional<LayoutElementModel> &parent,
                           const std::optional<QPointF> &position)
{
    if (position)
        return {false, *position};
    // A parent with a zero width or height has no usable centre, so the choice falls through to
    // the slide rules. A parent of 400 by 300 gives (200, 150).
    if (parent && parent->width != 0.0 && parent->height != 0.0)
        return {false, QPointF(parent->width / 2.0, parent->height / 2.0)};
    if (isSameSlide)
        return {false, QPointF(50.0, 50.0)};
    return {true, QPointF(0.0, 0.0)};
}

ElementMap coerceElementsIntoBounds(const ElementMap &elements, const QSizeF &size)
{
    const double w = size.width();
    const double h = size.height();
    ElementMap result;
    result.reserve(elements.size());
    for (const auto &entry : elements) {
        const LayoutElementModel &e = *entry.value;
        // Only an element past the right or bottom edge moves; one wholly to the left of the
        // slide or above it stays where it is.
        if (e.xPos < w && e.yPos < h) {
            result.insertPtr(entry.key, entry.value);
            continue;
        }
        // Each axis is corrected separately. On a slide 1920 wide, an element at x = 2000 with
        // width 300 moves to 1620, while one at 1900 only sticks out and stays. An x of exactly
        // 1920 already counts as outside.
        LayoutElementModel moved = e;
        if (e.xPos >= w)
            moved.xPos = w - e.width;
        if (e.yPos >= h)
            moved.yPos = h - e.height;
        result.insert(entry.key, std::move(moved));
    }
    return result;
}

std::vector<LayoutElementModel> sortElementsByPosition(std::span<const LayoutElementModel> elements)
{
    std::vector<LayoutElementModel> sorted(elements.begin(), elements.end());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const LayoutElementModel &a, const LayoutElementModel &b) {
                         // The comparison is exact on purpose of ordering: with a tolerance, a
                         // could equal b and b equal c while a is less than c, which
                         // std::stable_sort does not allow.
                         if (a.xPos != b.xPos)
                             return a.xPos < b.xPos;
                         return a.yPos < b.yPos;
                     });
    return sorted;
}

} // namespace tavrel
