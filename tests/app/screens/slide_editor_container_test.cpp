// An auto-layout container open in the slide editor, on the real window, store and reducers: its
// items are drawn for editing in the container's place, a click selects an item and Shift adds
// one, a long-press drag reorders the stored items in one undo step, the item menu evicts.
#include "slide_editor_fixture.h"

#include "app/store/slides/slides_actions.h"
#include "core/controls/secondary_context_menu.h"
#include "core/layout-canvas/container_editor.h"
#include "support/widget_lookup.h"

#include <QTest>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace tavrel::testing {
namespace {

using namespace std::chrono_literals;

// The container element and the refs of its items both build on this ref, so one value finds the
// container on the slide and the items below it.
const ElementRef kBox = ElementRef::fromSingle("box");

// Gives a ref below the container, so item("A") is not the same key as a top-level element named
// A; the evict test depends on that difference.
ElementRef item(const char *id)
{
    return ElementRef::fromParent(kBox, id);
}

// A container at (100, 200), 1200 by 400, of three 200 by 150 shapes laid from its left.
LayoutElementModel containerOfThree()
{
    ContainerElementModel container;
    // Start alignment puts the first item against the container's left edge, which the checks on
    // where A and B are drawn build on.
    container.mainAxisAlignment = MainAxisAlignment::start;
    container.runAlignment = RunAlignment::start;
    container.runLoading = ContainerRunLoading::topOrLeftHeavy;
    // The three items take 600 of the 1200 units of width, so they fit side by side and a sideways
    // drag can pass from the first to the last.
    for (const char *id : {"A", "B", "C"}) {
        LayoutElementModel child;
        child.uid = item(id);
        child.width = 200;
        child.height = 150;
        child.child = ShapeElementModel{};
        // The key is the child's own uid, so the keys that storedItems() collects can be compared
        // with the ids of drawn items.
        container.children.insert(child.uid, child);
    }
    LayoutElementModel element;
    element.uid = kBox;
    element.xPos = 100;
    element.yPos = 200;
    element.width = 1200;
    element.height = 400;
    element.child = container;
    return element;
}

class SlideEditorContainerTest : public SlideEditorTest
{
protected:
    // The editor on a new slide holding the container, opened for editing its items.
    void openContainer()
    {
        // The order matters: AddElement names the selected slide, so a slide has to exist first,
        // and the container has to be stored before it can be opened.
        openEditor();
        addSlide();
        dispatch(AddElement{editorState().selectedSlideId, containerOfThree()});
        viewModel().onOpenElement(kBox);
        // The widget may appear later than the state change, so it is polled for instead of being
        // read once.
        ASSERT_TRUE(eventually([&] { return containerEditor() != nullptr; }));
    }

    ContainerEditor *containerEditor() const
    {
        return shownAs<ContainerEditor>(QStringLiteral("editor.containerEditor"));
    }

    // Reads the order from the store, while drawnItems() reads it from the widget; a test that
    // checks both shows that a change was saved and also drawn.
    std::vector<ElementRef> storedItems() const
    {
        std::vector<ElementRef> ids;
        // Holds only while kBox is a top-level element of the selected slide and its child is a
        // container.
        const auto &container =
            *selectedSlide()->elements.at(kBox).child.as<ContainerElementModel>();
        for (const auto &entry : container.children)
            ids.push_back(entry.key);
        return ids;
    }

    std::vector<ElementRef> drawnItems() const
    {
        std::vector<ElementRef> ids;
        // Needs an open container, because the widget is used without a null test.
        for (const auto &place : containerEditor()->itemPlaces())
            ids.push_back(place.item.id);
        return ids;
    }

    // The rect is in the container editor's own pixels, so its centre can serve directly as a
    // mouse position on that widget.
    QRectF placeOf(const ElementRef &ref) const
    {
        for (const auto &place : containerEditor()->itemPlaces()) {
            if (place.item.id == ref)
                return place.rect;
        }
        // ADD_FAILURE marks the test as failed but does not leave it, so the caller goes on with
        // an empty rect whose centre is (0, 0).
        ADD_FAILURE() << "no item " << ref.path();
        return {};
    }

