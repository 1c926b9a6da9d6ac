/*
 * Checks how the items of an open container are dragged to a new place, clicked and given menus.
 * The first tests drive ContainerEditingState directly: startDrag puts a placeholder in the list,
 * hover moves it, and endDrag turns its place into a Reorder of displayed indexes. toStoredReorder
 * then maps such a Reorder onto the stored children. The ContainerEditorTest cases send simulated
 * mouse events to the widget and read its callbacks from a log. Time comes from a FakeClock
 * advanced by hand, so the long press and double click limits are checked to the millisecond.
 */
#include "core/layout-canvas/container_editing_state.h"
#include "core/layout-canvas/container_editor.h"

#include "core/controls/overlay.h"
#include "core/controls/secondary_context_menu.h"
#include "core/elements/layout_element_model.h"
#include "core/rendering/container_layout.h"
#include "support/fake_clock.h"

#include <QApplication>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace tavrel {
namespace {

using namespace std::chrono_literals;
using testing::FakeClock;

ContainerItem item(const std::string &id, int index, double width = 80)
{
    ContainerItem result;
    result.id = ElementRef::fromString(id);
    result.index = index;
    result.size = QSizeF(width, 60);
    result.child = makeView(ShapeElement{});
    return result;
}

// Indexes run from 0 in list order, the same counting that startDrag uses for the dragged item.
std::vector<ContainerItem> items(std::initializer_list<const char *> ids)
{
    std::vector<ContainerItem> list;
    int i = 0;
    for (const char *id : ids)
        list.push_back(item(id, i++));
    return list;
}

// Writes a list as one string with _ for the placeholder, so A_XBC means that the placeholder
// stands between A and X.
std::string order(const std::vector<ContainerItem> &list)
{
    std::string text;
    for (const ContainerItem &each : list)
        text += each.id == ContainerEditingState::shadowId() ? "_" : each.id.path();
    return text;
}

TEST(ContainerEditingState, ThePlaceholderFollowsTheHoveredHalves)
{
    struct Row
    {
        const char *name;
        HoverSide side;
        const char *hovered;
        const char *dragList;
        int oldIndex;
        int newIndex;
    };
    // The new index is a gap in the list with X still in it, and equals the placeholder's place in
    // dragList: in AXB_C that is 3, the gap between B and C of AXBC. Right of B and left of C are
    // the same gap, so both rows give the same result.
    const Row rows[] = {
        {"left of A", HoverSide::start, "A", "_AXBC", 1, 0},
        {"right of B", HoverSide::end, "B", "AXB_C", 1, 3},
        {"right of C", HoverSide::end, "C", "AXBC_", 1, 4},
        {"left of C", HoverSide::start, "C", "AXB_C", 1, 3},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ContainerEditingState state;
        const std::vector<ContainerItem> view = items({"A", "X", "B", "C"});
        state.startDrag(view, 1);
        // X stays in the list during the drag; the placeholder is put in front of it, at the start
        // index.
        EXPECT_EQ(order(state.dragItems()), "A_XBC");
        EXPECT_EQ(state.draggedId(), ElementRef::fromString("X"));
        // Looked up in the drag list and not in view, because the items behind the placeholder
        // stand one place further on there.
        int hoveredIndex = -1;
        for (const ContainerItem &each : state.dragItems()) {
            if (each.id.path() == row.hovered)
                hoveredIndex = each.index;
        }
        state.hover(row.side, ElementRef::fromString(row.hovered), hoveredIndex, 1);
        EXPECT_EQ(order(state.dragItems()), row.dragList);
        const auto reorder = state.endDrag();
        ASSERT_TRUE(reorder);
        EXPECT_EQ(reorder->id, ElementRef::fromString("X"));
        EXPECT_EQ(reorder->oldIndex, row.oldIndex);
        EXPECT_EQ(reorder->newIndex, row.newIndex);
        // Ending the drag also resets the state: the drag list is emptied and the shadow index
        // goes back to -1.
        EXPECT_FALSE(state.isDragging());
        EXPECT_EQ(state.shadowIndex(), -1);
        EXPECT_TRUE(state.dragItems().empty());
    }
}

TEST(ContainerEditingState, HoversThatChangeNothing)
{
    ContainerEditingState state;
    state.startDrag(items({"A", "X", "B", "C"}), 1);
    // The placeholder itself, the dragged item's start index, no payload.
    state.hover(HoverSide::start, ContainerEditingState::shadowId(), 1, 1);
    state.hover(HoverSide::end, ElementRef::fromString("A"), 0, std::nullopt);
    state.hover(HoverSide::end, ElementRef::fromString("A"), 0, 1); // already after A
    EXPECT_EQ(order(state.dragItems()), "A_XBC");
    // Dropped where it started, or right after itself: nothing.
    state.hover(HoverSide::start, ElementRef::fromString("B"), 3, 1);
    EXPECT_EQ(order(state.dragItems()), "AX_BC");
    // The placeholder is at 2, right behind X at 1. Gaps 1 and 2 both leave X where it is, so
    // there is no Reorder to return.
    EXPECT_FALSE(state.endDrag());

    // After the placeholder moved, the item now at the start index ignores hovering.
    state.startDrag(items({"A", "X", "B", "C"}), 1);
    state.hover(HoverSide::end, ElementRef::fromString("C"), 4, 1);
    EXPECT_EQ(order(state.dragItems()), "AXBC_");
    state.hover(HoverSide::start, ElementRef::fromString("X"), 1, 1);
    EXPECT_EQ(order(state.dragItems()), "AXBC_");

    ContainerEditingState single;
    single.startDrag(items({"A"}), 0);
    // The hovered index 1 differs from the start index 0 here, and the placeholder still stays in
    // front of the only item.
    single.hover(HoverSide::end, ElementRef::fromString("A"), 1, 0);
    EXPECT_EQ(order(single.dragItems()), "_A");
    EXPECT_FALSE(single.endDrag());
}

TEST(ContainerEditingState, DoubleClicksNeedTheSameItemWithinHalfASecond)
{
    ContainerEditingState state;
    const ElementRef a = ElementRef::fromString("a");
    const ElementRef b = ElementRef::fromString("b");
    // The first press has none before it, and the press on b follows one on another item, so
    // neither is a double click.
    EXPECT_FALSE(state.primaryPress(a, 1000));
    EXPECT_FALSE(state.primaryPress(b, 1100));
    // 499 ms after the previous press on b, just inside the limit.
    EXPECT_TRUE(state.primaryPress(b, 1599));
    EXPECT_TRUE(state.primaryPress(b, 1700)); // a third quick press is another double click
    // Exactly 500 ms is too late. The press is still remembered, and the last one below is
    // measured from it: 2300 - 2200 = 100 ms.
    EXPECT_FALSE(state.primaryPress(b, 2200));
    state.startDrag(items({"a", "b"}), 0);
    state.endDrag();
    EXPECT_TRUE(state.primaryPress(b, 2300)); // the last tap survives a drag
}

// toStoredReorder finds the gap among the stored children that matches a drop on screen. The
// stored list can run the other way and can hold children that are not shown. Its new index is a
// gap too, counted with the moved child still in the list.
TEST(ContainerReorder, IndexesOfTheStoredChildren)
{
    auto ids = [](std::initializer_list<const char *> list) {
        std::vector<ElementRef> result;
        for (const char *id : list)
            result.push_back(ElementRef::fromString(id));
        return result;
    };
    const ElementRef x = ElementRef::fromString("X");
    using R = ContainerEditingState::Reorder;
    struct Row
    {
        const char *name;
        std::vector<ElementRef> stored;
        std::vector<ElementRef> shown;
        ContainerRunLoading loading;
        R displayed;
        // The expected old and new index in the stored list, or nullopt where no reorder can be
        // given.
        std::optional<std::pair<int, int>> stored_;
    };
    // In "reversed to the front" the drop before A on screen is the gap behind A in the store: A
    // is at 3, so the new index is 4. In the hidden child rows X is displayed at 1 but stored at
    // 2, because H counts in the store; a drop behind B, stored at 3, gives 4.
    const Row rows[] = {
        {"same order", ids({"A", "X", "B", "C"}), ids({"A", "X", "B", "C"}),
         ContainerRunLoading::topOrLeftHeavy, R{x, 1, 3}, std::pair(1, 3)},
        // Shown A X B C from stored C B X A: X after B on screen is X before B in store.
        {"reversed", ids({"C", "B", "X", "A"}), ids({"A", "X", "B", "C"}),
         ContainerRunLoading::bottomOrRightHeavy, R{x, 1, 3}, std::pair(2, 1)},
        {"reversed to the front", ids({"C", "B", "X", "A"}), ids({"A", "X", "B", "C"}),
         ContainerRunLoading::bottomOrRightHeavy, R{x, 1, 0}, std::pair(2, 4)},
        // A hidden child H between A and X stays where it is.
        {"hidden child", ids({"A", "H", "X", "B"}), ids({"A", "X", "B"}),
         ContainerRunLoading::topOrLeftHeavy, R{x, 1, 0}, std::pair(2, 0)},
        {"hidden child to the end", ids({"A", "H", "X", "B"}), ids({"A", "X", "B"}),
         ContainerRunLoading::topOrLeftHeavy, R{x, 1, 3}, std::pair(2, 4)},
        {"moves only past hidden children", ids({"A", "H", "X"}), ids({"A", "X"}),
         ContainerRunLoading::topOrLeftHeavy, R{x, 1, 0}, std::pair(2, 0)},
        {"unknown id", ids({"A", "B"}), ids({"A", "X", "B"}), ContainerRunLoading::topOrLeftHeavy,
         R{x, 1, 3}, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const auto stored = toStoredReorder(row.displayed, row.stored, row.shown, row.loading);
        ASSERT_EQ(stored.has_value(), row.stored_.has_value());
        // Both sides are known to agree at this point, so an empty result is the expected one and
        // there are no indexes to compare.
        if (!stored)
            continue;
        EXPECT_EQ(stored->id, x);
        EXPECT_EQ(std::pair(stored->oldIndex, stored->newIndex), *row.stored_);
    }
}

// An open container of four 80 by 60 items in a row, drawn at render scale 1.
class ContainerEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(800, 600);
        editor = new ContainerEditor(clock, &window);
        editor->setGeometry(100, 100, 400, 100);
        // Each callback set here adds one line to log, so a test can compare what was reported and
        // in which order.
        ContainerItemCallbacks callbacks;
        callbacks.onItemClick = [this](const ElementRef &r) { log.push_back("click " + r.path()); };
        callbacks.onContainerItemDoubleClick = [this](const ContainerItemPress &,
                                                      const ElementRef &r) {
            log.push_back("double " + r.path());
        };
        callbacks.onItemReorder = [this](const ElementRef &r, int from, int to) {
            log.push_back("reorder " + r.path() + " " + std::to_string(from) + " " +
                          std::to_string(to));
        };
        callbacks.onItemEvict = [this](const ElementRef &r) { log.push_back("evict " + r.path()); };
        callbacks.onItemPaste = [this](const ElementRef &r) {
            log.push_back("paste [" + r.path() + "]");
        };
        editor->setCallbacks(callbacks);
        // The window has to be on screen before the tests send mouse events or open popups over
        // the editor.
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Gives the editor a container whose stored children follow ids. Start alignment on both axes
    // leaves free background for the menu test, and loading decides whether the items are drawn in
    // stored or in reversed order. The model is kept in the fixture so that a test can copy it and
    // change the copy.
    void load(ContainerRunLoading loading, std::initializer_list<const char *> ids)
    {
        model = ContainerElementModel{};
        model.mainAxisAlignment = MainAxisAlignment::start;
        model.runAlignment = RunAlignment::start;
        model.runLoading = loading;
        for (const char *id : ids) {
            LayoutElementModel child;
            // The uids are paths below c, so the log shows c/A where a test writes A.
            child.uid = ElementRef::fromString(std::string("c/") + id);
            child.width = 80;
            child.height = 60;
            child.child = ShapeElementModel{};
            model.children.insert(child.uid, child);
        }
        ContainerBuildOptions options;
        options.isEditingContainer = true;
        options.isHighlighted = true;
        options.isInSlideEditor = true;
        editor->setContainer(model, buildContainer(model, ElementBuildOptions{}, options));
    }

    // Asks the editor for its places at the time of the call. An unknown id fails the test and
    // gives (0, 0), but does not stop it.
    QPoint centreOf(const char *id) const
    {
        for (const auto &place : editor->itemPlaces()) {
            if (place.item.id.path() == std::string("c/") + id)
                return place.rect.center().toPoint();
        }
        ADD_FAILURE() << "no item " << id;
        return {};
    }

    // A long press on one item, a slow move onto a half of another, and the drop.
    void reorder(const char *dragged, const char *target, HoverSide side)
    {
        const QPoint from = centreOf(dragged);
        QTest::mousePress(editor, Qt::LeftButton, {}, from);
        // Moving the fake clock by 200 ms completes the long press; no real time is spent waiting.
        clock.advance(200ms);
        ASSERT_TRUE(editor->state().isDragging());
        // The items are 80 wide, so 20 pixels to either side of the centre is the middle of a
        // half.
        QPoint to = centreOf(target) + QPoint(side == HoverSide::start ? -20 : 20, 0);
        // The last step, i = 8, lands exactly on the target point, so the release happens where
        // the last hover was.
        for (int i = 1; i <= 8; ++i)
            QTest::mouseMove(editor, from + (to - from) * i / 8);
        QTest::mouseRelease(editor, Qt::LeftButton, {}, to);
    }

    // Declared before window, so it is destroyed after the window and the editor that was built
    // with this clock.
    FakeClock clock;
    QWidget window;
    ContainerEditor *editor = nullptr;
    ContainerElementModel model;
    std::vector<std::string> log;
};

TEST_F(ContainerEditorTest, ClicksAndDoubleClicks)
{
    load(ContainerRunLoading::topOrLeftHeavy, {"A", "B"});
    QTest::mouseClick(editor, Qt::LeftButton, {}, centreOf("A"));
    clock.advance(499ms);
    QTest::mouseClick(editor, Qt::LeftButton, {}, centreOf("A"));
    clock.advance(100ms);
    QTest::mouseClick(editor, Qt::LeftButton, {}, centreOf("B"));
    clock.advance(500ms);
    QTest::mouseClick(editor, Qt::LeftButton, {}, centreOf("B"));
    // The second click on A comes 499 ms after the first and is reported as a double click in
    // place of a click. The clicks on B are 500 ms apart, which is just too late, so both are
    // plain clicks.
    EXPECT_EQ(log, (std::vector<std::string>{"click c/A", "double c/A", "click c/B", "click c/B"}));
}

TEST_F(ContainerEditorTest, ADragReportsTheStoredIndexes)
{
    load(ContainerRunLoading::topOrLeftHeavy, {"A", "X", "B", "C"});
    reorder("X", "B", HoverSide::end);
    // The click belongs to the press and so comes first; the reorder follows on the release.
    EXPECT_EQ(log, (std::vector<std::string>{"click c/X", "reorder c/X 1 3"}));
    EXPECT_FALSE(editor->state().isDragging());

    // Drawn A X B C from the stored C B X A: the dragged X is stored at 2 and goes before B.
    log.clear();
    load(ContainerRunLoading::bottomOrRightHeavy, {"C", "B", "X", "A"});
    // Puts the next press on X more than half a second after the last one, so that it is logged as
    // a click and not as a double click.
    clock.advance(1000ms);
    reorder("X", "B", HoverSide::end);
    EXPECT_EQ(log, (std::vector<std::string>{"click c/X", "reorder c/X 2 1"}));
}

TEST_F(ContainerEditorTest, ADropWhereItStartedReportsNothing)
{
    load(ContainerRunLoading::topOrLeftHeavy, {"A", "X", "B"});
    const QPoint from = centreOf("X");
    QTest::mousePress(editor, Qt::LeftButton, {}, from);
    clock.advance(199ms);
    EXPECT_TRUE(editor->isWaitingForLongPress());
    EXPECT_FALSE(editor->state().isDragging()) << "the press is held 200 ms before the drag";
    clock.advance(1ms);
    ASSERT_TRUE(editor->state().isDragging());
    EXPECT_FALSE(editor->isWaitingForLongPress());
    // Over the placeholder, which stands where X stood.
    QTest::mouseMove(editor, from + QPoint(10, 0));
    QTest::mouseMove(editor, from + QPoint(25, 5));
    // Both moves stay less than 40 pixels to the side of X's centre, so the pointer does not leave
    // the place X had and the placeholder keeps the start index.
    EXPECT_EQ(editor->state().shadowIndex(), 1);
    QTest::mouseRelease(editor, Qt::LeftButton, {}, from + QPoint(25, 5));
    EXPECT_EQ(log, (std::vector<std::string>{"click c/X"}));
}

TEST_F(ContainerEditorTest, MovingBeforeTheLongPressGivesTheDragUp)
{
    load(ContainerRunLoading::topOrLeftHeavy, {"A", "X", "B"});
    const QPoint from = centreOf("X");
    QTest::mousePress(editor, Qt::LeftButton, {}, from);
    EXPECT_TRUE(editor->isWaitingForLongPress());
    // The clock stands still in this test, so only movement can end the wait: 10 pixels are
    // tolerated, 30 are not.
    QTest::mouseMove(editor, from + QPoint(10, 0));
    EXPECT_TRUE(editor->isWaitingForLongPress());
    QTest::mouseMove(editor, from + QPoint(30, 0));
    EXPECT_FALSE(editor->isWaitingForLongPress());
    EXPECT_FALSE(editor->state().isDragging());
    QTest::mouseRelease(editor, Qt::LeftButton, {}, from + QPoint(30, 0));
    // The press counts as a click even though the long press was given up and the release came 30
    // pixels away.
    EXPECT_EQ(log, (std::vector<std::string>{"click c/X"}));
}

TEST_F(ContainerEditorTest, MenusOfItemsAndBackground)
{
    load(ContainerRunLoading::topOrLeftHeavy, {"A", "B"});
    // A right press on an item is reported as a click on it, besides opening the menu.
    QTest::mouseClick(editor, Qt::RightButton, {}, centreOf("B"));
    EXPECT_EQ(log, (std::vector<std::string>{"click c/B"}));
    auto *menu = window.findChild<SecondaryContextMenu *>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->height(), 5 * 40 + 3 * 28);
    // The first row of an item's menu evicts that item; in the background's menu below, the first
    // row is paste.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->itemRect(0).center());
    EXPECT_EQ(log.back(), "evict c/B");
    // An object given to deleteLater lives on until its DeferredDelete event is handled. Handling
    // these now keeps the findChild below from returning the first menu again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    log.clear();
    // The editor is 400 by 100 and the two items are 80 by 60 each, so this point near the far
    // corner is background. Such a press reports no click.
    QTest::mouseClick(editor, Qt::RightButton, {}, QPoint(390, 90));
    EXPECT_TRUE(log.empty());
    menu = window.findChild<SecondaryContextMenu *>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->height(), 40);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->itemRect(0).center());
    // A paste on the background names no item, so the path of its ref is empty.
    EXPECT_EQ(log, (std::vector<std::string>{"paste []"}));
}

