#pragma once

#include "app/view_models/slide_editor_view_model.h"
#include "core/elements/layout_element_model.h"
#include "support/element_fixtures.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavrel::testing {

// Small elements for the panel's tests: a box at (x, y), 100 by 100 unless given.
inline LayoutElementModel boxed(const ElementRef &ref, LayoutElementChild child, double x = 0,
                                double y = 0)
{
    return element(ref.path(), std::move(child), x, y);
}

inline LayoutElementModel textOfSize(const std::string &id, double size)
{
    TextElementModel text;
    text.text = id;
    text.style.fontSize = size;
    return boxed(ElementRef::fromSingle(id), text);
}

inline LayoutElementModel shapeFilled(const std::string &id, Argb fill)
{
    ShapeElementModel shape;
    shape.fill = fill;
    return boxed(ElementRef::fromSingle(id), shape);
}

// The children are given as top-level elements and moved under the group.
inline LayoutElementModel groupOf(const std::string &id, std::vector<LayoutElementModel> children)
{
    const ElementRef ref = ElementRef::fromSingle(id);
    GroupElementModel group;
    for (LayoutElementModel &child : children) {
        child.uid = ElementRef::fromParent(ref, child.uid.lastSegment());
        if (child.child.is<GroupElementModel>())
            child.child = copyWithUpdatedParentId(child.child, child.uid);
        group.children.insert(child.uid, child);
    }
    return boxed(ref, group);
}

inline LayoutElementModel containerOf(const std::string &id,
                                      std::vector<LayoutElementModel> items = {})
{
    const ElementRef ref = ElementRef::fromSingle(id);
    ContainerElementModel container;
    for (LayoutElementModel &item : items) {
        item.uid = ElementRef::fromParent(ref, item.uid.lastSegment());
        container.children.insert(item.uid, item);
    }
    return boxed(ref, container);
}

// The element as an item of the container parentId, as the selection holds it while the
// container's items are edited.
inline LayoutElementModel itemOf(const std::string &parentId, LayoutElementModel element)
{
    element.uid =
        ElementRef::fromParent(ElementRef::fromSingle(parentId), element.uid.lastSegment());
    return element;
}

inline LayoutElementModel artistName(const std::string &id, const std::string &track,
                                     const std::string &subtitleField = {})
{
    return boxed(ElementRef::fromSingle(id),
                 ActorElementModel(TrackRef{track}, 0xFF000000, subtitleField));
}

inline LayoutElementModel roleName(const std::string &id, const std::string &track)
{
    return boxed(ElementRef::fromSingle(id), TrackElementModel(TrackRef{track}, 0xFF000000));
}

inline LayoutElementModel headshot(const std::string &id, const std::string &track)
{
    HeadshotElementModel content;
    content.trackRef = TrackRef{track};
    return boxed(ElementRef::fromSingle(id), content);
}

// The editor's view model with the element panel in the drawer, on one slide holding the
// selected top-level elements and the open element; selected items of the open element are
// found inside it.
inline SlideEditorViewModel editorShowing(const std::vector<LayoutElementModel> &selection,
                                          const std::optional<LayoutElementModel> &open = {})
{
    SlideModel slide;
    slide.uid = "slide";
    SlideEditorViewModel viewModel;
    if (open) {
        slide.elements.insert(open->uid, *open);
        viewModel.openElementId = open->uid;
    }
    for (const LayoutElementModel &element : selection) {
        if (element.uid.isRoot() && !(open && open->uid == element.uid))
            slide.elements.insert(element.uid, element);
        viewModel.selectedElementIds.insert(element.uid);
    }
    viewModel.slides.insert(slide.uid, slide);
    viewModel.selectedSlideId = slide.uid;
    viewModel.drawerDisplay = SlideEditorDrawerDisplay::elementProperties;
    return viewModel;
}

} // namespace tavrel::testing
