/*
 * Drives the cast change editor as a user sees it, in a real window. The fixture fills one set of
 * inputs; a test changes them, applies them to the editor and then reads the dropdowns, headings
 * and merge marks back by track uid or object name. Assignments are built by combining a selected
 * preset with nested ones, and choices come back through the callback, which the fixture records
 * as text. One test also paints the window and measures the contrast of the text.
 */
#include "core/controls/cast_change_details.h"
#include "core/theme/contrast.h"
#include "core/theme/theme.h"
#include "support/painted_contrast.h"
#include "support/preset_fixtures.h"
#include "support/shown_tool_tip.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tavrel {
namespace {

using Texts = std::vector<std::string>;

// A row holds either a track or a divider: here the track pointer is set and the divider left
// empty, and trackDivider does the reverse. Both titles get the same text, so a test does not
// depend on which one is shown.
TrackOrDividerViewModel trackRow(std::string uid, std::string internalTitle)
{
    TrackModel track;
    track.ref = TrackRef{uid};
    track.internalTitle = internalTitle;
    track.title = internalTitle;
    return {TrackOrDividerViewModelType::track, std::make_shared<const TrackModel>(track),
            std::nullopt};
}

TrackOrDividerViewModel trackDivider(std::string uid, std::string title)
{
    return {TrackOrDividerViewModelType::divider, nullptr,
            TrackIndexDivider{std::move(uid), std::move(title)}};
}

// The editor shown in a window, with artists Ann and Ben under the separator "Leads" and the
// artist Cy after "Ensemble".
class CastChangeDetailsTest : public ::testing::Test
{
protected:
    // Prepares the inputs without applying them, so that a test can still change them before
    // show(). The window is the editor's parent and deletes it, which is why the editor is held as
    // a plain pointer.
    CastChangeDetailsTest()
    {
        window.resize(520, 400);
        editor = new CastChangeDetails(QStringLiteral("castChange"), &window);
        editor->setGeometry(0, 0, 500, 400);
        auto actors = std::make_shared<OrderedMap<ActorRef, ActorModel>>();
        const auto addActor = [&](std::string uid, std::string name) {
            ActorModel actor;
            actor.ref = ActorRef{uid};
            actor.name = name;
            // Each artist goes into both the map by ref and the ordered list of view models;
            // dividers go into the list alone. The two must name the same artists for an assigned
            // uid to match an option.
            actors->insert(actor.ref, actor);
            inputs.actorViewModels.push_back({ActorOrDividerViewModelType::actor,
                                              std::make_shared<const ActorModel>(actor),
                                              std::nullopt});
        };
        const auto addDivider = [&](std::string uid, std::string title) {
            inputs.actorViewModels.push_back(
                {ActorOrDividerViewModelType::divider, nullptr, ActorIndexDivider{uid, title}});
        };
        addDivider("lead", "Leads");
        addActor("ann", "Ann Archer");
        addActor("ben", "Ben Bryant");
        addDivider("ens", "Ensemble");
        addActor("cy", "Cy Cole");
        inputs.actors = actors;
        inputs.trackViewModels = {trackRow("t1", "Fiona"), trackDivider("act2", "Act Two"),
                                  trackRow("t2", "Shrek"), trackRow("t3", "Donkey")};
        inputs.onAssignmentChanged = [this](const TrackRef &track, const ActorRef &actor) {
            // A choice of Cy for track t2 is recorded as "t2=cy".
            calls.push_back(track.uid + "=" + actor.uid);
        };
    }

