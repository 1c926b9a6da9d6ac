/*
 * Exercises group and container content, together with the functions that copy, re-key, replace
 * and remove children and the JSON reading and writing of both kinds. Fixtures are built in memory
 * or parsed from literals, and results are compared as ordered path lists, so membership and order
 * are checked together. A recurring rule is that a child is keyed by its full path, which begins
 * with its parent's path, so a change of parent has to reach each level below. Operations hand
 * back new models, and several tests look at the source again to prove that it kept its own
 * children.
 */
#include "core/elements/layout_element_model.h"
#include "core/elements/multi_child_element_models.h"

#include "core/enum-converters/enum_conversion_error.h"
#include "element_test_support.h"

#include <gtest/gtest.h>

#include <set>

using namespace tavrel;
using tavrel::testing::element;
using tavrel::testing::keysOf;
using tavrel::testing::mapOf;
using tavrel::testing::messageOf;
using tavrel::testing::parse;
using tavrel::testing::pathsOf;

namespace {

// Turns slash-separated path text into a reference; each slash starts a new segment, so "a/c" has
// the parent "a".
ElementRef childRef(const char *path)
{
    return ElementRef::fromString(path);
}

// Group a holding a/b (text) and a/c, itself a group holding a/c/d (shape).
GroupElementModel nestedGroup()
{
    // Keys are full paths even inside the inner group, "a/c/d" rather than "d". The xPos values 1,
    // 5 and 7 differ, so a test can still tell the elements apart once a copy has replaced their
    // ids.
    const GroupElementModel inner{mapOf({element("a/c/d", ShapeElementModel{}, 1.0, 2.0)})};
    return GroupElementModel{
        mapOf({element("a/b", TextElementModel{"b", {}}, 5.0), element("a/c", inner, 7.0)})};
}

// Every element below content has a uid equal to its key, at every level.
void expectUidsEqualKeys(const ElementMap &children)
{
    // The path is held twice, as the map key and as the element's uid, and an operation that
    // updated one of them would leave the other stale. Recursion ends where childrenOf gives null,
    // which is content that cannot hold children. An empty map passes without a check.
    for (const auto &entry : children) {
        EXPECT_EQ(entry.value->uid, entry.key);
        if (const ElementMap *below = childrenOf(entry.value->child))
            expectUidsEqualKeys(*below);
    }
}

// Wraps one leaf in the given number of groups. The first loop opens an element object, a child
// object and a children array per level, and the second closes them in reverse order. nested(1)
// gives {"uid": "g", "child": {"elementType": "group", "children": [{"uid": "leaf"}]}}, and
// nested(0) gives the leaf alone.
std::string nested(int levels)
{
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += R"({"uid": "g", "child": {"elementType": "group", "children": [)";
    text += R"({"uid": "leaf"})";
    for (int i = 0; i < levels; ++i)
        text += "]}}";
    return text;
}

} // namespace

