/*
 * Checks both directions between the cast changes page and the store: clicks and keys must end up
 * in the app state, and the state must show again in the widgets. A test first dispatches tracks
 * and presets, then opens the screen, acts on it as a user would, and compares the state with what
 * the rows, fields and drop-downs show. Adding a preset selects it, so the one to be edited,
 * "base", is added last. Answers for dialogs are queued before the click that asks for them, and
 * settle() waits afterwards until the store's tasks are done.
 */
#include "app/containers/show_setup_container.h"
#include "app/controls/property_field.h"
#include "app/effects/app_store.h"
#include "app/screens/ShowSetup/cast_change_setup_page.h"
#include "app/screens/ShowSetup/hover_action_list_tile.h"
#include "app/screens/ShowSetup/small_icon_button.h"
#include "app/store/config_editor/config_editor_actions.h"
#include "app/store/nav/nav_actions.h"
#include "app/store/selectors/cast_change_selectors.h"
#include "app/store/show/show_actions.h"
#include "core/controls/cast_change_details.h"
#include "core/controls/color_tag.h"
#include "core/controls/overlay.h"
#include "core/theme/theme.h"
#include "setup_screens_test_support.h"
#include "support/fake_clock.h"
#include "support/scripted_preset_dialogs.h"
#include "support/scripted_services.h"
#include "support/wait_until.h"
#include "support/whole_text.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tavrel::testing {
namespace {

// A new store's show already contains this preset, so a test that adds one preset has two in its
// list.
const std::string kBuiltIn{kBuiltInPresetUid};

// The setup screen on the real store, on the cast changes page of a show with three artists,
// tracks t1..tN and presets of its own, the last one added selected, in a 1366 by 768 window.
// The preset dialogs are scripted.
class CastChangePageTest : public ::testing::Test
{
protected:
    // The labels' line breaks are measured in the program's own fonts, not the machine's.
    static void SetUpTestSuite() { theme::applyTheme(*qApp); }

    // The services must be complete before makeAppStore takes them. They hold pointers to the
    // fixture's clock and dialogs, so those have to outlive the store.
    void SetUp() override
    {
        // The sidebar, the list and the 500-wide assignment card need a laptop's width.
        window.widget()->resize(1366, 768);
        AppStoreServices services;
        services.clock = &clock;
        scripted.install(services);
        services.presetDialogs = &presetDialogs;
        m_app = makeAppStore(std::move(services));
        // Set before a screen exists, so that open() shows the cast changes page straight away.
        store().dispatch(SetShowSetupPage{ShowSetupPage::presets});
        std::int64_t index = 0;
        for (const auto &[uid, name] : std::vector<std::pair<std::string, std::string>>{
                 {"ann", "Ann Archer"}, {"ben", "Ben Bryant"}, {"cy", "Cy Cole"}}) {
            ActorModel actor;
            actor.ref = ActorRef{uid};
            actor.name = name;
            // The index counts up from 0, so the artists stand in the order in which they are
            // written here.
            store().dispatch(AddNewActor{actor, index++});
        }
    }
    // The screen holds a reference to the store, so it goes first. Deleting it is harmless in a
    // test that never called open(), as the pointer is null then.
    void TearDown() override
    {
        delete m_screen;
        m_app.store.reset();
    }

    Store &store() { return *m_app.store; }
    // Reads the store's present state on each call. Call it again after a dispatch instead of
    // keeping the reference.
    const AppState &state() { return *m_app.store->state(); }

