#include "core/models/ordered_map.h"

#include <gtest/gtest.h>

#include <string>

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
    map.insertAt(0, "d", 40);
    EXPECT_EQ(keysOf(map), (std::vector<std::string>{"d", "a", "c"}));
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
    Map emptied{{"a", 1}};
    emptied.erase("a");
    EXPECT_THROW(emptied.entryAt(0), std::out_of_range);
    EXPECT_EQ((Map{{"a", 1}}.keyAt(0)), "a");
}