// No id source is passed here, so the new ids cannot be known beforehand. The test checks how the
// paths relate to each other and uses xPos to match copies with their originals.
TEST(MultiChildElementModel, CopyGivesEveryElementBelowAFreshIdUnderTheParent)
{
    const GroupElementModel original = nestedGroup();
    const GroupElementModel copied = copy(original, childRef("p"));

    // An assertion that stops the test, because the two valueAt calls below need both positions to
    // exist.
    ASSERT_EQ(copied.children.size(), 2u);
    const LayoutElementModel &first = copied.children.valueAt(0);
    const LayoutElementModel &second = copied.children.valueAt(1);
    EXPECT_EQ(first.uid.parent(), childRef("p"));
    EXPECT_EQ(second.uid.parent(), childRef("p"));
    // "p" plus one new id makes two segments, so the old prefix "a" was replaced and not extended
    // to something like p/a/id.
    EXPECT_EQ(first.uid.segments(), 2u);
    EXPECT_EQ(first.xPos, 5.0) << "same order";
    EXPECT_EQ(second.xPos, 7.0);
    const ElementMap *grandchildren = childrenOf(second.child);
    ASSERT_NE(grandchildren, nullptr);
    ASSERT_EQ(grandchildren->size(), 1u);
    const ElementRef deep = grandchildren->keyAt(0);
    // The grandchild must hang under the new id of the copied a/c. Leaving it under "a/c", or
    // attaching it straight to "p", would break the chain of paths.
    EXPECT_EQ(deep.parent(), second.uid);
    EXPECT_EQ(grandchildren->valueAt(0).xPos, 1.0);
    expectUidsEqualKeys(copied.children);

    // A set drops duplicates, so a size of 3 proves that the two children and the grandchild
    // received different ids. The loop then rules out the old names b, c and d.
    const std::set<std::string> ids{first.uid.lastSegment(), second.uid.lastSegment(),
                                    deep.lastSegment()};
    EXPECT_EQ(ids.size(), 3u);
    for (const std::string &id : ids) {
        EXPECT_EQ(id.size(), 36u) << id;
        EXPECT_NE(id, "b");
        EXPECT_NE(id, "c");
        EXPECT_NE(id, "d");
    }
    EXPECT_EQ(pathsOf(original.children), (std::vector<std::string>{"a/b", "a/c"}))
        << "the group copied from is unchanged";
    // The inner group is checked as well, since a copy that shared it and re-keyed it in place
    // would leave the outer paths looking right.
    EXPECT_EQ(pathsOf(*childrenOf(original.children.valueAt(1).child)),
              std::vector<std::string>{"a/c/d"});
}

TEST(MultiChildElementModel, CopyTakesIdsFromTheGivenSource)
{
    int next = 0;
    // The counter is captured by reference, so successive calls give id0, id1 and id2 and the
    // copied paths can be written out in full.
    const ElementIdSource ids = [&] { return "id" + std::to_string(next++); };
    const LayoutElementModel group = element("a", nestedGroup());
    const LayoutElementModel copied = group.copy(childRef("p"), ids);
    // The copied element takes the given path as it stands; no id is drawn for it, which is why
    // its first child gets id0.
    EXPECT_EQ(copied.uid, childRef("p"));
    // A parent's id has to be drawn before its child's, because the child's path contains it: a/b
    // becomes p/id0, a/c becomes p/id1, and a/c/d becomes p/id1/id2.
    EXPECT_EQ(pathsOf(*childrenOf(copied.child)), (std::vector<std::string>{"p/id0", "p/id1"}));
    EXPECT_EQ(pathsOf(*childrenOf(childrenOf(copied.child)->valueAt(1).child)),
              std::vector<std::string>{"p/id1/id2"});
}

TEST(MultiChildElementModel, ContainerCopyKeepsItsSettings)
{
    ContainerElementModel container;
    container.axis = Axis::vertical;
    container.runLoading = ContainerRunLoading::bottomOrRightHeavy;
    container.children = mapOf({element("k/x")});
    const LayoutElementModel e = element("k", container);
    const LayoutElementModel copied = e.copy(childRef("n"));
    // The copy is made through the general element type, so the test first makes sure that the
    // content is still a container before it looks at the settings.
    const auto *result = copied.child.as<ContainerElementModel>();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->axis, Axis::vertical);
    EXPECT_EQ(result->runLoading, ContainerRunLoading::bottomOrRightHeavy);
    ASSERT_EQ(result->children.size(), 1u);
    EXPECT_EQ(result->children.keyAt(0).parent(), childRef("n"));
}

TEST(MultiChildElementModel, CopyWithoutParentIdFails)
{
    // Both models are empty, yet the copy is refused. The failure therefore depends on the kind of
    // content and not on there being a child that needs a path.
    for (const LayoutElementChild &child :
         {LayoutElementChild(GroupElementModel{}), LayoutElementChild(ContainerElementModel{})}) {
        SCOPED_TRACE(std::string(child.kindName()));
        EXPECT_EQ(messageOf<std::invalid_argument>([&] { child.copy(); }),
                  "LayoutElementChild copy error. If Child implements MultiChildElementModel a "
                  "parentId MUST be provided to the copy method");
    }
}

