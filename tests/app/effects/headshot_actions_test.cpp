/*
 * Imports, replaces and clears artists' headshots through the store's actions, on real image files
 * in a scratch folder. A photo is checked along its whole way: the artist in the state, the scaled
 * headshot, the thumbnail made after it, and the dialog, alert or notice the user sees. Headshot
 * and thumbnail share a uid, so comparing folder listings with the uids in the state shows
 * leftovers as well as missing files. Thumbnails of a folder import are made in the background and
 * have to be waited for before they are checked.
 */
#include "app/effects/media/headshot_actions.h"

#include "app/effects/media/media_notices.h"
#include "app/store/config_editor/config_editor_actions.h"
#include "app/store/show/show_actions.h"
#include "core/image_compressor/image_fixtures.h"
#include "core/storage/media/storage_media.h"
#include "showfile_test_support.h"
#include "support/unreadable_folder.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

namespace tavrel::testing {
namespace {

// A photo of one plain colour in the given format. It throws when the format cannot be written, so
// a missing image plugin stops the test here and does not pass for a failed import.
QByteArray encoded(int width, int height, const char *format)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(90, 140, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(90);
    if (!writer.write(image))
        throw std::runtime_error("the test photo was not encoded");
    return bytes;
}

void writeBytes(const fs::path &file, const QByteArray &bytes)
{
    // The temporary stream is closed at the end of the statement, so the file is complete when the
    // caller goes on.
    std::ofstream(file, std::ios::binary).write(bytes.constData(), bytes.size());
}

// Decodes the whole picture and does not just read the size from its header, so a damaged file
// gives 0 by 0 and fails the comparison.
QSize sizeOf(const fs::path &file)
{
    QImageReader reader(QString::fromStdString(file.string()));
    return reader.read().size();
}

// The names of the files below a folder.
std::set<std::string> namesIn(const fs::path &folder)
{
    // The search goes into subfolders and takes in their names too. A folder that does not exist
    // gives an empty set, the same as an empty one.
    std::set<std::string> names;
    if (fs::exists(folder))
        for (const auto &entry : fs::recursive_directory_iterator(folder))
            names.insert(entry.path().filename().string());
    return names;
}

class HeadshotActionsTest : public ShowfileFlowTest
{
protected:
    void SetUp() override
    {
        ShowfileFlowTest::SetUp();
        fs::create_directories(folder());
    }

    fs::path folder() const { return scratch() / "photos"; }
    const ShowStoragePaths &show() { return storage().activeShowPaths(); }
    StorageMedia media() { return StorageMedia::of(storage()); }

    // The format decides the encoding and the name is used as it stands, so the caller has to keep
    // the two in step. The name may hold a subfolder, which must already exist.
    fs::path photo(const std::string &name, int width, int height, const char *format = "jpeg")
    {
        writeBytes(folder() / name, encoded(width, height, format));
        return folder() / name;
    }

    // Given a photo's name, this makes a file that passes the check of the extension and then
    // fails to decode.
    fs::path textFile(const std::string &name, const char *text = "Act one, scene two")
    {
        std::ofstream(folder() / name) << text;
        return folder() / name;
    }

    // The artists of the show by name.
    std::map<std::string, ActorModel> artistsByName()
    {
        std::map<std::string, ActorModel> artists;
        const auto &actors = state().showState->actors;
        for (std::size_t i = 0; i < actors.size(); ++i)
            artists.emplace(actors.valueAt(i).name, actors.valueAt(i));
        return artists;
    }

    // A selected artist whose headshot and thumbnail are stored.
    ActorModel selectedArtistWithPhoto()
    {
        ActorModel actor{ActorRef{"artist-1"}, "Mira", ImageRef{"old-uid", ".jpg"}, {}};
        // The files are stored before the artist enters the state, so the state does not refer to
        // a photo that is not there yet.
        awaitFuture(media().addHeadshot("old-uid", photo("old.jpg", 300, 400)));
        store().dispatch(AddNewActors{{actor}});
        store().dispatch(SelectActor{actor.ref});
        return actor;
    }

    // The artist must be in the show, as the result of the lookup is used without a check.
    const ImageRef &headshotOf(const ActorRef &ref)
    {
        return state().showState->actors.find(ref)->headshotRef;
    }

