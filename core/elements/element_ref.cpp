/*
 * Builds element paths and cuts them into parents, roots and prefixes. An operation that needs a
 * different path collects a new id vector and passes it to the private constructor, which joins
 * the path text and hashes it once; copies then share that block. A null block stands for the
 * empty ref, and the accessors answer for it from static values. Comparison and hashing use only
 * the joined text, never the way it is split into ids.
 */
#include "core/elements/element_ref.h"

#include <algorithm>
#include <functional>
#include <ostream>

namespace tavrel {

// path and hash are derived from ids in the constructor, and the block is const from then on, so
// the three cannot drift apart.
struct ElementRef::Data
{
    std::vector<std::string> ids;
    std::string path;
    std::size_t hash = 0;
};

namespace {

// A static value lets ids() return a reference even when there is no block.
const std::vector<std::string> &noIds()
{
    static const std::vector<std::string> ids;
    return ids;
}

const std::string &noText()
{
    static const std::string text;
    return text;
}

std::size_t hashOfText(const std::string &text)
{
    return std::hash<std::string>()(text);
}

std::string generatePath(const std::vector<std::string> &ids)
{
    std::string path;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i > 0)
            path += '/';
        path += ids[i];
    }
    return path;
}

} // namespace

ElementRef::ElementRef(std::vector<std::string> ids)
{
    auto data = std::make_shared<Data>();
    // The path has to be joined before ids is moved into the block below.
    data->path = generatePath(ids);
    data->hash = hashOfText(data->path);
    data->ids = std::move(ids);
    m_data = std::move(data);
}

const ElementRef &ElementRef::empty()
{
    static const ElementRef ref;
    return ref;
}

ElementRef ElementRef::fromSingle(std::string_view id)
{
    return ElementRef(std::vector<std::string>{std::string(id)});
}

ElementRef ElementRef::fromParent(const ElementRef &parent, std::string_view id)
{
    if (parent.isEmpty())
        return fromSingle(id);
    std::vector<std::string> ids = parent.ids();
    ids.emplace_back(id);
    return ElementRef(std::move(ids));
}

ElementRef ElementRef::fromString(std::string_view path)
{
    std::vector<std::string> ids;
    std::size_t start = 0;
    // Each pass takes one id, and the last takes the rest, so there is at least one id. "a//b"
    // gives "a", "", "b", and generatePath joins them back to the same text.
    while (true) {
        const std::size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) {
            ids.emplace_back(path.substr(start));
            break;
        }
        ids.emplace_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return ElementRef(std::move(ids));
}

const std::vector<std::string> &ElementRef::ids() const
{
    return m_data ? m_data->ids : noIds();
}

const std::string &ElementRef::path() const
{
    return m_data ? m_data->path : noText();
}

const std::string &ElementRef::lastSegment() const
{
    return isEmpty() ? noText() : ids().back();
}

ElementRef ElementRef::parent() const
{
    if (segments() < 2)
        return ElementRef();
    return ElementRef(std::vector<std::string>(ids().begin(), ids().end() - 1));
}

ElementRef ElementRef::root() const
{
    if (isEmpty())
        return ElementRef();
    return fromSingle(ids().front());
}

std::vector<ElementRef> ElementRef::getParents() const
{
    std::vector<ElementRef> parents;
    const auto &all = ids();
    if (all.size() < 2)
        return parents;
    // The early return above also protects this subtraction, which would wrap around for zero ids.
    parents.reserve(all.size() - 1);
    for (std::size_t count = all.size() - 1; count >= 1; --count)
        parents.push_back(ElementRef(std::vector<std::string>(all.begin(), all.begin() + count)));
    return parents;
}

std::vector<ElementRef> ElementRef::getSegments() const
{
    std::vector<ElementRef> result;
    const auto &all = ids();
    result.reserve(all.size());
    // The last prefix is the whole ref, which getParents leaves out.
    for (std::size_t count = 1; count <= all.size(); ++count)
        result.push_back(ElementRef(std::vector<std::string>(all.begin(), all.begin() + count)));
    return result;
}

ElementRef ElementRef::withSuffix(std::string_view id) const
{
    return fromParent(*this, id);
}

ElementRef ElementRef::withRemovedParent(std::string_view id) const
{
    const auto &all = ids();
    const auto it = std::find(all.begin(), all.end(), id);
    if (it == all.end())
        return *this;
    std::vector<std::string> rest;
    rest.reserve(all.size() - 1);
    rest.insert(rest.end(), all.begin(), it);
    rest.insert(rest.end(), it + 1, all.end());
    // Removing the only id leaves a block with no ids; its path is "", so it still equals the
    // empty ref.
    return ElementRef(std::move(rest));
}

ElementRef ElementRef::reparented(const ElementRef &newParent) const
{
    // Compared by path rather than with isEmpty(), so that fromString("") also counts as top
    // level. Through fromParent its one empty id would turn "c" into "/c".
    if (newParent == empty())
        return fromSingle(lastSegment());
    return fromParent(newParent, lastSegment());
}

bool ElementRef::isDecendentOf(const ElementRef &other) const
{
    return path().find(other.path()) != std::string::npos;
}

std::size_t ElementRef::hash() const
{
    // Must match the hash of a block whose path is "", because the two compare equal.
    static const std::size_t emptyHash = hashOfText(std::string());
    return m_data ? m_data->hash : emptyHash;
}

// fromSingle("a/b") and fromString("a/b") are equal although they have one and two ids.
bool operator==(const ElementRef &a, const ElementRef &b)
{
    if (a.m_data == b.m_data)
        return true;
    // The hash rejects most unequal pairs cheaply; the path comparison settles collisions.
    return a.hash() == b.hash() && a.path() == b.path();
}

std::ostream &operator<<(std::ostream &out, const ElementRef &ref)
{
    return out << '"' << ref.path() << '"';
}

} // namespace tavrel
