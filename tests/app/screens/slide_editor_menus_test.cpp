// The canvas's right-click menus, its property cards and the clipboard on the real window, store,
// reducers, renderer and storage: what the menus hold, where menus and cards open, where pasted
// copies land, and what a double click does with each kind of element.
#include "slide_editor_fixture.h"

#include "app/screens/editor/element_editing.h"
#include "app/screens/editor/properties/track_properties.h"
#include "app/store/editor/editor_actions.h"
#include "app/store/slides/slides_actions.h"
#include "app/utils/element_ops_test_support.h"
#include "core/controls/secondary_context_menu.h"
#include "support/widget_lookup.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <set>

namespace tavrel::testing {
namespace {

namespace fs = std::filesystem;

using ops_testing::box;
using ops_testing::group;

// The role that the role-bound elements below share, so a card can be checked for having picked up
// its element's role.
const TrackRef kLead{"lead"};

// Gives null when the card holds another kind of content, so callers assert the result before they
// read its params.
TrackProperties *trackCardOf(ElementPropertiesContextMenu *card)
{
    auto *content = qobject_cast<TrackAssignmentContextChild *>(card->content());
    return content ? content->trackProperties() : nullptr;
}

// One line per entry: its text, shortcut label and state, "---" for a divider.
QStringList describe(const std::vector<ContextMenuItemBase> &items)
{
    QStringList lines;
    for (const ContextMenuItemBase &item : items) {
        const auto *entry = std::get_if<ContextMenuItem>(&item);
        // Anything in the variant that is not a ContextMenuItem is written as a divider.
        if (!entry) {
            lines << QStringLiteral("---");
            continue;
        }
        QString line = entry->text;
        // The label is optional; a disabled Paste with one reads "Paste [Ctrl + V] off", and an
        // entry without one is its bare text.
        if (entry->shortcutLabel)
            line += QStringLiteral(" [") + *entry->shortcutLabel + QStringLiteral("]");
        if (!entry->enabled)
            line += QStringLiteral(" off");
        lines << line;
    }
    return lines;
}

class SlideEditorMenusTest : public SlideEditorTest
{
protected:
    // Goes through the store instead of a tool, so the test picks the uid, place and size itself.
    // The check looks at top-level elements, so the uid must not lie below another element.
    void add(const LayoutElementModel &e)
    {
        dispatch(AddElement{editorState().selectedSlideId, e});
        ASSERT_TRUE(selectedSlide()->elements.contains(e.uid));
    }

    // A right press and release on the canvas pixel, sent as the window system would with a
    // screen position unlike the window position (a window anywhere on a desktop). Gives the
    // window position of the press.
    QPointF rightClick(QPoint pixel)
    {
        // The added (1000, 700) keeps screen and window positions apart, so a menu placed by the
        // screen position would show up in the wrong spot.
        const QPointF screen = QPointF(canvas()->mapToGlobal(pixel)) + QPointF(1000, 700);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(pixel), screen, Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(canvas(), &press);
        // The held buttons are empty here, since a release event reports the buttons still down
        // after it.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(pixel), screen, Qt::RightButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(canvas(), &release);
        // Mapped from canvas to window without the added offset, so a menu's geometry can be
        // compared with it directly.
        return QPointF(canvas()->mapTo(&window(), pixel));
    }

    SecondaryContextMenu *menu() const
    {
        // A hidden menu may still be a child of the window, so visibility decides; null means that
        // no menu is open.
        for (auto *m : window().findChildren<SecondaryContextMenu *>()) {
            if (m->isVisible())
                return m;
        }
        return nullptr;
    }

    ElementPropertiesContextMenu *card() const
    {
        // Visibility decides here too, so a card that is hidden but not yet deleted counts as
        // closed.
        for (auto *c : window().findChildren<ElementPropertiesContextMenu *>()) {
            if (c->isVisible())
                return c;
        }
        return nullptr;
    }

