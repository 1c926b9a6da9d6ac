/*
 * Converts list entries to and from JSON and joins them with their records into display rows. The
 * base holds either alternative in a variant: writing visits whichever is held, while reading
 * picks one by the "type" word and hands it the whole map. Building rows walks the entries in
 * order, looks up each ref in the record map and lets the entry or divider build its own row.
 */
#pragma once

// The members of the list entries, for the two files that instantiate them.

#include "core/models/list_index.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>

namespace tavrel {

template <class Kind> Json ListIndexEntry<Kind>::toMap() const
{
    Json map = json::objectWithRoom(2);
    json::appendNew(map, "type", kType);
    json::appendNew(map, "ref", ref.toMap());
    return map;
}

template <class Kind> ListIndexEntry<Kind> ListIndexEntry<Kind>::fromMap(const Json &map)
{
    // The "type" word is not looked at again here; ListIndexBase::fromMap has already chosen this
    // alternative by it.
    return ListIndexEntry{Kind::readRef(map)};
}

template <class Kind>
typename Kind::Row
ListIndexEntry<Kind>::toViewModel(std::shared_ptr<const typename Kind::Model> record) const
{
    return typename Kind::Row{Kind::kEntryRow, std::move(record), std::nullopt};
}

template <class Kind> Json ListIndexDivider<Kind>::toMap() const
{
    Json map = json::objectWithRoom(3);
    json::appendNew(map, "type", kType);
    json::appendNew(map, "uid", uid);
    json::appendNew(map, "title", title);
    return map;
}

template <class Kind> ListIndexDivider<Kind> ListIndexDivider<Kind>::fromMap(const Json &map)
{
    return ListIndexDivider{json::readText(map, "uid", ""), json::readText(map, "title", "")};
}

template <class Kind> typename Kind::Row ListIndexDivider<Kind>::toViewModel() const
{
    return typename Kind::Row{Kind::kDividerRow, nullptr, *this};
}

template <class Kind> std::string_view ListIndexBase<Kind>::type() const
{
    return std::visit([](const auto &kind) { return kind.type(); }, entry);
}

template <class Kind> Json ListIndexBase<Kind>::toMap() const
{
    return std::visit([](const auto &kind) { return kind.toMap(); }, entry);
}

template <class Kind> ListIndexBase<Kind> ListIndexBase<Kind>::fromMap(const Json &map)
{
    json::requireObject(map, Kind::kListEntry);
    // A word unknown to this list still loads: "spacer" gives a divider, and toMap then writes it
    // back as "divider".
    if (json::requireText(map, "type") == Entry::kType)
        return Entry::fromMap(map);
    return Divider::fromMap(map);
}

template <class Kind>
std::vector<typename Kind::Row> ListIndexBase<Kind>::toViewModels(
    const OrderedMap<typename Kind::Ref, typename Kind::Model> &records,
    const std::vector<ListIndexBase> &entries)
{
    std::vector<Row> rows;
    rows.reserve(entries.size());
    for (const ListIndexBase &item : entries) {
        // Must come before asEntry: a valueless variant gives null for both alternatives, so the
        // else branch below would dereference a null divider.
        if (item.entry.valueless_by_exception()) {
            const std::string base(Kind::kBaseName);
            throw std::logic_error(base + ".toViewModels is missing handling for an " + base +
                                   " item of type valueless.");
        }
        if (const Entry *listed = item.asEntry()) {
            // ptr hands out shared ownership, so the record is not copied and outlives its removal
            // from the map while a holder remains.
            auto record = records.ptr(listed->ref);
            // An entry whose record is gone still gets its row, so that row positions stay
            // those of the list entries that moves and removals address.
            if (!record)
                record =
                    std::make_shared<const typename Kind::Model>(Kind::placeholder(listed->ref));
            rows.push_back(listed->toViewModel(std::move(record)));
        } else {
            rows.push_back(item.asDivider()->toViewModel());
        }
    }
    return rows;
}

} // namespace tavrel
