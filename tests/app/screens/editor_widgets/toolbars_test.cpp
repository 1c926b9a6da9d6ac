/*
 * Drives the slide editor's top bar, trio strip and bottom bar with clicks and keys, first on
 * hand-made parameters and then on a store. In the first fixture one shared parameter object feeds
 * all three bars, and its callbacks write to a log, so a press changes nothing on the bars until a
 * test applies new parameters. The themed fixture reuses that setup to look at focus rings and Tab
 * order. In the store fixture a subscription rebuilds the parameters after a change, so a click
 * travels through an action and the new state back to the bars.
 */
#include "app/effects/app_store.h"
#include "app/effects/setup/preset_actions.h"
#include "app/screens/editor/toolbars/preset_selector.h"
#include "app/screens/editor/toolbars/slide_editor_toolbars.h"
#include "app/store/app_state.h"
#include "app/store/config_editor/config_editor_actions.h"
#include "app/store/editor/editor_actions.h"
#include "app/store/show/show_actions.h"
#include "core/theme/contrast.h"
#include "core/theme/theme.h"
#include "editor_widgets_test_support.h"
#include "support/fake_clock.h"
#include "support/painted_contrast.h"
#include "support/scripted_preset_dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace tavrel {
namespace {

using testing::Calls;

// Gives headshot, actor and track a fixed place each: HAT is all three, -A- the actor alone, and
// --- none, which is also what the tools other than the trio report.
std::string partsOf(TrioToolSelection parts)
{
    std::string text;
    text += parts.headshot ? 'H' : '-';
    text += parts.actor ? 'A' : '-';
    text += parts.track ? 'T' : '-';
    return text;
}

PresetModel preset(const std::string &uid, const std::string &name, std::int64_t tag = -1)
{
    PresetModel model;
    model.uid = uid;
    model.name = name;
    model.colorTagIndex = tag;
    return model;
}

// The three bars in a shown window, on parameters whose callbacks write what they were called
// with into the log; the log also records every return of the focus.
class ToolbarsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto *column = new QWidget;
        auto *layout = new QVBoxLayout(column);
        // Without margins or gaps the bars take the window's full width; the stretch added below
        // takes up the spare height and keeps the bottom bar at the lower edge.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        // The top and bottom bars get a callback for giving the focus back and the strip gets
        // none. That is why a press on a strip part logs its tool line alone, while the other
        // bars' presses log "focus" as well.
        top = new SlideEditorTopToolbar([this] { log.add("focus"); });
        under = new SlideEditorUnderToolbar;
        bottom = new SlideEditorBottomToolbar([this] { log.add("focus"); });
        layout->addWidget(top);
        layout->addWidget(under);
        layout->addStretch(1);
        layout->addWidget(bottom);
        window.add(column, 1);
        params.selectedSlideId = "s1";
        params.presets = {preset("p1", "Opening night", 2), preset("p2", "Matinee")};
        params.selectedPresetId = "p1";
        params.zoomPercent = 95;
        params.onZoomOut = [this] { log.add("zoomOut"); };
        params.onZoomIn = [this] { log.add("zoomIn"); };
        params.onPresetSelected = [this](const std::string &id) { log.add("preset " + id); };
        params.onAddSlide = [this] { log.add("addSlide"); };
        params.onToolSelected = [this](SlideEditorTool tool, TrioToolSelection parts) {
            log.add("tool " + std::string(valueName(tool)) + " " + partsOf(parts));
        };
        params.onToggleGrid = [this] { log.add("grid"); };
        params.onCombinePresets = [this] { log.add("combine"); };
        params.onFitToWindow = [this] { log.add("fit"); };
        params.onUndo = [this] { log.add("undo"); };
        params.onRedo = [this] { log.add("redo"); };
        apply();
        window.show();
    }

    // All three bars get the same parameters, then events are drained so that a test clicks and
    // measures after the bars have settled. Call it after changing params; setting a field alone
    // does not reach the bars.
    void apply()
    {
        top->apply(params);
        under->apply(params);
        bottom->apply(params);
        testing::drainEvents();
    }

    // Gives null when no widget has the name; a test uses that to see that the combine button is
    // absent.
    template <class W = QWidget> W *find(const char *name) const
    {
        return window.find<W>(QLatin1String(name));
    }

    testing::WidgetWindow window{QSize(1920, 400)};
    testing::CallLog log;
    SlideEditorToolbarViewModel params;
    SlideEditorTopToolbar *top = nullptr;
    SlideEditorUnderToolbar *under = nullptr;
    SlideEditorBottomToolbar *bottom = nullptr;
};

