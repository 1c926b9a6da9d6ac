// Where the keys go on the real window, store and reducers, as a user meets it with keyboard and
// mouse: after a dialog, a panel or a button the screen's shortcuts act again, Return and Escape
// do what a desktop user expects, a text being typed is stored before anything else acts, and
// the wheel passing over a closed dropdown chooses nothing. Built offscreen and under Xvfb with a
// window manager, which decides activation and focus as a bare X server never does.
#include "open_text_fixture.h"
#include "splash_fixture.h"

#include "app/store/config_editor/config_editor_actions.h"
#include "app/store/editor/editor_actions.h"
#include "app/store/nav/nav_actions.h"
#include "app/store/show/show_actions.h"
#include "support/dropdown_clicks.h"
#include "support/element_fixtures.h"
#include "support/widget_lookup.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>

namespace tavrel::testing {
namespace {

namespace fs = std::filesystem;

// What a wheel step over the middle of a widget sends.
void wheelOver(QWidget *widget, int steps)
{
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    for (int i = 0; i < std::abs(steps); ++i) {
        QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, steps < 0 ? -120 : 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget, &wheel);
    }
}

// Chooses the entry showing text as a user does, with a click on the box and one on the entry.
bool chooseText(QComboBox *box, const QString &text)
{
    const int index = box ? box->findText(text) : -1;
    return index >= 0 && chooseEntry(box, index);
}

PresetModel preset(const std::string &uid, const std::string &name)
{
    PresetModel model;
    model.uid = uid;
    model.name = name;
    return model;
}

LayoutElementModel focusSquare(const std::string &id, double x, double y)
{
    return element(id, ShapeElementModel{}, x, y, 200, 200);
}

class EditorKeysTest : public OpenTextTest
{
protected:
    void SetUp() override
    {
        OpenTextTest::SetUp();
        if (HasFatalFailure())
            return;
        activateForKeys();
    }

    // The line edit of a property field, clicked into as a user does.
    QLineEdit *clickInto(const QString &fieldName)
    {
        QWidget *field = shown(fieldName);
        auto *input = field ? field->findChild<QLineEdit *>("propertyField.input") : nullptr;
        if (!input)
            return nullptr;
        QTest::mouseClick(input, Qt::LeftButton);
        return eventually([&] { return QApplication::focusWidget() == input; }) ? input : nullptr;
    }

    const LayoutElementModel *element(const std::string &id) const
    {
        return selectedSlide()->elements.find(ElementRef::fromSingle(id));
    }

    bool noDialogShown() const { return !shown("dialogHost"); }

    // Presses Tab until the visible widget of that name holds the focus; false when a round of
    // the window's controls never reaches it.
    bool tabTo(const QString &name)
    {
        QWidget *target = shown(name);
        for (int i = 0; target && i < 200; ++i) {
            press(Qt::Key_Tab);
            if (QApplication::focusWidget() == target)
                return true;
        }
        return false;
    }

    // A press on an empty part of the slide: nothing is selected and the canvas has the keys.
    void clickEmptySlide()
    {
        QTest::mouseClick(canvas(), Qt::LeftButton, {}, toCanvas(QPointF(1700, 950)));
        ASSERT_TRUE(eventually([&] { return focusInCanvasArea(); }));
        ASSERT_TRUE(editorState().selectedElementIds.empty());
    }