    // Can be called again to apply changed inputs to a window that is already open. The ASSERT
    // leaves only this method when it fails, not the test that called it.
    void show()
    {
        editor->apply(inputs);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // What a closed dropdown shows: the chosen item's search text, or "Select" for the hint.
    QString shownIn(const std::string &track) const
    {
        // A null dropdown means the uid has no row of its own, as with a divider or a removed
        // track; this is kept apart from a row that shows only its hint.
        const SearchDropdown *dropdown = editor->dropdownOf(track);
        if (!dropdown)
            return "(no row)";
        return dropdown->selectedItem() ? dropdown->selectedItem()->searchText : "Select";
    }

    QWidget window;
    CastChangeDetails *editor = nullptr;
    CastChangeDetailsInputs inputs;
    Texts calls;
};

TEST_F(CastChangeDetailsTest, ShowsTheFallbackOnlyWithNeitherTracksNorArtists)
{
    struct Case
    {
        const char *name;
        bool tracks;
        bool artists;
        bool fallback;
        // Counts the visible dropdowns of t1, t2 and t3; the divider act2 has none and does not
        // add to it.
        std::size_t rows;
    };
    const Case cases[] = {
        {"neither", false, false, true, 0},
        {"tracks only", true, false, false, 3},
        {"artists only", false, true, false, 0},
    };
    const CastChangeDetailsInputs full = inputs;
    // The window has to be open first, because isVisible() is false for a child of a hidden window
    // whatever the editor decided.
    show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the full inputs again, so that what one case clears does not carry
        // over to the next.
        CastChangeDetailsInputs next = full;
        if (!c.tracks)
            next.trackViewModels.clear();
        if (!c.artists)
            next.actorViewModels.clear();
        editor->apply(next);
        auto *fallback = editor->findChild<QLabel *>("castChange.fallback");
        ASSERT_TRUE(fallback);
        EXPECT_EQ(fallback->isVisible(), c.fallback);
        EXPECT_EQ(fallback->text(), "Tracks and Artists you create will appear here ready to be "
                                    "assigned to eachother.");
        std::size_t rows = 0;
        // A missing dropdown and a hidden one both add 0, so the check does not depend on whether
        // the editor removes its rows or hides them.
        for (const char *track : {"t1", "t2", "t3"})
            rows += editor->dropdownOf(track) && editor->dropdownOf(track)->isVisible();
        EXPECT_EQ(rows, c.rows);
    }

