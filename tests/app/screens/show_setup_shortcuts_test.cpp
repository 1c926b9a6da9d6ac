// The setup frame's shortcuts on the real window, store, dialogs and storage. Built offscreen and
// under Xvfb, where the X11 key bindings could differ.
#include "app_window_fixture.h"

#include "app/store/config_editor/config_editor_actions.h"
#include "app/store/show/show_actions.h"
#include "core/storage/media/storage_media.h"
#include "core/storage/storage.h"
#include "support/wait_until.h"
#include "support/widget_lookup.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>

namespace tavrel::testing {
namespace {

namespace fs = std::filesystem;

// Keys go to the widget that holds the focus, as they would for a user, so the tests settle where
// the focus is before they press anything. Where an absence is checked after a shortcut, events
// are drained first to give a dialog the chance to open.
class ShowSetupShortcutsTest : public AppWindowTest
{
protected:
    void SetUp() override
    {
        AppWindowTest::SetUp();
        // A fatal failure in the base SetUp() returns from that function only; without this check
        // the lines below would go on to use a window that may not exist.
        if (HasFatalFailure())
            return;
        window().activateWindow();
        // Qt reports a focus widget only while one of the application's windows is active, and
        // press() depends on it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    }

    ActorModel artist(const std::string &uid, const std::string &name, ImageRef headshot = {})
    {
        return ActorModel{ActorRef{uid}, name, std::move(headshot), {}};
    }

    void addArtists(std::vector<ActorModel> actors)
    {
        store().dispatch(AddNewActors{std::move(actors)});
    }

    // Entries of the index that are not actors are skipped, so positions in the result count
    // artists only.
    std::vector<std::string> artistOrder() const
    {
        std::vector<std::string> uids;
        for (const auto &entry : state().showState->actorIndex) {
            if (const auto *listed = entry.asActor())
                uids.push_back(listed->ref.uid);
        }
        return uids;
    }

    void openArtistsPage()
    {
        click("home.rail.setup");
        ASSERT_TRUE(shown("setup.frame"));
        // The page's first control takes the focus when the frame is shown, so the shortcuts
        // work without a click.
        ASSERT_TRUE(eventually([&] { return focusInFrame(); }));
    }

    // True for the frame itself or anything inside it. It is false when the frame is hidden or
    // nothing has the focus, so a false result does not tell where the focus went.
    bool focusInFrame() const
    {
        QWidget *frame = shown("setup.frame");
        QWidget *focus = QApplication::focusWidget();
        return frame && focus && (focus == frame || frame->isAncestorOf(focus));
    }

    // The sidebar entries are rows, not buttons.
    void clickEntry(const QString &name)
    {
        QWidget *entry = shown(name);
        ASSERT_TRUE(entry) << name.toStdString() << " is not shown";
        QTest::mouseClick(entry, Qt::LeftButton);
    }

    // A key as the user types it: to whatever holds the focus.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *target = QApplication::focusWidget();
        ASSERT_TRUE(target) << "nothing holds the focus";
        QTest::keyClick(target, key, modifiers);
    }