    void clickItem(const ElementRef &ref, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(containerEditor(), Qt::LeftButton, modifiers,
                          placeOf(ref).center().toPoint());
        // Far enough from the next click that the two make no double click.
        m_clock.advance(1000ms);
    }
};

TEST_F(SlideEditorContainerTest, AnOpenContainerShowsItsItemsForEditingInItsPlace)
{
    openContainer();
    EXPECT_EQ(editorState().openElementId, kBox);
    ContainerEditor *editor = containerEditor();
    ASSERT_EQ(editor->parentWidget(), canvas());
    const double scale = canvas()->config().renderScale;
    // The far corner is the origin plus the size: 100 + 1200 = 1300 and 200 + 400 = 600.
    const QRect expected(toCanvas(QPointF(100, 200)), toCanvas(QPointF(1300, 600)));
    EXPECT_LE((editor->geometry().topLeft() - expected.topLeft()).manhattanLength(), 2);
    // QRect counts its bottom-right pixel as inside, so a widget of the exact scaled size ends one
    // pixel short on each axis, a Manhattan distance of 2.
    EXPECT_LE((editor->geometry().bottomRight() - expected.bottomRight()).manhattanLength(), 2);
    EXPECT_TRUE(editor->view().isEditingContainer);
    EXPECT_TRUE(editor->view().isInSlideEditor);
    EXPECT_EQ(drawnItems(), (std::vector<ElementRef>{item("A"), item("B"), item("C")}));
    // Laid from the left at the zoom's scale.
    EXPECT_NEAR(placeOf(item("A")).left(), 0.0, 1.0);
    // At a scale of 0.5, for example, A is 100 pixels wide and B starts at pixel 100.
    EXPECT_NEAR(placeOf(item("A")).width(), 200 * scale, 1.0);
    EXPECT_NEAR(placeOf(item("B")).left(), 200 * scale, 1.0);
    EXPECT_EQ(textOf(QStringLiteral("editor.infoBar.button")), QStringLiteral("Finish"));

    // The state is read straight after the key, but the widget may go later and is waited for.
    press(Qt::Key_Escape);
    EXPECT_TRUE(editorState().openElementId.isEmpty());
    EXPECT_TRUE(eventually([&] { return containerEditor() == nullptr; }));
}

TEST_F(SlideEditorContainerTest, AClickSelectsAnItemAndShiftAddsOne)
{
    openContainer();
    clickItem(item("A"));
    EXPECT_EQ(editorState().selectedElementIds, ElementRefSet{item("A")});
    clickItem(item("C"), Qt::ShiftModifier);
    EXPECT_EQ(editorState().selectedElementIds, (ElementRefSet{item("A"), item("C")}));
    // The flags follow the item order A, B, C, so a selection of A and C reads true, false, true.
    std::vector<bool> selected;
    for (const ContainerItem &each : containerEditor()->view().items)
        selected.push_back(each.selected);
    EXPECT_EQ(selected, (std::vector<bool>{true, false, true}));

    // Without Shift the click replaces the selection of two instead of adding to it.
    clickItem(item("B"));
    EXPECT_EQ(editorState().selectedElementIds, ElementRefSet{item("B")});
}

TEST_F(SlideEditorContainerTest, DraggingAnItemReordersTheStoredItemsInOneUndoStep)
{
    openContainer();
    ContainerEditor *editor = containerEditor();
    const QPoint from = placeOf(item("A")).center().toPoint();
    // The drop point lies 20 pixels beyond C's centre, so that A lands behind C and not in front
    // of it.
    const QPoint to = placeOf(item("C")).center().toPoint() + QPoint(20, 0);
    QTest::mousePress(editor, Qt::LeftButton, {}, from);
    // Advancing the test clock by the long-press time turns the held press into a drag without a
    // real wait; the moves below mean nothing unless the drag has begun.
    m_clock.advance(std::chrono::milliseconds(ContainerEditor::kLongPressMs));
    ASSERT_TRUE(editor->state().isDragging());
    // The offset is multiplied before it is divided, so the tenth move lands exactly on the drop
    // point.
    for (int i = 1; i <= 10; ++i)
        QTest::mouseMove(editor, from + (to - from) * i / 10);
    QTest::mouseRelease(editor, Qt::LeftButton, {}, to);

    EXPECT_EQ(storedItems(), (std::vector<ElementRef>{item("B"), item("C"), item("A")}));
    EXPECT_EQ(drawnItems(), (std::vector<ElementRef>{item("B"), item("C"), item("A")}));
    EXPECT_EQ(editorState().openElementId, kBox);

    // A single undo has to restore the whole order; had each move stored its own step, it would
    // stop at one in between, such as B, C, A or B, A, C.
    viewModel().onUndo();
    drainEvents();
    EXPECT_EQ(storedItems(), (std::vector<ElementRef>{item("A"), item("B"), item("C")}));
}

TEST_F(SlideEditorContainerTest, EvictingAnItemTakesItOutOfTheContainer)
{
    openContainer();
    QTest::mouseClick(containerEditor(), Qt::RightButton, {},
                      placeOf(item("B")).center().toPoint());
    EXPECT_EQ(editorState().selectedElementIds, ElementRefSet{item("B")});
    auto *menu = window().findChild<SecondaryContextMenu *>();
    ASSERT_NE(menu, nullptr);
    // The entry is taken by position, so this test needs the evicting entry to stay first in the
    // menu.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->itemRect(0).center());
    drainEvents();

    EXPECT_EQ(storedItems(), (std::vector<ElementRef>{item("A"), item("C")}));
    // The item is moved and not deleted: it leaves the container's children and returns as a
    // top-level element whose ref no longer has the box above it.
    EXPECT_TRUE(selectedSlide()->elements.contains(ElementRef::fromSingle("B")));
    EXPECT_EQ(drawnItems(), (std::vector<ElementRef>{item("A"), item("C")}));
}

TEST_F(SlideEditorContainerTest, EditItemOpensAGroupItemForItsChildren)
{
    openEditor();
    addSlide();
    LayoutElementModel box = containerOfThree();
    // This is a copy, so changes to it reach the element only when it is assigned back to
    // box.child below.
    ContainerElementModel container = *box.child.as<ContainerElementModel>();
    // B becomes a group holding a headshot: a double click would show its track card instead.
    LayoutElementModel photo;
    photo.uid = ElementRef::fromParent(item("B"), "photo");
    photo.width = 200;
    photo.height = 150;
    photo.child = HeadshotElementModel{TrackRef{}};
    GroupElementModel group;
    group.children.insert(photo.uid, photo);
    // Only the child of B changes; its uid and size stay as containerOfThree() set them.
    LayoutElementModel b = container.children.at(item("B"));
    b.child = group;
    container.children.insert(b.uid, b);
    box.child = container;
    dispatch(AddElement{editorState().selectedSlideId, box});
    viewModel().onOpenElement(kBox);
    ASSERT_TRUE(eventually([&] { return containerEditor() != nullptr; }));

    QTest::mouseClick(containerEditor(), Qt::RightButton, {},
                      placeOf(item("B")).center().toPoint());
    auto *menu = window().findChild<SecondaryContextMenu *>();
    ASSERT_NE(menu, nullptr);
    // Stays -1 when no entry has the text, and the assertion below then ends the test before a
    // rect is asked for.
    int editEntry = -1;
    for (int i = 0; i < int(menu->items().size()); ++i) {
        // get_if gives null for a divider, which has no text to compare.
        const auto *entry = std::get_if<ContextMenuItem>(&menu->items()[std::size_t(i)]);
        if (entry && entry->text == QStringLiteral("Edit Item"))
            editEntry = i;
    }
    ASSERT_GE(editEntry, 0);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->itemRect(editEntry).center());
    drainEvents();

    // The open element is now the group inside the container, named by its nested ref.
    EXPECT_EQ(editorState().openElementId, item("B"));
}

} // namespace
} // namespace tavrel::testing