    // Clicks the menu's entry of that text, as the user would.
    void choose(const QString &text)
    {
        SecondaryContextMenu *open = menu();
        ASSERT_TRUE(open) << "no menu is shown";
        // This refers into the open menu, which the click below may close, so the loop returns
        // right after the click and does not read it again.
        const auto &items = open->items();
        for (int i = 0; i < static_cast<int>(items.size()); ++i) {
            const auto *entry = std::get_if<ContextMenuItem>(&items[static_cast<std::size_t>(i)]);
            // The enabled flag is not looked at: a disabled entry is clicked too, which lets a
            // test show that it does nothing.
            if (entry && entry->text == text) {
                QTest::mouseClick(open, Qt::LeftButton, {}, open->itemRect(i).center());
                drainEvents();
                return;
            }
        }
        FAIL() << "no entry " << text.toStdString();
    }

    // Closes what is shown over the window with a press beside it.
    void pressOutside()
    {
        // The parent of the menu or card is the widget that takes presses beside it. One of the
        // two must be open, and it must not cover the point (2, 2).
        QWidget *barrier = menu() ? menu()->parentWidget() : card()->parentWidget();
        QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(2, 2));
        drainEvents();
    }

    void clearSlide()
    {
        // The refs are collected first and deleted in one action, so the elements are not walked
        // while they change.
        ElementRefSet all;
        for (const auto &entry : selectedSlide()->elements)
            all.insert(entry.key);
        dispatch(DeleteElements{editorState().selectedSlideId, all});
        ASSERT_TRUE(selectedSlide()->elements.empty());
    }