    // A click on the selected slide in the list: the drawer shows the slide's properties.
    void showSlideProperties()
    {
        QWidget *slide = shown(QStringLiteral("editor.slideList.slide.") +
                               QString::fromStdString(editorState().selectedSlideId));
        ASSERT_TRUE(slide);
        QTest::mouseClick(slide, Qt::LeftButton, {}, slide->rect().center());
        ASSERT_TRUE(eventually([&] { return shown("drawer.slide.background.choose") != nullptr; }));
    }
};

TEST_F(EditorKeysTest, AfterChoosingOrClearingASlideBackgroundTheKeysActOnTheSlide)
{
    openEditor();
    addSlide();
    addElementToSlide(focusSquare("box", 100, 100));
    const fs::path picture = folder() / "backdrop.png";
    QImage image(64, 36, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    ASSERT_TRUE(image.save(QString::fromStdString(picture.string())));

    showSlideProperties();
    m_panels.queueOpenFile(picture.string());
    click("drawer.slide.background.choose");
    ASSERT_TRUE(eventuallyAdvancing([&] { return !selectedSlide()->backgroundFileName.empty(); }));
    ASSERT_TRUE(eventuallyAdvancing([&] { return noDialogShown(); }));
    ASSERT_TRUE(eventually([&] { return focusInCanvasArea(); }));
    press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(editorState().selectedElementIds, ElementRefSet{ElementRef::fromSingle("box")});

    // Back to the slide's properties; "Clear" hides itself as it acts.
    showSlideProperties();
    ASSERT_TRUE(editorState().selectedElementIds.empty());
    click("drawer.slide.background.clear");
    ASSERT_TRUE(eventually([&] { return selectedSlide()->backgroundFileName.empty(); }));
    drainEvents();
    EXPECT_TRUE(focusInCanvasArea());
    press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(editorState().selectedElementIds, ElementRefSet{ElementRef::fromSingle("box")});
}

TEST_F(EditorKeysTest, ReturnCommitsAPropertyFieldOnceAndEscapeRestoresItWithoutCommitting)
{
    openEditor();
    addSlide();
    addElementToSlide(focusSquare("box", 100, 100));
    dispatch(SelectElements{ElementRefSet{ElementRef::fromSingle("box")}});

    QLineEdit *x = clickInto("drawer.geometry.x");
    ASSERT_TRUE(x);
    x->selectAll();
    QTest::keyClicks(x, "250");
    press(Qt::Key_Return);
    EXPECT_EQ(element("box")->xPos, 250);
    ASSERT_TRUE(eventually([&] { return focusInCanvasArea(); }));

    x = clickInto("drawer.geometry.x");
    ASSERT_TRUE(x);
    x->selectAll();
    QTest::keyClicks(x, "999");
    press(Qt::Key_Escape);
    EXPECT_EQ(x->text(), "250");
    EXPECT_EQ(element("box")->xPos, 250);
    // Escape in the field leaves the selection alone: it is the field's key.
    EXPECT_EQ(editorState().selectedElementIds, ElementRefSet{ElementRef::fromSingle("box")});
    ASSERT_TRUE(eventually([&] { return focusInCanvasArea(); }));

    // One step back reaches the start: Return stored once, Escape nothing.
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(element("box")->xPos, 100);
}

TEST_F(EditorKeysTest, TheToolBarStoresTheNameBeingTypedOnItsOwnSlideBeforeAddingOne)
{
    openEditor();
    addSlide();
    const std::string first = editorState().selectedSlideId;
    QLineEdit *name = clickInto("drawer.slide.name");
    ASSERT_TRUE(name);
    QTest::keyClicks(name, "Opening");

    click("editor.toolbar.addSlide");
    ASSERT_EQ(state().slidesState->slides.size(), 2u);
    EXPECT_EQ(state().slidesState->slides.find(first)->name, "Opening");
    EXPECT_NE(editorState().selectedSlideId, first);
    EXPECT_EQ(selectedSlide()->name, "");
    EXPECT_TRUE(eventually([&] { return focusInCanvasArea(); }));
}

TEST_F(EditorKeysTest, UndoingAnInPlaceTextEditOpensNoEditorAndTheNextUndoActs)
{
    OpenTextField *field = openHelloWords();
    ASSERT_TRUE(field);
    field->moveCursor(QTextCursor::End);
    QTest::keyClicks(field, " world");
    press(Qt::Key_Escape);
    ASSERT_EQ(storedText("words"), "Hello world");
    ASSERT_TRUE(eventually([&] { return focusInCanvasArea(); }));

    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(storedText("words"), "Hello");
    EXPECT_TRUE(editorState().openElementId.isEmpty());
    drainEvents();
    EXPECT_FALSE(window().findChild<OpenTextField *>() &&
                 window().findChild<OpenTextField *>()->isVisible());
    EXPECT_TRUE(focusInCanvasArea());

    press(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(storedText("words"), "Hello world");
    EXPECT_TRUE(editorState().openElementId.isEmpty());
    press(Qt::Key_Z, Qt::ControlModifier);
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(selectedSlide()->elements.contains(ElementRef::fromSingle("words")));
}

TEST_F(EditorKeysTest, TheWheelChoosesNoPresetAndCombiningGivesTheKeysBackToTheCanvas)
{
    dispatch(AddNewPreset{preset("matinee", "Matinee")});
    dispatch(AddNewPreset{preset("gala", "Gala")});
    dispatch(SelectPreset{"matinee"});
    openEditor();
    addSlide();
    addElementToSlide(focusSquare("box", 100, 100));

    auto *selector = shownAs<QComboBox>("editor.presetSelector.dropdown");
    ASSERT_TRUE(selector);
    wheelOver(selector, -2);
    wheelOver(selector, 1);
    EXPECT_EQ(state().configEditorState->selectedPresetId, "matinee");
    EXPECT_EQ(selector->currentText(), "Matinee");

    click("editor.presetSelector.combine");
    auto *row = shownAs<QComboBox>("presetNesting.row.0.selector");
    ASSERT_TRUE(row);
    wheelOver(row, -2);
    drainEvents();
    ASSERT_TRUE(shownAs<QComboBox>("presetNesting.row.0.selector"));
    EXPECT_FALSE(shown("presetNesting.row.1"));
    ASSERT_TRUE(chooseText(row, "Gala"));
    ASSERT_TRUE(eventually([&] { return shown("presetNesting.row.1") != nullptr; }));
    click("dialog.combinePresets.affirmative");
    ASSERT_TRUE(eventually([&] { return noDialogShown(); }));
    EXPECT_TRUE(eventually([&] {
        return state().configEditorState->nestedPresets == std::vector<std::string>{"gala"};
    }));

    EXPECT_TRUE(eventually([&] { return focusInCanvasArea(); }));
    press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(editorState().selectedElementIds, ElementRefSet{ElementRef::fromSingle("box")});
}

// With no slide the drawer shows the slide's fields empty: what is typed there, or chosen with its
// buttons, has no slide to go to, so it changes nothing, whichever way the field is left, and a
// slide added then keeps its own empty name and hold time.
TEST_F(EditorKeysTest, WhatIsTypedWithoutASlideGoesToNoSlideWhicheverWayTheFieldIsLeft)
{
    openEditor();
    ASSERT_TRUE(editorState().selectedSlideId.empty());
    // The buttons of the empty fields act on no slide either.
    const fs::path picture = folder() / "backdrop.png";
    QImage image(64, 36, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    ASSERT_TRUE(image.save(QString::fromStdString(picture.string())));
    const AppStatePtr empty = store().state();
    m_panels.queueOpenFile(picture.string());
    click("drawer.slide.background.choose");
    click("drawer.slide.duplicate");
    click("drawer.slide.delete");
    ASSERT_TRUE(eventuallyAdvancing([&] { return noDialogShown(); }));
    EXPECT_EQ(state().slidesState, empty->slidesState);

    struct Way
    {
        const char *what;
        std::function<void()> leave;
    };
    const std::vector<Way> ways{
        {"Return", [&] { press(Qt::Key_Return); }},
        {"Tab", [&] { press(Qt::Key_Tab); }},
        {"a click on the canvas area",
         [&] { QTest::mouseClick(editor()->canvasArea(), Qt::LeftButton); }},
        {"the tool bar's Slide", [&] { click("editor.toolbar.addSlide"); }},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.what);
        const AppStatePtr before = store().state();
        // From the name to the hold time by a click, then away from it by the way of the row.
        for (const char *field : {"drawer.slide.name", "drawer.slide.holdTime"}) {
            QLineEdit *input = clickInto(field);
            ASSERT_TRUE(input) << field;
            QTest::keyClicks(input, "12");
        }
        way.leave();
        drainEvents();
        if (std::string_view(way.what) == "the tool bar's Slide") {
            ASSERT_EQ(state().slidesState->slides.size(), 1u);
            EXPECT_EQ(selectedSlide()->name, "");
            EXPECT_NE(selectedSlide()->holdTime, 12.0);
        } else {
            EXPECT_EQ(state().slidesState, before->slidesState);
        }
    }
}

// The tool bar's buttons are reached by Tab; Space and Return press them, and the keys then act on
// the canvas again. A click leaves the focus in the canvas. (Their ring: the tool bars' tests.)
TEST_F(EditorKeysTest, TabReachesTheToolBarWhoseButtonsTakeSpaceAndReturn)
{
    openEditor();
    addSlide();
    struct Row
    {
        const char *button;
        Qt::Key key;
        SlideEditorTool tool;
    };
    for (const Row &row : {Row{"editor.tool.text", Qt::Key_Space, SlideEditorTool::text},
                           Row{"editor.tool.square", Qt::Key_Return, SlideEditorTool::square},
                           Row{"editor.tool.pointer", Qt::Key_Space, SlideEditorTool::pointer}}) {
        SCOPED_TRACE(row.button);
        ASSERT_TRUE(tabTo(row.button));
        press(row.key);
        EXPECT_EQ(editorState().selectedTool, row.tool);
        EXPECT_TRUE(eventually([&] { return focusInCanvasArea(); }));
    }

    ASSERT_TRUE(tabTo("editor.toolbar.addSlide"));
    press(Qt::Key_Return);
    ASSERT_EQ(state().slidesState->slides.size(), 2u);
    ASSERT_TRUE(eventually([&] { return focusInCanvasArea(); }));
    addElementToSlide(focusSquare("box", 100, 100));
    clickEmptySlide();

    QTest::mouseClick(shown("editor.tool.circle"), Qt::LeftButton);
    EXPECT_EQ(editorState().selectedTool, SlideEditorTool::circle);
    EXPECT_TRUE(focusInCanvasArea());
    click("editor.tool.pointer");
    press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(editorState().selectedElementIds, ElementRefSet{ElementRef::fromSingle("box")});
}

// A notice's action is reached by Tab and pressed by Space or Return; the focus then goes back to
// where it was, so the editor's keys act at once. A click takes no focus.
TEST_F(EditorKeysTest, TabReachesANoticesActionAndPressingItGivesTheKeysBack)
{
    openEditor();
    addSlide();
    addElementToSlide(focusSquare("box", 100, 100));
    int pressed = 0;
    const auto showNotice = [&] {
        store().services().notices->show({NoticeKind::progress, "Working...",
                                          std::chrono::seconds(30),
                                          NoticeAction{"Hide", [&] { ++pressed; }}});
    };
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        SCOPED_TRACE(key);
        clickEmptySlide();
        showNotice();
        ASSERT_TRUE(tabTo("notice.action"));
        const int before = pressed;
        press(key);
        EXPECT_EQ(pressed, before + 1);
        EXPECT_EQ(noticeText(), "");
        EXPECT_TRUE(eventually([&] { return focusInCanvasArea(); }));
        press(Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(editorState().selectedElementIds, ElementRefSet{ElementRef::fromSingle("box")});
    }

    clickEmptySlide();
    showNotice();
    QTest::mouseClick(shown("notice.action"), Qt::LeftButton);
    EXPECT_EQ(noticeText(), "");
    EXPECT_TRUE(focusInCanvasArea());
}

class SetupKeysTest : public AppWindowTest
{
protected:
    void SetUp() override
    {
        AppWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        activateForKeys();
    }

    void openSetupPage(const char *page)
    {
        click("home.rail.setup");
        QWidget *entry = shown(QStringLiteral("setup.sidebar.") + QLatin1String(page));
        ASSERT_TRUE(entry);
        QTest::mouseClick(entry, Qt::LeftButton);
        ASSERT_TRUE(eventually([&] { return focusInFrame(); }));
    }

    bool focusInFrame() const { return focusInside("setup.frame"); }

    QLineEdit *clickInto(const QString &name)
    {
        QWidget *widget = shown(name);
        auto *input = qobject_cast<QLineEdit *>(widget);
        if (!input && widget)
            input = widget->findChild<QLineEdit *>("propertyField.input");
        if (!input)
            return nullptr;
        QTest::mouseClick(input, Qt::LeftButton);
        return eventually([&] { return QApplication::focusWidget() == input; }) ? input : nullptr;
    }

    std::vector<std::string> artistNames() const
    {
        std::vector<std::string> names;
        for (const auto &entry : state().showState->actorIndex) {
            if (const auto *listed = entry.asActor())
                names.push_back(state().showState->actors.at(listed->ref).name);
        }
        return names;
    }
};

TEST_F(SetupKeysTest, ControlDCopiesTheArtistAsTypedAndReturnPressesTheFocusedDeleteButton)
{
    store().dispatch(AddNewActors{{ActorModel{ActorRef{"a"}, "Ann", {}, {}}}});
    store().dispatch(SelectActor{ActorRef{"a"}});
    openSetupPage("artists");
    QLineEdit *name = clickInto("setup.artists.name");
    ASSERT_TRUE(name);
    name->end(false);
    QTest::keyClick(name, Qt::Key_A);

    press(Qt::Key_D, Qt::ControlModifier);
    ASSERT_TRUE(eventuallyAdvancing([&] { return artistNames().size() == 2; }));
    EXPECT_EQ(artistNames(), (std::vector<std::string>{"Anna", "Anna Copy"}));

    store().dispatch(SelectActor{ActorRef{"a"}});
    QTest::mouseClick(shown("setup.frame"), Qt::LeftButton, {}, QPoint(2, 2));
    ASSERT_TRUE(eventually([&] { return focusInFrame(); }));
    press(Qt::Key_Delete);
    QWidget *remove = nullptr;
    ASSERT_TRUE(eventually([&] { return (remove = shown("dialog.deleteActor.delete")); }));
    for (int i = 0; i < 6 && QApplication::focusWidget() != remove; ++i)
        press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), remove);
    press(Qt::Key_Return);
    ASSERT_TRUE(eventuallyAdvancing([&] { return artistNames().size() == 1; }));
    EXPECT_EQ(artistNames(), std::vector<std::string>{"Anna Copy"});
    EXPECT_TRUE(eventually([&] { return focusInFrame(); }));
}

// The frame holds the keys but draws no ring, so Tab never stops on it; its keys still act on a
// row reached with Tab.
TEST_F(SetupKeysTest, TabNeverStopsOnTheFrameAndItsKeysActOnARowReachedWithTab)
{
    store().dispatch(AddNewActors{{ActorModel{ActorRef{"a"}, "Ann", {}, {}}}});
    store().dispatch(SelectActor{ActorRef{"a"}});
    openSetupPage("artists");
    QWidget *frame = shown("setup.frame");
    std::vector<QWidget *> stops;
    for (int i = 0; i < 200; ++i) {
        press(Qt::Key_Tab);
        QWidget *focus = QApplication::focusWidget();
        if (std::find(stops.begin(), stops.end(), focus) != stops.end())
            break;
        stops.push_back(focus);
    }
    EXPECT_EQ(std::count(stops.begin(), stops.end(), frame), 0);

    QWidget *row = shown("setup.artists.row.a");
    ASSERT_TRUE(row);
    for (int i = 0; i < 200 && QApplication::focusWidget() != row; ++i)
        press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), row);
    press(Qt::Key_Delete);
    EXPECT_TRUE(eventually([&] { return shown("dialog.deleteActor") != nullptr; }));
}

