// Copying the editor's selection into the application's copy buffer and pasting it with fresh
// ids, on the real store, reducers and undo history.
#include "app/effects/app_store.h"
#include "app/effects/copy_buffer/copy_paste_actions.h"
#include "app/store/common_actions.h"
#include "app/store/editor/editor_actions.h"
#include "app/store/replay_actions.h"
#include "app/store/slides/slides_actions.h"
#include "app/store/store_test_support.h"
#include "support/wait_until.h"
#include "tests/app/utils/element_ops_test_support.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace tavrel::testing {
namespace {

using ops_testing::at;
using ops_testing::box;
using ops_testing::eref;
using ops_testing::expectConsistent;
using ops_testing::group;
using ops_testing::slideRect;

// Drives copy and paste through a real store: each test dispatches slides into it, selects and
// copies with copy(), pastes with run(), then reads the resulting state back. Nothing is edited
// directly, so undo sees the same actions the application would dispatch.
class CopyPasteTest : public ::testing::Test
{
protected:
    // WhereTheCopiesGo also calls this for each row, which swaps in a new store. The clock and the
    // recorded errors carry over.
    void SetUp() override { m_app = makeAppStore(servicesWith(clock, errors.handler())); }
    // An error reported during a test fails it here, even when its own expectations hold.
    void TearDown() override { EXPECT_TRUE(errors.entries.empty()); }

    Store &store() { return *m_app.store; }
    const AppState &state() { return *m_app.store->state(); }
    const SlideEditorState &editor() { return *state().editorState; }
    // The reference leads into the current state, so fetch it again after a dispatch. Tests that
    // compare before and after keep an ElementMap by value instead.
    const ElementMap &elementsOf(const std::string &uid)
    {
        return state().slidesState->slides.at(uid).elements;
    }

    // Returns once the store has no pending tasks and the posted events are delivered, so callers
    // can check the state at once. The ASSERT leaves only this helper: after a timeout the test is
    // marked failed but carries on.
    void run(const Action &action)
    {
        store().dispatch(action);
        ASSERT_TRUE(waitUntil([this] { return store().tasks().pendingCount() == 0; }));
        deliverPostedEvents();
    }

    void addSlide(const std::string &uid, const std::vector<LayoutElementModel> &elements)
    {
        SlideModel added;
        added.uid = uid;
        // The count before the insertion becomes the index: 0 for the first slide, 1 for the
        // second.
        added.index = static_cast<std::int64_t>(state().slidesState->slides.size());
        added.elements = mapOf(elements);
        store().dispatch(AddNewSlide{added});
    }

    // Selects the refs on the slide and copies them.
    void copy(const std::string &slideId, const ElementRefSet &refs)
    {
        // copyElements() takes no arguments, so what it copies has to be set in the store first,
        // by these two dispatches.
        store().dispatch(SelectSlide{slideId});
        store().dispatch(SelectElements{refs});
        run(copyElements());
    }

    // The elements of the slide that were not there before, in order.
    std::vector<LayoutElementModel> added(const std::string &slideId,
                                          const std::set<std::string> &before)
    {
        // Looks at the slide's top level only; a copy that landed inside a group would not be
        // listed.
        std::vector<LayoutElementModel> result;
        for (const auto &entry : elementsOf(slideId)) {
            if (!before.contains(entry.key.path()))
                result.push_back(*entry.value);
        }
        return result;
    }