TEST_F(ContainerEditorTest, ADragCutOffReportsNothing)
{
    load(ContainerRunLoading::topOrLeftHeavy, {"A", "X", "B"});
    QTest::mousePress(editor, Qt::LeftButton, {}, centreOf("X"));
    clock.advance(200ms);
    ASSERT_TRUE(editor->state().isDragging());
    // On the right half of B a drop would be a reorder, so an empty result below has to come from
    // hiding the editor and not from the pointer's place.
    QTest::mouseMove(editor, centreOf("B") + QPoint(20, 0));
    editor->hide();
    EXPECT_FALSE(editor->state().isDragging());
    // The drag is already over when this release arrives, so there is nothing left to report.
    QTest::mouseRelease(editor, Qt::LeftButton, {}, centreOf("B"));
    EXPECT_EQ(log, (std::vector<std::string>{"click c/X"}));
}

TEST_F(ContainerEditorTest, APopupTakingTheMouseCutsTheDragOff)
{
    load(ContainerRunLoading::topOrLeftHeavy, {"A", "X", "B"});
    QTest::mousePress(editor, Qt::LeftButton, {}, centreOf("X"));
    clock.advance(200ms);
    ASSERT_TRUE(editor->state().isDragging());
    QTest::mouseMove(editor, centreOf("B") + QPoint(20, 0));
    QMenu menu;
    menu.addAction("Copy");
    // Unlike exec, popup returns at once, so the test can go on while the menu is open.
    menu.popup(editor->mapToGlobal(centreOf("B")));
    EXPECT_FALSE(editor->state().isDragging());
    // Sent to the menu and not to the editor, since an open popup receives the mouse. The editor
    // therefore has to end the drag without seeing a release.
    QTest::mouseRelease(&menu, Qt::LeftButton, {}, QPoint(5, 5));
    menu.close();
    // A new press and drop afterwards is a click, not the end of the old drag.
    clock.advance(1000ms);
    // No time passes between this press and its release, so it cannot become a drag of its own; a
    // reorder in the log could only come from the old one.
    QTest::mousePress(editor, Qt::LeftButton, {}, centreOf("B"));
    QTest::mouseMove(editor, centreOf("B") + QPoint(30, 0));
    QTest::mouseRelease(editor, Qt::LeftButton, {}, centreOf("B") + QPoint(30, 0));
    EXPECT_EQ(log, (std::vector<std::string>{"click c/X", "click c/B"}));

    // A popup while the press waits for the long press: no drag starts.
    clock.advance(1000ms);
    QTest::mousePress(editor, Qt::LeftButton, {}, centreOf("A"));
    QMenu second;
    second.addAction("Copy");
    second.popup(editor->mapToGlobal(centreOf("A")));
    // The wait ends as soon as the popup opens, without the clock being moved.
    EXPECT_FALSE(editor->isWaitingForLongPress());
    second.close();
    // QTest keeps the button pressed for the rest of the process until it is released.
    QTest::mouseRelease(editor, Qt::LeftButton, {}, centreOf("A"));
}