TEST(MultiChildElementModel, ReKeyingUnderANewParentFollowsEveryLevel)
{
    // Re-keying swaps the prefix and keeps the last segments, where copy would draw new ids: a/b
    // becomes q/b and a/c/d becomes q/c/d.
    const GroupElementModel moved = copyWithUpdatedParentId(nestedGroup(), childRef("q"));
    EXPECT_EQ(pathsOf(moved.children), (std::vector<std::string>{"q/b", "q/c"}));
    EXPECT_EQ(pathsOf(*childrenOf(moved.children.valueAt(1).child)),
              std::vector<std::string>{"q/c/d"});
    expectUidsEqualKeys(moved.children);
    EXPECT_EQ(moved.children.valueAt(0).xPos, 5.0);

    // An empty reference stands for the top level. The prefix "a" then disappears altogether,
    // leaving "b" and "c/d" with no leading slash.
    const GroupElementModel toTop = copyWithUpdatedParentId(nestedGroup(), ElementRef());
    EXPECT_EQ(pathsOf(toTop.children), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(pathsOf(*childrenOf(toTop.children.valueAt(1).child)),
              std::vector<std::string>{"c/d"});
}

TEST(MultiChildElementModel, ChildOperations)
{
    const GroupElementModel group{
        mapOf({element("a/b", {}, 1.0), element("a/c", {}, 2.0), element("a/d", {}, 3.0)})};

    // Removing a path that is not there is no error and leaves the list as it was, whereas
    // updating an absent path throws further down.
    const GroupElementModel unchanged = withRemovedChild(group, childRef("a/zz"));
    EXPECT_EQ(pathsOf(unchanged.children), (std::vector<std::string>{"a/b", "a/c", "a/d"}));

    const GroupElementModel removed = withRemovedChild(group, childRef("a/c"));
    EXPECT_EQ(pathsOf(removed.children), (std::vector<std::string>{"a/b", "a/d"}));
    // Compares pointers, not values: the new group refers to the same element object as the old
    // one, so an element must not be changed in place through either group.
    EXPECT_EQ(removed.children.ptr(childRef("a/b")), group.children.ptr(childRef("a/b")))
        << "untouched children are shared";
    EXPECT_EQ(group.children.size(), 3u);

    const GroupElementModel updated =
        copyWithUpdatedChild(group, childRef("a/c"), element("a/c", {}, 20.0));
    // The replacement stays in the middle position. Removing the old element and appending the new
    // one would give a/b, a/d, a/c.
    EXPECT_EQ(pathsOf(updated.children), (std::vector<std::string>{"a/b", "a/c", "a/d"}));
    EXPECT_EQ(updated.children.at(childRef("a/c")).xPos, 20.0);
    EXPECT_EQ(group.children.at(childRef("a/c")).xPos, 2.0);
    EXPECT_EQ(updated.children.ptr(childRef("a/d")), group.children.ptr(childRef("a/d")));
    // An update never acts as an insert: the key must already be present.
    EXPECT_THROW(copyWithUpdatedChild(group, childRef("a/zz"), element("a/zz")),
                 std::invalid_argument);

    // The given map replaces the whole collection and is not merged into it, so passing only a/b
    // drops a/c and a/d.
    const GroupElementModel onlyB =
        copyWithUpdatedChildren(group, mapOf({group.children.at(childRef("a/b"))}));
    EXPECT_EQ(pathsOf(onlyB.children), std::vector<std::string>{"a/b"});

    ContainerElementModel container;
    container.wrapEnabled = false;
    // The new children keep the keys they came with; "x/1" is not re-keyed. wrapEnabled is false
    // here because reading falls back to true, so a false value shows that the setting was carried
    // over.
    const ContainerElementModel filled =
        copyWithNewChildrenCollection(container, mapOf({element("x/1")}));
    EXPECT_FALSE(filled.wrapEnabled);
    EXPECT_EQ(pathsOf(filled.children), std::vector<std::string>{"x/1"});

    ASSERT_NE(getChild(group, childRef("a/d")), nullptr);
    EXPECT_EQ(getChild(group, childRef("a/d"))->xPos, 3.0);
    // A lookup reports an absent child with null, so callers have to test the pointer before they
    // use it.
    EXPECT_EQ(getChild(group, childRef("a/zz")), nullptr);
}

TEST(MultiChildElementModel, OperationsOverAnyContent)
{
    const LayoutElementModel groupElement = element("a", nestedGroup());
    const LayoutElementModel without = groupElement.withRemovedChild(childRef("a/b"));
    EXPECT_EQ(pathsOf(*childrenOf(without.child)), std::vector<std::string>{"a/c"});
    EXPECT_EQ(childrenOf(groupElement.child)->size(), 2u);
    EXPECT_NE(getChild(groupElement.child, childRef("a/c")), nullptr);

    // Only the content is passed, not the element around it, so the children are re-keyed while no
    // uid of the group itself is involved. The result must still hold a group.
    const LayoutElementChild rekeyed = copyWithUpdatedParentId(groupElement.child, childRef("z"));
    EXPECT_TRUE(rekeyed.is<GroupElementModel>());
    EXPECT_EQ(pathsOf(*childrenOf(rekeyed)), (std::vector<std::string>{"z/b", "z/c"}));

    // Content without children answers questions with null but throws on changes. Callers can
    // therefore probe any content freely, but must know its kind before they modify it.
    const LayoutElementChild text = TextElementModel{};
    EXPECT_EQ(childrenOf(text), nullptr);
    EXPECT_EQ(getChild(text, childRef("a")), nullptr);
    EXPECT_THROW(withRemovedChild(text, childRef("a")), std::invalid_argument);
    EXPECT_THROW(copyWithUpdatedChild(text, childRef("a"), element("a")), std::invalid_argument);
    EXPECT_THROW(copyWithUpdatedChildren(text, {}), std::invalid_argument);
    EXPECT_THROW(copyWithNewChildrenCollection(text, {}), std::invalid_argument);
    EXPECT_THROW(copyWithUpdatedParentId(text, childRef("a")), std::invalid_argument);
}

TEST(MultiChildElementModel, GroupAndContainerJson)
{
    ContainerElementModel container;
    container.mainAxisAlignment = MainAxisAlignment::spaceBetween;
    container.crossAxisAlignment = CrossAxisAlignment::stretch;
    container.runAlignment = RunAlignment::end;
    container.axis = Axis::vertical;
    container.wrapEnabled = false;
    container.runLoading = ContainerRunLoading::bottomOrRightHeavy;
    const Json written = container.toMap();
    // The dump is compared as text, so key order counts as well as the values; children comes
    // before runLoading.
    EXPECT_EQ(json::dump(written),
              R"({"elementType":"container","axis":"vertical","mainAxisAlignment":"spaceBetween",)"
              R"("crossAxisAlignment":"stretch","runAlignment":"end","wrapEnabled":false,)"
              R"("children":[],"runLoading":"bottomOrRightHeavy"})");
    EXPECT_EQ(LayoutElementChild::fromMap(&written), LayoutElementChild(container));

    EXPECT_EQ(json::dump(GroupElementModel{}.toMap()), R"({"elementType":"group","children":[]})");
    const Json emptyGroup = parse(R"({"elementType": "group", "children": []})");
    const LayoutElementChild group = LayoutElementChild::fromMap(&emptyGroup);
    ASSERT_TRUE(group.is<GroupElementModel>());
    // The map is present but empty. Null from childrenOf is reserved for content that cannot have
    // children, so the two cases must not be mixed up.
    EXPECT_TRUE(childrenOf(group)->empty());
}

TEST(MultiChildElementModel, ContainerDefaultsAndRequiredKeys)
{
    // Leaves out wrapEnabled and runLoading, the two keys with a fallback; the five other settings
    // are required, as the loop below shows one key at a time.
    const Json minimal = parse(R"({"elementType": "container", "axis": "horizontal",
        "mainAxisAlignment": "spaceBetween", "crossAxisAlignment": "center",
        "runAlignment": "start", "children": []})");
    const ContainerElementModel read = ContainerElementModel::fromMap(minimal);
    EXPECT_TRUE(read.wrapEnabled);
    EXPECT_EQ(read.runLoading, ContainerRunLoading::topOrLeftHeavy);
    EXPECT_EQ(read.mainAxisAlignment, MainAxisAlignment::spaceBetween);
    EXPECT_EQ(read.runAlignment, RunAlignment::start);

    // Each pass erases one key from a fresh copy, so no earlier removal can cause the error. The
    // message must contain the key in double quotes, which tells a user what to add.
    for (const char *key :
         {"axis", "mainAxisAlignment", "crossAxisAlignment", "runAlignment", "children"}) {
        SCOPED_TRACE(key);
        Json broken = minimal;
        broken.erase(key);
        const std::string message =
            messageOf<JsonReadError>([&] { LayoutElementChild::fromMap(&broken); });
        EXPECT_NE(message.find(std::string("\"") + key + "\""), std::string::npos) << message;
    }

    struct Row
    {
        const char *key;
        const char *word;
        const char *message;
    };
    // Messages are compared letter by letter, including "MainAxisAliggnment" and the lower-case
    // "runAlignment", so these strings and the converters have to change together. Words are
    // case-sensitive: "SpaceBetween" fails although "spaceBetween" is accepted.
    const std::vector<Row> rows{
        {"mainAxisAlignment", "SpaceBetween",
         "Unknown value when trying to parse String into MainAxisAliggnment. Unknown value is "
         "SpaceBetween"},
        {"crossAxisAlignment", "baseline",
         "Unknown value when trying to parse String into CrossAxisAliggnment. Unknown value is "
         "baseline"},
        {"runAlignment", "middle",
         "Unknown value when trying to parse String into runAlignment. Unknown value is middle"},
        {"axis", "diagonal",
         "Unknown value when trying to parse String into Axis. Unknown value is diagonal"},
        {"runLoading", "heavy",
         "Unknown value when trying to parse String into ContainerRunLoading. Unknown value is "
         "heavy"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.key);
        Json broken = minimal;
        // Overwrites a value in four of the rows, but adds the key for runLoading, which the
        // minimal object lacks. A key that may be absent is still checked once it is present.
        broken[row.key] = row.word;
        EXPECT_EQ(messageOf<EnumConversionError>([&] { LayoutElementChild::fromMap(&broken); }),
                  row.message);
    }

    // A value of the wrong JSON type raises JsonReadError, while a string that is not a known word
    // raises EnumConversionError as above. The object is reset between the two cases so that only
    // one key is wrong at a time.
    Json wrongType = minimal;
    wrongType["wrapEnabled"] = "yes";
    EXPECT_THROW(LayoutElementChild::fromMap(&wrongType), JsonReadError);
    wrongType = minimal;
    wrongType["children"] = Json::object();
    EXPECT_THROW(LayoutElementChild::fromMap(&wrongType), JsonReadError);
}

