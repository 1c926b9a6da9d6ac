/*
 * Saves, opens, migrates and clears shows through the storage and checks what is left on disk as
 * well as what is returned. Most tests first put another show in the active folder and keep a
 * listing of it: a failed open must leave exactly that listing, and a successful one must replace
 * it whole. An open unpacks and migrates in a folder beside the active one and swaps it in at the
 * end; the replaced show is removed later in the storage's queue, so the tests wait for the queue
 * before looking for leftovers. Other tests call the reading and unpacking functions directly to
 * check size limits, defaults and entry paths.
 */
#include "core/models/copy_with.h"
#include "core/models/json_fields.h"
#include "core/storage/showfile_reading.h"
#include "core/storage/storage.h"
#include "core/storage/storage_exception.h"
#include "core/zip/zip_error.h"
#include "show_builders.h"
#include "storage_test_support.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stop_token>
#include <thread>

namespace tavrel::testing {
namespace {

class ShowfileReadingTest : public StorageTest
{
protected:
    // The active show of an earlier open, to see whether a later open keeps or replaces it.
    std::map<std::string, QByteArray> putPreviousShow()
    {
        // The sample numbers and file names differ from those of the saved shows, so a leftover of
        // this show cannot pass for a file of the opened one.
        writeBytes(active().headshots / "previous.jpg", sampleBytes(90));
        writeBytes(active().thumbs / "previous.png", sampleBytes(91));
        writeBytes(active().manifest, manifestJson());
        writeBytes(active().showData,
                   "{\"tracks\":{},\"trackRefsByName\":{},\"actors\":{},\"presets\":{}}");
        writeBytes(active().slideData, "{\"slides\":{},\"slideOrientation\":\"landscape\"}");
        writeBytes(active().playbackState, "{}");
        // The listing includes the documents just written, so a later comparison covers their
        // bytes as well as the media.
        return filesBelow(active().root);
    }

    // Every folder beside the active show other than the fixed working folders, once the
    // storage has done what it queued (a replaced show is removed after the open).
    std::vector<std::string> strayFolders()
    {
        await(storage().whenIdle());
        std::vector<std::string> stray;
        // Names that may stand beside the active show. A working folder added to the storage has
        // to be added here too, or the tests that expect no strays will fail.
        const std::set<std::string> fixed{"active", "backup",   "archive", "showExport",
                                          "temp",   "settings", "update",  "storage.lock"};
        for (const auto &entry : fs::directory_iterator(storage_->appPaths().root)) {
            if (!fixed.contains(entry.path().filename().string()))
                stray.push_back(entry.path().filename().string());
        }
        return stray;
    }