TEST_F(SetupKeysTest, AnotherRailDestinationStoresTheInternalTitleBeingTyped)
{
    store().dispatch(AddNewTrack{TrackModel{TrackRef{"t1"}, "Elphaba", "elphaba"}, 0});
    store().dispatch(SelectTrack{TrackRef{"t1"}});
    openSetupPage("tracks");
    QLineEdit *internal = clickInto("setup.tracks.internalTitle");
    ASSERT_TRUE(internal);
    internal->end(false);
    QTest::keyClicks(internal, "-understudy");

    click("home.rail.editor");
    ASSERT_TRUE(eventually([&] { return shown("editor.canvas") != nullptr; }));
    EXPECT_EQ(state().showState->tracks.at(TrackRef{"t1"}).internalTitle, "elphaba-understudy");
}

TEST_F(SetupKeysTest, TheWheelCombinesNoPresetAndChoosingOneGivesTheKeysBackToTheFrame)
{
    for (const auto &[uid, name] : {std::pair{"a", "Evening"}, std::pair{"b", "Matinee"}})
        store().dispatch(AddNewPreset{preset(uid, name)});
    store().dispatch(SelectPreset{"a"});
    openSetupPage("presets");

    QComboBox *row = nullptr;
    ASSERT_TRUE(
        eventually([&] { return (row = shownAs<QComboBox>("presetNesting.row.0.selector")); }));
    wheelOver(row, -2);
    drainEvents();
    EXPECT_TRUE(state().configEditorState->nestedPresets.empty());

    ASSERT_TRUE(chooseText(row, "Matinee"));
    ASSERT_TRUE(eventually(
        [&] { return state().configEditorState->nestedPresets == std::vector<std::string>{"b"}; }));
    ASSERT_TRUE(eventually([&] { return focusInFrame(); }));
    press(Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(eventually([&] { return shown("dialog.addNewPreset") != nullptr; }));
}

class QuestionKeysTest : public AppWindowTest
{
protected:
    void SetUp() override
    {
        AppWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        activateForKeys();
    }
};

// Escape answers a question with its cancel or "no" button: nothing is opened, nothing shuts
// down, and the question can be asked again.
TEST_F(QuestionKeysTest, EscapeAnswersTheCloseAndOpenQuestionsWithCancelAndNo)
{
    ASSERT_TRUE(context().autoBackup().getUnsavedChangesStatus());
    struct Case
    {
        const char *title;
        std::function<void()> ask;
    };
    const Case cases[] = {
        {"Open Show File", [&] { QTest::keyClick(&window(), Qt::Key_O, Qt::ControlModifier); }},
        {"Close Orvant", [&] { EXPECT_FALSE(window().close()); }},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.title);
        for (int attempt = 0; attempt < 2; ++attempt) {
            row.ask();
            ASSERT_TRUE(eventually([&] { return textOf("dialog.alert.title") == row.title; }));
            ASSERT_TRUE(focusInside("dialog.alert"));
            press(Qt::Key_Escape);
            ASSERT_TRUE(eventually([&] { return !shown("dialog.alert"); }));
            m_clock.advance(std::chrono::seconds(10));
            drainEvents();
            EXPECT_TRUE(window().isVisible());
            EXPECT_TRUE(m_panels.openCalls.empty());
            EXPECT_EQ(m_closeLoggingCalls, 0);
            EXPECT_EQ(waitingMessage(), "");
        }
    }
}

