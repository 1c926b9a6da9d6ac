/*
 * Checks ElementRef, a path of ids joined by "/", as a value: how it is built, split, compared,
 * hashed and moved below another parent. One edge returns throughout: a ref without ids and a ref
 * of one empty id both have the path "" and are equal, yet they differ in segments(), isEmpty()
 * and isRoot(). Tests therefore look at ids() or segments() wherever the path alone cannot tell
 * the two apart.
 */
#include "core/elements/element_ref.h"
#include "core/models/ordered_map.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

using tavrel::ElementRef;

namespace {

// ref("") gives one empty id. For a ref without ids, the tests use ElementRef().
ElementRef ref(const char *path)
{
    return ElementRef::fromString(path);
}

// Keeps the order of the list, so the comparisons also fix the order in which refs are returned.
std::vector<std::string> paths(const std::vector<ElementRef> &refs)
{
    std::vector<std::string> result;
    for (const ElementRef &r : refs)
        result.push_back(r.path());
    return result;
}

} // namespace

TEST(ElementRef, EmptyRefAndRefOfOneEmptyIdAreEqualButShapedDifferently)
{
    const ElementRef empty;
    EXPECT_EQ(empty.segments(), 0u);
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_FALSE(empty.isRoot());
    EXPECT_EQ(empty.path(), "");
    EXPECT_EQ(empty, ElementRef::empty());

    const ElementRef oneEmptyId = ElementRef::fromString("");
    EXPECT_EQ(oneEmptyId.segments(), 1u);
    EXPECT_FALSE(oneEmptyId.isEmpty());
    EXPECT_TRUE(oneEmptyId.isNotEmpty());
    EXPECT_TRUE(oneEmptyId.isRoot());
    EXPECT_EQ(oneEmptyId.path(), "");
    EXPECT_EQ(oneEmptyId, empty) << "equality uses the path only";
    // Equal keys need equal hashes, or a hash container could miss one of them.
    EXPECT_EQ(std::hash<ElementRef>()(oneEmptyId), std::hash<ElementRef>()(empty));
}