TEST_F(ToolbarsTest, EachToolButtonChoosesItsToolThenGivesTheFocusBack)
{
    struct Case
    {
        const char *name;
        const char *tooltip;
        const char *call;
    };
    // Only the trio tool comes with parts, and with all three at once.
    const Case cases[] = {
        {"editor.tool.pointer", "Select items", "tool pointer ---"},
        {"editor.tool.text", "Insert text", "tool text ---"},
        {"editor.tool.image", "Insert images", "tool image ---"},
        {"editor.tool.circle", "Insert circle", "tool circle ---"},
        {"editor.tool.square", "Insert square", "tool square ---"},
        {"editor.tool.trio", "Insert trio", "tool trio HAT"},
        {"editor.tool.container", "Insert Auto Layout Container", "tool container ---"},
        {"editor.toolbar.undo", "Undo", "undo"},
        {"editor.toolbar.redo", "Redo", "redo"},
    };
    for (const Case &c : cases) {
        auto *button = find<QToolButton>(c.name);
        ASSERT_NE(button, nullptr) << c.name;
        EXPECT_EQ(button->toolTip(), QLatin1String(c.tooltip));
        EXPECT_TRUE(button->isEnabled()) << c.name;
        window.click(button);
        // The order counts: the tool is reported before the focus is given back. Taking the log
        // empties it, so a case sees only its own lines.
        EXPECT_EQ(log.take(), (Calls{c.call, "focus"})) << c.name;
    }
    auto *slide = find<QPushButton>("editor.toolbar.addSlide");
    EXPECT_EQ(slide->text(), "Slide");
    window.click(slide);
    EXPECT_EQ(log.take(), (Calls{"addSlide", "focus"}));
    EXPECT_EQ(top->height(), 72);
}

TEST_F(ToolbarsTest, WithoutASelectedSlideOnlySlideAndThePresetSelectorWork)
{
    params.selectedSlideId = "";
    apply();
    for (const char *name :
         {"editor.tool.pointer", "editor.tool.text", "editor.tool.image", "editor.tool.circle",
          "editor.tool.square", "editor.tool.trio", "editor.tool.container", "editor.toolbar.undo",
          "editor.toolbar.redo"}) {
        auto *button = find<QToolButton>(name);
        EXPECT_FALSE(button->isEnabled()) << name;
        window.click(button);
    }
    // The clicks in the loop went to disabled buttons, so this one check covers all nine.
    EXPECT_EQ(log.take(), Calls{});
    EXPECT_TRUE(find("editor.toolbar.addSlide")->isEnabled());
    EXPECT_TRUE(find("editor.presetSelector.dropdown")->isEnabled());
}

TEST_F(ToolbarsTest, TheChosenToolIsPressedAndPressingItAgainKeepsIt)
{
    params.selectedTool = SlideEditorTool::square;
    apply();
    // Collects the pressed tools as a list, so a comparison with one name also proves that no
    // other tool is pressed.
    const auto pressed = [this] {
        std::vector<std::string> names;
        for (const char *tool :
             {"pointer", "text", "image", "circle", "square", "trio", "container"}) {
            const auto *button = find<QToolButton>((std::string("editor.tool.") + tool).c_str());
            if (button->isChecked())
                names.push_back(tool);
        }
        return names;
    };
    EXPECT_EQ(pressed(), (std::vector<std::string>{"square"}));
    // A checkable Qt button flips by itself when clicked, which would release the tool already
    // chosen; the bar has to hold to the state in its parameters. The press is still reported.
    window.click(find("editor.tool.square"));
    EXPECT_EQ(log.take(), (Calls{"tool square ---", "focus"}));
    EXPECT_EQ(pressed(), (std::vector<std::string>{"square"}));
    // Until the store answers, a click on another tool does not press it either.
    window.click(find("editor.tool.text"));
    EXPECT_EQ(pressed(), (std::vector<std::string>{"square"}));
}

