/*
 * Reorders one level of the element tree and places elements against an area. The order functions
 * leave the elements themselves alone: they copy key and pointer pairs out of the map into
 * vectors, move the pairs about and build a new map, whose insertion order is the stacking order
 * with the last entry in front. Refs first pass through a filter that drops those the map lacks,
 * so later steps can look entries up without checking. The placement functions work on copies of
 * the elements and change only xPos and yPos.
 */
#include "app/utils/element_arrangement.h"

#include <unordered_set>
#include <vector>

namespace tavrel {

namespace {

using Entries = std::vector<ElementMap::Entry>;

Entries entriesOf(const ElementMap &elements)
{
    return Entries(elements.begin(), elements.end());
}

// The new map is keyed by each element's uid, not by the entry's old key. The functions here
// compare refs with the keys, so they rely on key and uid being equal.
ElementMap rebuilt(const Entries &entries)
{
    ElementMap result;
    result.reserve(entries.size());
    for (const ElementMap::Entry &entry : entries)
        result.insertPtr(entry.value->uid, entry.value);
    return result;
}

// The set serves only for membership tests and has no order, which is why split walks refs again
// to get the picked entries in sequence.
std::unordered_set<ElementRef> named(const ElementMap &elements, std::span<const ElementRef> refs)
{
    std::unordered_set<ElementRef> result;
    for (const ElementRef &ref : refs) {
        if (elements.contains(ref))
            result.insert(ref);
    }
    return result;
}

// The named entries in the refs' order (each once), the others in map order.
std::pair<Entries, Entries> split(const ElementMap &elements, std::span<const ElementRef> refs)
{
    const std::unordered_set<ElementRef> chosen = named(elements, refs);
    Entries picked;
    // A ref given twice counts at its first place: refs C, A, C pick C and then A.
    std::unordered_set<ElementRef> taken;
    for (const ElementRef &ref : refs) {
        if (chosen.count(ref) && taken.insert(ref).second)
            picked.push_back(elements.entryAt(elements.indexOf(ref)));
    }
    Entries others;
    for (const ElementMap::Entry &entry : elements) {
        if (!chosen.count(entry.key))
            others.push_back(entry);
    }
    return {std::move(picked), std::move(others)};
}

} // namespace

ElementMap bringElementsToFront(const ElementMap &elements, std::span<const ElementRef> refs)
{
    auto [picked, others] = split(elements, refs);
    // The last ref ends up frontmost: A, B, C, D with refs C, A becomes B, D, C, A.
    others.insert(others.end(), picked.begin(), picked.end());
    return rebuilt(others);
}

ElementMap sendElementsToBack(const ElementMap &elements, std::span<const ElementRef> refs)
{
    auto [picked, others] = split(elements, refs);
    picked.insert(picked.end(), others.begin(), others.end());
    return rebuilt(picked);
}

// Swapping one element at a time in the refs' order would let two adjacent named elements swap
// with each other and end where they started; walking from the front instead, each named
// element steps past its unnamed neighbour, so a run of them moves as one.
ElementMap bringElementsForward(const ElementMap &elements, std::span<const ElementRef> refs)
{
    const std::unordered_set<ElementRef> chosen = named(elements, refs);
    Entries entries = entriesOf(elements);
    // Looks at entries by reference, so each test sees the swaps made so far.
    const auto isChosen = [&](std::size_t i) { return chosen.count(entries[i].key) != 0; };
    // With A and B named in A, B, C, D, B first passes C, then A finds C beside it and passes it
    // too, giving C, A, B, D. Starting at index 0 would find A blocked by B and split the run.
    for (std::size_t i = entries.size(); i-- > 0;) {
        if (isChosen(i) && i + 1 < entries.size() && !isChosen(i + 1))
            std::swap(entries[i], entries[i + 1]);
    }
    return rebuilt(entries);
}

ElementMap sendElementsBackward(const ElementMap &elements, std::span<const ElementRef> refs)
{
    const std::unordered_set<ElementRef> chosen = named(elements, refs);
    Entries entries = entriesOf(elements);
    const auto isChosen = [&](std::size_t i) { return chosen.count(entries[i].key) != 0; };
    // Here the walk starts at the back for the same reason: with C and D named in A, B, C, D, C
    // passes B, then D passes B, giving A, C, D, B.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (isChosen(i) && i > 0 && !isChosen(i - 1))
            std::swap(entries[i], entries[i - 1]);
    }
    return rebuilt(entries);
}

ElementMap arrangeElements(const ElementMap &elements, ElementArrangeAction arrangement,
                           std::span<const ElementRef> refs)
{
    switch (arrangement) {
    case ElementArrangeAction::bringToFront:
        return bringElementsToFront(elements, refs);
    case ElementArrangeAction::sendToBack:
        return sendElementsToBack(elements, refs);
    case ElementArrangeAction::bringForward:
        return bringElementsForward(elements, refs);
    case ElementArrangeAction::sendBackward:
        return sendElementsBackward(elements, refs);
    }
    return elements;
}

LayoutElementModel hardMoveElement(const LayoutElementModel &element,
                                   ElementHardMoveAction hardMove, const QSizeF &size)
{
    const double w = size.width();
    const double h = size.height();
    LayoutElementModel e = element;
    switch (hardMove) {
    case ElementHardMoveAction::fullLeft:
        e.xPos = 0.0;
        break;
    case ElementHardMoveAction::fullRight:
        // An element wider than the area gets a negative x, so that the right edges still meet.
        e.xPos = w - e.width;
        break;
    case ElementHardMoveAction::fullTop:
        e.yPos = 0.0;
        break;
    case ElementHardMoveAction::fullBottom:
        e.yPos = h - e.height;
        break;
    case ElementHardMoveAction::halfLeft:
        // Puts the element's centre at a quarter of the width: in an area 1920 wide, an element
        // 400 wide gets 480 - 200 = 280.
        e.xPos = 0.25 * w - e.width / 2.0;
        break;
    case ElementHardMoveAction::halfRight:
        e.xPos = 0.75 * w - e.width / 2.0;
        break;
    case ElementHardMoveAction::halfTop:
        e.yPos = 0.25 * h - e.height / 2.0;
        break;
    case ElementHardMoveAction::halfBottom:
        e.yPos = 0.75 * h - e.height / 2.0;
        break;
    case ElementHardMoveAction::center:
        e.xPos = w / 2.0 - e.width / 2.0;
        e.yPos = h / 2.0 - e.height / 2.0;
        break;
    }
    return e;
}

ElementMap hardMoveElements(std::span<const LayoutElementModel> elements,
                            ElementHardMoveAction hardMove, const QSizeF &size)
{
    ElementMap result;
    result.reserve(elements.size());
    for (const LayoutElementModel &e : elements) {
        LayoutElementModel placed = hardMoveElement(e, hardMove, size);
        // The key is copied out first, because the move takes the uid along with the element.
        const ElementRef key = placed.uid;
        result.insert(key, std::move(placed));
    }
    return result;
}

} // namespace tavrel
