/*
 * Checks the tracks page by itself: the checking of internal titles, the handling of edits across
 * selections, and the list with its separators, buttons and dragging. The fixture keeps the rows
 * and the selected uid; a test changes them and calls apply, which builds a new view model as a
 * store change would. Edits end by a click on a field beside the page. What the page asks for is
 * read from the call log, and what it shows is read from its widgets.
 */
#include "app/controls/property_field.h"
#include "app/screens/ShowSetup/hover_action_list_tile.h"
#include "app/screens/ShowSetup/setup_row_list.h"
#include "app/screens/ShowSetup/setup_screens_test_support.h"
#include "app/screens/ShowSetup/tracks_setup_page.h"
#include "core/theme/theme.h"
#include "support/whole_text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace tavrel {
namespace {

using testing::Calls;
using testing::dividerRow;
using testing::track;
using testing::trackRow;

// The tracks page on its own in a window, beside a button that takes no focus (a click there
// ends an edit as a click on the list would) and a field that does.
class TracksPageTest : public ::testing::Test
{
protected:
    // Texts are measured in the program's own fonts.
    static void SetUpTestSuite() { theme::applyTheme(*qApp); }

    // The three tracks differ on purpose: t1 has two different titles, t2 has equal ones, and t3
    // has an internal title that differs from its title by a number. The first apply comes before
    // the window is shown.
    void SetUp() override
    {
        page = window.add(new TracksSetupPage([this] { ++focusReturns; }), 1);
        elsewhere = window.add(new QLineEdit);
        elsewhere->setObjectName(QStringLiteral("elsewhere"));
        rows = {
            trackRow(track("t1", "HAMLET", "Hamlet")),
            trackRow(track("t2", "OPHELIA", "OPHELIA")),
            trackRow(track("t3", "Ensemble #3", "Ensemble")),
        };
        select("t1");
        window.show();
    }

    void apply()
    {
        // The view model is built afresh each time, so changes to rows or selected reach the page
        // only through this call. Events are drained because layout and removed widgets may need a
        // turn of the event loop.
        ShowSetupViewModel vm = log.viewModel();
        testing::setTracks(vm, rows);
        vm.selectedTrackRef = TrackRef{selected};
        vm.showSetupPage = ShowSetupPage::tracks;
        page->apply(vm);
        testing::drainEvents();
    }

    // The uid is passed on without a check: "" stands for no selection, and a uid found in no row
    // is allowed too.
    void select(std::string uid)
    {
        selected = std::move(uid);
        apply();
    }

    QLineEdit *internalTitle() const
    {
        // The field is looked up at each call, since the titles come and go with the selection.
        // With nothing selected there is none, so callers need a selection first.
        return window.find<QLineEdit>("setup.tracks.internalTitle");
    }
    QWidget *internalTitleBox() const { return window.find("setup.tracks.internalTitleBox"); }
    // The shown reason for a refusal, or "" when none shows.
    QString shownError() const
    {
        auto *label = window.find<QLabel>("setup.tracks.internalTitleError");
        return label ? label->text() : QString();
    }
    HoverActionListTile *row(const std::string &uid) const
    {
        // Separators are named in the same way as tracks, so this finds "d1" as well as "t1".
        return window.find<HoverActionListTile>(QStringLiteral("setup.tracks.row.") +
                                                QString::fromStdString(uid));
    }

    // Types text over the internal title and leaves the field by a click elsewhere.
    void commitInternalTitle(const QString &text)
    {
        window.click(internalTitle());
        // Selecting everything makes the typed text replace the old one, so no case depends on
        // what the one before left in the field.
        internalTitle()->selectAll();
        window.type(text.isEmpty() ? QString() : text);
        // Typing nothing would leave the selected text in place, so an empty title is made by
        // deleting the selection.
        if (text.isEmpty())
            window.key(Qt::Key_Delete);
        window.click(elsewhere);
    }