TEST_F(ToolbarsTest, TheTrioStripNarrowsToOnePartOnceThenTogglesParts)
{
    // What the store would answer: the parts chosen become the parts shown.
    params.onToolSelected = [this](SlideEditorTool tool, TrioToolSelection parts) {
        log.add("tool " + std::string(valueName(tool)) + " " + partsOf(parts));
        params.selectedTool = tool;
        params.selectedTrioTool = parts;
        // Applying at once lets the next click start from the parts just chosen, which the
        // sequence below depends on.
        apply();
    };
    apply();
    window.click(find("editor.tool.trio"));
    EXPECT_EQ(under->partButton("actor")->toolTip(), "Insert Artist's name");
    EXPECT_EQ(under->partButton("headshot")->toolTip(), "Insert headshot");
    EXPECT_EQ(under->partButton("track")->toolTip(), "Insert Track name");
    EXPECT_EQ(under->partButton("actor")->size(), QSize(32, 32));
    // Drops the lines of the opening click, so the expected list begins with the first part
    // pressed.
    log.take();

    // From HAT the first press narrows to the actor, -A-. After that presses toggle: track on
    // gives -AT, actor off gives --T, track off gives ---.
    window.click(under->partButton("actor"));
    window.click(under->partButton("track"));
    window.click(under->partButton("actor"));
    window.click(under->partButton("track"));
    // Choosing the trio tool again turns all three on; a press now toggles its part off.
    window.click(find("editor.tool.trio"));
    // This strip has already narrowed once, so from HAT the press only takes the headshot away:
    // -AT, not H--.
    window.click(under->partButton("headshot"));
    EXPECT_EQ(log.take(), (Calls{"tool trio -A-", "tool trio -AT", "tool trio --T", "tool trio ---",
                                 "tool trio HAT", "focus", "tool trio -AT"}));
    EXPECT_FALSE(under->partButton("headshot")->isChecked());
    EXPECT_TRUE(under->partButton("actor")->isChecked());
    EXPECT_TRUE(under->partButton("track")->isChecked());

    // A new strip (a new visit of the editor) narrows again.
    SlideEditorUnderToolbar fresh;
    // These parameters go to the new strip alone, and the callback set next applies nothing, so
    // the bars in the window stay as they were. From HAT a track press must give --T, where a
    // strip that had already narrowed would give HA-.
    params.selectedTrioTool = {true, true, true};
    params.onToolSelected = [this](SlideEditorTool, TrioToolSelection parts) {
        log.add(partsOf(parts));
    };
    fresh.apply(params);
    fresh.partButton("track")->click();
    EXPECT_EQ(log.take(), (Calls{"--T"}));
}

TEST_F(ToolbarsTest, ThePresetSelectorListsThePresetsAndOffersCombiningWhenItCan)
{
    auto *dropdown = find<QComboBox>("editor.presetSelector.dropdown");
    ASSERT_NE(dropdown, nullptr);
    EXPECT_EQ(dropdown->size(), QSize(260, 24));
    // Two presets and the leading "Select Preset" entry, which sits at index 0 and stands for no
    // preset.
    ASSERT_EQ(dropdown->count(), 3);
    EXPECT_EQ(dropdown->itemText(0), "Select Preset");
    EXPECT_EQ(dropdown->itemText(1), "Opening night");
    EXPECT_EQ(dropdown->itemText(2), "Matinee");
    EXPECT_EQ(dropdown->currentText(), "Opening night");
    EXPECT_EQ(find("editor.presetSelector.combine"), nullptr);

    // Emits the signal directly, as if the user had picked the entry; the box's current index does
    // not move. Index 0 reports an empty id. The focus is given back before the preset is
    // reported, the other way round from the tool buttons, and the combine button below keeps the
    // same order.
    dropdown->activated(2);
    dropdown->activated(0);
    EXPECT_EQ(log.take(), (Calls{"focus", "preset p2", "focus", "preset "}));

    params.canCombinePreset = true;
    params.selectedPresetId = "p2";
    apply();
    // The dropdown found at the start is still used after an apply, so the selector has to update
    // it and not replace it.
    EXPECT_EQ(dropdown->currentText(), "Matinee");
    auto *combine = find<QPushButton>("editor.presetSelector.combine");
    ASSERT_NE(combine, nullptr);
    EXPECT_EQ(combine->text(), "Display combined with..");
    window.click(combine);
    EXPECT_EQ(log.take(), (Calls{"focus", "combine"}));

    // An empty id has to bring the box back to the entry at index 0.
    params.selectedPresetId = "";
    apply();
    EXPECT_EQ(dropdown->currentText(), "Select Preset");
}

