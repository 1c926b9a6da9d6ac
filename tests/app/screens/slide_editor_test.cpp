// The slide editor on the real window, store, reducers, renderer and storage: the canvas at the
// zoom that fits the window, placing, dragging and opening elements, the image tool, the cast
// change the canvas draws, and where the focus and the pointer position go.
#include "slide_editor_fixture.h"

#include "app/controls/properties_drawer.h"
#include "app/screens/editor/editing_info_overlay.h"
#include "app/store/config_editor/config_editor_actions.h"
#include "app/store/editor/editor_actions.h"
#include "app/store/show/show_actions.h"
#include "app/store/slides/slides_actions.h"
#include "core/layout-canvas/block_geometry.h"
#include "core/rendering/element_views.h"
#include "core/slide-viewport/slide_viewport_widget.h"
#include "support/element_fixtures.h"
#include "support/wait_until.h"
#include "support/widget_lookup.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <cmath>

namespace tavrel::testing {
namespace {

namespace fs = std::filesystem;

// Runs the slide editor in its window and compares three views of the same change: the store's
// state, the configuration the canvas draws from, and the widgets on screen. The helpers build
// elements in slide units, and the tests add them by dispatching to the store, then act through
// the mouse, keys, buttons or view model callbacks. Most positions are given in slide units and
// turned into canvas pixels by toCanvas, so they hold at whatever zoom fits the window. A slide
// must be selected before elements are added, and effects that take time are polled for.
LayoutElementModel shape(const std::string &id, double x, double y, double w, double h)
{
    return element(id, ShapeElementModel{}, x, y, w, h);
}

// A group at (x, y) of two 100 by 100 shapes side by side.
LayoutElementModel groupOfTwo(const std::string &id, double x, double y)
{
    const ElementRef ref = ElementRef::fromSingle(id);
    GroupElementModel group;
    for (const auto &[child, dx] : {std::pair{"a", 0.0}, std::pair{"b", 120.0}}) {
        LayoutElementModel part = shape(child, dx, 0, 100, 100);
        // A child's reference carries its parent's, as in "group/a", so the same child names can
        // be used in several groups.
        part.uid = ElementRef::fromParent(ref, child);
        group.children.insert(part.uid, part);
    }
    // Two shapes of 100 with a gap of 20 between them make the width of 220.
    LayoutElementModel element = shape(id, x, y, 220, 100);
    element.child = group;
    return element;
}

LayoutElementModel textElement(const std::string &id, double x, double y, std::string text)
{
    // The same size as the text tool gives a new text.
    LayoutElementModel element = shape(id, x, y, 380, 120);
    TextElementModel content;
    content.text = std::move(text);
    element.child = content;
    return element;
}

// Where the canvas's snapping puts a block dragged in these pixel steps at this scale.
double snappedTravel(double start, double stepPixels, int steps, double scale)
{
    // Position is where the block stands after snapping; travel is the pointer movement that the
    // block has not followed yet. Both are in slide units.
    double position = start;
    double travel = 0.0;
    for (int i = 0; i < steps; ++i) {
        // Pixels become slide units here: 4 pixels at a scale of 0.5 are 8 units.
        travel += stepPixels / scale;
        // The part not used by the snap stays in travel for the next step. With 8 units of travel
        // and a snap of 5, the block moves 5 and 3 are carried over, so slow drags are not lost.
        // This is why the number of steps matters and not just the total distance.
        const double step = getSnapDelta(position, travel);
        travel -= step;
        position += step;
    }
    return position;
}

class SlideEditorScreenTest : public SlideEditorTest
{
protected:
    // Stores the element on the selected slide and checks that it arrived. A failure here ends the
    // helper but not the calling test.
    void addElementToSlide(const LayoutElementModel &element)
    {
        dispatch(AddElement{editorState().selectedSlideId, element});
        ASSERT_TRUE(selectedSlide()->elements.contains(element.uid));
    }

    QWidget *infoBar() const { return editor()->infoOverlay()->bar(); }