    // The name may belong to the line edit itself or to a field widget around it; in the second
    // case the inner input is searched for. Gives null when the widget is not shown, which lets
    // callers poll for it.
    QLineEdit *lineEditIn(const QString &name) const
    {
        QWidget *widget = shown(name);
        if (auto *edit = qobject_cast<QLineEdit *>(widget))
            return edit;
        return widget ? widget->findChild<QLineEdit *>("propertyField.input") : nullptr;
    }
};

TEST_F(ShowSetupShortcutsTest, CtrlNAddsTheNamedArtistRightAfterTheSelectedOneAndSelectsIt)
{
    addArtists(
        {artist("a", "A"), artist("b", "B"), artist("c", "C"), artist("d", "D"), artist("e", "E")});
    // "c" stands in the middle, so that adding after the selection can be told from adding at the
    // end.
    store().dispatch(SelectActor{ActorRef{"c"}});
    openArtistsPage();

    press(Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(eventually([&] { return lineEditIn("dialog.addNewArtist.name") != nullptr; }));
    QTest::keyClicks(lineEditIn("dialog.addNewArtist.name"), "Nell");
    click("dialog.addNewArtist.affirmative");

    ASSERT_TRUE(eventually([&] { return artistOrder().size() == 6; }));
    // The order is now a, b, c, new, d, e: the selected "c" is at 2 and the new artist at 3. Its
    // uid is generated, so it is taken from the order.
    const std::string added = artistOrder()[3];
    EXPECT_EQ(state().showState->actors.at(ActorRef{added}).name, "Nell");
    EXPECT_EQ(state().configEditorState->selectedActorRef, ActorRef{added});
    EXPECT_FALSE(shown("dialog.addNewArtist"));
    // The focus is back on the frame: the next shortcut needs no click.
    EXPECT_TRUE(eventually([&] { return QApplication::focusWidget() == shown("setup.frame"); }));
}

TEST_F(ShowSetupShortcutsTest, DeleteAsksAtOnceAfterANameIsCommittedAndBackspaceNeverDeletes)
{
    addArtists({artist("a", "Ann"), artist("b", "Bob")});
    store().dispatch(SelectActor{ActorRef{"a"}});
    openArtistsPage();

    // Here the focus is in the frame and an artist is selected, the very state in which Delete
    // would ask.
    press(Qt::Key_Backspace);
    drainEvents();
    EXPECT_FALSE(shown("dialog.deleteActor"));

    QLineEdit *name = lineEditIn("setup.artists.name");
    ASSERT_TRUE(name);
    QTest::mouseClick(name, Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return QApplication::focusWidget() == name; }));
    // Delete while editing the name belongs to the field.
    name->end(false);
    // "Ann" loses two letters to Backspace and becomes "A"; Home and Delete then empty the field.
    // Had Delete not reached the field, typing "Di" would give "DiA" and the wait for the name
    // would fail.
    press(Qt::Key_Backspace);
    press(Qt::Key_Backspace);
    press(Qt::Key_Home);
    press(Qt::Key_Delete);
    EXPECT_FALSE(shown("dialog.deleteActor"));
    QTest::keyClicks(name, "Di");
    // Leaving the field commits the name. The focus must then come back to the frame, or the next
    // keys would go to another control.
    press(Qt::Key_Tab);
    ASSERT_TRUE(
        eventually([&] { return state().showState->actors.at(ActorRef{"a"}).name == "Di"; }));
    ASSERT_TRUE(eventually([&] { return QApplication::focusWidget() == shown("setup.frame"); }));

    // Backspace is tried again after the edit, since the way the focus came back must not change
    // what the key does.
    press(Qt::Key_Backspace);
    drainEvents();
    EXPECT_FALSE(shown("dialog.deleteActor"));
    // No click in between: the focus given back after the commit is enough for the shortcut.
    press(Qt::Key_Delete);
    ASSERT_TRUE(eventually([&] { return shown("dialog.deleteActor") != nullptr; }));
    click("dialog.deleteActor.delete");
    // The artist goes only after the dialog's own delete button is clicked, leaving "b" alone in
    // the order.
    ASSERT_TRUE(eventually([&] { return artistOrder() == std::vector<std::string>{"b"}; }));
}

TEST_F(ShowSetupShortcutsTest, CtrlNAndCtrlDStillActWhileATextFieldHoldsTheFocus)
{
    addArtists({artist("a", "Ann")});
    store().dispatch(SelectActor{ActorRef{"a"}});
    openArtistsPage();
    QLineEdit *name = lineEditIn("setup.artists.name");
    ASSERT_TRUE(name);
    QTest::mouseClick(name, Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return QApplication::focusWidget() == name; }));

    press(Qt::Key_D, Qt::ControlModifier);
    ASSERT_TRUE(eventually([&] { return artistOrder().size() == 2; }));
    // The copy stands right after its original, at position 1.
    EXPECT_EQ(state().showState->actors.at(ActorRef{artistOrder()[1]}).name, "Ann Copy");

    // The field is looked up and clicked again, so that Ctrl+N too starts from a text field
    // wherever the duplication left the focus.
    QTest::mouseClick(lineEditIn("setup.artists.name"), Qt::LeftButton);
    press(Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(eventually([&] { return shown("dialog.addNewArtist") != nullptr; }));
}

// The field commits when the waiting dialog takes the focus; giving the focus back to the frame
// must not take it from the dialog, or the frame's keys would act beneath it.
TEST_F(ShowSetupShortcutsTest, AFieldLeftForADialogLeavesTheFocusInTheDialog)
{
    // An artist with a stored photo gives Ctrl+D files to copy, and the waiting dialog appears
    // during that work.
    const fs::path photo = folder() / "ann.jpg";
    QImage picture(400, 600, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(QString::fromStdString(photo.string())));
    QFuture<fs::path> stored = StorageMedia::of(storage()).addHeadshot("photo-1", photo);
    ASSERT_TRUE(eventually([&] { return stored.isFinished(); }));
    addArtists({artist("a", "Ann", ImageRef{"photo-1", ".jpg"})});
    store().dispatch(SelectActor{ActorRef{"a"}});
    openArtistsPage();
    QLineEdit *name = lineEditIn("setup.artists.name");
    ASSERT_TRUE(name);
    QTest::mouseClick(name, Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return QApplication::focusWidget() == name; }));

    press(Qt::Key_D, Qt::ControlModifier);
    QWidget *waiting = nullptr;
    // The pointer is kept from inside the poll, to compare the focus with this dialog below.
    ASSERT_TRUE(eventually([&] { return (waiting = shown("dialog.waiting")) != nullptr; }));
    // A few turns of the event loop, for the deferred return to have run.
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    // The dialog must still be open after those turns; otherwise the focus checks would say
    // nothing about it.
    ASSERT_TRUE(shown("dialog.waiting"));
    EXPECT_FALSE(focusInFrame());
    QWidget *focus = QApplication::focusWidget();
    // focusInFrame() is also false when nothing has the focus, so the dialog is checked for
    // holding it.
    EXPECT_TRUE(focus && (focus == waiting || waiting->isAncestorOf(focus)));

    // Lets the duplication finish before the test ends and its storage goes away.
    ASSERT_TRUE(eventuallyAdvancing([&] { return artistOrder().size() == 2; }));
}