    testing::TestWindow window;
    testing::CallLog log;
    TracksSetupPage *page = nullptr;
    QLineEdit *elsewhere = nullptr;
    std::vector<TrackOrDividerViewModel> rows;
    std::string selected;
    int focusReturns = 0;
};

TEST_F(TracksPageTest, InternalTitlesAreCheckedWhenTheFieldLosesTheFocus)
{
    struct Case
    {
        const char *typed;
        const char *error; // "" when valid
    };
    // One message serves for braces and for the bar alike, as "A|B" shows. OPHELIA is refused
    // because t2 has it, while HAMLET passes although it is in the list, being t1's own. The rows
    // never change during the loop, so each case is checked against the same titles.
    const Case cases[] = {
        {"", "Please enter an Internal Title."},
        {"OPHELIA", "The name OPHELIA is already in use."},
        {"A{1}", "'{' or '}' are not allowed"},
        {"A|B", "'{' or '}' are not allowed"},
        {"}", "'{' or '}' are not allowed"},
        {"HAMLET", ""}, // its own, unchanged
        {"Ensemble #4", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // The count starts again for each case, so the check at the end of the loop sees one edit
        // only.
        focusReturns = 0;
        commitInternalTitle(QString::fromUtf8(c.typed));
        EXPECT_EQ(shownError(), QString::fromUtf8(c.error));
        const bool valid = *c.error == '\0';
        EXPECT_EQ(page->isInternalTitleValid(), valid);
        // A refusal reports nothing, so the store keeps its last valid title. A valid title is
        // reported even when it equals the stored one, as with HAMLET.
        EXPECT_EQ(log.take(),
                  valid ? Calls{std::string("onTrackInternalTitleChanged(") + c.typed + ")"}
                        : Calls{});
        // A refused text stays in the field.
        EXPECT_EQ(internalTitle()->text(), QString::fromUtf8(c.typed));
        if (valid) {
            EXPECT_EQ(internalTitleBox()->height(), 28);
        } else {
            // The whole reason shows, on as many lines as it takes, inside the field's box.
            auto *label = window.find<QLabel>("setup.tracks.internalTitleError");
            // The box grows through the layout, so its final height and the label's place are
            // known only after the events have run.
            testing::drainEvents();
            EXPECT_GE(internalTitleBox()->height(), 48);
            EXPECT_TRUE(internalTitleBox()->rect().contains(label->geometry()));
            EXPECT_TRUE(testing::showsWholeText(label));
        }
        // The focus goes back once for each edit, whether the text was accepted or refused.
        EXPECT_EQ(focusReturns, 1);
    }
}

TEST_F(TracksPageTest, ClickingAnotherTrackCommitsTheTypedTitleFirst)
{
    window.click(internalTitle());
    internalTitle()->selectAll();
    window.type(QStringLiteral("PRINCE"));
    // The point is near the left end of the row at half its height, away from the buttons at its
    // other end.
    window.click(row("t3")->mapTo(window.widget(), QPoint(24, row("t3")->height() / 2)));
    // The order matters: the typed title belongs to t1, and a selection reported first would make
    // t3 the current track before the title arrived.
    EXPECT_EQ(log.take(), (Calls{"onTrackInternalTitleChanged(PRINCE)", "onTrackSelected(t3)"}));
}

TEST_F(TracksPageTest, NothingIsCheckedWhileTyping)
{
    window.click(internalTitle());
    internalTitle()->selectAll();
    window.type(QStringLiteral("A{"));
    // The brace is already in the field, but the box keeps its single-line height until the edit
    // ends.
    EXPECT_EQ(shownError(), "");
    EXPECT_EQ(internalTitleBox()->height(), 28);
    window.key(Qt::Key_Return);
    EXPECT_EQ(shownError(), "'{' or '}' are not allowed") << "Enter ends the edit";
    // Enter runs the same check as leaving the field, so the refused text is not reported here
    // either.
    EXPECT_EQ(log.take(), Calls{});
}

TEST_F(TracksPageTest, AnotherTrackDiscardsARefusedTitle)
{
    commitInternalTitle(QStringLiteral("OPHELIA"));
    // The test needs the tall box with the refusal showing, or the return to 28 below would prove
    // nothing.
    ASSERT_GE(internalTitleBox()->height(), 48);
    select("t3");
    EXPECT_EQ(internalTitleBox()->height(), 28);
    EXPECT_EQ(shownError(), "");
    // The validity must be reset together with the message; otherwise the page would call t3's
    // stored title invalid because of a text typed for t1.
    EXPECT_TRUE(page->isInternalTitleValid());
    EXPECT_EQ(internalTitle()->text(), "Ensemble #3");
    EXPECT_EQ(window.find<PropertyField>("setup.tracks.title")->text(), "Ensemble");
}

TEST_F(TracksPageTest, TheSameTrackKeepsTheTypedInternalTitleWhileTheTitleFollowsTheStore)
{
    // An undo changes both titles of the selected track in the store.
    rows[0] = trackRow(track("t1", "HAMLET (old)", "Hamlet (old)"));
    apply();
    // The two fields differ here: the internal title keeps its text as long as the selected uid
    // stays the same, while the title takes the new value at once.
    EXPECT_EQ(internalTitle()->text(), "HAMLET");
    EXPECT_EQ(window.find<PropertyField>("setup.tracks.title")->text(), "Hamlet (old)");
    // The check leaves out the track's own title as the store has it now.
    commitInternalTitle(QStringLiteral("HAMLET (old)"));
    // Had the check used the titles from when the track was selected, "HAMLET (old)" would look
    // like a name used by some other track.
    EXPECT_EQ(shownError(), "");
}

TEST_F(TracksPageTest, TheTitlesShowOnlyWithASelection)
{
    // The fixture starts with t1 selected, so the titles are there at first and their absence
    // below comes from the empty selection.
    EXPECT_TRUE(window.find("setup.tracks.titles"));
    select("");
    EXPECT_FALSE(window.find("setup.tracks.titles"));
    // A selection naming no track shows empty titles.
    select("gone");
    ASSERT_TRUE(window.find("setup.tracks.titles"));
    EXPECT_EQ(internalTitle()->text(), "");
    // A track can be gone while its uid is still selected. The page must then show blanks, not the
    // titles of the track before it.
    EXPECT_EQ(window.find<PropertyField>("setup.tracks.title")->text(), "");
}

TEST_F(TracksPageTest, SameAsInternalCopiesTheStoredInternalTitleAndIsOffWhenEqual)
{
    auto *same = window.find<QAbstractButton>("setup.tracks.sameAsInternal");
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->text(), "Same as Internal");
    EXPECT_TRUE(same->isEnabled());
    // What is typed but not committed is not what is copied.
    internalTitle()->setText(QStringLiteral("typed"));
    // The copy is only asked for through the callback, with the stored HAMLET, not the word put
    // into the field.
    window.click(same);
    EXPECT_EQ(log.take(), Calls{"onTrackTitleChanged(HAMLET)"});

    select("t2");
    EXPECT_FALSE(same->isEnabled());
    // Equal titles make a one-line row.
    EXPECT_EQ(row("t2")->subtitle(), std::nullopt);
    EXPECT_EQ(row("t1")->subtitle(), std::optional<QString>("Hamlet"));
}

TEST_F(TracksPageTest, ACommittedTitleIsReportedAndTheFocusReturned)
{
    auto *title = window.find<PropertyField>("setup.tracks.title");
    window.click(title->input());
    title->input()->selectAll();
    window.type(QStringLiteral("Prince"));
    // While the text is being typed nothing is reported; only leaving the field commits it, and it
    // goes out as one call.
    EXPECT_EQ(log.take(), Calls{});
    window.click(elsewhere);
    EXPECT_EQ(log.take(), Calls{"onTrackTitleChanged(Prince)"});
    EXPECT_EQ(focusReturns, 1);
}

TEST_F(TracksPageTest, TracksStandIndentedOnlyUnderSeparators)
{
    // The position is measured from the row's own left edge, so only an indent inside the row can
    // change it.
    auto titleX = [this](const std::string &uid) {
        const QWidget *label = row(uid)->findChild<QLabel *>("tile.title");
        return label->mapTo(row(uid), QPoint(0, 0)).x();
    };
    // This is the title's position in a list without separators, and the later positions are
    // compared with it.
    const int flush = titleX("t1");
    EXPECT_EQ(row("t1")->leading(), nullptr);

    rows.insert(rows.begin(), dividerRow("d1", "Act One"));
    // With a separator before them, the tracks get an empty strip 8 wide in front of the title. No
    // field of the track has changed, so the indent depends on the rows above it.
    apply();
    ASSERT_NE(row("t1")->leading(), nullptr);
    EXPECT_EQ(row("t1")->leading()->width(), 8);
    EXPECT_GT(titleX("t1"), flush);
    // The separator itself is not indented.
    EXPECT_EQ(row("d1")->leading(), nullptr);
    EXPECT_EQ(titleX("d1"), flush);

    rows.erase(rows.begin());
    // When the separator goes, the same track must lose its indent again; a row that kept its old
    // strip would fail here.
    apply();
    EXPECT_EQ(row("t1")->leading(), nullptr);
    EXPECT_EQ(titleX("t1"), flush);
}

TEST_F(TracksPageTest, RowButtonsCallWithTheirTrackOrTheSeparatorTitleAndIndex)
{
    // The list is now t1, d1, t2, t3. A separator's index counts all the rows from 0, so d1 has 1.
    rows.insert(rows.begin() + 1, dividerRow("d1", "Act One"));
    apply();
    struct Case
    {
        const char *row;
        const char *button; // "" for a click on the row
        std::string expected;
    };
    const Case cases[] = {
        {"t3", "", "onTrackSelected(t3)"},
        {"t3", "copy", "onDuplicateTrack(t3)"},
        {"t3", "delete", "onRemoveTrack(t3)"},
        {"d1", "edit", "onEditTrackDivider(Act One,1)"},
        {"d1", "delete", "onDeleteTrackDivider(Act One,1)"},
        {"d1", "", ""}, // separators are not selectable
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.row) + "." + c.button);
        HoverActionListTile *tile = row(c.row);
        ASSERT_NE(tile, nullptr);
        // The pointer is put over the row before its buttons are looked up, as a user would have
        // to do to reach them.
        window.moveOver(tile);
        if (*c.button == '\0') {
            window.click(tile->mapTo(window.widget(), QPoint(24, tile->height() / 2)));
        } else {
            // A button is named after its row with its own name behind a dot, for example
            // "setup.tracks.row.d1.edit".
            auto *button = window.find(tile->objectName() + QLatin1Char('.') + c.button);
            ASSERT_NE(button, nullptr);
            window.click(button);
        }
        EXPECT_EQ(log.take(), c.expected.empty() ? Calls{} : Calls{c.expected});
    }

    // The separator's index is read at the press: a row added above moves it.
    rows.insert(rows.begin(), trackRow(track("t0", "PROLOGUE", "Prologue")));
    // The list is now t0, t1, d1, t2, t3, so the same button must report 2. An index stored when
    // the row was first built would still say 1.
    apply();
    window.moveOver(row("d1"));
    window.click(window.find("setup.tracks.row.d1.edit"));
    EXPECT_EQ(log.take(), Calls{"onEditTrackDivider(Act One,2)"});
}