TEST_F(ToolbarsTest, TheBottomBarActsWhenThePointerGoesDown)
{
    EXPECT_EQ(bottom->height(), 24);
    EXPECT_EQ(find<QLabel>("editor.zoom.percent")->text(), "95%");
    struct Case
    {
        const char *name;
        const char *tooltip;
        const char *call;
    };
    const Case cases[] = {
        {"editor.grid", "Show/Hide grid", "grid"},
        {"editor.zoom.in", "Zoom in", "zoomIn"},
        {"editor.zoom.out", "Zoom out", "zoomOut"},
        {"editor.zoom.fit", "Fit to window", "fit"},
    };
    for (const Case &c : cases) {
        QWidget *icon = find(c.name);
        ASSERT_NE(icon, nullptr) << c.name;
        EXPECT_EQ(icon->toolTip(), QLatin1String(c.tooltip));
        // Press and release are sent apart to show that the action runs on the press and that the
        // release adds nothing; a whole click could not tell the two apart.
        window.press(window.centreOf(icon));
        EXPECT_EQ(log.take(), (Calls{c.call, "focus"})) << c.name;
        window.release(window.centreOf(icon));
        EXPECT_EQ(log.take(), Calls{}) << c.name;
    }
    // The icon names what a press would bring: gridOn while the grid is hidden, gridOff once it
    // shows.
    EXPECT_EQ(find("editor.grid")->property("icon").toString(), "gridOn");
    params.showGrid = true;
    apply();
    EXPECT_EQ(find("editor.grid")->property("icon").toString(), "gridOff");
    // 100 wide at the right end.
    const QWidget *fit = find("editor.zoom.fit");
    // QRect's right() is the last column inside the rectangle, left + width - 1, so 1 is added to
    // get the edge. In a bar 1920 wide the icon's last column is 1819, and 1920 - 1820 = 100.
    EXPECT_EQ(bottom->width() - (fit->geometry().right() + 1), 100);
}

// The bars on the real store: the callbacks dispatch what the editor's view model dispatches and
// every change is applied again.
// The bars as the program themes them: the focus ring is the style's.
class ThemedToolbarsTest : public ToolbarsTest
{
protected:
    // Runs before the inherited setup builds the bars, so they are made with the theme already in
    // place.
    static void SetUpTestSuite() { theme::applyTheme(*qApp); }
};