TEST_F(ShowSetupShortcutsTest, CtrlDDuplicatesTheArtistWithItsOwnPhotoFiles)
{
    const fs::path photo = folder() / "ann.jpg";
    QImage picture(400, 600, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(QString::fromStdString(photo.string())));
    const StorageMedia media = StorageMedia::of(storage());
    // The media service needs this thread's event loop: wait by running it.
    QFuture<fs::path> stored = media.addHeadshot("photo-1", photo);
    ASSERT_TRUE(eventually([&] { return stored.isFinished(); }));
    // isFinished() is also true for a future that ended in an exception; waitForFinished()
    // rethrows it, so a failed import stops the test here.
    ASSERT_NO_THROW(stored.waitForFinished());
    addArtists({artist("a", "Ann", ImageRef{"photo-1", ".jpg"})});
    store().dispatch(SelectActor{ActorRef{"a"}});
    openArtistsPage();

    press(Qt::Key_D, Qt::ControlModifier);
    ASSERT_TRUE(eventuallyAdvancing([&] { return artistOrder().size() == 2; }));
    const ActorModel &copy = state().showState->actors.at(ActorRef{artistOrder()[1]});
    EXPECT_EQ(copy.name, "Ann Copy");
    // An empty uid would also differ from "photo-1", so it is ruled out before the comparison.
    ASSERT_FALSE(copy.headshotRef.uid.empty());
    EXPECT_NE(copy.headshotRef.uid, "photo-1");
    const auto copyHeadshot = storage().getHeadshotFile(copy.headshotRef);
    const auto copyThumbnail = storage().getThumbnailFile(copy.headshotRef);
    // Both lookups can come back empty, so they are checked before they are dereferenced.
    ASSERT_TRUE(copyHeadshot && copyThumbnail);
    EXPECT_TRUE(fs::exists(*copyHeadshot));
    EXPECT_TRUE(fs::exists(*copyThumbnail));
    // Existing files alone would not prove a copy, as both artists could point to the same one;
    // the paths have to differ.
    EXPECT_NE(*copyHeadshot, *storage().getHeadshotFile(ImageRef{"photo-1", ".jpg"}));
}

TEST_F(ShowSetupShortcutsTest, TheShortcutsActOnTheTracksPageAndNotOnTheConfigurationPage)
{
    store().dispatch(AddNewTrack{TrackModel{TrackRef{"t1"}, "Elphaba", "Elphaba"}, 0});
    openArtistsPage();
    clickEntry("setup.sidebar.tracks");
    // The click on the sidebar may move the focus, and the shortcut needs it inside the frame.
    ASSERT_TRUE(eventually([&] { return focusInFrame(); }));

    press(Qt::Key_D, Qt::ControlModifier);
    // The test selects no track itself, so the shortcut relies on one being selected by the time
    // the page is open.
    ASSERT_TRUE(eventually([&] { return state().showState->tracks.size() == 2; }));

    clickEntry("setup.sidebar.configuration");
    ASSERT_TRUE(eventually([&] { return focusInFrame(); }));
    // The focus is in the frame again, so the keys do arrive there; what has to stop them from
    // acting is the page.
    press(Qt::Key_N, Qt::ControlModifier);
    press(Qt::Key_D, Qt::ControlModifier);
    press(Qt::Key_Delete);
    drainEvents();
    // Still the track and its copy from above: nothing was duplicated or deleted, and no dialog is
    // waiting to do so.
    EXPECT_EQ(state().showState->tracks.size(), 2u);
    EXPECT_FALSE(shown("dialog.addNewTrack"));
    EXPECT_FALSE(shown("dialog.deleteTrack"));
}

} // namespace
} // namespace tavrel::testing