// Space ticks the page's box, Tab goes on to "Next", Return presses it: a Space too many never
// reaches the back arrow, which declines and quits.
TEST_F(FirstRunSplashTest, TheAgreementIsAgreedWithTheKeyboardAlone)
{
    ASSERT_TRUE(eventuallyAdvancing([&] { return shown("dialog.onboarding") != nullptr; }));
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        ASSERT_TRUE(eventually(
            [&] { return QApplication::focusWidget() == shown("dialog.onboarding.tick"); }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        ASSERT_TRUE(shownAs<QCheckBox>("dialog.onboarding.tick")->isChecked());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), shown("dialog.onboarding.next"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        drainEvents();
        EXPECT_EQ(m_quits, 0);
    }
    ASSERT_TRUE(eventually([&] { return buttonsShown(); }));
    EXPECT_EQ(m_flagWrites, 1);
    EXPECT_EQ(m_quits, 0);
}

// A first Tab with "Next" still disabled goes on to the document, not to the back arrow; Tab and
// Space on the arrow only ask, and the question starts on its safe "Cancel".
TEST_F(FirstRunSplashTest, StrayTabsAndSpacesOnTheAgreementNeverQuit)
{
    ASSERT_TRUE(eventuallyAdvancing([&] { return shown("dialog.onboarding") != nullptr; }));
    ASSERT_TRUE(
        eventually([&] { return QApplication::focusWidget() == shown("dialog.onboarding.tick"); }));
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), shown("dialog.onboarding.document"));
    press(Qt::Key_Space);
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), shown("dialog.onboarding.back"));
    press(Qt::Key_Space);
    ASSERT_TRUE(eventually([&] { return focusInside("dialog.declineAgreement.cancel"); }));
    press(Qt::Key_Space);
    drainEvents();
    EXPECT_EQ(m_quits, 0);
    EXPECT_FALSE(shown("dialog.declineAgreement"));
    ASSERT_TRUE(shown("dialog.onboarding"));

    // Leaving on purpose still declines.
    press(Qt::Key_Space);
    ASSERT_TRUE(eventually([&] { return focusInside("dialog.declineAgreement.cancel"); }));
    press(Qt::Key_Tab);
    press(Qt::Key_Space);
    EXPECT_TRUE(eventually([&] { return m_quits == 1; }));
    EXPECT_EQ(m_flagWrites, 0);
}

