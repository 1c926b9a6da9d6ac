/*
 * Tests the actions that create, duplicate, rename, reorder and delete the artists, tracks,
 * subtitle fields and dividers of a show. A test queues the answers of the dialogs, runs one
 * action to its end with dispatchAndDrive, then looks at the store, the recorded dialog calls, the
 * notices and the stored photo files. Answers have to be queued before the action runs, since a
 * dialog without one counts as dismissed. Many tests run several actions on one store, so the
 * state, the recorded calls and the focus count carry over unless they are reset.
 */
#include "app/effects/media/media_notices.h"
#include "app/effects/setup/actor_actions.h"
#include "app/effects/setup/divider_actions.h"
#include "app/effects/setup/subtitle_field_actions.h"
#include "app/effects/setup/track_actions.h"
#include "app/store/config_editor/config_editor_actions.h"
#include "app/store/show/show_actions.h"
#include "core/image_compressor/image_fixtures.h"
#include "showfile_test_support.h"

#include <QImage>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace tavrel::testing {
namespace {

// The setup actions on the real store and storage, answered by the scripted setup
// dialogs. Lists are written as names: an artist or track by its uid, a divider as "=" + title.
class SetupActionsTest : public ShowfileFlowTest
{
protected:
    // Each context counts into the same focusReturns, so a test with several actions either resets
    // it or expects the running total.
    ViewContext context()
    {
        return ViewContext{[this] { ++focusReturns; }};
    }