// Tab goes along the top bar's buttons in their order and on to the trio strip's, each showing its
// ring at 3:1 against how it looks without; Space presses the one holding the focus. The strip's
// parts are passed over while another tool keeps the strip out of sight.
TEST_F(ThemedToolbarsTest, TabGoesAlongTheButtonsEachShowingItsRingAndSpacePressesThem)
{
    params.selectedTool = SlideEditorTool::trio;
    apply();
    const char *const order[] = {
        "editor.toolbar.addSlide", "editor.tool.pointer",   "editor.tool.text",
        "editor.tool.image",       "editor.tool.circle",    "editor.tool.square",
        "editor.tool.trio",        "editor.tool.container", "editor.toolbar.undo",
        "editor.toolbar.redo",
    };
    std::vector<QWidget *> buttons;
    std::vector<QImage> plain;
    for (const char *name : order) {
        buttons.push_back(find(name));
        ASSERT_NE(buttons.back(), nullptr) << name;
        // Taken before the tabbing starts, as the picture that the button with its ring is later
        // compared with.
        plain.push_back(buttons.back()->grab().toImage());
    }
    for (const char *part : {"headshot", "actor", "track"}) {
        buttons.push_back(under->partButton(part));
        plain.push_back(buttons.back()->grab().toImage());
    }
    // The application may have no focus widget yet; the first Tab then goes to the window itself.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.widget(),
                    Qt::Key_Tab);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE(buttons[i]->objectName().toStdString());
        // Where the window starts its focus, and the preset selector's controls between the top
        // bar and the strip, are passed on the way.
        for (int skipped = 0; QApplication::focusWidget() != buttons[i] && skipped < 20; ++skipped)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // The search above gives up after 20 Tabs, so a button that cannot be reached fails here
        // instead of looping for ever.
        ASSERT_EQ(QApplication::focusWidget(), buttons[i]);
        EXPECT_GE(testing::strongestChange(plain[i], buttons[i]->grab().toImage(), plain[i].rect()),
                  theme::kControlContrast);
        // No Tab follows the last button, so the focus stays on the track part for the Space
        // below.
        if (i + 1 < buttons.size())
            QTest::keyClick(buttons[i], Qt::Key_Tab);
    }
    log.take();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), under->partButton("headshot"));
    // The callback applies nothing, so this press starts from the same parts as the one before it
    // and gives H--, not H-T. The focus also stayed in the strip after the first Space, which is
    // what lets Shift+Tab walk on from there.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(log.take(), (Calls{"tool trio --T", "tool trio H--"}));
    // Redo and the preset selector's controls lie between the strip and undo, so the number of
    // steps is not fixed; the check after the loop catches a miss.
    for (int back = 0; back < 8 && QApplication::focusWidget() != find("editor.toolbar.undo");
         ++back)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), find("editor.toolbar.undo"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(log.take(), (Calls{"undo", "focus"}));

    params.selectedTool = SlideEditorTool::pointer;
    apply();
    // The walk starts at undo, a little ahead of where the strip's turn would come, and forty Tabs
    // are far more than the thirteen buttons gathered above.
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_FALSE(under->isAncestorOf(QApplication::focusWidget())) << i;
    }
}

// Holds the top and bottom bars on a store with a fake clock and scripted preset dialogs.
// Dispatches may leave work pending, so tests call drive after a dispatch or a click and before
// they look at the bars.
class ToolbarsOnStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppStoreServices services;
        services.clock = &clock;
        services.presetDialogs = &presetDialogs;
        app = makeAppStore(std::move(services));
        // The focus callbacks do nothing, as the tests here look only at zoom and presets.
        top = window.add(new SlideEditorTopToolbar([] {}), 1, Qt::AlignTop);
        bottom = window.add(new SlideEditorBottomToolbar([] {}), 1, Qt::AlignTop);
        subscription = app.store->subscribe([this](const AppStatePtr &) { apply(); });
        // Does not wait for a change: the bars get their first parameters before the window is
        // shown.
        apply();
        window.show();
    }

    Store &store() { return *app.store; }

    // Builds a new parameter object from the current state each time. Only the zoom and preset
    // values and their callbacks are filled in, so tests here keep to those controls.
    void apply()
    {
        const AppState &state = *store().state();
        SlideEditorToolbarViewModel p;
        p.selectedPresetId = state.configEditorState->selectedPresetId;
        for (const auto &entry : state.showState->presets)
            p.presets.push_back(*entry.value);
        p.zoomPercent = state.editorState->zoomPercent;
        // Combining needs a second preset and a selected one that is in the show, so an empty or
        // outdated id does not offer it.
        p.canCombinePreset =
            p.presets.size() > 1 && state.showState->presets.contains(p.selectedPresetId);
        // Reads the zoom when pressed, not when applied, so presses in a row each start from the
        // latest value. It asks for a plain 10 more; bringing that to a multiple of ten and into
        // range is left to the store.
        p.onZoomIn = [this] {
            store().dispatch(SetZoomPercent{store().state()->editorState->zoomPercent + 10, true});
        };
        p.onZoomOut = [this] {
            store().dispatch(SetZoomPercent{store().state()->editorState->zoomPercent - 10, true});
        };
        p.onPresetSelected = [this](const std::string &id) { store().dispatch(SelectPreset{id}); };
        p.onCombinePresets = [this] { store().dispatch(showPresetCombinerDialog(ViewContext{})); };
        top->apply(p);
        bottom->apply(p);
    }

    // Drains events while tasks are pending, for at most 50 rounds so that a stuck task cannot
    // hang the test, and once more so that the last change reaches the bars. Tasks still pending
    // after that raise no failure here; the checks that follow have to show it.
    void drive()
    {
        for (int i = 0; i < 50 && store().tasks().pendingCount() > 0; ++i)
            testing::drainEvents();
        testing::drainEvents();
    }

    QString zoomShown() const { return window.find<QLabel>("editor.zoom.percent")->text(); }

    // Members are destroyed in reverse order, so the clock and the dialogs, which the store was
    // given by pointer, have to be declared before it.
    testing::FakeClock clock;
    testing::ScriptedPresetDialogs presetDialogs;
    AppStore app;
    testing::WidgetWindow window{QSize(1920, 300)};
    SlideEditorTopToolbar *top = nullptr;
    SlideEditorBottomToolbar *bottom = nullptr;
    // Declared last and so destroyed first: no state change can call apply while the window and
    // its bars are being taken down.
    Subscription subscription;
};