// After the agreement the start buttons, and after New Show the setup page, start with a control
// holding the focus: Return acts at once, with no Tab first, and the shortcuts act beside it.
TEST_F(FirstRunSplashTest, AfterTheAgreementReturnStartsANewShowAndReturnAgainAddsAnArtist)
{
    ASSERT_TRUE(eventuallyAdvancing([&] { return shown("dialog.onboarding") != nullptr; }));
    agreeToEveryPage();
    ASSERT_TRUE(eventually([&] { return buttonsShown(); }));
    ASSERT_TRUE(eventually([&] { return QApplication::focusWidget() == shown("splash.newShow"); }));

    press(Qt::Key_Return);
    ASSERT_TRUE(eventuallyAdvancing([&] { return homeShown() && shown("setup.frame"); }));
    EXPECT_EQ(state().navState->primaryRoute, PrimaryRoute::setup);
    ASSERT_TRUE(
        eventually([&] { return QApplication::focusWidget() == shown("setup.artists.new"); }));

    press(Qt::Key_Return);
    ASSERT_TRUE(eventually([&] { return focusInside("dialog.addNewArtist"); }));
    press(Qt::Key_Escape);
    ASSERT_TRUE(eventually([&] { return !shown("dialog.addNewArtist"); }));
    ASSERT_TRUE(eventually([&] { return focusInside("setup.frame"); }));

    // Ctrl+N reaches the frame's shortcut from the button as from the frame.
    press(Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(eventually([&] { return focusInside("dialog.addNewArtist"); }));
}

} // namespace
} // namespace tavrel::testing