    // The clock and errors are declared before m_app, so they are destroyed after the store that
    // was built with them.
    FakeClock clock;
    RecordedErrors errors;

private:
    AppStore m_app;
};

const std::set<std::string> kTwoShapes{"a", "b"};

TEST_F(CopyPasteTest, CopyingNothingEmptiesTheBufferAndPastingItAddsNothing)
{
    addSlide("s1", {box("a", 10, 20, 100, 100)});
    copy("s1", ElementRefSet{eref("a")});
    // Shows the buffer was filled, so that finding it empty below is the work of the second copy.
    ASSERT_EQ(state().copyBuffer->buffer.elements.size(), 1u);

    copy("s1", {});
    EXPECT_TRUE(state().copyBuffer->buffer.elements.empty());

    // Starts from a tool other than the pointer, so the last check proves that even a paste of
    // nothing switches back to it.
    store().dispatch(SelectTool{SlideEditorTool::text, {}});
    const ElementMap before = elementsOf("s1");
    run(pasteElements("s1", ElementRef(), std::nullopt));

    EXPECT_EQ(elementsOf("s1"), before);
    EXPECT_EQ(editor().selectedTool, SlideEditorTool::pointer);
}

TEST_F(CopyPasteTest, APasteOnTheSameSlideGoesTo50By50SelectedAndOneUndoRemovesIt)
{
    addSlide("s1", {box("a", 300, 400, 100, 100), box("b", 700, 100, 50, 80)});
    // b is named before a, the reverse of their order on the slide, so that the widths below (50
    // for b, 100 for a) tell selection order from slide order.
    copy("s1", ElementRefSet{eref("b"), eref("a")});

    run(pasteElements("s1", ElementRef(), std::nullopt));

    const std::vector<LayoutElementModel> copies = added("s1", kTwoShapes);
    ASSERT_EQ(copies.size(), 2u);
    // In selection order, at the top level in front of the others.
    EXPECT_EQ(copies[0].width, 50);
    EXPECT_EQ(copies[1].width, 100);
    ElementRefSet selected;
    for (const LayoutElementModel &copy : copies) {
        EXPECT_EQ(copy.uid.segments(), 1u);
        // Both copies get the same corner: the distance between the originals at (300, 400) and
        // (700, 100) is not kept.
        EXPECT_EQ(QPointF(copy.xPos, copy.yPos), QPointF(50, 50));
        selected.insert(copy.uid);
    }
    // Positions 0 and 1 are still a and b, so the first copy comes right after them.
    EXPECT_EQ(elementsOf("s1").keyAt(2), copies[0].uid);
    EXPECT_EQ(editor().selectedElementIds, selected);
    EXPECT_EQ(editor().selectedTool, SlideEditorTool::pointer);

    run(Undo{});
    EXPECT_EQ(elementsOf("s1").size(), 2u);
    EXPECT_TRUE(added("s1", kTwoShapes).empty());
}

TEST_F(CopyPasteTest, WhereTheCopiesGo)
{
    struct Row
    {
        const char *name;
        std::string targetSlide;
        std::optional<QPointF> position;
        // The top-left corners of the copies of a (300, 400) and b (700, 100).
        QPointF first;
        QPointF second;
    };
    // Without a point, copies on another slide keep their coordinates. With one, the top-left
    // corner of every copy goes to that point, whichever slide is the target.
    const std::vector<Row> rows{
        {"another slide keeps the places", "s2", std::nullopt, {300, 400}, {700, 100}},
        {"a menu's point on the same slide", "s1", QPointF(400, 300), {400, 300}, {400, 300}},
        {"a menu's point on another slide", "s2", QPointF(400, 300), {400, 300}, {400, 300}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        addSlide("s1", {box("a", 300, 400, 100, 100), box("b", 700, 100, 50, 80)});
        addSlide("s2", {});
        copy("s1", ElementRefSet{eref("a"), eref("b")});

        run(pasteElements(row.targetSlide, ElementRef(), row.position));

        // s2 starts empty, so everything on it is a copy; on s1 the two originals have to be left
        // out.
        const std::vector<LayoutElementModel> copies =
            added(row.targetSlide, row.targetSlide == "s1" ? kTwoShapes : std::set<std::string>{});
        ASSERT_EQ(copies.size(), 2u);
        EXPECT_EQ(QPointF(copies[0].xPos, copies[0].yPos), row.first);
        EXPECT_EQ(QPointF(copies[1].xPos, copies[1].yPos), row.second);
    }
}

TEST_F(CopyPasteTest, APasteIntoAnOpenGroupAddsChildrenAtItsCentreAndRefitsIt)
{
    // A group 600 by 200 at (100, 100); the copy is 400 by 200.
    addSlide("s1",
             {group("g", 100, 100, {box("g/x", 0, 0, 300, 200), box("g/y", 300, 0, 300, 200)}),
              box("c", 1000, 600, 400, 200)});
    copy("s1", ElementRefSet{eref("c")});
    store().dispatch(SetOpenElementId{eref("g"), ElementRefSet{eref("g")}});

    run(pasteElements("s1", eref("g"), std::nullopt));

    const ElementMap &elements = elementsOf("s1");
    ASSERT_EQ(elements.size(), 2u) << "the copy went into the group";
    const ElementMap &children = *childrenOf(elements.at(eref("g")).child);
    ASSERT_EQ(children.size(), 3u);
    const ElementRef copy = children.keyAt(2);
    EXPECT_EQ(copy.parent(), eref("g"));
    // The group's centre is (300, 100) in its own coordinates, and the copy's top-left corner goes
    // there, not its middle. With the group at (100, 100) that is (400, 200) on the slide.
    EXPECT_EQ(slideRect(elements, copy), QRectF(100 + 300, 100 + 100, 400, 200));
    // The copy reaches to x = 400 + 400 = 800 and y = 200 + 200 = 400, so the group grows from 600
    // by 200 to 700 by 300 while its corner stays.
    EXPECT_EQ(slideRect(elements, "g"), QRectF(100, 100, 700, 300));
    expectConsistent(elements);
    EXPECT_EQ(editor().openElementId, eref("g"));
    EXPECT_EQ(editor().selectedElementIds, ElementRefSet{copy});

    // One undo takes back both the added child and the refit.
    run(Undo{});
    EXPECT_EQ(childrenOf(elementsOf("s1").at(eref("g")).child)->size(), 2u);
    EXPECT_EQ(slideRect(elementsOf("s1"), "g"), QRectF(100, 100, 600, 200));
}

TEST_F(CopyPasteTest, AnOpenElementThatHoldsNoChildrenLeavesTheCopiesAtTheTopLevel)
{
    TextElementModel words;
    words.text = "Act one";
    addSlide("s1", {box("t", 100, 100, 400, 100, words), box("c", 1000, 600, 400, 200)});
    copy("s1", ElementRefSet{eref("c")});

    // A text element has no child map to paste into, so the paste acts as if nothing were open and
    // uses the same-slide place, (50, 50).
    run(pasteElements("s1", eref("t"), std::nullopt));

    const std::vector<LayoutElementModel> copies = added("s1", {"t", "c"});
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].uid.segments(), 1u) << copies[0].uid;
    EXPECT_EQ(QPointF(copies[0].xPos, copies[0].yPos), QPointF(50, 50));
    expectConsistent(elementsOf("s1"));
}

