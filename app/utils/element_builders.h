#pragma once

#include "app/editor_types/editor_enums.h"
#include "app/editor_types/trio_tool_selection.h"
#include "core/elements/element_map.h"
#include "core/elements/layout_element_model.h"
#include "core/elements/multi_child_element_models.h"
#include "core/models/media_refs.h"
#include "core/slides/slide_model.h"

#include <QFuture>
#include <QPointF>
#include <QSizeF>

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tavrel {

// New elements for the editor's tools and the helpers that place elements. A new element has
// rotation 0, all paddings 0 and, unless said otherwise, a one-segment ref made of a new id.
// newId draws the ids (getUid when none is given).

// The grey of new outlines and of the trio's name texts: opaque, red, green and blue 158.
inline constexpr Argb kNewElementGrey = 0xff9e9e9e;
inline constexpr Argb kNewShapeFill = 0xffffffff;

// The element for a placement tool with its top-left corner at (x, y): text, square, circle and
// container under uid, the trio under ids of its own; none for the pointer and image tools.
std::optional<LayoutElementModel> buildNewElement(SlideEditorTool tool,
                                                  const TrioToolSelection &trioSelection,
                                                  const std::string &uid, double x, double y,
                                                  const ElementIdSource &newId = {});

// A group holding the chosen parts one below the other, top-left at (x, y): photo, artist name,
// track name, each bound to no track, centred on one line snapped to the grid. Without parts,
// an empty group at (0, 0) of size 0.
LayoutElementModel buildTrio(const TrioToolSelection &selection, double x, double y,
                             const ElementIdSource &newId = {});

// A container with its defaults and no items, across a slide of the given size: 10 from the
// left and right edges, from a quarter of the height to 10 above the bottom.
LayoutElementModel buildNewContainerElement(const QSizeF &size, const ElementIdSource &newId = {});

// A picked picture as an image element at (660, 240), 600 by 600.
LayoutElementModel buildImageElement(const ImageRef &image, const std::string &uid);

// Copies the picture at source into the open show under ref; its future fails on a storage or
// decoding failure.
using StoreImageFile =
    std::function<QFuture<void>(const ImageRef &ref, const std::filesystem::path &source)>;

// Stores a picked picture in the open show under a new uid and the file's extension (with its
// dot) and gives its ref; the empty ref for a file that does not exist. A failure of storeImage
// is the future's.
QFuture<ImageRef> addImage(const std::filesystem::path &file, const StoreImageFile &storeImage,
                           const ElementIdSource &newId = {});

// The container (its content must be a container) with the elements appended as its last items,
// each re-keyed under it with its descendants; an existing key is replaced in place. Positions
// stay: the container lays its items out.
LayoutElementModel addChildrenToContainer(const LayoutElementModel &container,
                                          std::span<const LayoutElementModel> elements);

struct ContainerResult
{
    std::optional<LayoutElementModel> container;
    // The slide has several containers and the user has to pick one.
    bool mustChoose = false;
};

// The given container; else the slide's only top-level container, a new one for the 1920 by
// 1080 reference size when it has none, or the request to choose when it has several.
ContainerResult findMatchingContainer(const std::optional<LayoutElementModel> &container,
                                      const SlideModel &slide, const ElementIdSource &newId = {});

struct PasteOffset
{
    // Pasted elements keep their own x and y.
    bool keepPositions = true;
    // Otherwise the x and y every pasted element gets.
    QPointF position;
};

// Where pasted elements go: the given position; else the centre of the open group or container
// (in its own coordinates) when it has a size; else (50, 50) on the slide they were copied from;
// else their own places.
PasteOffset getPasteOffset(bool isSameSlide, const std::optional<LayoutElementModel> &parent,
                           const std::optional<QPointF> &position);

// The top-level elements with those that lie wholly beyond the right or bottom edge of a slide
// of the given size moved back so that they end on it; the others keep their pointer.
ElementMap coerceElementsIntoBounds(const ElementMap &elements, const QSizeF &size);

// A copy sorted by x, and by y where x is equal; equal elements keep their order.
std::vector<LayoutElementModel>
sortElementsByPosition(std::span<const LayoutElementModel> elements);

} // namespace tavrel
