/*
 * Builds small element trees from path strings and reads them back in slide coordinates, so a test
 * can state its geometry as plain numbers. The builders nest: a group or container takes finished
 * children and wraps them in a box. The readers walk down one level per path segment, looking up
 * full paths such as g, then g/h, then g/h/x. A position is relative to the enclosing group, so
 * slideRect adds up the offsets while at hands back the stored, relative values.
 */
#pragma once

#include "core/elements/element_map.h"
#include "core/elements/layout_element_model.h"
#include "support/element_fixtures.h"

#include <gtest/gtest.h>

#include <QRectF>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel::ops_testing {

inline ElementRef eref(std::string_view path)
{
    return ElementRef::fromString(path);
}

inline std::vector<ElementRef> refs(std::initializer_list<std::string_view> paths)
{
    std::vector<ElementRef> result;
    for (std::string_view path : paths)
        result.push_back(eref(path));
    return result;
}

// An element with the given box; a shape unless another content is given.
inline LayoutElementModel box(std::string_view path, double x, double y, double w, double h,
                              LayoutElementChild content = ShapeElementModel{},
                              double rotation = 0.0)
{
    LayoutElementModel e = testing::element(path, std::move(content), x, y, w, h);
    e.rotation = rotation;
    return e;
}

using testing::mapOf;

// A group at (x, y) sized to its children, whose positions are relative to it.
inline LayoutElementModel group(std::string_view path, double x, double y,
                                const std::vector<LayoutElementModel> &children)
{
    // Starting at 0 gives an empty group no size. Only the right and bottom edges are measured, so
    // children that start away from (0, 0) yield a group that is not yet fitted to them.
    double right = 0.0;
    double bottom = 0.0;
    for (const LayoutElementModel &c : children) {
        right = std::max(right, c.xPos + c.width);
        bottom = std::max(bottom, c.yPos + c.height);
    }
    return box(path, x, y, right, bottom, GroupElementModel{mapOf(children)});
}

inline LayoutElementModel container(std::string_view path, double x, double y, double w, double h,
                                    const std::vector<LayoutElementModel> &children,
                                    Axis axis = Axis::horizontal)
{
    // The size is the caller's and is not derived from the children, unlike a group's.
    ContainerElementModel content;
    content.axis = axis;
    content.children = mapOf(children);
    return box(path, x, y, w, h, content);
}

// Lists one level in the map's own order, which lets tests compare stacking order.
inline std::vector<std::string> pathsOf(const ElementMap &map)
{
    std::vector<std::string> paths;
    for (const auto &entry : map)
        paths.push_back(entry.key.path());
    return paths;
}

// The element's box on the slide: its position plus those of the groups above it.
inline QRectF slideRect(const ElementMap &tree, const ElementRef &target)
{
    const ElementMap *level = &tree;
    double x = 0.0;
    double y = 0.0;
    const std::vector<ElementRef> segments = target.getSegments();
    for (std::size_t i = 0; i < segments.size(); ++i) {
        // A null level means the previous element holds no children, so the path leads nowhere;
        // the far-off, zero-sized rectangle then matches no expected one.
        const LayoutElementModel *e = level ? level->find(segments[i]) : nullptr;
        if (!e)
            return QRectF(-1e9, -1e9, 0, 0);
        if (i + 1 == segments.size())
            return QRectF(x + e->xPos, y + e->yPos, e->width, e->height);
        // Only groups shift what they hold: for g at (100, 100), g/h at (50, 50) and g/h/y at (30,
        // 40) the result starts at (180, 190). A container's position is not added, and rotation
        // plays no part.
        if (e->child.is<GroupElementModel>()) {
            x += e->xPos;
            y += e->yPos;
        }
        level = childrenOf(e->child);
    }
    return QRectF(-1e9, -1e9, 0, 0);
}

inline QRectF slideRect(const ElementMap &tree, std::string_view path)
{
    return slideRect(tree, eref(path));
}

// Returns a reference into the tree and throws where slideRect would return its far-off rectangle.
inline const LayoutElementModel &at(const ElementMap &tree, std::string_view path)
{
    const ElementMap *level = &tree;
    const LayoutElementModel *e = nullptr;
    for (const ElementRef &segment : eref(path).getSegments()) {
        e = level ? level->find(segment) : nullptr;
        if (!e)
            throw std::out_of_range("no element at " + std::string(path));
        level = childrenOf(e->child);
    }
    return *e;
}

// Keys equal uids at every level, and every group is the bounding box of its children (which
// start at its top-left corner).
inline void expectConsistent(const ElementMap &tree)
{
    for (const auto &entry : tree) {
        const LayoutElementModel &e = *entry.value;
        EXPECT_EQ(entry.key, e.uid);
        const ElementMap *children = childrenOf(e.child);
        if (!children)
            continue;
        for (const auto &child : *children)
            EXPECT_EQ(child.key.parent(), e.uid) << child.key;
        // Containers keep a size of their own and an empty group has no bounds to compare, so both
        // skip the fit check.
        if (e.child.is<GroupElementModel>() && !children->empty()) {
            double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
            for (const auto &child : *children) {
                left = std::min(left, child.value->xPos);
                top = std::min(top, child.value->yPos);
                right = std::max(right, child.value->xPos + child.value->width);
                bottom = std::max(bottom, child.value->yPos + child.value->height);
            }
            EXPECT_NEAR(left, 0.0, 1e-9) << e.uid;
            EXPECT_NEAR(top, 0.0, 1e-9) << e.uid;
            EXPECT_NEAR(right, e.width, 1e-9) << e.uid;
            EXPECT_NEAR(bottom, e.height, 1e-9) << e.uid;
        }
        // Recurses for containers too, since they may hold groups.
        expectConsistent(*children);
    }
}

} // namespace tavrel::ops_testing
