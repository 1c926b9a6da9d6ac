#pragma once

// Shared by the element readers and writers of this folder; not for other code.

#include "core/elements/element_map.h"
#include "core/models/identities.h"
#include "core/models/json_fields.h"

#include <cstddef>
#include <string_view>

namespace tavrel {

class LayoutElementChild;
struct GroupElementModel;
struct ContainerElementModel;

namespace element_json {

// Elements nest through group and container children. A document from json::parseDocument can
// hold no more than about kMaxDocumentDepth / 3 levels, so this bound never rejects one; it keeps
// the recursive readers off the end of the stack for JSON built any other way.
inline constexpr int kMaxElementDepth = json::kMaxDocumentDepth;

LayoutElementModel readElement(const Json &map, int depth);
LayoutElementChild readChild(const Json *map, int depth);
GroupElementModel readGroup(const Json &map, int depth);
ContainerElementModel readContainer(const Json &map, int depth);
// The "children" array of a group or container: each element under its own uid, in array order.
ElementMap readChildren(const Json &content, int depth);
Json writeChildren(const ElementMap &children);

// The track ref object {"uid"} under key, which must be present.
TrackRef requireTrackRef(const Json &object, std::string_view key);

// An empty object with room for keyCount keys, so writing a record moves no keys around.
Json newObject(std::size_t keyCount);

// Sets key in an object being written; the keys of a record are fixed and never repeat.
void put(Json &object, std::string_view key, Json value);

} // namespace element_json
} // namespace tavrel