    // A show of one headshot in the active folder, to be saved as Tonight.tavrel.
    WriteCurrentShowArguments saveOneHeadshotShow()
    {
        // The picture and its thumbnail must be in place before the save, which packs what it
        // finds in the active folder.
        writeBytes(active().headshots / "photo-1.jpg", sampleBytes(1, 300'000));
        writeBytes(active().thumbs / "photo-1.png", sampleBytes(2));
        return makeShow({ImageRef{"photo-1", ".jpg"}}, {makeSlide("s1", 0)}, {},
                        temporaryDirectory() / "Tonight.tavrel");
    }

    void SetUp() override
    {
        StorageTest::SetUp();
        // Borrowed from m_storage, which stays the owner. Once a test has reset m_storage, this
        // pointer and strayFolders must not be used any more.
        storage_ = m_storage.get();
    }

    Storage *storage_ = nullptr;
};

// A show with every kind of medium, nested pictures included, saved and opened again.
TEST_F(ShowfileReadingTest, SavedShowWithMediaOpensAsItWasSaved)
{
    const ImageRef photo{"photo-1", ".jpg"};
    const ImageRef background{"bg-1", ".jpg"};
    const ImageRef picture{"pic-1", ".png"};
    // This picture sits inside a group, so a save that looked at the top-level elements alone
    // would leave its file out of the archive.
    const ImageRef nested{"pic-2", ".jpg"};
    writeBytes(active().headshots / "photo-1.jpg", sampleBytes(1, 300'000));
    writeBytes(active().thumbs / "photo-1.png", sampleBytes(2));
    writeBytes(active().backgrounds / "bg-1.jpg", sampleBytes(3));
    writeBytes(active().images / "pic-1.png", sampleBytes(4));
    writeBytes(active().images / "pic-2.jpg", sampleBytes(5));
    writeBytes(active().fonts / "font-1.ttf", sampleBytes(6));
    // Taken before any document exists, so it holds media alone. The comparison at the end depends
    // on that.
    const std::map<std::string, QByteArray> media = filesBelow(active().root);

    const ElementRef group = ElementRef::fromSingle("group");
    const SlideModel slide = makeSlide(
        "s1", 0,
        {makeImage(ElementRef::fromSingle("e1"), picture),
         makeElement(group, GroupElementModel{mapOf({makeImage(group.withSuffix("e2"), nested)})})},
        background);
    const WriteCurrentShowArguments show =
        makeShow({photo}, {slide, makeSlide("s2", 1)}, {makeFont("font-1")},
                 temporaryDirectory() / "Tonight.tavrel");
    ASSERT_EQ(await(storage().writeCurrentShowToArchive(show)), (FileWriteResult{true, ""}));

    // Another show is open when the saved one is opened again.
    for (const auto &entry : fs::directory_iterator(active().root))
        fs::remove_all(entry.path());
    // The loop above removed the subfolders too, and the storage expects them to be there.
    ShowStoragePaths(active().root).createDirectories();
    putPreviousShow();

    const QByteArray bytes = readBytes(show.targetFile);
    const ShowfileValidationResult validation = await(storage().validateShowfile(bytes));
    ASSERT_TRUE(validation.isValid);
    const ImportedShowData loaded = await(storage().loadArchivedShowfile(bytes));

    // The save puts the validation key into the manifest, the one field in which the loaded
    // manifest may differ from the one passed in.
    EXPECT_EQ(loaded.manifest, copyWith(show.manifest, [](ManifestModel &m) {
                  m.validationKey = std::string(kManifestValidationKey);
              }));
    EXPECT_EQ(loaded.slideData, (SlideDataModel{show.slides, show.slideOrientation}));
    EXPECT_EQ(loaded.showData,
              (ShowDataModel{show.tracks, show.trackRefsByName, show.actors, show.presets,
                             show.actorIndex, show.trackIndex, show.subtitleFields}));
    // makeShow sets no playback state, and the reopened show has the state that an empty object
    // reads as.
    EXPECT_EQ(loaded.playbackState, PlaybackStateModel::fromMap(Json::object()));

    std::map<std::string, QByteArray> files = filesBelow(active().root);
    // A count of 1 proves that the document was there, and erasing it leaves the media to be
    // compared with the earlier listing.
    for (const char *document :
         {"manifest.json", "slidedata.json", "showdata.json", "playback_state.json"})
        EXPECT_EQ(files.erase(document), 1u) << document;
    EXPECT_EQ(files, media) << "exactly the saved media, the previous show's are gone";
    for (const fs::path &folder : active().subDirectories())
        EXPECT_TRUE(fs::is_directory(folder)) << folder;
    EXPECT_TRUE(strayFolders().empty());
}

TEST_F(ShowfileReadingTest, FailedOpenLeavesTheOpenShowUntouched)
{
    const QByteArray withoutPlaybackState = makeRawArchive(
        {{"headshots/new.jpg", sampleBytes(1)},
         {"manifest.json", manifestJson()},
         {"slidedata.json", "{\"slides\":{},\"slideOrientation\":\"landscape\"}"},
         {"showdata.json", "{\"tracks\":{},\"trackRefsByName\":{},\"actors\":{},\"presets\":{}}"}});
    // Here the document is valid JSON, but tracks is a number where an object belongs, so the
    // failure comes after parsing.
    const QByteArray brokenShowData =
        makeRawArchive({{"manifest.json", manifestJson()},
                        {"slidedata.json", "{\"slides\":{},\"slideOrientation\":\"landscape\"}"},
                        {"showdata.json", "{\"tracks\": 5}"},
                        {"playback_state.json", "{}"}});
    // Valid JSON, but more than a document may hold: deflated, the file itself is small.
    QByteArray hugeSlideData("{\"slides\":{},\"slideOrientation\":\"landscape\"}");
    // The text before the padding already takes some bytes, so adding the full limit in spaces
    // exceeds it. Trailing spaces keep the JSON valid, which leaves the size as the reason for the
    // refusal.
    hugeSlideData.append(qsizetype(kMaxShowDocumentBytes), ' ');
    const QByteArray hugeDocument = makeRawArchive(
        {{"manifest.json", manifestJson()},
         {"slidedata.json", hugeSlideData, true},
         {"showdata.json", "{\"tracks\":{},\"trackRefsByName\":{},\"actors\":{},\"presets\":{}}"},
         {"playback_state.json", "{}"}});
    struct Row
    {
        const char *label;
        QByteArray bytes;
        // What validateShowfile is expected to say. It can accept an archive that fails to open: a
        // missing, misshapen or oversized document comes to light in the load.
        bool validates;
    };
    const std::vector<Row> rows{
        {"a document missing", withoutPlaybackState, true},
        {"a document of the wrong shape", brokenShowData, true},
        {"no archive at all", "garbage", false},
        {"a document larger than a document may hold", hugeDocument, true},
    };
    // Taken once for all rows, so damage done by one row also fails the rows after it.
    const std::map<std::string, QByteArray> previous = putPreviousShow();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(await(storage().validateShowfile(row.bytes)).isValid, row.validates);
        EXPECT_ANY_THROW(await(storage().loadArchivedShowfile(row.bytes)));
        EXPECT_EQ(filesBelow(active().root), previous);
        // The folder into which the failed open unpacked must be gone as well.
        EXPECT_TRUE(strayFolders().empty()) << strayFolders().front();
    }
}

// A minimal archive without media, of which just the manifest's version varies. The playback state
// is null, so a test can tell that null is read as the default state.
QByteArray showfileOfVersion(std::int64_t version)
{
    return makeRawArchive(
        {{"manifest.json", manifestJson(version)},
         {"slidedata.json", "{\"slides\":{},\"slideOrientation\":\"landscape\"}"},
         {"showdata.json", "{\"tracks\":{},\"trackRefsByName\":{},\"actors\":{},\"presets\":{}}"},
         {"playback_state.json", "null"}});
}

TEST_F(ShowfileReadingTest, OlderVersionWithoutMigratorFailsClearlyAndKeepsTheOpenShow)
{
    const std::map<std::string, QByteArray> previous = putPreviousShow();
    // An empty function takes the migrator away, so an older show has to be refused with a message
    // that names both versions.
    storage().setShowfileMigrator({});
    try {
        await(storage().loadArchivedShowfile(showfileOfVersion(3)));
        FAIL() << "a version 3 file opened without migration";
    } catch (const StorageException &error) {
        EXPECT_EQ(std::string(error.what()),
                  "This show file has file version 3, which this build cannot bring up to "
                  "version 4.");
    }
    EXPECT_EQ(filesBelow(active().root), previous);
}

TEST_F(ShowfileReadingTest, OlderVersionIsMigratedInTheIncomingFolderBeforeItIsSwappedIn)
{
    const std::map<std::string, QByteArray> previous = putPreviousShow();
    std::atomic<int> calls = 0;
    // Not atomic, unlike the counter: the migrator writes it on another thread, and the test reads
    // it after awaiting the load.
    fs::path migratedIn;
    storage().setShowfileMigrator([&](const fs::path &directory, ImportedShowData data,
                                      const fs::path &manifestFile, std::stop_token) {
        ++calls;
        migratedIn = directory;
        EXPECT_EQ(manifestFile, directory / "manifest.json");
        EXPECT_EQ(data.manifest.fileVersion, 2);
        // Written to the folder the migrator was given. Finding it in the active folder later
        // proves that this very folder was swapped in.
        writeBytes(directory / "thumbs" / "made-by-migration.png", "thumb");
        // The storage does not write the manifest after the migrator; the file as left here is
        // what the active folder ends up with.
        writeBytes(manifestFile, manifestJson(4));
        // Changed in memory and not on disk, so its presence in the result shows that the
        // migrator's return value is passed on to the caller.
        data.showData.subtitleFields.insert("f", SubtitleFieldModel{"f", "Added"});
        return data;
    });

    const ImportedShowData loaded = await(storage().loadArchivedShowfile(showfileOfVersion(2)));

    EXPECT_EQ(calls, 1);
    // The folder lies beside the active one, directly below the app root, so the open show is not
    // touched while the migrator works.
    EXPECT_NE(migratedIn, active().root);
    EXPECT_EQ(migratedIn.parent_path(), storage().appPaths().root);
    EXPECT_EQ(loaded.showData.subtitleFields.size(), 1u);
    EXPECT_EQ(loaded.playbackState, PlaybackStateModel::defaultState());
    EXPECT_EQ(readBytes(active().thumbs / "made-by-migration.png"), "thumb");
    EXPECT_EQ(readBytes(active().manifest), manifestJson(4));
    EXPECT_TRUE(strayFolders().empty());

    // The current version is not handed to the migrator.
    await(storage().loadArchivedShowfile(showfileOfVersion(4)));
    // The count stays at 1 from the earlier load, although a migrator is still set.
    EXPECT_EQ(calls, 1);
    (void)previous;
}

TEST_F(ShowfileReadingTest, FailedMigrationLeavesTheOpenShowUntouched)
{
    const std::map<std::string, QByteArray> previous = putPreviousShow();
    storage().setShowfileMigrator([](const fs::path &directory, ImportedShowData, const fs::path &,
                                     std::stop_token) -> ImportedShowData {
        // Leaves a file behind before failing, so the test can see that the half-migrated folder
        // is discarded as a whole.
        writeBytes(directory / "thumbs" / "half-done.png", "thumb");
        throw std::runtime_error("thumbnail writer failed");
    });

    try {
        await(storage().loadArchivedShowfile(showfileOfVersion(1)));
        FAIL() << "the failed migration was not reported";
    } catch (const std::runtime_error &error) {
        // The migrator's own exception reaches the caller with its type and text, not wrapped in a
        // storage error.
        EXPECT_STREQ(error.what(), "thumbnail writer failed");
    }
    EXPECT_EQ(filesBelow(active().root), previous);
    EXPECT_TRUE(strayFolders().empty());
}

// The migrator runs on the storage's worker, and destroying the storage asks it to stop, so
// quitting during an open that takes long ends soon.
TEST_F(ShowfileReadingTest, DestroyingTheStorageStopsAMigrationInProgress)
{
    const Watchdog watchdog("destroying the storage while its migrator waits");
    std::atomic<bool> migrating = false;
    // Starts as true, so the check further down passes only if the migrator ran and found itself
    // on another thread.
    std::atomic<bool> onTestThread = true;
    const std::thread::id testThread = std::this_thread::get_id();
    storage().setShowfileMigrator([&](const fs::path &, ImportedShowData, const fs::path &,
                                      std::stop_token stop) -> ImportedShowData {
        onTestThread = std::this_thread::get_id() == testThread;
        migrating = true;
        std::mutex mutex;
        // The plain std::condition_variable has no wait that takes a stop token, so the _any
        // variant is needed.
        std::condition_variable_any wake;
        std::unique_lock lock(mutex);
        // The predicate stays false, so a stop request is the one thing that ends this wait. If
        // the destructor did not ask for a stop, the test would hang here.
        wake.wait(lock, stop, [] { return false; }); // a migration that would never end
        throw StorageException("the migration stopped");
    });
    QFuture<ImportedShowData> load = storage().loadArchivedShowfile(showfileOfVersion(2));
    // Waits until the migrator is running, since a storage destroyed before that would not test
    // the stop. qWaitFor handles events meanwhile and gives up after 60 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return migrating.load(); }, 60'000));
    EXPECT_FALSE(onTestThread);
    m_storage.reset();
    // The destructor must have waited for the worker, so the future is finished without further
    // events being handled.
    ASSERT_TRUE(load.isFinished());
    EXPECT_THROW(waitForResult(load), StorageException);
}

// A show whose slides share a uid could be opened but never saved again: the writer refuses to
// write one key twice.
TEST_F(ShowfileReadingTest, SlidesSharingAUidOpenSaveAndReopenWithEverySlide)
{
    // The two outer keys differ while both slides carry the uid "s1", so the clash shows in the
    // uids and not in the JSON object's keys.
    const QByteArray file = makeRawArchive(
        {{"manifest.json", manifestJson(4)},
         {"slidedata.json", R"({"slides": {"s1": {"uid": "s1", "name": "Opening"},
                                "copy": {"uid": "s1", "name": "Finale"}},
                                "slideOrientation": "landscape"})"},
         {"showdata.json", R"({"tracks": {}, "trackRefsByName": {}, "actors": {}, "presets": {}})"},
         {"playback_state.json", "{}"}});
    const LogTail log;

    const ImportedShowData opened = await(storage().loadArchivedShowfile(file));
    const auto &slides = opened.slideData.slides;
    ASSERT_EQ(slides.size(), 2u);
    EXPECT_EQ(slides.valueAt(0).name, "Opening");
    // The first slide keeps its uid and the later one gets the fresh one, so references to "s1"
    // still mean the slide that came first.
    EXPECT_EQ(slides.valueAt(0).uid, "s1");
    EXPECT_EQ(slides.valueAt(1).name, "Finale");
    const std::string fresh = slides.valueAt(1).uid;
    EXPECT_NE(fresh, "s1");
    EXPECT_TRUE(log.contains("[WARNING] ")) << log.text();
    EXPECT_TRUE(log.contains("[STORAGE] Two slides of the show share the uid \"s1\"; the later "
                             "one, \"copy\", now has the uid \"" +
                             fresh + "\""))
        << log.text();

    WriteCurrentShowArguments show;
    show.manifest = opened.manifest;
    // Passes the slides on exactly as opened. If they still shared a uid, the save would be
    // refused.
    show.slides = slides;
    show.targetFile = temporaryDirectory() / "saved.tavrel";
    EXPECT_EQ(await(storage().writeCurrentShowToArchive(show)), (FileWriteResult{true, ""}));

    const ImportedShowData reopened =
        await(storage().loadArchivedShowfile(readBytes(show.targetFile)));
    ASSERT_EQ(reopened.slideData.slides.size(), 2u);
    EXPECT_EQ(reopened.slideData.slides.at("s1").name, "Opening");
    // After the save, the second slide is found under its fresh uid and no longer under "copy".
    EXPECT_EQ(reopened.slideData.slides.at(fresh).name, "Finale");
}

TEST_F(ShowfileReadingTest, DocumentsHoldingNullTakeTheirDefaults)
{
    const ShowStoragePaths show(temporaryDirectory() / "unpacked");
    show.createDirectories();
    // A document that holds null is readable and stands for its defaults, unlike a missing file,
    // which fails the read.
    for (const fs::path &document : show.files())
        writeBytes(document, "null");
    const LogTail log;

    const ImportedShowData data = readShowDocuments(show);

    EXPECT_EQ(data.manifest, ManifestModel{});
    // A manifest without a version counts as version 1, the oldest. readShowDocuments reports that
    // version and does not migrate.
    EXPECT_EQ(data.manifest.fileVersion, 1);
    EXPECT_EQ(data.slideData, SlideDataModel{});
    EXPECT_EQ(data.showData, ShowDataModel{});
    EXPECT_EQ(data.playbackState, PlaybackStateModel::defaultState());
    EXPECT_TRUE(log.contains("[STORAGE] Reading show file from " + show.root.string()));
}

TEST_F(ShowfileReadingTest, UnreadableDocumentsFailTheRead)
{
    struct Row
    {
        const char *label;
        const char *playbackState; // nullptr: the file is missing
    };
    const std::vector<Row> rows{
        {"missing", nullptr},
        {"not JSON", "{\"currentPresetId\": "},
        {"an array", "[]"},
        {"a number", "12"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        // Each row has its own folder, so a playback state written for one row cannot stand in for
        // the missing file of another.
        const ShowStoragePaths show(temporaryDirectory() / ("unpacked-" + std::string(row.label)));
        show.createDirectories();
        // The other three documents are readable, which leaves the playback state as the cause of
        // the failure.
        writeBytes(show.manifest, manifestJson());
        writeBytes(show.showData, "null");
        writeBytes(show.slideData, "null");
        if (row.playbackState)
            writeBytes(show.playbackState, row.playbackState);
        EXPECT_ANY_THROW(readShowDocuments(show));
    }
}

TEST_F(ShowfileReadingTest, ADocumentIsReadUpToTheSizeADocumentMayHold)
{
    // The limit itself and one byte more: the first size must still be read and the second
    // refused.
    for (const std::uint64_t size : {kMaxShowDocumentBytes, kMaxShowDocumentBytes + 1}) {
        SCOPED_TRACE(size);
        const ShowStoragePaths show(temporaryDirectory() / ("unpacked-" + std::to_string(size)));
        show.createDirectories();
        writeBytes(show.manifest, manifestJson());
        writeBytes(show.slideData, "null");
        writeBytes(show.playbackState, "{}");
        QByteArray showData("null");
        // "null" takes 4 bytes, so size minus 4 spaces bring the document to exactly the wanted
        // size while its value stays null.
        showData.append(qsizetype(size) - showData.size(), ' ');
        writeBytes(show.showData, showData);
        if (size <= kMaxShowDocumentBytes) {
            EXPECT_EQ(readShowDocuments(show).showData, ShowDataModel{});
            continue;
        }
        try {
            readShowDocuments(show);
            ADD_FAILURE() << "a document too large to read was read";
        } catch (const StorageException &error) {
            // The message has to name the document, since any of the four could be the one that is
            // too large.
            EXPECT_NE(std::string(error.what()).find("showdata.json is larger than"),
                      std::string::npos)
                << error.what();
        }
    }
}

TEST_F(ShowfileReadingTest, EntriesThatWouldLeaveTheFolderAreNotWritten)
{
    const QByteArray hostile = makeRawArchive({{"manifest.json", manifestJson()},
                                               {"../escaped.txt", "out"},
                                               {"headshots/../../escaped2.txt", "out"},
                                               {"/absolute.txt", "out"},
                                               {"headshots/fine.jpg", "in"}});
    // Two levels deep, so that the paths leading out still land inside the temporary directory.
    // Both "../escaped.txt" and "headshots/../../escaped2.txt" would end up in "deep", which is
    // where the checks look.
    const fs::path target = temporaryDirectory() / "deep" / "target";

    // Such entries are passed over without an error, and the entries around them are still
    // unpacked.
    await(decompressShowfile({target, hostile}));

    EXPECT_EQ(readBytes(target / "headshots" / "fine.jpg"), "in");
    EXPECT_FALSE(fs::exists(target.parent_path() / "escaped.txt"));
    EXPECT_FALSE(fs::exists(target.parent_path() / "escaped2.txt"));
    EXPECT_FALSE(fs::exists("/absolute.txt"));

    const fs::path generic = temporaryDirectory() / "generic";
    EXPECT_EQ(await(storage().decompressGenericZip(hostile, generic)), generic);
    EXPECT_EQ(readBytes(generic / "headshots" / "fine.jpg"), "in");
    // This target is one level deep, so here "../escaped.txt" would land in the temporary
    // directory itself.
    EXPECT_FALSE(fs::exists(temporaryDirectory() / "escaped.txt"));
}

TEST_F(ShowfileReadingTest, DeleteActiveShowEmptiesTheFoldersAndKeepsTheLayout)
{
    putPreviousShow();
    writeBytes(active().fonts / "f.ttf", "font");
    // A folder inside a media folder, to show that the clearing removes files and leaves
    // directories alone.
    fs::create_directory(active().images / "sub");
    writeBytes(temporaryDirectory() / "outside.txt", "keep");
    // The link stands in the active folder but points outside it. Neither the link nor the file
    // behind it may be deleted.
    fs::create_symlink(temporaryDirectory() / "outside.txt", active().root / "link.txt");
    const LogTail log;

    await(storage().deleteActiveShow());

    EXPECT_TRUE(log.contains("[STORAGE] Clearing storage"));
    for (const fs::path &folder : {active().root, active().headshots, active().backgrounds,
                                   active().fonts, active().images, active().thumbs}) {
        ASSERT_TRUE(fs::is_directory(folder)) << folder;
        // is_regular_file follows links and would be true for link.txt, so links are excluded
        // explicitly.
        for (const auto &entry : fs::directory_iterator(folder))
            EXPECT_FALSE(entry.is_regular_file() && !entry.is_symlink()) << entry.path();
    }
    EXPECT_TRUE(fs::is_directory(active().images / "sub"));
    EXPECT_TRUE(fs::is_symlink(active().root / "link.txt"));
    EXPECT_EQ(readBytes(temporaryDirectory() / "outside.txt"), "keep");
}

TEST_F(ShowfileReadingTest, DeleteActiveShowDeletesNothingWhenAFolderIsMissing)
{
    putPreviousShow();
    fs::remove_all(active().backgrounds);
    const std::map<std::string, QByteArray> before = filesBelow(active().root);

    EXPECT_THROW(await(storage().deleteActiveShow()), fs::filesystem_error);
    // The missing folder has to be noticed before the first file is deleted. Otherwise the files
    // of the folders handled earlier would be gone while the call reports a failure.
    EXPECT_EQ(filesBelow(active().root), before);
}

TEST_F(ShowfileReadingTest, NestedShowfileIsTheLastTopLevelOne)
{
    const QByteArray first = showfileOfVersion(4);
    const QByteArray second = makeRawArchive({{"manifest.json", manifestJson(4)}});
    // The two show files differ in content, so the result tells which was taken: the last in the
    // archive, not the first.
    const QByteArray download = makeRawArchive(
        {{"a-show.tavrel", first}, {"readme.txt", "hello"}, {"b-show.tavrel", second}});
    EXPECT_EQ(await(storage().extractNestedShowfile(download)), second);
    EXPECT_TRUE(fs::is_directory(storage().getShowfileTempStorageDirectory() /
                                 "downloaded_showfile_buffer"));

    // The archive is readable but has its show file in a subfolder, which counts as having none.
    const QByteArray nestedDeeper = makeRawArchive({{"folder/show.tavrel", first}});
    try {
        await(storage().extractNestedShowfile(nestedDeeper));
        FAIL() << "a show file in a sub-folder was found";
    } catch (const StorageException &error) {
        EXPECT_STREQ(error.what(),
                     "An error occured in extractNestedShowfile. Unable to locate .tavrel file");
    }
    EXPECT_FALSE(fs::exists(storage().getShowfileTempStorageDirectory() /
                            "downloaded_showfile_buffer" / "a-show.tavrel"))
        << "the buffer is emptied before each download";

    // Bytes that are no archive give a ZipError, which keeps a damaged download apart from one
    // without a show file.
    EXPECT_THROW(await(storage().extractNestedShowfile("not a zip")), ZipError);
}

TEST_F(ShowfileReadingTest, ADownloadGivesOnlyItsTopLevelShowFileWithinTheLimit)
{
    const QByteArray first = showfileOfVersion(4);
    const QByteArray second = makeRawArchive({{"manifest.json", manifestJson(4)}});
    const fs::path archive = temporaryDirectory() / "download.zip";
    const fs::path folder = temporaryDirectory() / "buffer";
    fs::create_directories(folder);
    const fs::path target = folder / "show.tavrel";
    // Each call replaces the archive and unpacks to the same target. The default limit of 1u << 30
    // is 1,073,741,824 bytes, far above the archives used here.
    const auto extract = [&](const QByteArray &bytes, std::uint64_t maxBytes = 1u << 30) {
        writeBytes(archive, bytes);
        extractNestedShowfileTo(archive, target, maxBytes);
    };

    // The entry in "sub" comes last, so picking the last show file without looking at its folder
    // would give the first archive instead of the second.
    extract(makeRawArchive({{"a-show.tavrel", first},
                            {"readme.txt", "hello"},
                            {"b-show.tavrel", second},
                            {"sub/z-show.tavrel", first}}));
    EXPECT_EQ(readBytes(target), second);
    std::vector<fs::path> inFolder;
    for (const auto &entry : fs::directory_iterator(folder))
        inFolder.push_back(entry.path());
    EXPECT_EQ(inFolder, std::vector<fs::path>{target}) << "nothing else is unpacked";

    // The limit holds on the entry itself: refused, and nothing of it is left.
    EXPECT_THROW(extract(makeRawArchive({{"big.tavrel", QByteArray(4096, 'x')}}), 4095), ZipError);
    // The target still held the show from the previous extraction, so the refused one must not
    // leave that older file behind either.
    EXPECT_FALSE(fs::exists(target));
    // The limit is inclusive: 4096 bytes pass with a limit of 4096 and were refused with 4095.
    extract(makeRawArchive({{"big.tavrel", QByteArray(4096, 'x')}}), 4096);
    EXPECT_EQ(readBytes(target), QByteArray(4096, 'x'));

    for (const QByteArray &none :
         {makeRawArchive({{"folder/show.tavrel", first}}), makeRawArchive({{"notes.txt", "x"}})}) {
        try {
            extract(none);
            FAIL() << "a show file was found";
        } catch (const StorageException &error) {
            EXPECT_STREQ(error.what(), "An error occured in extractNestedShowfile. Unable to "
                                       "locate .tavrel file");
        }
    }
    EXPECT_THROW(extract("not a zip"), ZipError);
}

TEST_F(ShowfileReadingTest, ShowFileOpensFromTheFileItselfAsFromItsBytes)
{
    const WriteCurrentShowArguments show = saveOneHeadshotShow();
    ASSERT_EQ(await(storage().writeCurrentShowToArchive(show)), (FileWriteResult{true, ""}));

    const ImportedShowData fromBytes =
        await(storage().loadArchivedShowfile(readBytes(show.targetFile)));
    const std::map<std::string, QByteArray> filesFromBytes = filesBelow(active().root);
    // Puts other files in the active folder between the two opens. Without this the second
    // comparison would pass even if opening from the path did nothing.
    putPreviousShow();
    ASSERT_TRUE(await(storage().validateShowfile(show.targetFile)).isValid);
    const ImportedShowData fromFile = await(storage().loadArchivedShowfile(show.targetFile));
    EXPECT_EQ(fromFile.manifest, fromBytes.manifest);
    EXPECT_EQ(fromFile.slideData, fromBytes.slideData);
    EXPECT_EQ(fromFile.showData, fromBytes.showData);
    EXPECT_EQ(filesBelow(active().root), filesFromBytes);

    // A file that cannot be read leaves the open show as it is.
    EXPECT_THROW(await(storage().loadArchivedShowfile(temporaryDirectory() / "missing.tavrel")),
                 ZipError);
    EXPECT_EQ(filesBelow(active().root), filesFromBytes);
    EXPECT_TRUE(strayFolders().empty());
}

// The show an open replaces is removed after the open, in the storage's queue: opens and a save
// queued behind one another each find the show the one before left, and nothing else remains.
TEST_F(ShowfileReadingTest, ReplacedShowGoesAfterTheOpenAndTheOpenedShowStays)
{
    const WriteCurrentShowArguments show = saveOneHeadshotShow();
    ASSERT_EQ(await(storage().writeCurrentShowToArchive(show)), (FileWriteResult{true, ""}));
    await(storage().loadArchivedShowfile(show.targetFile));
    // The listing that one open of this file leaves. The queued opens have to arrive at the same
    // one.
    const std::map<std::string, QByteArray> opened = filesBelow(active().root);
    putPreviousShow();

    WriteCurrentShowArguments again = show;
    again.targetFile = temporaryDirectory() / "Again.tavrel";
    // None of the three is awaited before the next is started, so they stand in the queue
    // together. The second open then replaces the show of the first, and the save reads the folder
    // after both.
    QFuture<ImportedShowData> first = storage().loadArchivedShowfile(show.targetFile);
    QFuture<ImportedShowData> second = storage().loadArchivedShowfile(show.targetFile);
    QFuture<FileWriteResult> save = storage().writeCurrentShowToArchive(again);
    await(first);
    await(second);
    EXPECT_EQ(await(save), (FileWriteResult{true, ""}));

    // Both the show put there by the test and the one left by the first open have been replaced,
    // and both must be gone.
    EXPECT_TRUE(strayFolders().empty());
    EXPECT_EQ(filesBelow(active().root), opened);
    putPreviousShow();
    // A successful save result says nothing about what was packed, so the new archive is opened
    // over a different show and its files are compared.
    await(storage().loadArchivedShowfile(again.targetFile));
    EXPECT_TRUE(strayFolders().empty());
    EXPECT_EQ(filesBelow(active().root), opened) << "the save packed the opened show whole";
}

} // namespace
} // namespace tavrel::testing