    // Tracks without artists: only the two special options.
    std::vector<SearchDropdownItem> options = CastChangeDetails::buildOptions({}, *editor);
    ASSERT_EQ(options.size(), 2u);
    EXPECT_EQ(options[0].searchText, "Unassigned");
    EXPECT_EQ(options[0].value, "UNASSIGNED");
    EXPECT_EQ(options[1].searchText, "Track Cut");
    EXPECT_EQ(options[1].value, "CUT");
}

// Each option is written as value, "!" if it cannot be chosen, ":" and search text, so the heading
// "Leads" becomes "lead!:". Filtering by "e" then keeps indices 0, 3, 4 and 6: Unassigned, Ann
// Archer, Ben Bryant and Cy Cole. Index 1, Track Cut, has no "e", and 2 and 5 are the headings.
TEST_F(CastChangeDetailsTest, OptionsAreTheSpecialOnesThenTheArtistsUnderUnselectableHeadings)
{
    const std::vector<SearchDropdownItem> options =
        CastChangeDetails::buildOptions(inputs.actorViewModels, window);
    Texts shown;
    for (const SearchDropdownItem &item : options)
        shown.push_back(item.value.toString().toStdString() + (item.selectable ? "" : "!") + ":" +
                        item.searchText.toStdString());
    EXPECT_EQ(shown, (Texts{"UNASSIGNED:Unassigned", "CUT:Track Cut", "lead!:", "ann:Ann Archer",
                            "ben:Ben Bryant", "ens!:", "cy:Cy Cole"}));
    // Headings have no search text, so any typed filter hides them.
    EXPECT_EQ(SearchDropdownContent::filterItems("e", options), (std::vector<int>{0, 3, 4, 6}));
}

TEST_F(CastChangeDetailsTest, EachRowShowsItsCombinedValue)
{
    // An entry with a blank artist is not the same as no entry: the blank one shows the hint,
    // while a track left out of the preset, like t1 further down, shows "Unassigned".
    PresetModel selected = presetWithCast("base", {{"t1", "ann"}, {"t2", ""}, {"t3", "gone"}});
    inputs.assignments = buildCombinedAssignments(&selected, {});
    show();
    EXPECT_EQ(shownIn("t1"), "Ann Archer");
    EXPECT_EQ(shownIn("t2"), "Select") << "the blank artist shows the hint";
    EXPECT_EQ(shownIn("t3"), "Select") << "an artist that no longer exists shows the hint";
    EXPECT_EQ(shownIn("act2"), "(no row)") << "a separator has a heading, not a dropdown";
    EXPECT_EQ(editor->findChild<QLabel *>("castChange.divider.act2")->text(), "Act Two");

    selected = presetWithCast("base", {{"t2", "CUT"}, {"t3", "UNASSIGNED"}});
    // The combined assignments are built anew after the preset changes; the editor sees them only
    // through the next apply().
    inputs.assignments = buildCombinedAssignments(&selected, {});
    editor->apply(inputs);
    EXPECT_EQ(shownIn("t1"), "Unassigned") << "a track without an entry";
    EXPECT_EQ(shownIn("t2"), "Track Cut");
    EXPECT_EQ(shownIn("t3"), "Unassigned");
    for (const char *track : {"t1", "t2", "t3"}) {
        EXPECT_TRUE(editor->dropdownOf(track)->isEnabled()) << track;
        EXPECT_FALSE(editor->findChild<QWidget *>(QString("castChange.row.%1.merge").arg(track))
                         ->isVisible())
            << track;
    }

    inputs.onAssignmentChanged = nullptr;
    editor->apply(inputs);
    EXPECT_FALSE(editor->dropdownOf("t1")->isEnabled()) << "without a callback nothing changes";
}

// For t1 the base says ann, cover says ben and quiet says UNASSIGNED. Ben wins: a nested preset
// overrides the selected one, but a nested UNASSIGNED leaves the value alone, even from the last
// preset in the list. For t2 the nested CUT replaces ann. No nested preset names t3, so it keeps
// ben and stays editable.
TEST_F(CastChangeDetailsTest, ANestedValueIsMarkedWithItsSourceAndLocked)
{
    const PresetModel selected =
        presetWithCast("base", {{"t1", "ann"}, {"t2", "ann"}, {"t3", "ben"}});
    const PresetModel cover = presetWithCast("cover", {{"t1", "ben"}, {"t2", "CUT"}});
    const PresetModel quiet = presetWithCast("quiet", {{"t1", "UNASSIGNED"}});
    inputs.assignments = buildCombinedAssignments(&selected, {cover, quiet});
    show();

    EXPECT_EQ(shownIn("t1"), "Ben Bryant");
    EXPECT_EQ(shownIn("t2"), "Track Cut");
    EXPECT_EQ(shownIn("t3"), "Ben Bryant");
    for (const char *track : {"t1", "t2"}) {
        SCOPED_TRACE(track);
        auto *merge = editor->findChild<QWidget *>(QString("castChange.row.%1.merge").arg(track));
        EXPECT_TRUE(merge->isVisible());
        // Only the preset that supplied the value is named; quiet has an entry for t1 too but does
        // not appear.
        EXPECT_EQ(merge->toolTip(), "cover night");
        SearchDropdown *dropdown = editor->dropdownOf(track);
        EXPECT_FALSE(dropdown->isEnabled());
        // A click on the locked dropdown must neither open it nor report a choice; the empty call
        // list below confirms the second.
        QTest::mouseClick(dropdown, Qt::LeftButton);
        EXPECT_FALSE(dropdown->isOpen());
    }
    EXPECT_TRUE(editor->dropdownOf("t3")->isEnabled());
    EXPECT_FALSE(editor->findChild<QWidget *>("castChange.row.t3.merge")->isVisible());
    EXPECT_TRUE(calls.empty());

    // A source whose name looks like markup reads as written.
    const PresetModel marked = presetWithCast("<b>cover</b>", {{"t1", "ben"}});
    inputs.assignments = buildCombinedAssignments(&selected, {marked});
    editor->apply(inputs);
    auto *merge = editor->findChild<QWidget *>("castChange.row.t1.merge");
    // Compares the text as the tool tip displays it, since the stored string may hold escapes that
    // a reader never sees.
    EXPECT_EQ(testing::shownToolTip(merge->toolTip()).toStdString(), "<b>cover</b> night");
}

// What each row shows reads at 4.5:1 on the page grey and on the cards: a name of tonight's
// combined cast change, which cannot be changed here, as well as "Unassigned" and "Track Cut".
TEST_F(CastChangeDetailsTest, EveryRowsValueReadsAtAaOnThePageGreyAndTheCards)
{
    // The program's look for this test only: the other tests here draw with Qt's own.
    struct ProgramLook
    {
        // The members below are initialised before this body runs, so they hold the look from
        // before the theme was applied.
        ProgramLook() { theme::applyTheme(*qApp); }
        // Also runs when an ASSERT ends the test early, so the theme cannot leak into other tests.
        // The palette and font are put back after the style, because setting a style can bring its
        // own palette.
        ~ProgramLook()
        {
            qApp->setStyleSheet(sheet);
            QApplication::setStyle(style);
            QApplication::setPalette(palette);
            QApplication::setFont(font);
        }
        QString sheet = qApp->styleSheet();
        QString style = QApplication::style()->name();
        QPalette palette = QApplication::palette();
        QFont font = QApplication::font();
    } look;
    // Together with t4, added below without an entry, this gives each kind of value: t1 a locked
    // name, t2 a locked "Track Cut", t3 a name that can be changed and t4 "Unassigned".
    const PresetModel selected = presetWithCast("base", {{"t3", "ben"}});
    const PresetModel cover = presetWithCast("cover", {{"t1", "ann"}, {"t2", "CUT"}});
    inputs.assignments = buildCombinedAssignments(&selected, {cover});
    inputs.trackViewModels.push_back(trackRow("t4", "Dragon"));
    for (const QColor &backdrop : {theme::colors().surface, theme::colors().background}) {
        SCOPED_TRACE(backdrop.name().toStdString());
        // Makes the window paint its palette's Window colour, so the backdrop under test is really
        // behind the rows.
        window.setAutoFillBackground(true);
        QPalette fill = window.palette();
        fill.setColor(QPalette::Window, backdrop);
        window.setPalette(fill);
        show();
        // These guard the premise: if the rows were not in the intended states, the contrast check
        // could pass without having measured them.
        ASSERT_FALSE(editor->dropdownOf("t1")->isEnabled());
        ASSERT_EQ(shownIn("t2"), "Track Cut");
        ASSERT_EQ(shownIn("t4"), "Unassigned");
        const QImage painted = window.grab().toImage();
        for (const char *track : {"t1", "t2", "t3", "t4"}) {
            SCOPED_TRACE(track);
            SearchDropdown *dropdown = editor->dropdownOf(track);
            // The value, clear of the underline and the arrow.
            const QRect value(dropdown->mapTo(&window, QPoint(0, 0)),
                              QSize(dropdown->width() * 2 / 3, dropdown->height() - 2));
            // The most common colour in the area must be the backdrop; otherwise the rectangle
            // covers something else and the contrast would be measured against the wrong colour.
            // Comparing rgb() leaves out alpha and the way QColor stores the colour.
            ASSERT_EQ(testing::dominantColor(painted, value).rgb(), backdrop.rgb());
            EXPECT_GE(testing::paintedTextContrast(painted, value), theme::kTextContrast);
        }
    }
}

TEST_F(CastChangeDetailsTest, AChoiceReportsTheTrackAndTheArtistAndRowsFollowTheTrackList)
{
    show();
    SearchDropdown *dropdown = editor->dropdownOf("t2");
    QTest::mouseClick(dropdown, Qt::LeftButton);
    ASSERT_TRUE(dropdown->isOpen());
    // Of all the options only "Cy Cole" contains "cole", so Return has a single match to take.
    QTest::keyClicks(dropdown->content()->searchField(), "cole");
    QTest::keyClick(dropdown->content()->searchField(), Qt::Key_Return);
    EXPECT_FALSE(dropdown->isOpen());
    EXPECT_EQ(calls, (Texts{"t2=cy"}));

    // A row whose track stays keeps its widget; a new order moves it.
    inputs.trackViewModels = {trackRow("t3", "Donkey"), trackRow("t2", "Shrek")};
    editor->apply(inputs);
    // Lets pending layout work run, so that the positions compared below are those of the new
    // order.
    QApplication::processEvents();
    // The same pointer proves that the row was moved and not rebuilt; t1 is no longer in the list
    // and so has no dropdown.
    EXPECT_EQ(editor->dropdownOf("t2"), dropdown);
    EXPECT_EQ(editor->dropdownOf("t1"), nullptr);
    EXPECT_LT(editor->dropdownOf("t3")->mapTo(editor, QPoint()).y(),
              dropdown->mapTo(editor, QPoint()).y());
}

} // namespace
} // namespace tavrel