TEST(ElementRef, EveryWayOfBuildingAPathIsOneKey)
{
    const ElementRef parsed = ref("a/b");
    const ElementRef suffixed = ElementRef::fromSingle("a").withSuffix("b");
    const ElementRef fromParent = ElementRef::fromParent(ElementRef::fromSingle("a"), "b");
    EXPECT_EQ(parsed, suffixed);
    EXPECT_EQ(parsed, fromParent);
    EXPECT_EQ(parsed.hash(), suffixed.hash());
    EXPECT_EQ(parsed.hash(), fromParent.hash());
    EXPECT_EQ(parsed.ids(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(parsed.toString(), "a/b");

    tavrel::OrderedMap<ElementRef, int> map;
    // Stored under the parsed ref and looked up with the other two, so the lookup has to depend on
    // the path and not on how the ref was made.
    map.insert(parsed, 1);
    ASSERT_NE(map.find(suffixed), nullptr);
    EXPECT_EQ(*map.find(fromParent), 1);
    std::unordered_set<ElementRef> set{parsed};
    EXPECT_TRUE(set.count(suffixed));
    EXPECT_FALSE(set.count(ref("a/bb")));
    EXPECT_NE(ref("a/b"), ref("a/b/c"));
}

TEST(ElementRef, FromStringAndFromParentEdges)
{
    // No id is dropped: two slashes in a row give an empty id between them, and a trailing slash
    // gives an empty last id.
    EXPECT_EQ(ref("a//b").ids(), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(ref("a//b").path(), "a//b");
    EXPECT_EQ(ref("a/").ids(), (std::vector<std::string>{"a", ""}));
    // Below a ref without ids, the new id becomes the root and gets no leading slash.
    EXPECT_EQ(ElementRef::fromParent(ElementRef(), "x").ids(), std::vector<std::string>{"x"});
    EXPECT_EQ(ElementRef().withSuffix("x").ids(), std::vector<std::string>{"x"});
    // A ref of one empty id is not "no ids": the new id goes below it.
    EXPECT_EQ(ElementRef::fromParent(ref(""), "x").path(), "/x");
}

TEST(ElementRef, ParentRootAndLastSegment)
{
    struct Row
    {
        const char *what;
        ElementRef input;
        std::string parent;
        std::string root;
        std::string last;
    };
    const std::vector<Row> rows{
        {"three ids", ref("a/b/c"), "a/b", "a", "c"},
        {"two ids", ref("a/b"), "a", "a", "b"},
        {"one id", ref("a"), "", "a", "a"},
        {"empty ref", ElementRef(), "", "", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.input.parent().path(), row.parent);
        EXPECT_EQ(row.input.root().path(), row.root);
        EXPECT_EQ(row.input.lastSegment(), row.last);
    }
    // The path column above reads "" for both empty shapes, so these checks settle that the result
    // has no ids at all.
    EXPECT_TRUE(ref("a").parent().isEmpty());
    EXPECT_TRUE(ElementRef().root().isEmpty());
    EXPECT_EQ(ref("a").root(), ref("a"));
}

TEST(ElementRef, ParentsAndSegments)
{
    // Parents run from the nearest up to the root and leave out the ref itself, whereas
    // getSegments() runs from the root down and ends with the ref.
    EXPECT_EQ(paths(ref("a/b/c").getParents()), (std::vector<std::string>{"a/b", "a"}));
    EXPECT_TRUE(ref("a").getParents().empty());
    EXPECT_TRUE(ElementRef().getParents().empty());

    EXPECT_EQ(paths(ref("a/b/c").getSegments()), (std::vector<std::string>{"a", "a/b", "a/b/c"}));
    EXPECT_EQ(paths(ref("a").getSegments()), std::vector<std::string>{"a"});
    EXPECT_TRUE(ElementRef().getSegments().empty());
    // Cumulative through an empty id too.
    EXPECT_EQ(paths(ref("/x").getSegments()), (std::vector<std::string>{"", "/x"}));
    // The first entry is a ref of one empty id, not the empty ref.
    EXPECT_EQ(ref("/x").getSegments()[0].segments(), 1u);
}

TEST(ElementRef, Reparented)
{
    // Just the last id is kept and placed below the new parent, so "a/b/c" onto "x/y" gives
    // "x/y/c" and "a/b" is lost.
    EXPECT_EQ(ref("a/b/c").reparented(ElementRef()).path(), "c");
    EXPECT_EQ(ref("a/b/c").reparented(ElementRef()).segments(), 1u);
    EXPECT_EQ(ref("a/b/c").reparented(ref("x/y")).path(), "x/y/c");
    EXPECT_EQ(ref("a/b/c").reparented(ref("")).path(), "c") << "equal to the empty ref";

    // The empty ref's last segment is "", which is added as an id of its own: "p" becomes "p/",
    // with two ids.
    const ElementRef onto = ElementRef().reparented(ref("p"));
    EXPECT_EQ(onto.ids(), (std::vector<std::string>{"p", ""}));
    EXPECT_EQ(onto.path(), "p/");
}

TEST(ElementRef, WithRemovedParentDropsTheFirstOccurrenceOnly)
{
    EXPECT_EQ(ref("a/b/c/b").withRemovedParent("b").path(), "a/c/b");
    // The first id can be removed as well, which makes "b" the new root.
    EXPECT_EQ(ref("a/b/c").withRemovedParent("a").path(), "b/c");
    EXPECT_EQ(ref("a/b/c").withRemovedParent("z"), ref("a/b/c"));
    EXPECT_EQ(ref("a/b/c").withRemovedParent("b/c"), ref("a/b/c")) << "whole ids only";
}

TEST(ElementRef, IsDecendentOfIsASubstringTest)
{
    struct Row
    {
        const char *self;
        const char *other;
        bool expected;
    };
    // The other path may occur anywhere in the ref's own: "ab/c" passes against "b" although none
    // of its ids is "b". A ref passes against itself, and the empty path is contained in every
    // path.
    const std::vector<Row> rows{
        {"a/b/c", "a/b", true}, {"a/b/c", "a/b/c", true}, {"a/b", "a/b/c", false},
        {"b/c", "c", true},     {"a/b", "", true},        {"ab/c", "b", true},
        {"x/y", "a", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.self) + " against " + row.other);
        EXPECT_EQ(ref(row.self).isDecendentOf(ref(row.other)), row.expected);
    }
    EXPECT_TRUE(ref("a").isDecendentOf(ElementRef()));
}