TEST_F(CopyPasteTest, EveryPasteOfAGroupGivesItAndItsChildrenNewIds)
{
    addSlide("s1", {group("g", 100, 100, {box("g/x", 0, 0, 50, 50), box("g/y", 60, 0, 50, 50)})});
    copy("s1", ElementRefSet{eref("g")});

    // Collects ids across both pastes, so the second paste must differ from the first as well as
    // from the original.
    std::set<std::string> seen{"g", "g/x", "g/y"};
    for (int paste = 0; paste < 2; ++paste) {
        SCOPED_TRACE(paste);
        const ElementMap before = elementsOf("s1");
        run(pasteElements("s1", ElementRef(), std::nullopt));
        ASSERT_EQ(elementsOf("s1").size(), before.size() + 1);
        // The paste is appended, so the old size is its position: 1 for the first paste, 2 for the
        // second.
        const LayoutElementModel &pasted = elementsOf("s1").valueAt(before.size());
        EXPECT_TRUE(seen.insert(pasted.uid.path()).second);
        const ElementMap &children = *childrenOf(pasted.child);
        ASSERT_EQ(children.size(), 2u);
        for (const auto &entry : children) {
            EXPECT_EQ(entry.key.parent(), pasted.uid);
            EXPECT_TRUE(seen.insert(entry.key.lastSegment()).second) << entry.key;
        }
        expectConsistent(elementsOf("s1"));
    }
}

TEST_F(CopyPasteTest, TheBufferIsASnapshotAndOutlivesTheShow)
{
    addSlide("s1", {box("a", 300, 400, 100, 100)});
    copy("s1", ElementRefSet{eref("a")});
    // The original moves after the copy; the buffer keeps it where it was.
    store().dispatch(UpdateElementProperties{
        {eref("a")}, "s1", ElementProperty::xPos, ElementPropertyValue::text("900")});
    // Confirms the original really moved; otherwise the 300 found at the end could have come from
    // the live element.
    ASSERT_EQ(at(elementsOf("s1"), "a").xPos, 900);

    // Drops all slides, the copied one included, so the paste below has only the buffer to draw
    // on.
    store().dispatch(CreateNewShowFile{});
    ASSERT_TRUE(state().slidesState->slides.empty());
    addSlide("other", {});
    run(pasteElements("other", ElementRef(), std::nullopt));

    ASSERT_EQ(elementsOf("other").size(), 1u);
    // The target is a different slide from the one copied, so the copy keeps its place, (300,
    // 400), as it was when copied.
    EXPECT_EQ(elementsOf("other").valueAt(0).xPos, 300);
    EXPECT_EQ(elementsOf("other").valueAt(0).yPos, 400);
}

} // namespace
} // namespace tavrel::testing