    // Tracks are numbered from 1 but placed from 0: t1, shown as "Role t1", is at index 0.
    void addTracks(int count)
    {
        for (int i = 1; i <= count; ++i) {
            const std::string uid = "t" + std::to_string(i);
            store().dispatch(
                AddNewTrack{TrackModel{TrackRef{uid}, "Role " + uid, "Role " + uid}, i - 1});
        }
    }
    // The name is made from the uid, so "cover" appears on screen as "cover night". Each pair is a
    // track and an actor uid; the uid may also be one of the special values for cut, unassigned or
    // blank.
    void addPreset(std::string uid, std::vector<std::pair<std::string, std::string>> cast)
    {
        PresetModel preset;
        preset.uid = uid;
        preset.name = uid + " night";
        for (auto &[track, actor] : cast)
            preset.castChange.assignments.insert(TrackRef{track}, ActorRef{actor});
        store().dispatch(AddNewPreset{preset});
    }
    void open()
    {
        m_screen = window.add(new ShowSetupContainer(store()), 1);
        window.show();
    }
    // Waits for the store first and drains events second, so that the changes made by finished
    // tasks have reached the widgets before a test reads them.
    void settle()
    {
        ASSERT_TRUE(waitUntil([this] { return store().tasks().pendingCount() == 0; }));
        drainEvents();
    }
    const PresetModel &presetOf(const std::string &uid)
    {
        return state().showState->presets.at(uid);
    }
    CastChangeDetails *editor() const { return window.find<CastChangeDetails>("setup.castChange"); }
    HoverActionListTile *presetRow(const std::string &uid) const
    {
        return window.find<HoverActionListTile>(QString::fromStdString("setup.presets.row." + uid));
    }
    // The row's action button, shown while the pointer is over the row.
    SmallIconButton *rowAction(const std::string &uid, const char *action) const
    {
        // The pointer must be over the row before the button is looked up. Moving on to another
        // row hides it again, so use one button before fetching the next.
        window.moveOver(presetRow(uid));
        return window.find<SmallIconButton>(
            QString::fromStdString("setup.presets.row." + uid + "." + action));
    }

    // Chooses an entry of a nesting row's drop-down from its popup.
    void chooseInNestingRow(int row, const QString &name)
    {
        auto *combo = window.find<QComboBox>(QString("presetNesting.row.%1.selector").arg(row));
        ASSERT_TRUE(combo) << row;
        window.click(combo);
        QAbstractItemView *view = combo->view();
        // The keys below would be lost if they were sent before the popup is open.
        ASSERT_TRUE(waitUntil([view] { return view->isVisible(); }));
        const int index = combo->findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        // Keys, as the popup ignores a release that comes soon after the press that opened it.
        QTest::keyClick(view, Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(view, Qt::Key_Down);
        ASSERT_EQ(view->currentIndex().row(), index);
        QTest::keyClick(view, Qt::Key_Return);
        drainEvents();
    }
    // The order matters to the tests: it is the order in which the presets are combined.
    std::vector<std::string> nestedUids() const
    {
        return m_app.store->state()->configEditorState->nestedPresets;
    }

    // Declared before the scripted services, which are constructed from it; members are
    // initialised in the order of their declaration.
    FakeClock clock;
    ScriptedServices scripted{clock};
    ScriptedPresetDialogs presetDialogs;
    TestWindow window;

private:
    AppStore m_app;
    QWidget *m_screen = nullptr;
};

TEST_F(CastChangePageTest, AnEmptyPresetNameIsStoredAsUntitled)
{
    addTracks(2);
    addPreset("base", {});
    open();

    // Created without a name.
    presetDialogs.queueNewPreset(AddNewPresetDialogResult{""});
    window.click(window.find("setup.presets.new"));
    settle();
    // The new preset's uid is not known to the test, so it is read from the selection, which moves
    // to a preset when it is created.
    const std::string created = state().configEditorState->selectedPresetId;
    ASSERT_NE(created, "base");
    EXPECT_EQ(presetOf(created).name, "Untitled");
    EXPECT_EQ(presetRow(created)->title(), "Untitled");

    // Renamed to nothing: the stored name shows again in the field, also though it was the name
    // before the edit.
    auto *name = window.find<PropertyField>("setup.presets.name");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), "Untitled");
    window.click(name->input());
    window.key(Qt::Key_A, Qt::ControlModifier);
    window.key(Qt::Key_Backspace);
    EXPECT_EQ(name->text(), "");
    // Clicking into another field takes the focus from the name and so commits the empty text.
    window.click(window.find<PropertyField>("setup.presets.detailsText")->input());
    settle();
    EXPECT_EQ(presetOf(created).name, "Untitled");
    EXPECT_EQ(name->text(), "Untitled");
}