TEST_F(TracksPageTest, DraggingATrackReordersItAndTheSeparatorToolsFollowTheirCallbacks)
{
    HoverActionListTile *third = row("t3");
    window.moveOver(third);
    auto *handle = window.find("setup.tracks.row.t3.drag");
    ASSERT_NE(handle, nullptr);
    // The drag is made of press, move and release, because a plain click on the handle would move
    // nothing.
    QTest::mousePress(window.handle(), Qt::LeftButton, {}, window.centreOf(handle));
    // The drop point lies 2 below the top edge of the first row, in its upper half, so the dragged
    // row lands before it: from index 2 to index 0.
    const QPoint top = row("t1")->mapTo(window.widget(), QPoint(100, 2));
    window.moveTo(top);
    QTest::mouseRelease(window.handle(), Qt::LeftButton, {}, top);
    testing::drainEvents();
    EXPECT_EQ(log.take(), Calls{"onReorderTrack(2,0)"});

    auto *insert = window.find<QAbstractButton>("setup.tracks.insertSeparator");
    auto *reorder = window.find<QAbstractButton>("setup.tracks.reorderSeparators");
    ASSERT_TRUE(insert && reorder);
    EXPECT_TRUE(insert->isEnabled());
    EXPECT_TRUE(reorder->isEnabled());
    ShowSetupViewModel vm = log.viewModel();
    testing::setTracks(vm, rows);
    // Each tool is enabled only while its own callback is set. Both are emptied here with the rows
    // unchanged, so the callbacks alone decide.
    vm.onInsertTrackDivider = nullptr;
    vm.onReorderTrackDividers = nullptr;
    page->apply(vm);
    // No events are drained before this, so the buttons must be off by the time apply returns.
    EXPECT_FALSE(insert->isEnabled());
    EXPECT_FALSE(reorder->isEnabled());
}

TEST_F(TracksPageTest, WithoutTracksTheListOffersNewTrack)
{
    EXPECT_FALSE(window.find("setup.tracks.newEmpty"));
    // The selection is emptied along with the rows, since otherwise it would still name t1. The
    // select call then applies both changes.
    rows.clear();
    select("");
    auto *newTrack = window.find<QAbstractButton>("setup.tracks.newEmpty");
    ASSERT_NE(newTrack, nullptr);
    EXPECT_EQ(newTrack->text(), "New Track");
    // The row list is gone, not merely empty: the offer stands in its place.
    EXPECT_FALSE(window.find("setup.tracks.rows"));
    window.click(newTrack);
    window.click(window.find("setup.tracks.new"));
    // The button in the empty list and the permanent one lead to the same callback, so the log
    // holds two equal calls.
    EXPECT_EQ(log.take(), (Calls{"onAddNewTrack()", "onAddNewTrack()"}));
}

} // namespace
} // namespace tavrel