    // Waits until at least this many thumbnails exist. A timeout ends just this helper, so the
    // comparisons after it still run and show what is missing.
    void waitForThumbnails(std::size_t count)
    {
        ASSERT_TRUE(drive([&] { return namesIn(show().thumbs).size() >= count; }));
    }
};

TEST_F(HeadshotActionsTest, AFolderImportAddsAnArtistPerGoodPhotoAndListsTheBrokenOne)
{
    photo("a.jpg", 1200, 1600);
    photo("b.png", 300, 200, "png");
    textFile("c.txt");
    textFile("broken.jpg", "\x01\x7f garbage, not a picture");
    fs::create_directories(folder() / "sub");
    // A photo in a subfolder is not part of the import: the counts below stay at 3.
    photo("sub/nested.jpg", 100, 100);
    window.filePanels.queueDirectory(folder().string());
    window.dialogs.queueAlertAnswer(0);

    dispatchAndDrive(addActorsFromDirectory());

    EXPECT_EQ(window.filePanels.directoryCalls, std::vector<std::string>{"Choose Folder"});
    // Three files are taken as photos by their extension: a.jpg, b.png and broken.jpg. The text
    // file and the subfolder do not count.
    ASSERT_EQ(window.waitingDialogs.streamSubMessages, std::vector<std::string>{"0 of 3"});
    ASSERT_EQ(window.waitingDialogs.streamFeeds.size(), 1u);
    const QFuture<void> &feed = window.waitingDialogs.streamFeeds[0];
    // The broken photo counts as done too, so the progress reaches 3 of 3 although two artists are
    // added.
    EXPECT_EQ(feed.progressText().toStdString(), "3 of 3");
    EXPECT_EQ(feed.progressValue(), 3);
    EXPECT_EQ(feed.progressMaximum(), 3);

    const auto artists = artistsByName();
    ASSERT_EQ(artists.size(), 2u);
    ASSERT_TRUE(artists.contains("a") && artists.contains("b"));
    ASSERT_EQ(window.dialogs.alerts.size(), 1u);
    EXPECT_EQ(window.dialogs.alerts[0].content.text,
              "Some headshots were unable to be imported\n\nbroken.jpg\n\n"
              "This can be due to invalid or unsupported file formats.");
    EXPECT_EQ(window.dialogs.alerts[0].content.buttons, std::vector<std::string>{"Okay"});

    // Every artist that was added has its headshot and its thumbnail; the broken photo left no
    // file, not even a partial one.
    waitForThumbnails(2);
    std::set<std::string> expectedHeadshots, expectedThumbs;
    for (const auto &[name, actor] : artists) {
        // Headshots are stored as .jpg whatever was picked, so b.png ends as a .jpg as well. The
        // thumbnails are .png files under the same uid.
        EXPECT_EQ(actor.headshotRef.ext, ".jpg");
        EXPECT_TRUE(actor.subtitleValues.empty());
        expectedHeadshots.insert(actor.headshotRef.uid + ".jpg");
        expectedThumbs.insert(actor.headshotRef.uid + ".png");
    }
    EXPECT_EQ(namesIn(show().headshots), expectedHeadshots);
    EXPECT_EQ(namesIn(show().thumbs), expectedThumbs);
    // The 1200 by 1600 photo is scaled to a height of 1080: the factor is 1080 / 1600 = 0.675, and
    // 1200 times 0.675 is 810.
    EXPECT_EQ(sizeOf(show().headshots / (artists.at("a").headshotRef.uid + ".jpg")),
              QSize(810, 1080));
    // Thumbnails are 64 wide and the fraction of the height is cut off. For a.jpg, 64 * 1600 /
    // 1200 = 85.33 gives 85; for b.png, 64 * 200 / 300 = 42.67 gives 42 and not 43.
    EXPECT_EQ(sizeOf(show().thumbs / (artists.at("a").headshotRef.uid + ".png")), QSize(64, 85));
    EXPECT_EQ(sizeOf(show().thumbs / (artists.at("b").headshotRef.uid + ".png")), QSize(64, 42));

    // The thumbnails ran under a notice the user may hide, closed when they were done.
    ASSERT_EQ(window.notices.shown.size(), 1u);
    const Notice &notice = window.notices.shown[0].notice;
    EXPECT_EQ(notice.kind, NoticeKind::progress);
    EXPECT_EQ(notice.message, "Creating thumbnails... You can continue what you're doing.");
    EXPECT_EQ(notice.duration, 4s);
    ASSERT_TRUE(notice.action);
    EXPECT_EQ(notice.action->label, "Hide");
    EXPECT_TRUE(window.notices.closedAt(0));
    EXPECT_TRUE(errors.entries.empty());
}

// A photo that cannot be written (a full disk) ends the import: no artist is added, the user is
// told, and no headshot of the batch stays behind.
TEST_F(HeadshotActionsTest, AFolderImportThatCannotWriteAddsNoArtistAndSaysSo)
{
    photo("a.jpg", 300, 400);
    photo("b.jpg", 300, 400);
    const fs::path headshots = show().headshots;
    fs::remove_all(headshots);
    // A plain file in place of the headshots folder makes the writes fail, although both photos
    // decode well.
    std::ofstream(headshots) << "not a folder";
    window.filePanels.queueDirectory(folder().string());

    dispatchAndDrive(addActorsFromDirectory());

    EXPECT_TRUE(state().showState->actors.empty());
    // A failed write is told in a notice, not in the alert that lists broken photos, so no alert
    // answer is queued.
    ASSERT_EQ(window.notices.shown.size(), 1u);
    EXPECT_EQ(window.notices.shown[0].notice.kind, NoticeKind::error);
    EXPECT_EQ(window.notices.shown[0].notice.message, kUnknownErrorMessage);
    EXPECT_FALSE(errors.entries.empty()) << "the failure is logged";
    EXPECT_TRUE(namesIn(show().thumbs).empty());
    fs::remove(headshots);
    fs::create_directories(headshots);
}

// Photos are told by the extension of their name alone: a damaged photo is still imported (and
// reported), a picture under another extension is not.
TEST_F(HeadshotActionsTest, PhotosAreToldByTheirExtension)
{
    struct Row
    {
        const char *name;
        bool accepted;
    };
    // The case of the extension does not matter, and the last one counts: photo.jpg.txt is a text
    // file. Seven of the rows are accepted.
    const std::vector<Row> rows = {
        {"upper.JPG", true},  {"short.jpe", true},     {"long.jpeg", true},
        {"still.bmp", true},  {"still.webp", true},    {"moving.gif", true},
        {"drawn.png", true},  {"vector.svg", false},   {"scan.tiff", false},
        {"notes.txt", false}, {"no_extension", false}, {"photo.jpg.txt", false},
        {"clip.mp4", false},
    };
    // Garbage in every file: the accepted ones are all reported as failed.
    std::set<std::string> expected;
    for (const Row &row : rows) {
        textFile(row.name, "not a picture at all");
        if (row.accepted)
            expected.insert(row.name);
    }
    // Picture bytes under a name that is no photo's.
    writeBytes(folder() / "picture.dat", encoded(40, 40, "png"));
    window.filePanels.queueDirectory(folder().string());
    window.dialogs.queueAlertAnswer(0);

    dispatchAndDrive(addActorsFromDirectory());

    ASSERT_EQ(window.waitingDialogs.streamSubMessages,
              std::vector<std::string>{"0 of " + std::to_string(expected.size())});
    ASSERT_EQ(window.dialogs.alerts.size(), 1u);
    std::set<std::string> listed;
    const std::string &text = window.dialogs.alerts[0].content.text;
    // A name counts as listed when it fills a whole line of the alert, so a name that is part of a
    // longer one is not matched by mistake.
    for (const Row &row : rows)
        if (text.find("\n" + std::string(row.name) + "\n") != std::string::npos)
            listed.insert(row.name);
    EXPECT_EQ(listed, expected);
    EXPECT_TRUE(state().showState->actors.empty());
}

// More photos than percentage points: the last count still reaches the progress dialog.
TEST_F(HeadshotActionsTest, AFolderImportOfManyPhotosReportsEveryCount)
{
    const int total = 150;
    // None of the files decodes, so the count climbs through failures alone and no artist is
    // added.
    for (int i = 0; i < total; ++i)
        textFile("p" + std::to_string(i) + ".jpg", "not a picture");
    window.filePanels.queueDirectory(folder().string());
    window.dialogs.queueAlertAnswer(0);

    dispatchAndDrive(addActorsFromDirectory());

    ASSERT_EQ(window.waitingDialogs.streamFeeds.size(), 1u);
    const QFuture<void> &feed = window.waitingDialogs.streamFeeds[0];
    EXPECT_EQ(feed.progressText().toStdString(), "150 of 150");
    EXPECT_EQ(feed.progressValue(), feed.progressMaximum());
    EXPECT_TRUE(state().showState->actors.empty());
}

TEST_F(HeadshotActionsTest, AFolderImportWithoutPhotosDoesNothing)
{
    struct Row
    {
        const char *label;
        std::optional<std::string> answer;
    };
    textFile("notes.txt");
    const std::vector<Row> rows = {
        {"cancelled", std::nullopt},
        {"folder gone", (scratch() / "no-such-folder").string()},
        {"no photo in it", folder().string()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        // The rows end alike and quietly. A folder that is gone is treated as if it had no photos,
        // while one that exists but cannot be read is told to the user in the next test.
        window.filePanels.queueDirectory(row.answer);
        dispatchAndDrive(addActorsFromDirectory());
        EXPECT_TRUE(state().showState->actors.empty());
        EXPECT_TRUE(window.waitingDialogs.streamSubMessages.empty());
        EXPECT_TRUE(window.dialogs.alerts.empty());
        EXPECT_TRUE(window.notices.shown.empty());
    }
    EXPECT_TRUE(namesIn(show().headshots).empty());
    EXPECT_TRUE(errors.entries.empty());
}

TEST_F(HeadshotActionsTest, AFolderThatCannotBeListedIsNamedToTheUser)
{
    photo("a.jpg", 300, 400);
    // The photo is written before the folder is locked, so there is something the import would
    // find if it could look inside.
    const UnreadableFolder locked(folder());
    // Where the lock has no effect the photo would simply be imported, so the test is skipped and
    // not failed.
    if (!locked.isUnreadable())
        GTEST_SKIP() << "no way to make a folder unreadable here";
    window.filePanels.queueDirectory(folder().string());
    window.dialogs.queueAlertAnswer(0);
    dispatchAndDrive(addActorsFromDirectory());

    ASSERT_EQ(window.dialogs.alerts.size(), 1u);
    const AlertContent &alert = window.dialogs.alerts[0].content;
    EXPECT_EQ(alert.text, "The folder \"" + folder().string() +
                              "\" could not be read. Please check that it still exists and that "
                              "you are allowed to open it.");
    EXPECT_EQ(alert.buttons, std::vector<std::string>{"Okay"});
    EXPECT_TRUE(state().showState->actors.empty());
    EXPECT_TRUE(window.waitingDialogs.streamSubMessages.empty());
    EXPECT_TRUE(errors.entries.empty());
}

TEST_F(HeadshotActionsTest, ReplacingAHeadshotScalesItAndRemovesTheOldFiles)
{
    const ActorModel actor = selectedArtistWithPhoto();
    const fs::path large = photo("large.jpg", 4000, 3000);

    dispatchAndDrive(updateActorHeadshot(large));

    const ImageRef stored = headshotOf(actor.ref);
    EXPECT_NE(stored.uid, "old-uid");
    EXPECT_EQ(stored.ext, ".jpg");
    // Exact sets: the new files are there and old-uid is gone from both folders.
    EXPECT_EQ(namesIn(show().headshots), std::set<std::string>{stored.uid + ".jpg"});
    EXPECT_EQ(namesIn(show().thumbs), std::set<std::string>{stored.uid + ".png"});
    // 4000 by 3000 at a height of 1080 gives a width of 4000 * 1080 / 3000 = 1440. The thumbnail
    // is 64 wide and 64 * 3000 / 4000 = 48 high.
    EXPECT_EQ(sizeOf(show().headshots / (stored.uid + ".jpg")), QSize(1440, 1080));
    EXPECT_EQ(sizeOf(show().thumbs / (stored.uid + ".png")), QSize(64, 48));
    ASSERT_EQ(window.waitingDialogs.records->size(), 1u);
    EXPECT_EQ(window.waitingDialogs.record(0).message, "Processing photo");
    // The dialog stays for at least a second even when the photo is done sooner.
    EXPECT_GE(*window.waitingDialogs.record(0).closedAt - window.waitingDialogs.record(0).openedAt,
              1s);
    EXPECT_TRUE(window.notices.shown.empty());
}

TEST_F(HeadshotActionsTest, AHeadshotThatCannotBeImportedKeepsTheOldOne)
{
    struct Row
    {
        const char *label;
        fs::path source;
        std::string notice;
    };
    const fs::path large = folder() / "large.jpg";
    // The picture has 400 million pixels, which at four bytes each would take 1.6 GB once decoded.
    // It is refused with a message that names its size.
    writeBytes(large, flatJpeg(20000, 20000));
    const std::vector<Row> rows = {
        {"does not decode", textFile("notes.jpg"), kImageDecodingErrorMessage},
        {"too large to decode", large, imageTooLargeMessage(20000, 20000)},
        {"missing", folder() / "missing.jpg", kUnknownErrorMessage},
    };
    const ActorModel actor = selectedArtistWithPhoto();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        // The notices pile up over the rows, so the count before the dispatch shows that this row
        // added exactly one.
        const std::size_t before = window.notices.shown.size();
        dispatchAndDrive(updateActorHeadshot(row.source));
        EXPECT_EQ(headshotOf(actor.ref), actor.headshotRef);
        EXPECT_EQ(namesIn(show().headshots), std::set<std::string>{"old-uid.jpg"});
        EXPECT_EQ(namesIn(show().thumbs), std::set<std::string>{"old-uid.png"});
        ASSERT_EQ(window.notices.shown.size(), before + 1);
        EXPECT_EQ(window.notices.shown.back().notice.kind, NoticeKind::error);
        EXPECT_EQ(window.notices.shown.back().notice.message, row.notice);
    }
    // These failures are told to the user and not logged, unlike the failed write of a folder
    // import.
    EXPECT_TRUE(errors.entries.empty());
}

TEST_F(HeadshotActionsTest, ClearingAHeadshotDeletesItsFiles)
{
    const ActorModel actor = selectedArtistWithPhoto();
    dispatchAndDrive(clearHeadshot());
    EXPECT_EQ(headshotOf(actor.ref), ImageRef{});
    EXPECT_TRUE(namesIn(show().headshots).empty());
    EXPECT_TRUE(namesIn(show().thumbs).empty());

    // Again, on the artist that has no photo now, with another artist's photo stored.
    awaitFuture(media().addHeadshot("other-uid", photo("other.jpg", 300, 400)));
    // The artist's reference is empty by now. Clearing it again must remove nothing, above all not
    // the files of other-uid.
    dispatchAndDrive(clearHeadshot());
    EXPECT_EQ(headshotOf(actor.ref), ImageRef{});
    EXPECT_EQ(namesIn(show().headshots), std::set<std::string>{"other-uid.jpg"});
    EXPECT_EQ(namesIn(show().thumbs), std::set<std::string>{"other-uid.png"});

    // No artist selected: nothing changes.
    store().dispatch(SelectActor{ActorRef{"gone"}});
    dispatchAndDrive(clearHeadshot());
    dispatchAndDrive(updateActorHeadshot(folder() / "other.jpg"));
    EXPECT_EQ(namesIn(show().headshots), std::set<std::string>{"other-uid.jpg"});
    // No waiting dialog was opened in the whole test: the update stopped before it began to
    // process the photo.
    EXPECT_TRUE(window.waitingDialogs.records->empty());
    EXPECT_TRUE(errors.entries.empty());
}

TEST_F(HeadshotActionsTest, HidingTheThumbnailNoticeLeavesTheWorkRunning)
{
    awaitFuture(media().addHeadshot("one", photo("one.jpg", 300, 400)));
    // Storing the headshot also made its thumbnail. It is removed so that the background work has
    // something to make, and its return proves that the work ran.
    fs::remove(show().thumbs / "one.png");
    // Dispatched without driving the work to its end, so the notice can be hidden while the
    // thumbnail is still due. The empty reference in the list stands for an artist with no photo
    // and must be passed over.
    store().dispatch(processThumbnailsInBackground({ImageRef{"one", ".jpg"}, ImageRef{}}));
    ASSERT_EQ(window.notices.shown.size(), 1u);
    window.notices.pressAction(0);
    EXPECT_TRUE(window.notices.closedAt(0));
    waitForThumbnails(1);
    EXPECT_EQ(namesIn(show().thumbs), std::set<std::string>{"one.png"});
    // The thumbnail can appear before its task has ended, so the errors are checked once no task
    // is pending.
    ASSERT_TRUE(drive([this] { return store().tasks().pendingCount() == 0; }));
    EXPECT_TRUE(errors.entries.empty());
}

} // namespace
} // namespace tavrel::testing