TEST_F(ToolbarsOnStoreTest, ZoomStepsToMultiplesOfTenWithinTenToThreeHundred)
{
    struct Case
    {
        std::int64_t from;
        const char *icon;
        const char *shown;
    };
    // From 95 the callbacks ask for 105 and 100 is shown, or for 85 and 90 is shown. From 300 the
    // request is 310 and from 10 it is 0, and both ends hold. From 100 the step is a whole 10.
    const Case cases[] = {
        {95, "editor.zoom.in", "100%"},  {95, "editor.zoom.out", "90%"},
        {300, "editor.zoom.in", "300%"}, {10, "editor.zoom.out", "10%"},
        {100, "editor.zoom.in", "110%"},
    };
    for (const Case &c : cases) {
        // Each case sets its own start, with false where the bar's callbacks pass true, so no case
        // depends on the one before.
        store().dispatch(SetZoomPercent{c.from, false});
        drive();
        window.press(window.centreOf(window.find(QLatin1String(c.icon))));
        window.release(window.centreOf(window.find(QLatin1String(c.icon))));
        drive();
        EXPECT_EQ(zoomShown(), QLatin1String(c.shown)) << c.from << " " << c.icon;
    }
}

TEST_F(ToolbarsOnStoreTest, ChoosingAPresetSelectsItAndCombiningOpensTheCombiner)
{
    PresetModel matinee = preset("matinee", "Matinee");
    store().dispatch(AddNewPreset{matinee});
    // Selects the built-in preset first, so that choosing Matinee below is a real change.
    store().dispatch(SelectPreset{std::string(kBuiltInPresetUid)});
    drive();
    auto *dropdown = window.find<QComboBox>("editor.presetSelector.dropdown");
    // The "Select Preset" entry, the built-in preset and Matinee.
    ASSERT_EQ(dropdown->count(), 3);
    EXPECT_EQ(dropdown->currentText(), "Default");

    // Looked up by its text, so the test does not depend on the order of the presets.
    dropdown->activated(dropdown->findText("Matinee"));
    drive();
    EXPECT_EQ(store().state()->configEditorState->selectedPresetId, "matinee");
    EXPECT_EQ(dropdown->currentText(), "Matinee");

    // The button is there because the show holds two presets and the selected one is among them.
    auto *combine = window.find<QPushButton>("editor.presetSelector.combine");
    ASSERT_NE(combine, nullptr);
    window.click(combine);
    drive();
    ASSERT_EQ(presetDialogs.calls.size(), 1u);
    EXPECT_EQ(presetDialogs.calls[0].dialog, "combinePresets");
    // The dialog is given the name of the preset chosen above, not of the built-in one selected at
    // the start.
    EXPECT_EQ(presetDialogs.calls[0].name, "Matinee");
}

} // namespace
} // namespace tavrel
