/*
 * Exercises OrderedMap as a container that keeps insertion order, finds entries by key or position
 * and shares storage between copies. Small maps pin down each rule by hand. A long pseudo-random
 * run then compares the map with a plain vector after every edit, and a map of 500 entries checks
 * that replacing one value leaves the others shared.
 */
#include "core/models/ordered_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

using tavrel::OrderedMap;
using Map = OrderedMap<std::string, int>;

namespace {

std::vector<std::string> keysOf(const Map &map)
{
    return map.keys();
}

} // namespace

TEST(OrderedMap, KeepsInsertionOrderAndReinsertKeepsPosition)
{
    Map map;
    map.insert("c", 1);
    map.insert("a", 2);
    map.insert("b", 3);
    // Inserting a key that is present replaces its value and leaves its position alone, so "a"
    // stays at index 1 and "b" at index 2.
    map.insert("a", 20);
    EXPECT_EQ(keysOf(map), (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_EQ(map.at("a"), 20);
    EXPECT_EQ(map.indexOf("b"), 2u);
}

TEST(OrderedMap, EraseAndInsertAtKeepIndexConsistent)
{
    Map map{{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}};
    EXPECT_TRUE(map.erase("b"));
    EXPECT_FALSE(map.erase("zz"));
    EXPECT_EQ(keysOf(map), (std::vector<std::string>{"a", "c", "d"}));
    EXPECT_EQ(map.indexOf("d"), 2u);
    // insertAt with a present key moves it: "d" leaves position 2, goes to the front and takes the
    // value 40.
    map.insertAt(0, "d", 40);
    EXPECT_EQ(keysOf(map), (std::vector<std::string>{"d", "a", "c"}));
    // A position past the end is clamped, so 99 in a map of three entries appends.
    map.insertAt(99, "e", 5);
    EXPECT_EQ(keysOf(map), (std::vector<std::string>{"d", "a", "c", "e"}));
    for (std::size_t i = 0; i < map.size(); ++i)
        EXPECT_EQ(map.indexOf(map.keyAt(i)), i);
}

TEST(OrderedMap, CopiesShareUnchangedValues)
{
    Map original{{"a", 1}, {"b", 2}};
    Map copy = original;
    EXPECT_TRUE(copy.sharesStorageWith(original));

    // The write separates the copy from the original, but only the entry for "b" gets a new value.
    // The pointer check on "a" shows that the split does not duplicate the rest.
    copy.insert("b", 3);
    EXPECT_FALSE(copy.sharesStorageWith(original));
    EXPECT_EQ(original.at("b"), 2);
    EXPECT_EQ(copy.at("b"), 3);
    EXPECT_EQ(copy.ptr("a"), original.ptr("a")) << "an untouched value is shared, not copied";
}

TEST(OrderedMap, EqualityIsOrderSensitive)
{
    const Map a{{"x", 1}, {"y", 2}};
    const Map b{{"x", 1}, {"y", 2}};
    const Map c{{"y", 2}, {"x", 1}};
    EXPECT_EQ(a, b);
    EXPECT_FALSE(a == c);
    EXPECT_EQ(Map{}, Map{});
    EXPECT_EQ(Map{}.find("x"), nullptr);
    EXPECT_THROW(Map{}.at("x"), std::out_of_range);
}

TEST(OrderedMap, PositionsPastTheEndThrowEvenOnAMapThatNeverHeldAny)
{
    const Map never;
    EXPECT_THROW(never.keyAt(0), std::out_of_range);
    EXPECT_THROW(never.valueAt(0), std::out_of_range);
    // A map that lost its only entry must behave like one that never had any, although its
    // internal storage may have been set up.
    Map emptied{{"a", 1}};
    emptied.erase("a");
    EXPECT_THROW(emptied.entryAt(0), std::out_of_range);
    EXPECT_EQ((Map{{"a", 1}}.keyAt(0)), "a");
}

// Maps of a few hundred entries, across the boundaries of the shared chunks the entries are kept
// in: a random run of edits against a plain list, with a copy taken before each edit that must
// not change.
TEST(OrderedMap, LargeMapsFollowEveryEditAndCopiesStayAsTheyWere)
{
    std::vector<std::pair<std::string, int>> reference;
    Map map;
    unsigned seed = 12345;
    const auto next = [&seed](unsigned bound) {
        // The seed is fixed, so a failing step number can be reproduced. Unsigned overflow wraps
        // by definition, and the shift drops the low bits, which repeat quickly in this kind of
        // generator.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % bound;
    };
    const auto find = [&](const std::string &key) {
        return std::find_if(reference.begin(), reference.end(),
                            [&](const auto &entry) { return entry.first == key; });
    };
    for (int step = 0; step < 3000; ++step) {
        const Map before = map;
        const std::vector<std::pair<std::string, int>> referenceBefore = reference;
        const std::string key = "k" + std::to_string(next(300));
        switch (next(4)) {
        case 0:
        case 1: {
            map.insert(key, step);
            const auto it = find(key);
            if (it == reference.end())
                reference.emplace_back(key, step);
            else
                it->second = step;
            break;
        }
        case 2: {
            // The result of erase is compared before the reference list is touched; afterwards the
            // key would be gone from both and the expected answer lost.
            EXPECT_EQ(map.erase(key), find(key) != reference.end());
            if (const auto it = find(key); it != reference.end())
                reference.erase(it);
            break;
        }
        default: {
            // The bound is size + 3, so positions run from 0 to size + 2 and also cover the
            // clamping past the end.
            const std::size_t position = next(static_cast<unsigned>(reference.size()) + 3);
            map.insertAt(position, key, step);
            // The old entry goes first because the position counts in the list without it. With a,
            // b, c and "a" inserted at 2, the list becomes b, c and then b, c, a.
            if (const auto it = find(key); it != reference.end())
                reference.erase(it);
            const std::size_t at = std::min(position, reference.size());
            reference.insert(reference.begin() + static_cast<std::ptrdiff_t>(at), {key, step});
            break;
        }
        }
        ASSERT_EQ(map.size(), reference.size()) << "step " << step;
        std::size_t i = 0;
        for (const auto &entry : map) {
            ASSERT_EQ(entry.key, reference[i].first) << "step " << step;
            ASSERT_EQ(*entry.value, reference[i].second) << "step " << step;
            ASSERT_EQ(map.indexOf(entry.key), i) << "step " << step;
            ++i;
        }
        ASSERT_EQ(before.size(), referenceBefore.size());
        for (std::size_t j = 0; j < referenceBefore.size(); ++j) {
            ASSERT_EQ(before.keyAt(j), referenceBefore[j].first) << "copy changed at " << step;
            ASSERT_EQ(before.valueAt(j), referenceBefore[j].second) << "copy changed at " << step;
        }
    }
    // Three of the four choices insert and one erases, over 300 possible keys, so the size should
    // settle around 225.
    EXPECT_GT(map.size(), 64u) << "the run reached several chunks";
}

TEST(OrderedMap, ReplacingOneValueOfALargeCopySharesEverythingElse)
{
    Map original;
    for (int i = 0; i < 500; ++i)
        original.insert("k" + std::to_string(i), i);
    Map copy = original;
    copy.insert("k250", -1);
    EXPECT_EQ(copy.at("k250"), -1);
    EXPECT_EQ(original.at("k250"), 250);
    for (int i = 0; i < 500; i += 7) {
        const std::string key = "k" + std::to_string(i);
        if (i != 250) {
            EXPECT_EQ(copy.ptr(key), original.ptr(key)) << key;
        }
    }
    EXPECT_FALSE(copy == original);
    // This stores 250 as a new value, so the maps are equal again only if equality compares the
    // values and not their pointers.
    copy.insert("k250", 250);
    EXPECT_TRUE(copy == original) << "equal values, different pointers";
    EXPECT_EQ(copy.keys(), original.keys());
    EXPECT_EQ(std::distance(copy.begin(), copy.end()), 500);
    EXPECT_EQ((copy.begin() + 499)->key, "k499");
}