// The drop is turned into stored indexes with the container that was set last, not with the one
// the drag began on.
TEST_F(ContainerEditorTest, ANewViewDuringADragStillReportsTheDrop)
{
    load(ContainerRunLoading::topOrLeftHeavy, {"A", "X", "B", "C"});
    const QPoint from = centreOf("X");
    const QPoint to = centreOf("B") + QPoint(20, 0);
    QTest::mousePress(editor, Qt::LeftButton, {}, from);
    clock.advance(200ms);
    ASSERT_TRUE(editor->state().isDragging());
    for (int i = 1; i <= 8; ++i)
        QTest::mouseMove(editor, from + (to - from) * i / 8);
    // The host gives a new container meanwhile: Z added in front of the stored children.
    ContainerElementModel grown = model;
    LayoutElementModel z;
    z.uid = ElementRef::fromString("c/Z");
    z.width = 80;
    z.height = 60;
    z.child = ShapeElementModel{};
    // Putting Z at 0 moves each stored child up by one, so the two containers give different
    // answers: the old one would report 1 3, as in ADragReportsTheStoredIndexes.
    grown.children.insertAt(0, z.uid, z);
    // The same options as in load, so that the new view differs from the old one only in its
    // children.
    ContainerBuildOptions options;
    options.isEditingContainer = true;
    options.isHighlighted = true;
    options.isInSlideEditor = true;
    editor->setContainer(grown, buildContainer(grown, ElementBuildOptions{}, options));
    QTest::mouseRelease(editor, Qt::LeftButton, {}, to);
    // X (stored at 2 now) goes after B (stored at 3).
    EXPECT_EQ(log, (std::vector<std::string>{"click c/X", "reorder c/X 2 4"}));
}

} // namespace
} // namespace tavrel