TEST_F(CastChangePageTest, TheBuiltInPresetCanBeCopiedButNotDeleted)
{
    addPreset("base", {});
    open();
    SmallIconButton *remove = rowAction(kBuiltIn, "delete");
    ASSERT_TRUE(remove);
    EXPECT_FALSE(remove->isEnabled());
    window.click(remove);
    settle();
    // The click on the disabled button must not even lead to a confirmation dialog, so no dialog
    // call may have been recorded.
    EXPECT_TRUE(presetDialogs.calls.empty());
    EXPECT_TRUE(state().showState->presets.contains(kBuiltIn));

    EXPECT_TRUE(rowAction("base", "delete")->isEnabled());
    window.click(rowAction(kBuiltIn, "copy"));
    settle();
    // Three presets: the built-in one, "base" and the copy. The copy comes last, at index 2, and
    // its name is that of the original with " Copy" after it.
    ASSERT_EQ(state().showState->presets.size(), 3u);
    EXPECT_EQ(state().showState->presets.valueAt(2).name, "Default Copy");
}

TEST_F(CastChangePageTest, TheFallbackInItsCardShowsAllItsWrappedLines)
{
    // With no artists left there is nobody to assign, and the editor shows its fallback text in
    // place of the rows.
    for (const char *uid : {"ann", "ben", "cy"})
        store().dispatch(RemoveActor{ActorRef{uid}});
    addPreset("base", {});
    open();
    settle();
    auto *fallback = window.find<QLabel>("setup.castChange.fallback");
    ASSERT_TRUE(fallback);
    ASSERT_TRUE(fallback->isVisible());
    const int needed = fallback->heightForWidth(fallback->width());
    // Makes sure that the text really wraps at this width. On a single line the height check below
    // would pass without testing anything.
    ASSERT_GT(needed, fallback->fontMetrics().lineSpacing());
    EXPECT_GE(fallback->height(), needed);
}

TEST_F(CastChangePageTest, WithoutASelectedPresetOnlyTheListShows)
{
    addTracks(1);
    addPreset("base", {});
    open();
    ASSERT_TRUE(window.find("setup.presets.details"));
    presetDialogs.queueConfirmation(true);
    window.click(rowAction("base", "delete"));
    settle();
    // Deleting the selected preset leaves the selection empty instead of moving it to a neighbour,
    // and that hides the details.
    EXPECT_EQ(state().configEditorState->selectedPresetId, "");
    EXPECT_FALSE(window.find("setup.presets.details"));
    EXPECT_TRUE(window.find("setup.presets.rows"));

    window.click(presetRow(kBuiltIn));
    EXPECT_EQ(state().configEditorState->selectedPresetId, kBuiltIn);
    EXPECT_TRUE(window.find("setup.presets.details"));
    EXPECT_TRUE(presetRow(kBuiltIn)->isSelected());
}