TEST(MultiChildElementModel, ChildrenAreKeyedByTheirOwnPathInArrayOrder)
{
    const Json group = parse(R"({"elementType": "group", "children": [
        {"uid": "g/2", "xPos": 2.0}, {"uid": "g/1", "xPos": 1.0},
        {"uid": "g/2", "xPos": 22.0}]})");
    const LayoutElementChild child = LayoutElementChild::fromMap(&group);
    // The array order g/2, g/1 survives, so the map does not sort its keys. The third entry finds
    // g/2 already at position 0 and replaces the value there, which turns xPos 2 into 22.
    EXPECT_EQ(pathsOf(*childrenOf(child)), (std::vector<std::string>{"g/2", "g/1"}));
    EXPECT_EQ(childrenOf(child)->at(childRef("g/2")).xPos, 22.0)
        << "a repeated path keeps the first place and the last element";

    // The inputs fail at successive depths: the list is absent, an entry is not an object, and an
    // entry is an object whose own reading fails.
    EXPECT_THROW(GroupElementModel::fromMap(parse(R"({"elementType": "group"})")), JsonReadError);
    EXPECT_THROW(GroupElementModel::fromMap(parse(R"({"children": [5]})")), JsonReadError);
    EXPECT_THROW(GroupElementModel::fromMap(parse(R"({"children": [{"width": 1}]})")),
                 JsonReadError)
        << "a child that fails fails the group";
}