    std::set<std::string> topLevelPaths() const
    {
        // Holds copies of the paths, so a snapshot taken before a change stays valid after it and
        // can be compared with a later one.
        std::set<std::string> paths;
        for (const auto &entry : selectedSlide()->elements)
            paths.insert(entry.key.path());
        return paths;
    }
};

TEST_F(SlideEditorMenusTest, TheBackgroundMenuPastesOnlyOnceSomethingIsCopied)
{
    openEditor();
    addSlide();
    add(box("box", 100, 100, 200, 100));

    // The box covers 100 to 300 across and 100 to 200 down, so this point hits the bare
    // background.
    rightClick(toCanvas(QPointF(1200, 700)));
    ASSERT_TRUE(menu());
    EXPECT_EQ(describe(menu()->items()),
              (QStringList{"Copy [Ctrl + C] off", "Paste [Ctrl + V] off", "---", "Undo [Ctrl + Z]",
                           "Redo [Ctrl + Y]", "---", "Select All [Ctrl + A]"}));
    choose(QStringLiteral("Paste"));
    EXPECT_TRUE(menu()) << "a disabled entry leaves the menu open";
    pressOutside();
    EXPECT_FALSE(menu());

    // This point lies inside the box, so Copy has an element to act on.
    rightClick(toCanvas(QPointF(150, 150)));
    choose(QStringLiteral("Copy"));
    EXPECT_FALSE(menu());
    ASSERT_EQ(state().copyBuffer->buffer.elements.size(), 1u);

    rightClick(toCanvas(QPointF(1200, 700)));
    // Paste is the second line of the menu, and it has lost its "off" now that the buffer holds an
    // element.
    EXPECT_EQ(describe(menu()->items()).at(1), QStringLiteral("Paste [Ctrl + V]"));
    choose(QStringLiteral("Select All"));
    EXPECT_EQ(editorState().selectedElementIds, ElementRefSet{ElementRef::fromSingle("box")});
}

TEST_F(SlideEditorMenusTest, APasteFromAMenuInAZoomedCanvasLandsUnderTheMenuAndUndoesAtOnce)
{
    openEditor();
    addSlide();
    add(box("a", 100, 100, 200, 100));
    add(box("b", 600, 100, 100, 100));
    dispatch(
        SelectElements{ElementRefSet{ElementRef::fromSingle("a"), ElementRef::fromSingle("b")}});
    viewModel().onCopy();
    // At half size, pixels and slide units differ, so a paste that mixed them up would land
    // elsewhere.
    dispatch(SetZoomPercent{50, false});
    ASSERT_DOUBLE_EQ(canvas()->config().renderScale, 0.5);

    // 200 pixels right of the canvas's left edge and 100 below its top edge.
    const QPoint pixel = canvas()->contentRect().topLeft() + QPoint(200, 100);
    const QPointF inWindow = rightClick(pixel);
    ASSERT_TRUE(menu());
    EXPECT_EQ(menu()->geometry().topLeft(), inWindow.toPoint())
        << "the menu opens at the press in window coordinates";
    // The copies get new refs, so whatever is missing from this snapshot after the paste is a
    // copy.
    const std::set<std::string> before = topLevelPaths();
    choose(QStringLiteral("Paste"));

    ElementRefSet copies;
    for (const auto &entry : selectedSlide()->elements) {
        if (before.contains(entry.key.path()))
            continue;
        copies.insert(entry.key);
        // The press was 200 by 100 pixels into the slide, which at 0.5 is (400, 200). Both copies
        // start there, although the originals stood 500 units apart.
        EXPECT_EQ(QPointF(entry.value->xPos, entry.value->yPos), QPointF(400, 200));
    }
    EXPECT_EQ(copies.size(), 2u);
    // The paste moves the selection from the originals to the copies.
    EXPECT_EQ(editorState().selectedElementIds, copies);

    // One undo has to remove both copies; a step for each would leave one behind.
    viewModel().onUndo();
    drainEvents();
    EXPECT_EQ(topLevelPaths(), before);
}

TEST_F(SlideEditorMenusTest, TheKeysCopyAndPasteRightAfterASlideIsChosenInTheList)
{
    openEditor();
    addSlide();
    // Kept as a copy of the string, because adding the second slide changes the selected id.
    const std::string first = editorState().selectedSlideId;
    add(box("shape", 100, 100, 100, 100));
    addSlide();
    const std::string second = editorState().selectedSlideId;
    auto chooseSlide = [&](const std::string &uid) {
        QWidget *thumbnail =
            shown(QStringLiteral("editor.slideList.slide.") + QString::fromStdString(uid));
        ASSERT_TRUE(thumbnail);
        QTest::mouseClick(thumbnail, Qt::LeftButton);
        // The queued work of the click has to run before the selection is checked.
        drainEvents();
        ASSERT_EQ(editorState().selectedSlideId, uid);
    };

    chooseSlide(first);
    dispatch(SelectElements{ElementRefSet{ElementRef::fromSingle("shape")}});
    // The keys are sent to the focused widget, so the click on the thumbnail must leave the focus
    // in the canvas area for them to reach the editor.
    EXPECT_TRUE(focusInCanvasArea());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
    // The change of slide must leave the copy buffer filled for the paste that follows.
    chooseSlide(second);
    EXPECT_TRUE(focusInCanvasArea());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    drainEvents();

    // The second slide was empty until now, so a count of 1 is the pasted copy alone.
    EXPECT_EQ(selectedSlide()->elements.size(), 1u) << "the copy is pasted onto the second slide";
}

TEST_F(SlideEditorMenusTest, ACopiedPictureIsDrawnWhereItIsPastedOnAnotherSlide)
{
    openEditor();
    addSlide();
    // One flat colour lets a single pixel tell whether the picture is drawn.
    QImage photo(800, 800, QImage::Format_RGB32);
    photo.fill(QColor(200, 40, 40));
    const fs::path file = folder() / "photo.jpg";
    ASSERT_TRUE(photo.save(QString::fromStdString(file.string())));
    // The answer is queued before the tool is chosen, so it is ready when the tool asks for a
    // file.
    m_panels.queueOpenFile(file.string());
    chooseTool(SlideEditorTool::image);
    ASSERT_TRUE(eventuallyAdvancing([&] { return selectedSlide()->elements.size() == 1; }));
    // The element can be on the slide while a waiting message still shows, so the test lets that
    // end before it reads the picture's ref.
    ASSERT_TRUE(eventually([&] { return waitingMessage().isEmpty(); }));
    const ImageRef picture =
        selectedSlide()->elements.valueAt(0).child.as<ImageElementModel>()->ref;

    rightClick(toCanvas(QPointF(900, 500)));
    choose(QStringLiteral("Copy"));
    addSlide();
    rightClick(toCanvas(QPointF(100, 100)));
    choose(QStringLiteral("Paste"));

    ASSERT_EQ(selectedSlide()->elements.size(), 1u);
    const LayoutElementModel &pasted = selectedSlide()->elements.valueAt(0);
    ASSERT_TRUE(pasted.child.is<ImageElementModel>());
    EXPECT_EQ(pasted.child.as<ImageElementModel>()->ref, picture);
    EXPECT_EQ(QPointF(pasted.xPos, pasted.yPos), QPointF(100, 100));
    // This point lies 300 units right of and below the pasted corner at (100, 100), so it is well
    // inside the copy.
    const QPoint inside = toCanvas(QPointF(400, 400));
    EXPECT_TRUE(eventually([&] {
        // The canvas is grabbed anew on each try, because the picture may be drawn later than the
        // paste. The bounds leave room for JPEG loss around the red of 200 and the 40 of green and
        // blue.
        const QColor drawn = canvas()->grab().toImage().pixelColor(inside);
        return drawn.red() > 150 && drawn.green() < 90 && drawn.blue() < 90;
    })) << "the pasted copy draws the show's picture";
}

TEST_F(SlideEditorMenusTest, AnElementsMenuHoldsTheEntriesOfItsKind)
{
    openEditor();
    addSlide();
    add(box("shape", 100, 100, 100, 100));
    add(group("group", 400, 100, {box("group/x", 0, 0, 50, 50)}));
    add(box("box", 100, 500, 800, 300, ContainerElementModel{}));

    // Common to the three kinds. Paste is off because nothing has been copied, and Group because a
    // single element is clicked.
    const QStringList shared{
        "Copy [Ctrl + C]",     "Paste [Ctrl + V] off", "---", "Delete [Backspace/Delete]", "---",
        "Group [Ctrl + G] off"};
    const QStringList tail{"---", "Undo [Ctrl + Z]", "Redo [Ctrl + Y]", "---"};
    struct Row
    {
        const char *name;
        QPointF at;
        QStringList expected;
    };
    // The points fall inside their elements: (420, 120) hits the group's child, which covers 400
    // to 450 by 100 to 150, and (500, 600) hits the container.
    const std::vector<Row> rows{
        {"shape",
         {150, 150},
         shared + QStringList{"Ungroup [Ctrl + U] off"} + tail +
             QStringList{"Add to Auto Layout Container"}},
        {"group",
         {420, 120},
         shared + QStringList{"Ungroup [Ctrl + U]", "Edit Group"} + tail +
             QStringList{"Add to Auto Layout Container"}},
        {"empty container",
         {500, 600},
         QStringList{"Add Items", "Edit Items off", "---"} + shared +
             QStringList{"Ungroup [Ctrl + U] off"} + tail +
             QStringList{"Add to Auto Layout Container off"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        rightClick(toCanvas(row.at));
        ASSERT_TRUE(menu());
        EXPECT_EQ(describe(menu()->items()), row.expected);
        // The last entry carries this tooltip in each row, whether it is enabled or not. std::get
        // throws if a divider ever comes last.
        const auto &last = std::get<ContextMenuItem>(menu()->items().back());
        EXPECT_EQ(last.tooltip, QStringLiteral("Layout Containers cannot be placed inside other "
                                               "containers"));
        // The menu has to be gone before the next row, so that its right click is not taken as a
        // press beside an open menu.
        pressOutside();
    }

    // With two selected, Group acts on them whichever of them was clicked.
    dispatch(SelectElements{
        ElementRefSet{ElementRef::fromSingle("shape"), ElementRef::fromSingle("group")}});
    rightClick(toCanvas(QPointF(150, 150)));
    choose(QStringLiteral("Group"));
    // Three elements were added; two of them become one new group, which leaves that group and the
    // container.
    ASSERT_EQ(selectedSlide()->elements.size(), 2u);
    EXPECT_FALSE(selectedSlide()->elements.contains(ElementRef::fromSingle("shape")));
    EXPECT_FALSE(selectedSlide()->elements.contains(ElementRef::fromSingle("group")));
}

TEST_F(SlideEditorMenusTest, KeysGoToAnOpenMenuNotToTheCanvasBehindIt)
{
    openEditor();
    addSlide();
    add(box("shape", 100, 100, 100, 100));
    // The shape is selected so that a Delete which slipped through to the canvas would remove it
    // and fail the test.
    dispatch(SelectElements{ElementRefSet{ElementRef::fromSingle("shape")}});

    rightClick(toCanvas(QPointF(150, 150)));
    // The queued work has to run before the focus is checked, so that the menu can take the keys.
    drainEvents();
    ASSERT_TRUE(menu());
    EXPECT_FALSE(focusInCanvasArea());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    drainEvents();
    EXPECT_TRUE(selectedSlide()->elements.contains(ElementRef::fromSingle("shape")));
    EXPECT_TRUE(menu());

    // The selection is checked after this key because an Escape that also reached the editor could
    // clear it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    drainEvents();
    EXPECT_FALSE(menu());
    EXPECT_EQ(editorState().selectedElementIds.size(), 1u) << "Escape closed only the menu";
    EXPECT_TRUE(focusInCanvasArea());
}

TEST_F(SlideEditorMenusTest, WhenAMenuOrCardClosesTheCanvasAreaHasTheKeysAgain)
{
    openEditor();
    addSlide();
    add(box("shape", 100, 100, 100, 100));
    add(box("name", 400, 100, 200, 100, ActorElementModel(kLead, 0xffffffff)));

    rightClick(toCanvas(QPointF(150, 150)));
    ASSERT_TRUE(menu());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    drainEvents();
    EXPECT_FALSE(menu());
    EXPECT_TRUE(focusInCanvasArea()) << "after Escape on a menu";

    rightClick(toCanvas(QPointF(150, 150)));
    choose(QStringLiteral("Copy"));
    EXPECT_TRUE(focusInCanvasArea()) << "after an entry of a menu";

    // The card's dropdown takes the focus when it is pressed.
    doubleClick(canvas(), toCanvas(QPointF(500, 150)));
    ASSERT_TRUE(card());
    auto *track = trackCardOf(card());
    ASSERT_TRUE(track);
    QTest::mouseClick(track->roleDropdown(), Qt::LeftButton);
    drainEvents();
    // This Escape is meant for the dropdown alone, so the card is asserted to be still open before
    // the press beside it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    drainEvents();
    ASSERT_TRUE(card());
    pressOutside();
    EXPECT_FALSE(card());
    EXPECT_TRUE(focusInCanvasArea()) << "after a press beside a card";

    // The editor's keys work at once.
    dispatch(SelectElements{ElementRefSet{ElementRef::fromSingle("shape")}});
    // Sent to whatever holds the focus, so the shape goes only if the keys really are back with
    // the editor.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    drainEvents();
    EXPECT_FALSE(selectedSlide()->elements.contains(ElementRef::fromSingle("shape")));
}

TEST_F(SlideEditorMenusTest, EditGroupFromTheMenuOpensTheGroupEvenWithARoleInside)
{
    openEditor();
    addSlide();
    add(group("group", 400, 100,
              {box("group/photo", 0, 0, 100, 100, HeadshotElementModel{kLead}),
               box("group/x", 150, 0, 50, 50)}));

    // The point lies on the headshot inside the group. A double click there would show the role's
    // card, while the menu entry has to open the group.
    rightClick(toCanvas(QPointF(420, 120)));
    choose(QStringLiteral("Edit Group"));

    EXPECT_EQ(editorState().openElementId, ElementRef::fromSingle("group"));
    EXPECT_FALSE(card());
}

TEST_F(SlideEditorMenusTest, ADoubleClickShowsTheCardOfTheElementsKindAtItsSize)
{
    openEditor();
    addSlide();
    // These children are shared by the single elements and the groups below, so a group's card can
    // be compared with the card of its member.
    const LayoutElementChild name = ActorElementModel(kLead, 0xffffffff, "field-1");
    const LayoutElementChild title = TrackElementModel(kLead, 0xffffffff);
    const LayoutElementChild photo = HeadshotElementModel{kLead};
    struct Row
    {
        const char *name;
        LayoutElementModel element;
        QSize content;
        bool editGroup;
        bool showTextDisplay;
    };
    // The content is 168 high where an artist name is involved, even one inside a nested group,
    // and 84 otherwise. The group rows add the Edit Group button.
    const std::vector<Row> rows{
        {"artist name", box("name", 100, 100, 300, 100, name), {300, 168}, false, true},
        {"track name", box("title", 100, 100, 300, 100, title), {300, 84}, false, false},
        {"headshot", box("photo", 100, 100, 300, 100, photo), {300, 84}, false, false},
        {"group with a headshot",
         group("g1", 100, 100, {box("g1/p", 0, 0, 300, 100, photo), box("g1/s", 0, 120, 50, 50)}),
         {300, 84},
         true,
         false},
        {"group with a track name and an artist name one level down",
         group("g2", 100, 100,
               {box("g2/t", 0, 0, 300, 100, title),
                group("g2/inner", 0, 120, {box("g2/inner/n", 0, 0, 300, 50, name)})}),
         {300, 168},
         true,
         false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one position, so the element of the row before must go or the double
        // click could hit it.
        clearSlide();
        add(row.element);
        // Each row's element starts at (100, 100), so this point falls inside it; in the group
        // rows it hits the first child.
        doubleClick(canvas(), toCanvas(QPointF(150, 150)));

        ASSERT_TRUE(card());
        EXPECT_EQ(card()->content()->size(), row.content);
        // The card is 16 larger than its content on both axes: 300 by 84 becomes 316 by 100.
        EXPECT_EQ(card()->size(), row.content + QSize(16, 16));
        EXPECT_EQ(bool(shown(QStringLiteral("editor.elementCard.editGroup"))), row.editGroup);
        auto *track = trackCardOf(card());
        ASSERT_TRUE(track);
        // For the groups the role comes from a child, as a group has none of its own.
        EXPECT_EQ(track->params().trackRef, std::optional<TrackRef>(kLead));
        // True for the single artist name alone; the second group's card is just as tall but does
        // not have it.
        EXPECT_EQ(track->params().showTextDisplay, row.showTextDisplay);
        // The card takes the place of opening, even for the groups.
        EXPECT_TRUE(editorState().openElementId.isEmpty());
        pressOutside();
        EXPECT_FALSE(card());
    }
}

TEST_F(SlideEditorMenusTest, TheTrackCardNearTheRightEdgeStaysInsideTheWindowAndSetsTheRole)
{
    openEditor(QSize(1600, 900));
    addSlide();
    add(box("name", 1720, 100, 200, 100, ActorElementModel(kLead, 0xffffffff)));
    const QPoint pixel = toCanvas(QPointF(1900, 150));
    const QPoint inWindow = canvas()->mapTo(&window(), pixel);
    // 316 is the content width of 300 plus 16 of frame. With more room than that on the right the
    // card would have no need to move, and the test would show nothing.
    ASSERT_LT(window().width() - inWindow.x(), 316) << "the card would pass the right edge";

    doubleClick(canvas(), pixel);

    ASSERT_TRUE(card());
    // The card opens to the left of the press, with its right edge where its left edge would have
    // been; its height is 168 + 16 = 184.
    EXPECT_EQ(card()->geometry(), QRect(inWindow.x() - 316, inWindow.y(), 316, 184));
    EXPECT_TRUE(window().rect().contains(card()->geometry()));
    auto *track = trackCardOf(card());
    ASSERT_TRUE(track);
    EXPECT_EQ(track->params().subtitleFieldId, std::optional<std::string>(""));

    // Calls the card's callback directly instead of picking from the dropdown. The card closes in
    // response, so track must not be used after this line.
    track->params().onTrackChanged(TrackRef{"other"});
    drainEvents();

    EXPECT_FALSE(card()) << "the card closes before the change";
    // Read afresh from the store, since the change is made there and not in the element passed to
    // add().
    const auto *changed = selectedSlide()->elements.valueAt(0).child.as<ActorElementModel>();
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->trackRef, TrackRef{"other"});
}

TEST_F(SlideEditorMenusTest, TheGroupCardsEditGroupOpensTheGroup)
{
    openEditor();
    addSlide();
    add(group("group", 100, 100,
              {box("group/photo", 0, 0, 100, 100, HeadshotElementModel{kLead}),
               box("group/x", 150, 0, 50, 50)}));

    // The headshot is a direct child of the group, so the double click shows the role's card
    // instead of opening the group.
    doubleClick(canvas(), toCanvas(QPointF(150, 150)));
    click(QStringLiteral("editor.elementCard.editGroup"));
    drainEvents();

    // The button has to close the card as well as open the group.
    EXPECT_FALSE(card());
    EXPECT_EQ(editorState().openElementId, ElementRef::fromSingle("group"));
}

TEST_F(SlideEditorMenusTest, ADoubleClickOpensPlainGroupsAndLeavesShapesAlone)
{
    openEditor();
    addSlide();
    // Its role-bound element lies inside a child group: not a direct child.
    add(group("outer", 100, 100,
              {group("outer/inner", 0, 0,
                     {box("outer/inner/p", 0, 0, 100, 100, HeadshotElementModel{kLead})}),
               box("outer/s", 150, 0, 50, 50)}));
    add(box("shape", 800, 100, 100, 100));

    // A shape has neither a card nor anything to open, so neither may appear.
    doubleClick(canvas(), toCanvas(QPointF(850, 150)));
    EXPECT_FALSE(card());
    EXPECT_TRUE(editorState().openElementId.isEmpty());

    // The point is on the headshot two levels down. Its role does not count for the outer group,
    // which has no role-bound direct child and so opens without a card.
    doubleClick(canvas(), toCanvas(QPointF(120, 120)));
    EXPECT_FALSE(card());
    EXPECT_EQ(editorState().openElementId, ElementRef::fromSingle("outer"));
}

TEST_F(SlideEditorMenusTest, TheContainerCardEditsItemsOnlyWhenThereAreSome)
{
    openEditor();
    addSlide();
    add(box("box", 100, 100, 800, 300, ContainerElementModel{}));

    doubleClick(canvas(), toCanvas(QPointF(500, 200)));
    ASSERT_TRUE(card());
    // The container's card is narrower than the role cards, 200 against 300.
    EXPECT_EQ(card()->content()->size(), QSize(200, 84));
    auto *editItems = shownAs<QPushButton>(QStringLiteral("editor.elementCard.editItems"));
    ASSERT_TRUE(editItems);
    // The container was added without children, so there is nothing to edit yet and the button is
    // shown but disabled.
    EXPECT_FALSE(editItems->isEnabled());
    EXPECT_EQ(editItems->text(), QStringLiteral("Edit Items"));

    click(QStringLiteral("editor.elementCard.addItems"));
    drainEvents();
    EXPECT_FALSE(card());
    // Add Items does not open the container; it records which container the items are to be added
    // to.
    EXPECT_EQ(editorState().containerizingId, ElementRef::fromSingle("box"));
}

} // namespace
} // namespace tavrel::testing