TEST_F(CastChangePageTest, ANestedAssignmentShowsItsSourceLocksTheRowAndIsWhatTheSlidesDraw)
{
    addTracks(4);
    // The casts are chosen to overlap: "cover" and "quiet" both name t1, each of them overrides
    // "base" on one other track, and t4 is named by "cover" alone, with a blank actor.
    addPreset("quiet", {{"t1", "UNASSIGNED"}, {"t3", "ann"}});
    addPreset("cover", {{"t1", "ben"}, {"t2", "CUT"}, {"t4", ""}});
    addPreset("base", {{"t1", "ann"}, {"t2", "cy"}, {"t3", "cy"}});
    open();
    store().dispatch(SetNestedPresets{{presetOf("cover"), presetOf("quiet")}});
    drainEvents();
    ASSERT_EQ(state().configEditorState->nestedPresets,
              (std::vector<std::string>{"cover", "quiet"}));

    struct Row
    {
        const char *track;
        QString shown;
        const char *source;
    };
    // The later "quiet" does not undo Ben on t1, because its entry there is UNASSIGNED. On t3 it
    // does replace Cy with Ann. The blank entry on t4 shows as "Select" but still counts as coming
    // from "cover".
    const Row rows[] = {
        {"t1", "Ben Bryant", "cover night"},
        {"t2", "Track Cut", "cover night"},
        {"t3", "Ann Archer", "quiet night"},
        {"t4", "Select", "cover night"},
    };
    const CastChangeModel drawn = selectDisplayedCastChange(state());
    for (const Row &row : rows) {
        SCOPED_TRACE(row.track);
        SearchDropdown *dropdown = editor()->dropdownOf(row.track);
        ASSERT_TRUE(dropdown);
        // No selected item means that the drop-down shows its "Select" prompt, so that text stands
        // in for the missing item.
        const auto &item = dropdown->selectedItem();
        EXPECT_EQ(item ? item->searchText : QStringLiteral("Select"), row.shown);
        // The page and the slides agree on every track.
        const std::optional<ActorRef> actor = drawn.actorAt(TrackRef{row.track});
        ASSERT_TRUE(actor);
        if (item)
            EXPECT_EQ(item->value.toString().toStdString(), actor->uid);
        else
            EXPECT_TRUE(actor->isBlank());

        auto *merge = window.find(QString("setup.castChange.row.%1.merge").arg(row.track));
        ASSERT_TRUE(merge);
        EXPECT_EQ(merge->toolTip(), row.source);
        EXPECT_FALSE(dropdown->isEnabled());
        window.click(dropdown);
        EXPECT_FALSE(dropdown->isOpen());
    }
    // Combining presets changes what is displayed and not what is stored: "base" must still have
    // the cast it was added with.
    EXPECT_EQ(presetOf("base").castChange, (CastChangeModel{{{TrackRef{"t1"}, ActorRef{"ann"}},
                                                             {TrackRef{"t2"}, ActorRef{"cy"}},
                                                             {TrackRef{"t3"}, ActorRef{"cy"}}}}));

    // Without the combination the preset's own assignments are editable again.
    store().dispatch(SetNestedPresets{{}});
    drainEvents();
    EXPECT_EQ(editor()->dropdownOf("t1")->selectedItem()->searchText, "Ann Archer");
    EXPECT_TRUE(editor()->dropdownOf("t1")->isEnabled());
    EXPECT_FALSE(window.find("setup.castChange.row.t1.merge"));
}

TEST_F(CastChangePageTest, NestingRowsAddPresetsOnceAndRemoveThem)
{
    addPreset("cover", {});
    addPreset("quiet", {});
    addPreset("base", {});
    open();
    using Uids = std::vector<std::string>;
    auto *first = window.find<QLabel>("presetNesting.row.0.label");
    EXPECT_EQ(first->text(), "Display combined with..");
    // Never cut at the page's width.
    EXPECT_TRUE(showsWholeText(first));

    chooseInNestingRow(0, "cover night");
    EXPECT_EQ(nestedUids(), (Uids{"cover"}));
    EXPECT_EQ(window.find<QLabel>("presetNesting.row.1.label")->text(), "Then with..");

    // Choosing a combined preset again changes nothing; another one is added after it.
    chooseInNestingRow(0, "cover night");
    EXPECT_EQ(nestedUids(), (Uids{"cover"}));
    // Row 0 already holds "cover". Choosing another preset there does not replace it but adds the
    // new one behind it, so "cover" stays in row 0 and "quiet" gets row 1.
    chooseInNestingRow(0, "quiet night");
    EXPECT_EQ(nestedUids(), (Uids{"cover", "quiet"}));
    EXPECT_EQ(window.find<QComboBox>("presetNesting.row.0.selector")->currentText(), "cover night");
    // A preset combined already, chosen in another's row: refused, and the row says so.
    chooseInNestingRow(0, "quiet night");
    EXPECT_EQ(nestedUids(), (Uids{"cover", "quiet"}));
    EXPECT_EQ(window.find<QComboBox>("presetNesting.row.0.selector")->currentText(), "cover night");
    EXPECT_EQ(window.find<QComboBox>("presetNesting.row.1.selector")->currentText(), "quiet night");

    // Removing the first row must take out "cover" alone and leave the preset after it in place.
    window.click(window.find("presetNesting.row.0.remove"));
    drainEvents();
    EXPECT_EQ(nestedUids(), (Uids{"quiet"}));
}

