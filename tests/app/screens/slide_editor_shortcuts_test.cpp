// The slide editor's shortcuts on the real window, store and reducers. Built offscreen and under
// Xvfb, where the X11 key bindings could differ.
#include "slide_editor_fixture.h"

#include "app/store/slides/slides_actions.h"
#include "support/element_fixtures.h"

#include <QApplication>
#include <QTest>

namespace tavrel::testing {
namespace {

// Sends key presses to the slide editor and checks the selection, the elements and the tool in the
// store. SetUp leaves one slide with the shapes "left" and "right", nothing selected and the focus
// in the canvas area, and each test starts from there. Within a test the presses build on one
// another, so their order matters.
LayoutElementModel square(const std::string &id, double x, double y)
{
    return element(id, ShapeElementModel{}, x, y);
}

class SlideEditorShortcutsTest : public SlideEditorTest
{
protected:
    void SetUp() override
    {
        SlideEditorTest::SetUp();
        // A fatal assertion in a called function ends just that function, so SetUp has to check
        // before going on.
        if (HasFatalFailure())
            return;
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
        openEditor();
        if (HasFatalFailure())
            return;
        addSlide();
        for (const auto &[id, x] : {std::pair{"left", 100.0}, std::pair{"right", 400.0}})
            dispatch(AddElement{editorState().selectedSlideId, square(id, x, 100)});
        // Clears the selection, so that a test has to select the shapes itself.
        dispatch(SelectElements{});
        ASSERT_TRUE(eventually([&] { return focusInCanvasArea(); }));
    }

    std::size_t elementCount() const { return selectedSlide()->elements.size(); }
};

TEST_F(SlideEditorShortcutsTest, ControlAGSelectsAndGroupsAndControlUUngroups)
{
    press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(editorState().selectedElementIds,
              (ElementRefSet{ElementRef::fromSingle("left"), ElementRef::fromSingle("right")}));

    press(Qt::Key_G, Qt::ControlModifier);
    ASSERT_EQ(elementCount(), 1u);
    // This refers into the slide's own elements, so it is read before Control+U takes the group
    // apart.
    const LayoutElementModel &group = selectedSlide()->elements.valueAt(0);
    EXPECT_TRUE(group.child.is<GroupElementModel>());
    EXPECT_EQ(editorState().selectedElementIds, ElementRefSet{group.uid});

    press(Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(elementCount(), 2u);
    EXPECT_EQ(editorState().selectedElementIds.size(), 2u);
}

TEST_F(SlideEditorShortcutsTest, DeleteAndBackspaceDeleteTheSelectionOnlyWithoutModifiers)
{
    press(Qt::Key_A, Qt::ControlModifier);
    press(Qt::Key_Delete, Qt::ShiftModifier);
    press(Qt::Key_Backspace, Qt::ShiftModifier);
    press(Qt::Key_Delete, Qt::AltModifier);
    EXPECT_EQ(elementCount(), 2u);

    press(Qt::Key_Backspace);
    EXPECT_EQ(elementCount(), 0u);

    // One undo brings both shapes back, as deleting a selection is a single step.
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(elementCount(), 2u);
    // Redo is Control+Y; Control+Shift+Z does nothing.
    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    // A redo would have deleted the shapes again and left 0.
    EXPECT_EQ(elementCount(), 2u);
    press(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(elementCount(), 0u);
}

TEST_F(SlideEditorShortcutsTest, EscapeLeavesTheSelectionAndTheTool)
{
    press(Qt::Key_A, Qt::ControlModifier);
    chooseTool(SlideEditorTool::square);
    // A single press has to clear both the selection and the tool.
    press(Qt::Key_Escape);
    EXPECT_TRUE(editorState().selectedElementIds.empty());
    EXPECT_EQ(editorState().selectedTool, SlideEditorTool::pointer);
}

} // namespace
} // namespace tavrel::testing