TEST(MultiChildElementModel, NestedGroupsAndContainersSurviveARoundTrip)
{
    // Mixes text, headshot, shape, actor, group and container content, and reaches four levels
    // with top, top/box, top/box/inner and top/box/inner/s.
    ContainerElementModel container;
    container.axis = Axis::vertical;
    container.children = mapOf(
        {element("top/box/t", TextElementModel{"{Romeo}", {}}, 1.0),
         element("top/box/h", HeadshotElementModel{TrackRef{"r"}}, 2.0),
         element("top/box/inner",
                 GroupElementModel{mapOf({element("top/box/inner/s", ShapeElementModel{})})})});
    const LayoutElementModel original = element(
        "top",
        GroupElementModel{mapOf({element("top/a", ActorElementModel{TrackRef{"r"}, kOpaqueBlack}),
                                 element("top/box", container)})});
    const std::string text = json::dump(original.toMap());
    const LayoutElementModel back = LayoutElementModel::fromMap(parse(text));
    EXPECT_EQ(back, original);
    // Writing a second time and comparing the text also covers key order and number format, which
    // equality of the models cannot show.
    EXPECT_EQ(json::dump(back.toMap()), text);
    expectUidsEqualKeys(*childrenOf(back.child));
}

// With three JSON levels per group and one for the leaf, 60 groups need 181 levels and 80 groups
// need 241, which puts the two inputs on either side of the parser's cap.
TEST(MultiChildElementModel, DeepNestingIsReadUpToTheDocumentLimitAndRefusedBeyondIt)
{
    // Each level takes three JSON levels, so the parser's cap allows about 66.
    const LayoutElementModel deep = LayoutElementModel::fromMap(parse(nested(60)));
    int levels = 0;
    // Follows the first child downwards, adding one per group, until childrenOf gives null at the
    // leaf. It takes valueAt(0) at each step, so each group must have a child.
    for (const LayoutElementModel *e = &deep; const ElementMap *children = childrenOf(e->child);
         e = &children->valueAt(0))
        ++levels;
    EXPECT_EQ(levels, 60);
    // The refusal comes from the parser itself, before any model is built.
    EXPECT_THROW(parse(nested(80)), JsonReadError);

    // A document built in memory has no parser in front of it.
    Json built = Json::object();
    // Grows the tree from the inside out: the previous object becomes the only child of a new
    // group, and that group the child of a new element. built is moved from and then assigned a
    // new object before it is used again.
    for (int i = 0; i < 300; ++i) {
        Json group = Json::object();
        group["elementType"] = "group";
        group["children"] = Json::array({std::move(built)});
        built = Json::object();
        built["child"] = std::move(group);
    }
    // The model reader has to enforce a depth limit of its own, because its recursion would
    // otherwise follow all 300 levels.
    const std::string message =
        messageOf<JsonReadError>([&] { LayoutElementModel::fromMap(built); });
    EXPECT_NE(message.find("nested deeper"), std::string::npos) << message;
}