TEST_F(CastChangePageTest, TheColourTagAndTheDetailsShowInThePresetsRow)
{
    addPreset("base", {});
    open();
    EXPECT_FALSE(presetRow("base")->leading()) << "no tag, no dot";
    EXPECT_FALSE(presetRow("base")->subtitle()) << "no details, one line";

    // The number in the chit's name is the index stored in the preset, and the same index picks
    // the dot's colour from PresetModel::colorTags(). Clearing the tag stores -1.
    window.click(window.find("colorTagSelector.chit.3"));
    EXPECT_EQ(presetOf("base").colorTagIndex, 3);
    auto *dot = qobject_cast<ColorTag *>(presetRow("base")->leading());
    ASSERT_TRUE(dot);
    EXPECT_EQ(dot->color(), QColor::fromRgba(PresetModel::colorTags()[3].toColor()));

    window.click(window.find("colorTagSelector.clear"));
    EXPECT_EQ(presetOf("base").colorTagIndex, -1);
    EXPECT_FALSE(presetRow("base")->leading());

    auto *details = window.find<PropertyField>("setup.presets.detailsText");
    window.click(details->input());
    window.type("Tuesdays");
    EXPECT_EQ(presetOf("base").details, "") << "nothing is reported per keystroke";
    // Moving the focus to another field commits the text. Until then the preset keeps its empty
    // details.
    window.click(window.find<PropertyField>("setup.presets.name")->input());
    EXPECT_EQ(presetOf("base").details, "Tuesdays");
    EXPECT_EQ(presetRow("base")->subtitle(), QStringLiteral("Tuesdays"));
}

TEST_F(CastChangePageTest, TypingPartOfANameThenEnterAssignsThatArtist)
{
    addTracks(3);
    addPreset("base", {{"t2", "ann"}});
    open();
    SearchDropdown *dropdown = editor()->dropdownOf("t2");
    EXPECT_EQ(dropdown->selectedItem()->searchText, "Ann Archer");
    window.click(dropdown);
    ASSERT_TRUE(dropdown->isOpen());
    // Among the three artists just "Cy Cole" contains "co", so Return has one clear match to take.
    window.type("co");
    window.key(Qt::Key_Return);
    EXPECT_FALSE(dropdown->isOpen());
    EXPECT_EQ(presetOf("base").castChange.actorAt(TrackRef{"t2"}), ActorRef{"cy"});
    // The same widget must still serve the track after the assignment, so the editor updates its
    // rows and does not build them again.
    EXPECT_EQ(editor()->dropdownOf("t2"), dropdown);
    EXPECT_EQ(dropdown->selectedItem()->searchText, "Cy Cole");

    window.click(editor()->dropdownOf("t3"));
    // "Track Cut" is an entry of the list like the artists, so it can be found by typing too, but
    // it is stored as a cut and not as an actor's assignment.
    window.type("track");
    window.key(Qt::Key_Return);
    EXPECT_TRUE(presetOf("base").castChange.isCut(TrackRef{"t3"}));
    EXPECT_EQ(editor()->dropdownOf("t3")->selectedItem()->searchText, "Track Cut");
}

TEST_F(CastChangePageTest, TheLastRowsPanelStaysInsideA1366WideWindow)
{
    // Fourteen tracks make the editor taller than the window, so the last row has to be scrolled
    // into view first.
    addTracks(14);
    addPreset("base", {});
    open();
    auto *column = window.find<QScrollArea>("setup.presets.details");
    ASSERT_TRUE(column);
    SearchDropdown *last = editor()->dropdownOf("t14");
    column->ensureWidgetVisible(last);
    drainEvents();
    // The space under the editor lets the last row scroll up into the window.
    EXPECT_LE(last->mapTo(window.widget(), QPoint(0, last->height())).y(), 768);
    window.click(last);
    ASSERT_TRUE(last->isOpen());
    // The open panel's rectangle in window coordinates. It has to fit into the window as a whole,
    // as a panel opening downwards from the lowest row could otherwise run past the bottom edge.
    const QRect panel(last->content()->mapTo(window.widget(), QPoint()), last->content()->size());
    EXPECT_TRUE(QRect(0, 0, 1366, 768).contains(panel))
        << panel.x() << "," << panel.y() << " " << panel.width() << "x" << panel.height();
    window.key(Qt::Key_Escape);
    EXPECT_FALSE(last->isOpen());
}

} // namespace
} // namespace tavrel::testing
