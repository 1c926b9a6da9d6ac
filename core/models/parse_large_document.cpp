#include "core/models/parse_large_document.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tavrel::json {
namespace {

using Members = typename Json::object_t::Container;

// The positions of a large object's members by key: an open-addressing table of each key's hash
// and position, which compares keys where the members hold them. No key is copied and nothing is
// allocated per member, which for objects of many thousands of members (the artists, the tracks,
// the assignments of a cast change) keeps the reading time proportional to the text.
class MemberIndex
{
public:
    bool empty() const { return m_slots.empty(); }

    // Indexes every member; their keys are distinct.
    void build(const Members &members)
    {
        grow(members.size() * 4);
        for (std::size_t i = 0; i < members.size(); ++i)
            place(hashOf(members[i].first), i);
        m_count = members.size();
    }

    // The position of the member with this key, or npos after taking `next` as its position.
    std::size_t findOrAdd(const Members &members, const std::string &key, std::size_t next)
    {
        const std::size_t hash = hashOf(key);
        for (std::size_t slot = hash & m_mask;; slot = (slot + 1) & m_mask) {
            const Slot &at = m_slots[slot];
            if (at.position == kEmpty)
                break;
            if (at.hash == hash && members[at.position].first == key)
                return at.position;
        }
        if ((m_count + 1) * 2 > m_slots.size())
            grow(m_slots.size() * 2);
        place(hash, next);
        ++m_count;
        return npos;
    }

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

private:
    static constexpr std::size_t kEmpty = static_cast<std::size_t>(-1);
    struct Slot
    {
        std::size_t hash = 0;
        std::size_t position = kEmpty;
    };

    static std::size_t hashOf(const std::string &key) { return std::hash<std::string>{}(key); }

    // Puts a position into the first free slot of its probe sequence.
    void place(std::size_t hash, std::size_t position)
    {
        std::size_t slot = hash & m_mask;
        while (m_slots[slot].position != kEmpty)
            slot = (slot + 1) & m_mask;
        m_slots[slot] = Slot{hash, position};
    }

    // To a power of two of at least `wanted` slots, the positions placed again.
    void grow(std::size_t wanted)
    {
        std::size_t size = 64;
        while (size < wanted)
            size *= 2;
        std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(size));
        m_mask = size - 1;
        for (const Slot &at : old) {
            if (at.position != kEmpty)
                place(at.hash, at.position);
        }
    }

    std::vector<Slot> m_slots;
    std::size_t m_mask = 0;
    std::size_t m_count = 0;
};

// Builds the document from the parser's events. Keys are looked up by a linear scan while an
// object is small and through a hash index once it grows.
class DocumentBuilder
{
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    bool tooDeep() const { return m_tooDeep; }
    Json &document() { return m_root; }

    bool null() { return place(nullptr); }
    bool boolean(bool value) { return place(value); }
    bool number_integer(number_integer_t value) { return place(value); }
    bool number_unsigned(number_unsigned_t value) { return place(value); }
    bool number_float(number_float_t value, const string_t &) { return place(value); }
    bool string(string_t &value) { return place(std::move(value)); }
    bool binary(binary_t &value) { return place(Json::binary(std::move(value))); }

    bool start_object(std::size_t) { return open(Json::object()); }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_array() { return close(); }

    bool key(string_t &key)
    {
        if (!withinDepth())
            return true;
        Frame &frame = m_frames.back();
        auto &members = static_cast<Members &>(frame.container->get_ref<Json::object_t &>());
        if (frame.index.empty() && members.size() >= kIndexFrom)
            frame.index.build(members);
        if (!frame.index.empty()) {
            const std::size_t found = frame.index.findOrAdd(members, key, members.size());
            if (found != MemberIndex::npos) {
                m_slot = &members[found].second;
                return true;
            }
        } else {
            for (auto &member : members) {
                if (member.first == key) {
                    m_slot = &member.second;
                    return true;
                }
            }
        }
        members.emplace_back(std::move(key), Json());
        m_slot = &members.back().second;
        return true;
    }

    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &error)
    {
        // The error quotes the text it stopped at, which may be any bytes of a damaged file.
        throw JsonReadError("Invalid JSON: " + printable(error.what()));
    }

private:
    static constexpr std::size_t kIndexFrom = 16;

    struct Frame
    {
        // Stays valid while the frame is open: nothing is added to its parent meanwhile.
        Json *container;
        MemberIndex index;
    };

    // An event inside more than kMaxDocumentDepth open containers makes the document too deep.
    // From then on nothing is built, but the parser still reads to the end, so that a syntax
    // error later in the text is reported as such.
    bool withinDepth()
    {
        if (m_tooDeep)
            return false;
        if (m_frames.size() > static_cast<std::size_t>(kMaxDocumentDepth))
            m_tooDeep = true;
        return !m_tooDeep;
    }

    bool open(Json container)
    {
        if (!withinDepth())
            return true;
        Json *placed = put(std::move(container));
        m_frames.push_back(Frame{placed, {}});
        return true;
    }

    bool close()
    {
        // Containers opened after the depth ran out were never pushed.
        if (!m_tooDeep)
            m_frames.pop_back();
        return true;
    }

    template <class Value> bool place(Value &&value)
    {
        if (withinDepth())
            put(std::forward<Value>(value));
        return true;
    }

    // Puts a value where the parser is (the root, the end of an array or the slot of the last
    // key) and returns it.
    template <class Value> Json *put(Value &&value)
    {
        if (m_frames.empty()) {
            m_root = Json(std::forward<Value>(value));
            return &m_root;
        }
        Json *container = m_frames.back().container;
        if (container->is_array()) {
            auto &items = container->get_ref<Json::array_t &>();
            items.emplace_back(std::forward<Value>(value));
            return &items.back();
        }
        *m_slot = Json(std::forward<Value>(value));
        return m_slot;
    }

    Json m_root;
    std::vector<Frame> m_frames;
    Json *m_slot = nullptr;
    bool m_tooDeep = false;
};

} // namespace

Json parseLargeDocument(std::string_view text)
{
    DocumentBuilder builder;
    // A syntax error throws from parse_error, and every other event returns true, so the parser
    // reads the whole text.
    if (!Json::sax_parse(text.begin(), text.end(), &builder))
        throw JsonReadError("Invalid JSON");
    if (builder.tooDeep())
        throw JsonReadError("Invalid JSON: nesting is deeper than " +
                            std::to_string(kMaxDocumentDepth) + " levels");
    return std::move(builder.document());
}

} // namespace tavrel::json
