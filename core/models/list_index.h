#pragma once

#include "core/models/json_fields.h"
#include "core/models/ordered_map.h"

#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tavrel {

// The ordered artist list and the ordered track list are built alike: each entry names one
// record or is a titled divider. A Kind says what differs between the two lists:
//   Ref, Model             the listed record's key and record;
//   Row, kEntryRow,        the display row (fields in the order type, record, divider) and
//   kDividerRow            the values of its type;
//   kEntryType             the entry's type word;
//   kBaseName, kListEntry  the base's name in programming errors, the entry's in read errors;
//   readRef(map)           the entry's "ref";
//   placeholder(ref)       the record shown for an entry whose record is gone.
// The members are defined in list_index_impl.h and instantiated once per list.

// An entry of the list that names one record.
template <class Kind> struct ListIndexEntry
{
    static constexpr std::string_view kType = Kind::kEntryType;
    typename Kind::Ref ref;

    std::string_view type() const { return kType; }
    Json toMap() const;
    static ListIndexEntry fromMap(const Json &map);
    typename Kind::Row toViewModel(std::shared_ptr<const typename Kind::Model> record) const;

    friend bool operator==(const ListIndexEntry &, const ListIndexEntry &) = default;
};

// A titled heading between groups of the list.
template <class Kind> struct ListIndexDivider
{
    static constexpr std::string_view kType = "divider";
    std::string uid;
    std::string title;

    std::string_view type() const { return kType; }
    Json toMap() const;
    // "uid" and "title" default to "".
    static ListIndexDivider fromMap(const Json &map);
    typename Kind::Row toViewModel() const;

    friend bool operator==(const ListIndexDivider &, const ListIndexDivider &) = default;
};

// One entry of the list: a record or a divider.
template <class Kind> struct ListIndexBase
{
    using Entry = ListIndexEntry<Kind>;
    using Divider = ListIndexDivider<Kind>;
    using Row = typename Kind::Row;

    std::variant<Entry, Divider> entry;

    ListIndexBase(Entry listed) : entry(std::move(listed)) {}
    ListIndexBase(Divider divider) : entry(std::move(divider)) {}

    // The kind's word: the entry type word or "divider".
    std::string_view type() const;
    const Entry *asEntry() const { return std::get_if<Entry>(&entry); }
    const Entry *asActor() const requires(Kind::kEntryType == "actor") { return asEntry(); }
    const Entry *asTrack() const requires(Kind::kEntryType == "track") { return asEntry(); }
    const Divider *asDivider() const { return std::get_if<Divider>(&entry); }

    Json toMap() const;
    // "type" is required; the entry type word gives a record entry and any other word a
    // divider.
    static ListIndexBase fromMap(const Json &map);

    // One row per entry, in list order.
    static std::vector<Row>
    toViewModels(const OrderedMap<typename Kind::Ref, typename Kind::Model> &records,
                 const std::vector<ListIndexBase> &entries);

    friend bool operator==(const ListIndexBase &, const ListIndexBase &) = default;
};

} // namespace tavrel
