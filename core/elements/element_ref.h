#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

// The path of element ids from a slide's top level down to one element ("a/b/c"). It is the key
// of every element map and the member of every selection. The empty ref (no ids, path "") stands
// for no element, or for the slide's top level as the parent of a top-level element.
//
// Equality and hash depend on the path text alone. A ref is immutable and cheap to copy: the ids
// and the path are shared between copies.
class ElementRef
{
public:
    // The empty ref.
    ElementRef() = default;
    static const ElementRef &empty();

    static ElementRef fromSingle(std::string_view id);
    // An empty parent (no ids) gives fromSingle(id).
    static ElementRef fromParent(const ElementRef &parent, std::string_view id);
    // Splits at every "/": "" gives one empty id, which is equal to the empty ref by its path.
    static ElementRef fromString(std::string_view path);

    const std::vector<std::string> &ids() const;
    const std::string &path() const;
    std::string toString() const { return path(); }

    std::size_t segments() const { return ids().size(); }
    bool isEmpty() const { return ids().empty(); }
    bool isNotEmpty() const { return !isEmpty(); }
    bool isRoot() const { return segments() == 1; }
    // "" when there are no ids.
    const std::string &lastSegment() const;

    // Fewer than two ids: the empty ref.
    ElementRef parent() const;
    ElementRef root() const;
    // Ancestors, nearest first: a/b/c gives [a/b, a].
    std::vector<ElementRef> getParents() const;
    // Cumulative refs, top first: a/b/c gives [a, a/b, a/b/c].
    std::vector<ElementRef> getSegments() const;

    ElementRef withSuffix(std::string_view id) const;
    // Drops the first occurrence of id wherever it stands; an absent id gives an equal ref.
    ElementRef withRemovedParent(std::string_view id) const;
    // The last id under another parent; onto a parent equal to the empty ref it becomes top level.
    ElementRef reparented(const ElementRef &newParent) const;
    // A substring test on the paths, not on whole ids: a ref is a descendant of itself and every
    // ref one of the empty ref. With UUID ids it agrees with "equal to or below other".
    bool isDecendentOf(const ElementRef &other) const;

    std::size_t hash() const;

    friend bool operator==(const ElementRef &a, const ElementRef &b);

private:
    struct Data;
    explicit ElementRef(std::vector<std::string> ids);

    std::shared_ptr<const Data> m_data; // nullptr is the empty ref
};

std::ostream &operator<<(std::ostream &out, const ElementRef &ref);

} // namespace tavrel

template <> struct std::hash<tavrel::ElementRef>
{
    std::size_t operator()(const tavrel::ElementRef &ref) const noexcept { return ref.hash(); }
};