    // The text the canvas draws for the block.
    QString drawnText(const ElementRef &ref) const
    {
        // Reads what the canvas was given to draw, not the store. A missing block, one without a
        // view, and a view that is not text all give an empty string, so a comparison with a name
        // fails without a crash.
        const LayoutBlock *block = canvas()->config().elements.find(ref);
        if (!block || !block->child)
            return {};
        const auto *text = block->child->as<TextElement>();
        return text ? text->text() : QString();
    }
};

TEST_F(SlideEditorScreenTest, TheSlideFitsA1920By1080WindowAtTheFittingZoom)
{
    openEditor(QSize(1920, 1080));
    // The room left by the editor's surroundings: 1380 of 1920 across, 880 of 1080 down.
    EXPECT_EQ(editorState().zoomPercent, 71);
    // The width decides: 1380 / 1920 is 0.71875 and 880 / 1080 is about 0.81. The smaller one, cut
    // down to a whole percent, gives 71; rounding to the nearest would give 72 and overflow the
    // width.
    EXPECT_DOUBLE_EQ(canvas()->config().renderScale, 0.71);
    // The exact size would be 1363.2 by 766.8, so a whole-pixel widget needs the tolerance of 1.
    EXPECT_NEAR(canvas()->width(), 1920 * 0.71, 1.0);
    EXPECT_NEAR(canvas()->height(), 1080 * 0.71, 1.0);
    // Mapped into the canvas area's own coordinates, as rect() of that area starts at (0, 0).
    const QRect canvasInArea(canvas()->mapTo(editor()->canvasArea(), QPoint(0, 0)),
                             canvas()->size());
    EXPECT_TRUE(editor()->canvasArea()->rect().contains(canvasInArea));
}

TEST_F(SlideEditorScreenTest, TheSlotsOfTheBarsListAndDrawerHaveTheirSizes)
{
    openEditor();
    EXPECT_EQ(editor()->toolbarSlot()->height(), 72);
    EXPECT_EQ(editor()->bottomToolbarSlot()->height(), 24);
    EXPECT_EQ(editor()->slideListSlot()->width(), 160);
    EXPECT_EQ(editor()->drawerSlot()->width(), 260);
    // The trio bar waits out of sight above the canvas area until the trio tool is chosen.
    EXPECT_EQ(editor()->underToolbarSlot()->geometry(),
              QRect(0, -48, editor()->canvasArea()->width(), 48));
    addSlide();
    chooseTool(SlideEditorTool::trio, {true, true, true});
    // The bar travels from -48 down to 0, so its arrival is polled for.
    EXPECT_TRUE(eventually([&] { return editor()->underToolbarSlot()->y() == 0; }));
}

TEST_F(SlideEditorScreenTest, TheTextToolPlacesATextAtTheClickSelectedWithThePointerBack)
{
    openEditor();
    addSlide();
    chooseTool(SlideEditorTool::text);
    ASSERT_EQ(editorState().selectedTool, SlideEditorTool::text);

    // The click lands on a whole pixel, so the element need not be at exactly (700, 400).
    const QPoint click = toCanvas(QPointF(700, 400));
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, click);