    // The format is not taken from the name, so the caller has to pass one that fits the
    // extension.
    fs::path photo(const std::string &name, const char *format = "JPEG")
    {
        fs::create_directories(scratch() / "photos");
        QImage image(120, 160, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const fs::path file = scratch() / "photos" / name;
        // An ASSERT cannot be used in a function that returns a value, so a failed save is
        // reported here and the path is returned regardless.
        EXPECT_TRUE(image.save(QString::fromStdString(file.string()), format));
        return file;
    }

    // The text goes into the file whatever its extension says, which is how tests get a .jpg that
    // is no image. The stream is a temporary and closes at the end of its statement, so the
    // content is on disk when the path is returned.
    fs::path textFile(const std::string &name, const std::string &text = "Act one, scene two")
    {
        fs::create_directories(scratch() / "photos");
        const fs::path file = scratch() / "photos" / name;
        std::ofstream(file) << text;
        return file;
    }

    // The uid doubles as the name, so a duplicate of "plain" can be expected to be called "plain
    // Copy".
    static ActorModel artist(const std::string &uid)
    {
        ActorModel actor;
        actor.ref = ActorRef{uid};
        actor.name = uid;
        return actor;
    }

    void addArtists(const std::vector<std::string> &uids)
    {
        std::vector<ActorModel> actors;
        for (const std::string &uid : uids)
            actors.push_back(artist(uid));
        store().dispatch(AddNewActors{actors});
    }

    // An artist made through the create dialog with a photo, left selected.
    ActorModel addArtistWithPhoto(const std::string &name, const std::string &extension = ".jpg")
    {
        // Only ".png" gives a PNG; with another extension the file is written as JPEG.
        const char *format = extension == ".png" ? "PNG" : "JPEG";
        window.setupDialogs.queueArtist(
            AddNewArtistDialogResult{name, photo(name + extension, format)});
        dispatchAndDrive(addNewActor(context()));
        // Finds the artist through the selection, as the action leaves the new one selected. The
        // model is returned by value, so it stays usable after later actions replace the state,
        // but it does not follow their changes.
        return *state().showState->actors.find(state().configEditorState->selectedActorRef);
    }

    std::vector<std::string> artistList() { return namesOf(state().showState->actorIndex); }
    std::vector<std::string> trackList() { return namesOf(state().showState->trackIndex); }

    // Turns a track or artist index into plain strings that can be compared: a divider titled X
    // followed by the entry A becomes {"=X", "A"}. An item that is not a divider is taken to be an
    // entry.
    template <class Base> static std::vector<std::string> namesOf(const std::vector<Base> &list)
    {
        std::vector<std::string> names;
        for (const Base &entry : list) {
            if (const auto *divider = entry.asDivider())
                names.push_back("=" + divider->title);
            else
                names.push_back(entry.asEntry()->ref.uid);
        }
        return names;
    }

    // The reverse of namesOf: "=X" becomes a divider with the uid "divider-X" and the title "X",
    // and "A" becomes an entry that refers to A. A uid or title must not itself begin with "=".
    template <class Base> static std::vector<Base> listOf(const std::vector<std::string> &names)
    {
        std::vector<Base> list;
        for (const std::string &name : names) {
            if (name.starts_with("="))
                list.push_back(
                    Base(typename Base::Divider{dividerUid(name.substr(1)), name.substr(1)}));
            else
                list.push_back(Base(typename Base::Entry{{name}}));
        }
        return list;
    }

    // Deriving the uid from the title lets listOf and dividers describe the same divider
    // separately. The order queued for a reorder dialog then refers to the dividers already in the
    // list.
    static std::string dividerUid(const std::string &title) { return "divider-" + title; }

    // Takes titles without the "=" and builds what a reorder dialog answers with, in the order
    // given.
    template <class Divider>
    static std::vector<Divider> dividers(const std::vector<std::string> &titles)
    {
        std::vector<Divider> result;
        for (const std::string &title : titles)
            result.push_back(Divider{dividerUid(title), title});
        return result;
    }

    // The tracks are those named by the list's entries, internal title = uid, and the list is
    // as given.
    void setTrackList(const std::vector<std::string> &names)
    {
        for (const TrackRef &ref : state().showState->tracks.keys())
            store().dispatch(RemoveTrack{ref});
        for (const std::string &name : names) {
            if (!name.starts_with("="))
                store().dispatch(AddNewTrack{TrackModel{TrackRef{name}, name, name}, 0});
        }
        // Comes last because the index must refer to tracks that exist by then. It also replaces
        // the order left by the additions and brings in the dividers, which have no track of their
        // own.
        store().dispatch(SetTrackIndex{listOf<TrackIndexBase>(names)});
    }

    // Works like setTrackList, but adds all artists in one action. Dividers are left out there and
    // enter through the index only.
    void setArtistList(const std::vector<std::string> &names)
    {
        for (const ActorRef &ref : state().showState->actors.keys())
            store().dispatch(RemoveActor{ref});
        std::vector<std::string> artists;
        for (const std::string &name : names) {
            if (!name.starts_with("="))
                artists.push_back(name);
        }
        addArtists(artists);
        store().dispatch(SetActorIndex{listOf<ActorIndexBase>(names)});
    }

    std::vector<std::string> dialogNames() const
    {
        std::vector<std::string> names;
        for (const SetupDialogCall &call : window.setupDialogs.calls)
            names.push_back(call.dialog);
        return names;
    }

    // Needs at least one recorded call, as back() on an empty list is undefined.
    const SetupDialogCall &lastDialog() const { return window.setupDialogs.calls.back(); }

    // Fails the test when a notice of another kind was shown, so comparing the messages also shows
    // that there were no others.
    std::vector<std::string> errorNotices() const
    {
        std::vector<std::string> messages;
        for (const ShownNotice &shown : window.notices.shown) {
            EXPECT_EQ(shown.notice.kind, NoticeKind::error);
            messages.push_back(shown.notice.message);
        }
        return messages;
    }

    // Also used after a deletion to check that the file is gone, so the lookup has to give a path
    // even when nothing is stored there.
    fs::path headshotFile(const ImageRef &ref) { return *storage().getHeadshotFile(ref); }
    fs::path thumbnailFile(const ImageRef &ref) { return *storage().getThumbnailFile(ref); }

    int focusReturns = 0;
};

TEST_F(SetupActionsTest, ANewArtistComesRightAfterTheSelectedOneAndIsSelected)
{
    struct Case
    {
        const char *name;
        // Selected before the dialog; "" for none.
        std::string selected;
        // The artist list before.
        std::vector<std::string> list;
        // Index of the new artist in the list afterwards, dividers counted. With c selected at
        // index 2 it is 3; with a selected at index 1, below "=Cast", it is 2; without a selection
        // it is the end of the list.
        std::size_t expectedPosition;
    };
    const std::vector<Case> cases = {
        {"third of five selected", "c", {"a", "b", "c", "d", "e"}, 3},
        {"none selected", "", {"a", "b", "c", "d", "e"}, 5},
        {"last selected", "e", {"a", "b", "c", "d", "e"}, 5},
        {"first selected, below a divider", "a", {"=Cast", "a", "b", "=Band", "c"}, 2},
        {"empty list", "", {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setArtistList(c.list);
        // An empty uid clears the selection that the previous case left on its new artist.
        store().dispatch(SelectActor{ActorRef{c.selected}});
        const std::size_t before = state().showState->actors.size();

        window.setupDialogs.queueArtist(AddNewArtistDialogResult{"Ann", std::nullopt});
        dispatchAndDrive(addNewActor(context()));

        ASSERT_EQ(state().showState->actors.size(), before + 1);
        const ActorRef added = state().configEditorState->selectedActorRef;
        // The new artist is identified by the selection, so the selection must have moved;
        // otherwise the position check would look at the old artist.
        ASSERT_NE(added.uid, c.selected);
        const std::vector<std::string> list = artistList();
        ASSERT_EQ(list.size(), c.list.size() + 1);
        EXPECT_EQ(list[c.expectedPosition], added.uid);
    }
}

TEST_F(SetupActionsTest, ANewArtistKeepsItsNameAsTypedUnlessItIsEmpty)
{
    struct Case
    {
        std::string typed;
        // Only a name that is truly empty is replaced. Three spaces count as a name, and the
        // blanks around " Ann " are kept.
        std::string stored;
    };
    for (const Case &c : {Case{"", "Unnamed Artist"}, Case{"   ", "   "}, Case{" Ann ", " Ann "}}) {
        SCOPED_TRACE("typed '" + c.typed + "'");
        focusReturns = 0;
        window.setupDialogs.queueArtist(AddNewArtistDialogResult{c.typed, std::nullopt});
        dispatchAndDrive(addNewActor(context()));

        const ActorModel *added =
            state().showState->actors.find(state().configEditorState->selectedActorRef);
        ASSERT_TRUE(added);
        EXPECT_EQ(added->name, c.stored);
        EXPECT_TRUE(added->headshotRef.isEmpty());
        EXPECT_TRUE(added->subtitleValues.empty());
        EXPECT_EQ(focusReturns, 1);
    }
    // Without a photo nothing is processed.
    EXPECT_TRUE(window.waitingDialogs.records->empty());
}

// Which of the dialog actions give the focus back to the page when they end without a change.
TEST_F(SetupActionsTest, TheFocusGoesBackAfterACancelOnlyWhereThePageExpectsIt)
{
    setTrackList({"T1"});
    addArtists({"a1"});
    struct Case
    {
        const char *name;
        // A function and not a finished action, so each action is made only when its case runs.
        std::function<AsyncAction()> action;
        std::vector<std::string> dialogs;
        // Differs by action: cancelling a new track or a deletion returns the focus once, while
        // cancelling a new artist or a rename returns none. A missing track or artist opens no
        // dialog and returns none either.
        int focusReturns;
    };
    const std::vector<Case> cases = {
        {"create artist cancelled", [&] { return addNewActor(context()); }, {"addNewArtist"}, 0},
        {"create track cancelled", [&] { return addNewTrack(context()); }, {"addNewTrack"}, 1},
        {"delete track cancelled",
         [&] { return removeTrack(context(), TrackRef{"T1"}); },
         {"deleteTrack"},
         1},
        {"delete missing track", [&] { return removeTrack(context(), TrackRef{"gone"}); }, {}, 0},
        {"delete artist cancelled",
         [&] { return removeActor(context(), ActorRef{"a1"}); },
         {"deleteActor"},
         1},
        {"delete missing artist", [&] { return removeActor(context(), ActorRef{"gone"}); }, {}, 0},
        {"rename field cancelled",
         [&] { return renameSubtitleField(context(), "f1"); },
         {"renameSubtitleField"},
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        window.setupDialogs.calls.clear();
        focusReturns = 0;
        const ShowStatePtr before = state().showState;
        // No answer queued: the dialog is dismissed.
        dispatchAndDrive(c.action());
        EXPECT_EQ(dialogNames(), c.dialogs);
        EXPECT_EQ(focusReturns, c.focusReturns);
        // The same object as before, so the show was not even replaced by an equal copy.
        EXPECT_EQ(state().showState, before);
    }
}

TEST_F(SetupActionsTest, ANewArtistsPhotoIsStoredUnderProcessingPhotoForAtLeastOneSecond)
{
    const ActorModel ann = addArtistWithPhoto("Ann");

    EXPECT_EQ(ann.name, "Ann");
    EXPECT_EQ(ann.headshotRef.ext, ".jpg");
    // The photo has an identity of its own and is not filed under the uid of the artist.
    EXPECT_NE(ann.headshotRef.uid, ann.ref.uid);
    EXPECT_TRUE(fs::exists(headshotFile(ann.headshotRef)));
    EXPECT_TRUE(fs::exists(thumbnailFile(ann.headshotRef)));
    ASSERT_EQ(window.waitingDialogs.records->size(), 1u);
    const WaitingDialogRecord &processing = window.waitingDialogs.record(0);
    EXPECT_EQ(processing.message, "Processing photo");
    ASSERT_TRUE(processing.closedAt);
    // Measured between the recorded opening and closing, so a photo that is processed quickly must
    // still keep the message up for the full second.
    EXPECT_GE(*processing.closedAt - processing.openedAt, 1000ms);
    EXPECT_EQ(focusReturns, 1);
    EXPECT_TRUE(window.notices.shown.empty());
}

// The dialog opens again with the name and photo given; dismissed, it adds nothing.
TEST_F(SetupActionsTest, APhotoThatCannotBeStoredAddsNoArtistAndSaysWhy)
{
    struct Case
    {
        const char *name;
        fs::path file;
        std::string notice;
    };
    // Plain text and a file of zero bytes both count as undecodable. The 20000 x 20000 image gets
    // a message naming its size, and the path that was never written gets the general one.
    const std::vector<Case> cases = {
        {"undecodable", textFile("notes.jpg"),
         "Image was unable to be decoded. Please ensure it is a valid image file."},
        {"empty", textFile("blank.jpg", ""),
         "Image was unable to be decoded. Please ensure it is a valid image file."},
        {"too large to decode", textFile("large.jpg", flatJpeg(20000, 20000).toStdString()),
         "Image is too large to be decoded (20000 x 20000 pixels). Please choose a smaller image."},
        {"missing", scratch() / "photos" / "missing.jpg",
         "An unknown error occured. Please try again."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        window.notices.shown.clear();
        window.setupDialogs.calls.clear();
        // Only one answer is queued. The dialog that opens again after the failure finds none and
        // is dismissed, which ends the action.
        window.setupDialogs.queueArtist(AddNewArtistDialogResult{"Ann", c.file});
        dispatchAndDrive(addNewActor(context()));

        EXPECT_TRUE(state().showState->actors.empty());
        ASSERT_EQ(dialogNames(), (std::vector<std::string>{"addNewArtist", "addNewArtist"}));
        // The first dialog starts blank, the second with the name and path just entered, so the
        // user does not have to type them again.
        EXPECT_EQ(window.setupDialogs.calls[0].arguments, (std::vector<std::string>{"", ""}));
        EXPECT_EQ(lastDialog().arguments, (std::vector<std::string>{"Ann", c.file.string()}));
        EXPECT_EQ(errorNotices(), std::vector<std::string>{c.notice});
        EXPECT_EQ(window.waitingDialogs.openCount(), 0u);
        // The notice must not appear while the waiting dialog is still open, so its time is
        // compared with that dialog's closing.
        EXPECT_GE(window.notices.shown[0].shownAt, *window.waitingDialogs.records->back().closedAt);
        EXPECT_EQ(focusReturns, 0);
    }
    // Checked after all the cases, so none of them may have left a headshot or thumbnail behind. A
    // folder that was not created is fine too.
    for (const fs::path &folder :
         {storage().activeShowPaths().headshots, storage().activeShowPaths().thumbs})
        EXPECT_TRUE(!fs::exists(folder) || fs::is_empty(folder)) << folder;
    // These failures are told to the user through notices alone and leave no entry in errors.
    EXPECT_TRUE(errors.entries.empty());
}

TEST_F(SetupActionsTest, AnotherPhotoChosenAfterOneThatCannotBeStoredMakesTheArtist)
{
    const fs::path notes = textFile("notes.jpg");
    window.setupDialogs.queueArtist(AddNewArtistDialogResult{"Ann Lee", notes});
    // Answers the dialog that opens again, so one run of the action covers the failed attempt and
    // the successful one.
    window.setupDialogs.queueArtist(AddNewArtistDialogResult{"Ann Lee", photo("ann.jpg")});
    dispatchAndDrive(addNewActor(context()));

    ASSERT_EQ(state().showState->actors.size(), 1u);
    const ActorModel &ann = state().showState->actors.valueAt(0);
    EXPECT_EQ(ann.name, "Ann Lee");
    ASSERT_FALSE(ann.headshotRef.isEmpty());
    EXPECT_TRUE(fs::exists(headshotFile(ann.headshotRef)));
    // These are the values the second dialog was opened with, so they still show the rejected file
    // and not the photo chosen in it.
    EXPECT_EQ(lastDialog().arguments, (std::vector<std::string>{"Ann Lee", notes.string()}));
    EXPECT_EQ(errorNotices(),
              std::vector<std::string>{
                  "Image was unable to be decoded. Please ensure it is a valid image file."});
    // The focus returns once for the whole action, not once for each dialog.
    EXPECT_EQ(focusReturns, 1);
}

TEST_F(SetupActionsTest, ADuplicateHasItsOwnPhotoFilesAndComesRightAfterTheOriginal)
{
    addArtists({"a", "b"});
    // Puts Ann between a and b. Her copy then has an entry after it, so "right after the original"
    // can be told from "at the end".
    store().dispatch(SelectActor{ActorRef{"a"}});
    const ActorModel ann = addArtistWithPhoto("Ann", ".png");
    store().dispatch(UpdateSubtitleFieldValue{ann.ref, "f1", "Soprano"});
    ASSERT_EQ(artistList(), (std::vector<std::string>{"a", ann.ref.uid, "b"}));
    ASSERT_EQ(state().configEditorState->selectedActorRef, ann.ref);

    dispatchAndDrive(duplicateActor(ann.ref));

    const std::vector<std::string> list = artistList();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0], "a");
    EXPECT_EQ(list[1], ann.ref.uid);
    EXPECT_EQ(list[3], "b");
    const ActorModel *copy = state().showState->actors.find(ActorRef{list[2]});
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name, "Ann Copy");
    // The original is read from the state again, because ann was copied before the subtitle value
    // was set and does not contain it.
    EXPECT_EQ(copy->subtitleValues, state().showState->actors.find(ann.ref)->subtitleValues);
    // The original photo was written as a PNG, yet the copy's photo is stored with the .jpg
    // extension.
    EXPECT_EQ(copy->headshotRef.ext, ".jpg");
    EXPECT_NE(copy->headshotRef.uid, ann.headshotRef.uid);
    EXPECT_EQ(window.waitingDialogs.records->back().message, "Processing photo");
    for (const ImageRef &ref : {ann.headshotRef, copy->headshotRef}) {
        EXPECT_TRUE(fs::exists(headshotFile(ref)));
        EXPECT_TRUE(fs::exists(thumbnailFile(ref)));
    }
    // Both images need separate files. If the copy shared them, deleting it would take the
    // original's photo away as well.
    EXPECT_NE(headshotFile(copy->headshotRef), headshotFile(ann.headshotRef));
    EXPECT_NE(thumbnailFile(copy->headshotRef), thumbnailFile(ann.headshotRef));

    // Deleting the copy leaves the original's photo.
    const ImageRef copyHeadshot = copy->headshotRef;
    window.setupDialogs.queueConfirmation(true);
    dispatchAndDrive(removeActor(context(), copy->ref));
    // Uses the saved reference, since copy points into a state that the removal has replaced.
    EXPECT_FALSE(fs::exists(headshotFile(copyHeadshot)));
    EXPECT_FALSE(fs::exists(thumbnailFile(copyHeadshot)));
    EXPECT_TRUE(fs::exists(headshotFile(ann.headshotRef)));
    EXPECT_TRUE(fs::exists(thumbnailFile(ann.headshotRef)));
}

TEST_F(SetupActionsTest, DuplicatingWithoutAPhotoOrWithALostPhoto)
{
    addArtists({"plain"});
    const ActorModel ann = addArtistWithPhoto("Ann");
    // Ann's own photo has already opened a waiting dialog, so the check below compares with this
    // count and not with zero.
    const std::size_t processed = window.waitingDialogs.records->size();

    // Adding Ann left her selected. With plain selected, its copy is expected at index 1, between
    // plain and Ann.
    store().dispatch(SelectActor{ActorRef{"plain"}});
    dispatchAndDrive(duplicateActor(ActorRef{"plain"}));
    const ActorModel *copy = state().showState->actors.find(ActorRef{artistList()[1]});
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name, "plain Copy");
    EXPECT_TRUE(copy->headshotRef.isEmpty());
    // Without a photo there is nothing to process, so no further waiting dialog may open.
    EXPECT_EQ(window.waitingDialogs.records->size(), processed);

    // A missing artist: nothing at all.
    const ShowStatePtr before = state().showState;
    dispatchAndDrive(duplicateActor(ActorRef{"gone"}));
    EXPECT_EQ(state().showState, before);

    // Ann's photo file has gone from the show folder: the copy is not made.
    fs::remove(headshotFile(ann.headshotRef));
    // The state still refers to the photo, so the loss is noticed only when the action tries to
    // copy the file.
    dispatchAndDrive(duplicateActor(ann.ref));
    EXPECT_EQ(state().showState, before);
    EXPECT_EQ(errorNotices(), std::vector<std::string>{kUnknownErrorMessage});
    // The waiting dialog has to be closed on the failing path too, or it would stay in front of
    // the user.
    EXPECT_EQ(window.waitingDialogs.openCount(), 0u);
}

TEST_F(SetupActionsTest, RemovingAnArtistAsksByNameAndDeletesItsPhotoFiles)
{
    const ActorModel ann = addArtistWithPhoto("Ann");
    struct Case
    {
        const char *name;
        // False stands for the Cancel button and no value for a dialog that was closed; both must
        // keep the artist.
        std::optional<bool> answer;
        bool removed;
    };
    // All three cases use the same artist, so the one that deletes it has to come last.
    for (const Case &c : {Case{"Cancel", false, false}, Case{"dismissed", std::nullopt, false},
                          Case{"Delete", true, true}}) {
        SCOPED_TRACE(c.name);
        window.setupDialogs.calls.clear();
        focusReturns = 0;
        window.setupDialogs.queueConfirmation(c.answer);
        dispatchAndDrive(removeActor(context(), ann.ref));

        ASSERT_EQ(window.setupDialogs.calls.size(), 1u);
        EXPECT_EQ(lastDialog().dialog, "deleteActor");
        EXPECT_EQ(lastDialog().arguments, std::vector<std::string>{"Ann"});
        EXPECT_EQ(state().showState->actors.contains(ann.ref), !c.removed);
        EXPECT_EQ(fs::exists(headshotFile(ann.headshotRef)), !c.removed);
        EXPECT_EQ(fs::exists(thumbnailFile(ann.headshotRef)), !c.removed);
        // The focus returns whichever way the question ends, after the deletion as well.
        EXPECT_EQ(focusReturns, 1);
    }
    EXPECT_TRUE(artistList().empty());
}

TEST_F(SetupActionsTest, ANewTrackComesAfterTheSelectedTrackWithTheDialogsTitles)
{
    setTrackList({"T1", "T2", "T3"});
    // T1 is neither the last entry nor the one after which an append would land, so the expected
    // position depends on the selection.
    store().dispatch(SelectTrack{TrackRef{"T1"}});
    window.setupDialogs.queueTrack(AddNewTrackDialogResult{"Ensemble", "Ensemble #3"});
    dispatchAndDrive(addNewTrack(context()));

    EXPECT_EQ(lastDialog().dialog, "addNewTrack");
    // The dialog receives the names of the existing tracks. It is checked against the list before
    // the new track is added.
    EXPECT_EQ(lastDialog().arguments, (std::vector<std::string>{"T1", "T2", "T3"}));
    const TrackRef added = state().configEditorState->selectedTrackRef;
    ASSERT_NE(added, TrackRef{"T1"});
    EXPECT_EQ(trackList(), (std::vector<std::string>{"T1", added.uid, "T2", "T3"}));
    const TrackModel *track = state().showState->tracks.find(added);
    ASSERT_TRUE(track);
    EXPECT_EQ(track->title, "Ensemble");
    EXPECT_EQ(track->internalTitle, "Ensemble #3");
    // The lookup by name is keyed by the internal title, not by the title.
    EXPECT_EQ(state().showState->trackRefsByName.at("Ensemble #3"), added);
    EXPECT_EQ(focusReturns, 1);

    // Deleting asks with the internal title.
    window.setupDialogs.queueConfirmation(true);
    dispatchAndDrive(removeTrack(context(), added));
    EXPECT_EQ(lastDialog().arguments, std::vector<std::string>{"Ensemble #3"});
    EXPECT_EQ(trackList(), (std::vector<std::string>{"T1", "T2", "T3"}));
    EXPECT_FALSE(state().showState->tracks.contains(added));
    // A running total: one return from adding the track and one from deleting it.
    EXPECT_EQ(focusReturns, 2);
}

TEST_F(SetupActionsTest, SubtitleFieldsAreRenamedTrimmedAndRemovedOnlyOnDelete)
{
    store().dispatch(AddSubtitleField{"f1"});
    // Copied, because the rename replaces the state it comes from and the old name is needed
    // afterwards.
    const std::string firstName = state().showState->subtitlesFields.at("f1").fieldName;

    // Blanks and tabs are cut at both ends, while the space inside "Voice type" stays. An artist's
    // name, in contrast, is stored as typed.
    window.setupDialogs.queueText("  Voice type \t");
    dispatchAndDrive(renameSubtitleField(context(), "f1"));
    EXPECT_EQ(lastDialog().arguments, std::vector<std::string>{firstName});
    EXPECT_EQ(state().showState->subtitlesFields.at("f1").fieldName, "Voice type");

    // A field that is gone is named "Subtitle" in the question.
    window.setupDialogs.queueConfirmation(true);
    // The question is asked even for a field that does not exist, and confirming it leaves f1 in
    // place, as the loop below finds.
    dispatchAndDrive(removeSubtitleField(context(), "gone"));
    EXPECT_EQ(lastDialog().arguments, std::vector<std::string>{"Subtitle"});

    // Cancel and a closed dialog must have the same effect, so both are tried on the same field
    // before it is really deleted.
    for (const std::optional<bool> answer : {std::optional<bool>(false), std::optional<bool>()}) {
        window.setupDialogs.queueConfirmation(answer);
        dispatchAndDrive(removeSubtitleField(context(), "f1"));
        EXPECT_EQ(lastDialog().dialog, "deleteSubtitleField");
        EXPECT_EQ(lastDialog().arguments, std::vector<std::string>{"Voice type"});
        EXPECT_TRUE(state().showState->subtitlesFields.contains("f1"));
    }
    window.setupDialogs.queueConfirmation(true);
    dispatchAndDrive(removeSubtitleField(context(), "f1"));
    EXPECT_FALSE(state().showState->subtitlesFields.contains("f1"));
    // The field actions do not return the focus, neither after a change nor after a cancel.
    EXPECT_EQ(focusReturns, 0);
}

TEST_F(SetupActionsTest, ReorderingDividersMovesTheirEntriesAlong)
{
    struct Case
    {
        const char *name;
        std::vector<std::string> list;
        std::vector<std::string> order;
        std::vector<std::string> expected;
    };
    // A divider takes along the entries below it, up to the next divider. In the first case Y
    // moves up with D and X follows with B and C, while A has no divider above it and stays on
    // top. In the second, X has no entries of its own and moves to the end alone.
    const std::vector<Case> cases = {
        {"entries above the first stay on top",
         {"A", "=X", "B", "C", "=Y", "D"},
         {"Y", "X"},
         {"A", "=Y", "D", "=X", "B", "C"}},
        {"two dividers in a row", {"=X", "=Y", "A", "B"}, {"Y", "X"}, {"=Y", "A", "B", "=X"}},
        {"order unchanged", {"A", "=X", "B", "=Y"}, {"X", "Y"}, {"A", "=X", "B", "=Y"}},
        {"three dividers",
         {"=X", "A", "=Y", "B", "=Z", "C"},
         {"Z", "X", "Y"},
         {"=Z", "C", "=X", "A", "=Y", "B"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilds the tracks and the list, so the order produced by the previous case has no
        // influence.
        setTrackList(c.list);
        window.setupDialogs.queueTrackDividers(dividers<TrackIndexDivider>(c.order));
        dispatchAndDrive(reorderTrackDividers(context()));
        EXPECT_EQ(trackList(), c.expected);
    }
    // The artist list alike, through its own dialog.
    setArtistList({"a", "=X", "b", "=Y", "c"});
    window.setupDialogs.queueActorDividers(dividers<ActorIndexDivider>({"Y", "X"}));
    dispatchAndDrive(reorderActorDividers(context()));
    EXPECT_EQ(lastDialog().dialog, "reorderActorDividers");
    // The dialog is given the titles in their current order, not in the order it will answer with.
    EXPECT_EQ(lastDialog().arguments, (std::vector<std::string>{"X", "Y"}));
    EXPECT_EQ(artistList(), (std::vector<std::string>{"a", "=Y", "c", "=X", "b"}));
}

TEST_F(SetupActionsTest, ReorderingWithoutDividersOrCancelledChangesNothing)
{
    setTrackList({"A", "B"});
    // Without dividers there is nothing to reorder, so the action ends before a dialog opens.
    dispatchAndDrive(reorderTrackDividers(context()));
    EXPECT_TRUE(window.setupDialogs.calls.empty());

    setTrackList({"A", "=X", "B", "=Y", "C"});
    const ShowStatePtr before = state().showState;
    // No order is queued, so this dialog opens and is dismissed.
    dispatchAndDrive(reorderTrackDividers(context()));
    EXPECT_EQ(dialogNames(), std::vector<std::string>{"reorderTrackDividers"});
    EXPECT_EQ(lastDialog().arguments, (std::vector<std::string>{"X", "Y"}));
    EXPECT_EQ(state().showState, before);
}

TEST_F(SetupActionsTest, ADividerIsInsertedAboveTheSelectedEntryOrAtTheTop)
{
    // The two lists have different dividers, so the arguments checked below show that each dialog
    // gets the titles of its own list.
    setTrackList({"A", "=X", "B"});
    setArtistList({"a", "=Cast", "b"});
    struct Case
    {
        const char *name;
        TrackRef selected;
        std::vector<std::string> expected;
    };
    // B stands at index 2, so the new divider takes that index and B moves to 3. A selected track
    // that is not in the list is treated like no selection, and the divider goes to the top.
    const std::vector<Case> cases = {
        {"nothing selected", TrackRef{}, {"=New", "A", "=X", "B"}},
        {"B selected", TrackRef{"B"}, {"A", "=X", "=New", "B"}},
        {"selected without an entry", TrackRef{"gone"}, {"=New", "A", "=X", "B"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case left "=New" in the list, which would otherwise turn up among the
        // titles passed to the dialog.
        setTrackList({"A", "=X", "B"});
        window.setupDialogs.queueText("New");
        dispatchAndDrive(insertTrackDivider(context(), c.selected));
        // The titles of the track list's dividers only.
        EXPECT_EQ(lastDialog().arguments, (std::vector<std::string>{"track", "X"}));
        EXPECT_EQ(trackList(), c.expected);
    }
    // The last case put the new divider at the top, so index 0 holds a divider. Its uid is made by
    // the action; one from dividerUid would be "divider-New" with 11 characters.
    const auto &inserted = *state().showState->trackIndex[0].asDivider();
    EXPECT_EQ(inserted.uid.size(), 36u);

    window.setupDialogs.queueText("Band");
    dispatchAndDrive(insertActorDivider(context(), ActorRef{"b"}));
    EXPECT_EQ(lastDialog().arguments, (std::vector<std::string>{"artists", "Cast"}));
    EXPECT_EQ(artistList(), (std::vector<std::string>{"a", "=Cast", "=Band", "b"}));

    // Dismissed: nothing is inserted.
    const ShowStatePtr before = state().showState;
    // The answers queued earlier are used up, so this dialog is dismissed. With an answer, the
    // empty reference would mean the top of the list.
    dispatchAndDrive(insertActorDivider(context(), ActorRef{}));
    EXPECT_EQ(state().showState, before);
}

TEST_F(SetupActionsTest, EditingAndDeletingADividerActOnItsPosition)
{
    // Positions count entries and dividers together, from 0: X is at 0, A at 1, B at 2, Y at 3 and
    // C at 4.
    setTrackList({"=X", "A", "B", "=Y", "C"});

    window.setupDialogs.queueText("Orchestra");
    dispatchAndDrive(editTrackDivider(context(), "Y", 3));
    EXPECT_EQ(lastDialog().dialog, "editDivider");
    // The current title, then the other dividers' titles.
    EXPECT_EQ(lastDialog().arguments, (std::vector<std::string>{"Y", "X"}));
    EXPECT_EQ(trackList(), (std::vector<std::string>{"=X", "A", "B", "=Orchestra", "C"}));

    // A refused deletion must leave the list as it is, including the divider renamed just before.
    window.setupDialogs.queueConfirmation(false);
    dispatchAndDrive(deleteTrackDivider(context(), "X", 0));
    EXPECT_EQ(lastDialog().arguments, std::vector<std::string>{"X"});
    EXPECT_EQ(trackList(), (std::vector<std::string>{"=X", "A", "B", "=Orchestra", "C"}));

    // Deleting the first divider leaves its entries where they were.
    window.setupDialogs.queueConfirmation(true);
    // Only the item at index 0 is removed. A and B keep their order and now stand above the first
    // divider.
    dispatchAndDrive(deleteTrackDivider(context(), "X", 0));
    EXPECT_EQ(trackList(), (std::vector<std::string>{"A", "B", "=Orchestra", "C"}));

    setArtistList({"a", "=Cast", "b"});
    window.setupDialogs.queueText("Ensemble");
    dispatchAndDrive(editActorDivider(context(), "Cast", 1));
    window.setupDialogs.queueConfirmation(true);
    // Renaming does not move the divider, so it is still at index 1, but it has to be named by its
    // new title.
    dispatchAndDrive(deleteActorDivider(context(), "Ensemble", 1));
    EXPECT_EQ(dialogNames().back(), "deleteDivider");
    EXPECT_EQ(artistList(), (std::vector<std::string>{"a", "b"}));
    // None of the divider actions above returned the focus, whether they were confirmed or
    // cancelled.
    EXPECT_EQ(focusReturns, 0);
}

} // namespace
} // namespace tavrel::testing