    ASSERT_EQ(selectedSlide()->elements.size(), 1u);
    const LayoutElementModel &text = selectedSlide()->elements.valueAt(0);
    ASSERT_TRUE(text.child.is<TextElementModel>());
    const double scale = canvas()->config().renderScale;
    // The expected position is worked back from the pixel clicked: the content's offset comes off
    // first, then the scale is divided out. At a scale of 0.5 one pixel is two slide units, far
    // more than the tolerance.
    EXPECT_NEAR(text.xPos, (click.x() - canvas()->contentRect().x()) / scale, 1e-9);
    EXPECT_NEAR(text.yPos, (click.y() - canvas()->contentRect().y()) / scale, 1e-9);
    EXPECT_EQ(text.width, 380);
    EXPECT_EQ(text.height, 120);
    EXPECT_EQ(editorState().selectedElementIds, ElementRefSet{text.uid});
    EXPECT_EQ(editorState().selectedTool, SlideEditorTool::pointer);
    // The canvas has to follow the store: no longer placing, and with the new text marked as
    // selected.
    EXPECT_FALSE(canvas()->config().isPlacingElement);
    EXPECT_EQ(canvas()->config().selectedElements, ElementRefSet{text.uid});
}

TEST_F(SlideEditorScreenTest, ADragSnapsAsTheCanvasSaysAndControlZAndYUndoAndRedoIt)
{
    openEditor();
    addSlide();
    addElementToSlide(shape("box", 400, 300, 200, 200));
    const ElementRef ref = ElementRef::fromSingle("box");
    const double scale = canvas()->config().renderScale;

    // The centre of the box, which spans 400 to 600 across and 300 to 500 down, so the press takes
    // hold of it.
    const QPoint from = toCanvas(QPointF(500, 400));
    // Ten moves of 4 pixels across and 3 down, the same steps that are handed to snappedTravel
    // below.
    drag(canvas(), from, from + QPoint(40, 30), 10);

    // A copy, because undo and redo change the element while these values are still needed.
    const LayoutElementModel moved = selectedSlide()->elements.at(ref);
    EXPECT_DOUBLE_EQ(moved.xPos, snappedTravel(400, 4, 10, scale));
    EXPECT_DOUBLE_EQ(moved.yPos, snappedTravel(300, 3, 10, scale));
    EXPECT_EQ(std::fmod(moved.xPos, 5.0), 0.0);
    // Without this a drag that moved nothing would pass the check above, as 400 is itself a
    // multiple of 5.
    EXPECT_NE(moved.xPos, 400);
    // The release gives the focus back to the canvas area, where the shortcuts are.
    ASSERT_TRUE(eventually([&] { return focusInCanvasArea(); }));

    press(Qt::Key_Z, Qt::ControlModifier);
    // One undo takes back the whole drag, not the last of its ten moves.
    EXPECT_EQ(selectedSlide()->elements.at(ref).xPos, 400);
    EXPECT_EQ(selectedSlide()->elements.at(ref).yPos, 300);
    press(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(selectedSlide()->elements.at(ref).xPos, moved.xPos);
    EXPECT_EQ(selectedSlide()->elements.at(ref).yPos, moved.yPos);
    // Redo must reach the canvas as well as the store.
    EXPECT_EQ(canvas()->config().elements.at(ref).xPos, moved.xPos);
}

TEST_F(SlideEditorScreenTest, TheImageToolWithoutASlideOpensNoPanel)
{
    openEditor();
    // The case depends on this: a newly opened editor has no slide selected.
    ASSERT_TRUE(editorState().selectedSlideId.empty());
    chooseTool(SlideEditorTool::image);
    // Gives a panel that opens late the chance to show up before its absence is checked.
    drainEvents();
    EXPECT_TRUE(m_panels.openCalls.empty());
    EXPECT_EQ(editorState().selectedTool, SlideEditorTool::pointer);
}

TEST_F(SlideEditorScreenTest, TheImageToolAddsA600By600ImageOfAPhoto)
{
    openEditor();
    addSlide();
    // Larger than the slide and not square, so neither its size nor its proportions can pass for
    // those of the element.
    QImage photo(4000, 3000, QImage::Format_RGB32);
    photo.fill(QColor(200, 40, 40));
    const fs::path file = folder() / "photo.jpg";
    ASSERT_TRUE(photo.save(QString::fromStdString(file.string())));
    // Queued before the tool is chosen, since choosing it is what opens the panel.
    m_panels.queueOpenFile(file.string());

    chooseTool(SlideEditorTool::image);

    ASSERT_EQ(m_panels.openCalls.size(), 1u);
    EXPECT_EQ(m_panels.openCalls[0].confirmButtonText, "Select");
    // The image is added some time after the panel is answered, so its arrival is waited for.
    ASSERT_TRUE(eventuallyAdvancing([&] { return selectedSlide()->elements.size() == 1; }));
    const LayoutElementModel &image = selectedSlide()->elements.valueAt(0);
    ASSERT_TRUE(image.child.is<ImageElementModel>());
    // Centred on the 1920 by 1080 slide: (1920 - 600) / 2 is 660 and (1080 - 600) / 2 is 240.
    EXPECT_EQ(image.xPos, 660);
    EXPECT_EQ(image.yPos, 240);
    EXPECT_EQ(image.width, 600);
    EXPECT_EQ(image.height, 600);
    EXPECT_EQ(editorState().selectedElementIds, ElementRefSet{image.uid});
    EXPECT_EQ(editorState().selectedTool, SlideEditorTool::pointer);
    EXPECT_TRUE(eventually([&] { return waitingMessage().isEmpty(); }));
}

TEST_F(SlideEditorScreenTest, ADoubleClickOnAGroupShowsTheEditingBarAndEscapeClosesIt)
{
    openEditor();
    addSlide();
    addElementToSlide(groupOfTwo("group", 300, 300));
    const ElementRef ref = ElementRef::fromSingle("group");
    // At -40 the bar is above the visible area; 0 is its place when shown.
    EXPECT_EQ(infoBar()->y(), -40);

    // This point is inside the group's first child, which covers 300 to 400 both ways, yet it is
    // the group that opens.
    doubleClick(canvas(), toCanvas(QPointF(350, 350)));

    EXPECT_EQ(editorState().openElementId, ref);
    EXPECT_EQ(editorState().selectedElementIds, ElementRefSet{ref});
    EXPECT_EQ(textOf(QStringLiteral("editor.infoBar.title")), QStringLiteral("Edit Group"));
    // A group has no hint, unlike the mode for adding items to a container.
    EXPECT_EQ(textOf(QStringLiteral("editor.infoBar.hint")), QString());
    EXPECT_EQ(textOf(QStringLiteral("editor.infoBar.button")), QStringLiteral("Finish"));
    EXPECT_TRUE(eventually([&] { return infoBar()->y() == 0; }));
    EXPECT_TRUE(shown(QStringLiteral("editor.groupCanvas")));

    press(Qt::Key_Escape);

    EXPECT_TRUE(editorState().openElementId.isEmpty());
    // Escape closes the group but keeps it selected; it does not clear the selection in the same
    // press.
    EXPECT_EQ(editorState().selectedElementIds, ElementRefSet{ref});
    EXPECT_TRUE(eventually([&] { return infoBar()->y() == -40; }));
    EXPECT_FALSE(shown(QStringLiteral("editor.groupCanvas")));
}

TEST_F(SlideEditorScreenTest, TheEditingBarNamesEveryModeAndItsButtonEndsIt)
{
    openEditor();
    addSlide();
    LayoutElementModel container = shape("box", 10, 270, 1900, 800);
    container.child = ContainerElementModel{};
    addElementToSlide(container);
    const ElementRef ref = ElementRef::fromSingle("box");

    // The modes are entered by dispatching, so the test covers the bar's texts and its button and
    // not the way into each mode.
    dispatch(EnterContainerizationMode{ref, {}, editorState().selectedSlideId});
    EXPECT_EQ(textOf(QStringLiteral("editor.infoBar.title")), QStringLiteral("Add Items"));
    EXPECT_EQ(textOf(QStringLiteral("editor.infoBar.hint")),
              QStringLiteral("Select items to add them to the container"));
    // The same button ends whichever mode is active, so it is clicked once in each.
    click(QStringLiteral("editor.infoBar.button"));
    EXPECT_TRUE(editorState().containerizingId.isEmpty());

    dispatch(EnterContainerChoosingMode{ElementRefSet{ref}});
    EXPECT_EQ(textOf(QStringLiteral("editor.infoBar.title")), QStringLiteral("Choose Container"));
    EXPECT_EQ(textOf(QStringLiteral("editor.infoBar.button")), QStringLiteral("Cancel"));
    click(QStringLiteral("editor.infoBar.button"));
    EXPECT_FALSE(editorState().isChoosingContainer);
    EXPECT_TRUE(eventually([&] { return infoBar()->y() == -40; }));
}

TEST_F(SlideEditorScreenTest, AnotherCastChangeChangesTheArtistNameDrawn)
{
    const TrackRef track{"track-lead"};
    dispatch(AddNewActors{{ActorModel{ActorRef{"alice"}, "Alice", {}, {}},
                           ActorModel{ActorRef{"bob"}, "Bob", {}, {}}}});
    dispatch(AddNewTrack{TrackModel{track, "Lead", "lead"}, 0});
    // The two presets give the same track to different actors: "first" to Alice, "second" to Bob.
    for (const auto &[uid, actor] : {std::pair{"first", "alice"}, std::pair{"second", "bob"}}) {
        PresetModel preset;
        preset.uid = uid;
        preset.name = uid;
        dispatch(AddNewPreset{preset});
        dispatch(UpdateAssignment{uid, track, ActorRef{actor}});
    }
    // Selected before the editor opens, so that the first name drawn is Alice.
    dispatch(SelectPreset{"first"});
    openEditor();
    addSlide();
    LayoutElementModel name = shape("name", 200, 200, 400, 100);
    // The element names the track and no actor, so the name drawn has to come from the selected
    // preset's assignment.
    name.child = ActorElementModel(track, 0xffffffff);
    addElementToSlide(name);
    EXPECT_EQ(drawnText(name.uid), QStringLiteral("Alice"));

    // Goes through the toolbar's callback, as a choice made there would, and not by a direct
    // dispatch.
    viewModel().toolbarViewModel.onPresetSelected("second");

    EXPECT_EQ(state().configEditorState->selectedPresetId, "second");
    // The element itself was not touched; the new name shows that the canvas was given fresh
    // content when the preset changed.
    EXPECT_EQ(drawnText(name.uid), QStringLiteral("Bob"));
}

TEST_F(SlideEditorScreenTest, WhenNothingIsSelectedAnyMoreTheDrawerShowsTheSlidesProperties)
{
    openEditor();
    addSlide();
    // A name to recognise later: finding it in the drawer's field shows that the drawer is back on
    // this slide.
    viewModel().onSlidePropertyChanged(SlideProperty::name, ElementPropertyValue::text("Act One"));
    // One way to end a selection, with its name serving as both the failure trace and the id of
    // the row's element.
    struct Row
    {
        const char *id;
        std::function<void()> endSelection;
    };
    const Row rows[] = {
        {"escape", [&] { press(Qt::Key_Escape); }},
        {"background",
         [&] { QTest::mouseClick(canvas(), Qt::LeftButton, {}, toCanvas(QPointF(1500, 900))); }},
        {"delete", [&] { press(Qt::Key_Delete); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.id);
        // The ids differ because the boxes of the first two rows stay on the slide. The new box
        // lies exactly over them and must be the one the click selects.
        const LayoutElementModel box = shape(row.id, 300, 300, 200, 200);
        addElementToSlide(box);
        // Starts the row with nothing selected, so the selection checked below comes from the
        // click.
        dispatch(SelectElements{{}});
        QTest::mouseClick(canvas(), Qt::LeftButton, {}, toCanvas(QPointF(400, 400)));
        ASSERT_EQ(editorState().selectedElementIds, ElementRefSet{box.uid});
        // Both drawers are checked before the selection ends, or the later checks could pass
        // without the drawer having changed.
        ASSERT_TRUE(shown(QStringLiteral("drawer.elementProperties")));
        ASSERT_FALSE(shown(QStringLiteral("drawer.slide")));

        row.endSelection();

        ASSERT_TRUE(editorState().selectedElementIds.empty());
        EXPECT_FALSE(shown(QStringLiteral("drawer.elementProperties")));
        ASSERT_TRUE(shown(QStringLiteral("drawer.slide")));
        // The widget found by this name holds the line edit somewhere inside it, so both are
        // checked before the text is read.
        QWidget *name = shown(QStringLiteral("drawer.slide.name"));
        ASSERT_TRUE(name);
        auto *field = name->findChild<QLineEdit *>();
        ASSERT_TRUE(field);
        EXPECT_EQ(field->text(), QStringLiteral("Act One"));
    }
}

TEST_F(SlideEditorScreenTest, TextTypedIntoAnOpenTextIsStoredOnItsOwnSlideWhenTheSlideChanges)
{
    openEditor();
    addSlide();
    // Kept as a copy, since adding the next slide changes the selected id.
    const std::string first = editorState().selectedSlideId;
    addElementToSlide(textElement("words", 300, 300, "Hello"));
    addSlide();
    const std::string second = editorState().selectedSlideId;
    // Adding the second slide selected it; the text to be edited is on the first.
    viewModel().onSlideSelected(first);

    doubleClick(canvas(), toCanvas(QPointF(400, 350)));
    ASSERT_EQ(editorState().openElementId, ElementRef::fromSingle("words"));
    // The field must have the focus before typing, or the keys would go to another widget.
    ASSERT_TRUE(eventually(
        [&] { return qobject_cast<QPlainTextEdit *>(QApplication::focusWidget()) != nullptr; }));
    // The result "Hello world" also shows that typing starts at the end of the existing text.
    QTest::keyClicks(QApplication::focusWidget(), " world");
    // Ctrl+A belongs to the text while it is open: the elements stay unselected.
    press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(editorState().selectedElementIds, ElementRefSet{ElementRef::fromSingle("words")});

    // A slide chosen in the list while the text is still being typed.
    viewModel().onSlideSelected(second);

    // Looked up by id, because by now the other slide is the selected one.
    const SlideModel &slide = state().slidesState->slides.at(first);
    EXPECT_EQ(slide.elements.at(ElementRef::fromSingle("words")).child.as<TextElementModel>()->text,
              "Hello world");
    EXPECT_EQ(editorState().selectedSlideId, second);
    // Text stored after the switch under the current selection would have ended up here.
    EXPECT_TRUE(state().slidesState->slides.at(second).elements.empty());
}

TEST_F(SlideEditorScreenTest, EscapeStoresTheOpenTextOnceAndClosesIt)
{
    openEditor();
    addSlide();
    addElementToSlide(textElement("words", 300, 300, "Hello"));
    doubleClick(canvas(), toCanvas(QPointF(400, 350)));
    ASSERT_TRUE(eventually(
        [&] { return qobject_cast<QPlainTextEdit *>(QApplication::focusWidget()) != nullptr; }));
    // The element still holds "Hello" in the store when typing starts; the stored text is checked
    // after Escape.
    QTest::keyClicks(QApplication::focusWidget(), "!");

    press(Qt::Key_Escape);

    EXPECT_TRUE(editorState().openElementId.isEmpty());
    EXPECT_EQ(selectedSlide()
                  ->elements.at(ElementRef::fromSingle("words"))
                  .child.as<TextElementModel>()
                  ->text,
              "Hello!");
    // One undo step for the text: the field losing the focus as it closed stored nothing more.
    ASSERT_TRUE(eventually(
        [&] { return focusInCanvasArea() && QApplication::focusWidget()->isVisible(); }));
    // If closing had stored the text twice, this undo would take back just the second step and
    // leave "Hello!".
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(selectedSlide()
                  ->elements.at(ElementRef::fromSingle("words"))
                  .child.as<TextElementModel>()
                  ->text,
              "Hello");
}

TEST_F(SlideEditorScreenTest, TextBeingTypedIsStoredWhenAnotherDestinationIsChosen)
{
    openEditor();
    addSlide();
    // Needed later, when the editor is gone and the text has to be found by its slide's id.
    const std::string slideId = editorState().selectedSlideId;
    addElementToSlide(textElement("words", 300, 300, "Curtain"));
    doubleClick(canvas(), toCanvas(QPointF(400, 350)));
    ASSERT_TRUE(eventually(
        [&] { return qobject_cast<QPlainTextEdit *>(QApplication::focusWidget()) != nullptr; }));
    QTest::keyClicks(QApplication::focusWidget(), " up");

    // Leaves the editor with the text still open, so storing it cannot depend on Escape.
    click(QStringLiteral("home.rail.setup"));
    // Waits until the editor is really gone, so what is read next was stored by the time it
    // closed.
    ASSERT_TRUE(eventually([&] { return editor() == nullptr; }));

    EXPECT_EQ(state()
                  .slidesState->slides.at(slideId)
                  .elements.at(ElementRef::fromSingle("words"))
                  .child.as<TextElementModel>()
                  ->text,
              "Curtain up");
}

TEST_F(SlideEditorScreenTest, GivingTheFocusBackLeavesItInAFieldTheUserJustEntered)
{
    openEditor();
    // A stand-alone panel with one field that takes typing and one button that does not, so the
    // test does not depend on the drawer's usual contents.
    auto *panel = new QWidget;
    auto *field = new QLineEdit(panel);
    field->setObjectName(QStringLiteral("test.field"));
    field->setGeometry(10, 10, 200, 30);
    auto *button = new QPushButton(QStringLiteral("Apply"), panel);
    // Without a focus policy the button cannot take the focus when clicked; that is allowed
    // further down.
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(10, 60, 200, 30);
    // The slot must really be a PropertiesDrawer, as static_cast does not check it.
    static_cast<PropertiesDrawer *>(editor()->drawerSlot())->setChild(panel);
    ASSERT_TRUE(eventually([&] { return field->isVisible(); }));
    // Kept as a function of its own, so it can be called at chosen moments.
    const std::function<void()> giveBack = editor()->focusReturner();

    QTest::mouseClick(field, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), field);
    // A commit elsewhere asks for the focus just as the user entered the field.
    giveBack();
    // The focus may be given back later than the call, so pending events are run before checking
    // that the field kept it.
    drainEvents();
    EXPECT_EQ(QApplication::focusWidget(), field);

    // From a control that takes no typing the focus goes back to the canvas area.
    QTest::mouseClick(button, Qt::LeftButton);
    // Moves the focus from the field to the button in plain steps, so the second call starts from
    // a widget that takes no typing.
    field->clearFocus();
    button->setFocusPolicy(Qt::StrongFocus);
    button->setFocus();
    giveBack();
    EXPECT_TRUE(eventually([&] { return focusInCanvasArea(); }));
}

TEST_F(SlideEditorScreenTest, ThePointerPositionIsKeptInWindowCoordinates)
{
    openEditor();
    const QPoint over = toCanvas(QPointF(300, 300));
    // A screen position unlike the window position, as on a desktop with the window anywhere.
    const QPointF screen = QPointF(canvas()->mapToGlobal(over)) + QPointF(1000, 700);
    // The event carries both positions separately, so the screen position can be shifted by (1000,
    // 700) while the local one stays true. A result worked out from the screen position would be
    // off by that much.
    QMouseEvent move(QEvent::MouseMove, QPointF(over), screen, Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);

    // Delivered directly and at once, so the position can be read on the next line.
    QApplication::sendEvent(canvas(), &move);

    EXPECT_EQ(editor()->lastPointerPosition(), QPointF(canvas()->mapTo(&window(), over)));
}

TEST_F(SlideEditorScreenTest, TheViewModelsCallbacksReadTheStoreWhenTheyRun)
{
    openEditor();
    // Nothing selected: select-all still dispatches, with nothing in it.
    viewModel().onSelectAll();
    EXPECT_TRUE(editorState().selectedElementIds.empty());
    // No preset has been selected by this test yet, so there is nothing to combine.
    EXPECT_FALSE(viewModel().toolbarViewModel.canCombinePreset);

    addSlide();
    addElementToSlide(groupOfTwo("group", 300, 300));
    addElementToSlide(shape("box", 900, 300, 100, 100));
    // A copy made while no group is open; its callbacks are used after the state has changed.
    const SlideEditorViewModel before = viewModel();
    // Opens the group with both of its children selected, which is what the old view model has to
    // act on.
    dispatch(SetOpenElementId{
        ElementRef::fromSingle("group"),
        ElementRefSet{ElementRef::fromString("group/a"), ElementRef::fromString("group/b")}});

    // A view model made before the group opened still groups inside it.
    before.onGroup();
    const auto *group =
        selectedSlide()->elements.at(ElementRef::fromSingle("group")).child.as<GroupElementModel>();
    ASSERT_TRUE(group);
    // The two children are now wrapped in one new group, so a single child remains.
    ASSERT_EQ(group->children.size(), 1u);
    // The new group belongs to the open one. Grouping by the state at the time of the copy could
    // not have put it there.
    EXPECT_EQ(group->children.keyAt(0).parent(), ElementRef::fromSingle("group"));

    // Select-all takes the slide's top level, not the open group's children.
    viewModel().onSelectAll();
    EXPECT_EQ(editorState().selectedElementIds,
              (ElementRefSet{ElementRef::fromSingle("group"), ElementRef::fromSingle("box")}));

    PresetModel second;
    second.uid = "second";
    second.name = "Second";
    dispatch(AddNewPreset{second});
    dispatch(SelectPreset{"second"});
    // Read through viewModel() again, because this is a stored value and not a callback: the copy
    // made earlier would still hold the old one.
    EXPECT_TRUE(viewModel().toolbarViewModel.canCombinePreset);
    // No preset with this id was added, so a selected id alone is not enough to allow combining.
    dispatch(SelectPreset{"gone"});
    EXPECT_FALSE(viewModel().toolbarViewModel.canCombinePreset);
}

} // namespace
} // namespace tavrel::testing
