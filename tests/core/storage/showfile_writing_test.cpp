/*
 * Saves shows to zip archives and checks the archive, the staging folder and the files beside the
 * target. A typical test puts media into the active folders, builds a show that refers to them and
 * passes it to write(), which waits for writeCurrentShowToArchive. Other tests call the steps
 * beneath it: copyToStagingDir for one file, stageShowfile followed by compressShowfileWorker, or
 * compressShowfile on a folder filled by hand. Media must be in place before the save, as a
 * missing background makes it throw, while a missing thumbnail is merely logged. Saves of one
 * Storage share a staging folder, so the tests also look at what is left there.
 */
#include "core/models/json_fields.h"
#include "core/storage/showfile_writing.h"
#include "core/storage/storage.h"
#include "core/zip/small_file_system.h"
#include "show_builders.h"
#include "storage_test_support.h"

#include <nlohmann/json.hpp>

#include <QFutureWatcher>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace tavrel::testing {
namespace {

// The order counts: tests compare this list as a vector with the entry names of an archive, where
// the documents follow the media.
const std::vector<std::string> kDocumentEntries{"manifest.json", "slidedata.json", "showdata.json",
                                                "playback_state.json"};

class ShowfileWritingTest : public StorageTest
{
protected:
    // Archives get a folder of their own, so a test can count or list what a save leaves beside
    // the target.
    fs::path target(const std::string &name = "show.tavrel") const
    {
        return temporaryDirectory() / "out" / name;
    }
    // Puts a medium into the active show.
    QByteArray putMedia(const fs::path &folder, const std::string &name, int seed)
    {
        // Callers pass a different seed where contents are compared, so that two files swapped in
        // the archive would be noticed.
        const QByteArray bytes = sampleBytes(seed);
        writeBytes(folder / name, bytes);
        return bytes;
    }
    // Waits for the save to end. Failures arrive in two ways: a failed compression comes back as a
    // result with success false, while a failure in staging, such as a missing medium, is thrown
    // from here.
    FileWriteResult write(WriteCurrentShowArguments show)
    {
        return await(storage().writeCurrentShowToArchive(std::move(show)));
    }
};

TEST_F(ShowfileWritingTest, NewShowGivesExactlyTheFourDocuments)
{
    WriteCurrentShowArguments show;
    show.manifest.fileVersion = 4;
    show.targetFile = target();

    EXPECT_EQ(write(show), (FileWriteResult{true, ""}));

    const QByteArray archive = readBytes(target());
    EXPECT_EQ(entryNames(archive), kDocumentEntries);
    // No playback state was set on the show, yet the entry is still written, as an empty object.
    EXPECT_EQ(entryContent(archive, "playback_state.json"), "{}");
    const std::string manifest = entryContent(archive, "manifest.json").toStdString();
    EXPECT_EQ(manifest.find('\n'), std::string::npos) << "documents are compact";
    const Json parsed = json::parseDocument(manifest);
    EXPECT_EQ(parsed["validationKey"], std::string(kManifestValidationKey));
    EXPECT_EQ(parsed["fileVersion"], 4);
    // A successful save removes the folder itself. After a failed one the folder stays, but empty,
    // as the tests of failures below expect.
    EXPECT_FALSE(fs::exists(storage().showfileStagingDirectory())) << "staging is cleaned up";
}

TEST_F(ShowfileWritingTest, MediaAreWrittenFolderByFolderThenTheDocuments)
{
    const ImageRef photoA{"hA", ".jpg"};
    const ImageRef photoB{"hB", ".png"};
    const ImageRef background{"bg1", ".jpg"};
    const ImageRef picture{"img1", ".png"};
    std::map<std::string, QByteArray> expected;
    int seed = 0;
    // A photo needs two files: the headshot under its own extension and a thumbnail that is a .png
    // whatever the photo is. For photoA these are hA.jpg and hA.png.
    for (const ImageRef &photo : {photoA, photoB}) {
        expected["headshots/" + photo.basename()] =
            putMedia(active().headshots, photo.basename(), ++seed);
        expected["thumbs/" + photo.uid + ".png"] =
            putMedia(active().thumbs, photo.uid + ".png", ++seed);
    }
    expected["backgrounds/bg1.jpg"] = putMedia(active().backgrounds, "bg1.jpg", ++seed);
    expected["images/img1.png"] = putMedia(active().images, "img1.png", ++seed);
    expected["fonts/f1.otf"] = putMedia(active().fonts, "f1.otf", ++seed);
    putMedia(active().images, "unused.png", ++seed); // in the folder, named by nothing

    // Both slides use the same background, and two elements use the same picture, yet each file
    // may appear once in the archive. The empty reference of e2 must add no entry and must not
    // fail the save.
    const std::vector<SlideModel> slides{
        makeSlide("s1", 0,
                  {makeImage(ElementRef::fromSingle("e1"), picture),
                   makeImage(ElementRef::fromSingle("e2"), ImageRef{})},
                  background),
        makeSlide("s2", 1, {makeImage(ElementRef::fromSingle("e3"), picture)}, background),
    };
    const WriteCurrentShowArguments show =
        makeShow({photoA, photoB}, slides, {makeFont("f1", ".otf")}, target());

    EXPECT_EQ(write(show), (FileWriteResult{true, ""}));

    const QByteArray archive = readBytes(target());
    // The folders come in the order of ShowStoragePaths::subDirectories(): headshots, backgrounds,
    // fonts, images, thumbs. The documents are appended after them.
    std::vector<std::string> order{"headshots/hA.jpg", "headshots/hB.png", "backgrounds/bg1.jpg",
                                   "fonts/f1.otf",     "images/img1.png",  "thumbs/hA.png",
                                   "thumbs/hB.png"};
    order.insert(order.end(), kDocumentEntries.begin(), kDocumentEntries.end());
    EXPECT_EQ(entryNames(archive), order);
    for (const auto &[name, bytes] : expected)
        EXPECT_EQ(entryContent(archive, name), bytes) << name;

    // Every entry is deflate, which devices reading show files may expect; already-compressed
    // pictures are deflate's stored blocks, a few bytes longer than the picture.
    int code = 0;
    zip_t *za = zip_open(target().c_str(), ZIP_RDONLY, &code);
    ASSERT_NE(za, nullptr);
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        ASSERT_EQ(zip_stat_index(za, zip_uint64_t(i), 0, &st), 0);
        const std::string name = st.name;
        EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE) << name;
        if (name.ends_with(".jpg") || name.ends_with(".png")) {
            // A stored deflate block costs five bytes: its header bits padded to one byte, then
            // two bytes of length and two of the length's complement. A 1000-byte picture thus
            // takes 1005. One block holds at most 65535 bytes, so larger samples would need more
            // than one header and break this sum.
            EXPECT_EQ(st.comp_size, st.size + 5) << name;
        }
    }
    // Closes the archive without writing anything back, which suits a handle opened just for
    // reading.
    zip_discard(za);

    const Json showData = json::parseDocument(entryContent(archive, "showdata.json").toStdString());
    EXPECT_EQ(showData.at("actors").size(), 3u);
    const Json slideData =
        json::parseDocument(entryContent(archive, "slidedata.json").toStdString());
    EXPECT_EQ(slideData.at("slideOrientation"), "portrait");
    EXPECT_EQ(slideData.at("slides").size(), 2u);
}

TEST_F(ShowfileWritingTest, CompressionWritesSubFoldersOfMediaFoldersWithTheirOwnEntry)
{
    // compressShowfile packs a folder as it finds it, so the tree can be made by hand without a
    // show or the active folders.
    const ShowStoragePaths staged(temporaryDirectory() / "staged");
    staged.createDirectories();
    for (const fs::path &document : staged.files())
        writeBytes(document, "{}");
    writeBytes(staged.images / "sub" / "deeper.png", "picture");
    writeBytes(staged.headshots / "a.jpg", "photo");

    await(compressShowfile({target(), staged.root}));

    // The nested folder gets an entry of its own, "images/sub/", ahead of its content. The media
    // folders themselves get none, neither the filled headshots nor the fonts folder that was
    // created and left empty.
    std::vector<std::string> expected{"headshots/a.jpg", "images/sub/", "images/sub/deeper.png"};
    expected.insert(expected.end(), kDocumentEntries.begin(), kDocumentEntries.end());
    EXPECT_EQ(entryNames(target()), expected);
    EXPECT_EQ(entryContent(readBytes(target()), "images/sub/deeper.png"), "picture");
}

TEST_F(ShowfileWritingTest, PicturesInsideGroupsAndContainersAreWrittenToo)
{
    const ImageRef top{"top", ".png"};
    const ImageRef inGroup{"in-group", ".png"};
    const ImageRef inContainerGroup{"deep", ".jpg"};
    for (const ImageRef &ref : {top, inGroup, inContainerGroup})
        putMedia(active().images, ref.basename(), 7);

    const ElementRef group = ElementRef::fromSingle("g");
    const ElementRef container = ElementRef::fromSingle("c");
    // The reference of a nested element is built from its parent's, so the innermost picture has
    // the chain c, g2, i3. It lies two levels down, which a search of just the direct children of
    // a container would miss.
    const ElementRef innerGroup = container.withSuffix("g2");
    const GroupElementModel innerGroupContent{
        mapOf({makeImage(innerGroup.withSuffix("i3"), inContainerGroup)})};
    ContainerElementModel containerContent;
    containerContent.children = mapOf({makeElement(innerGroup, innerGroupContent)});
    const SlideModel slide = makeSlide(
        "s1", 0,
        {makeElement(group, GroupElementModel{mapOf({makeImage(group.withSuffix("i2"), inGroup)})}),
         makeImage(ElementRef::fromSingle("i1"), top), makeElement(container, containerContent)});

    // The pictures come in the order the elements were given to the slide, g, i1, c, with groups
    // and containers searched where they stand. Sorting by element name would have put the
    // container's picture first.
    EXPECT_EQ(extractImageRefs(slide), (std::vector<ImageRef>{inGroup, top, inContainerGroup}));

    EXPECT_EQ(write(makeShow({}, {slide}, {}, target())), (FileWriteResult{true, ""}));
    const std::vector<std::string> names = entryNames(target());
    for (const char *name : {"images/top.png", "images/in-group.png", "images/deep.jpg"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

TEST_F(ShowfileWritingTest, MissingThumbnailIsLoggedAndTheWriteSucceeds)
{
    const ImageRef photo{"h1", ".jpg"};
    // Just the headshot is put in place. Its thumbnail is the one file the show needs and cannot
    // find.
    putMedia(active().headshots, "h1.jpg", 1);
    const LogTail log;

    EXPECT_EQ(write(makeShow({photo}, {}, {}, target())), (FileWriteResult{true, ""}));

    EXPECT_TRUE(log.contains("[WARNING] "));
    EXPECT_TRUE(
        log.contains("[STORAGE] A thumbnail could not be located when saving the showfile. "))
        << log.text();
    // The headshot must still be there, so the missing thumbnail costs its own entry and nothing
    // more.
    const std::vector<std::string> names = entryNames(target());
    EXPECT_NE(std::find(names.begin(), names.end(), "headshots/h1.jpg"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "thumbs/h1.png"), names.end())
        << "no empty thumbnail is left behind";
}

TEST_F(ShowfileWritingTest, MissingMediumFailsTheWriteAndLeavesTheTargetAlone)
{
    // The old content need not be a valid archive: the test compares bytes, to show that the
    // target was not touched.
    writeBytes(target(), "the show saved yesterday");
    const WriteCurrentShowArguments show =
        makeShow({}, {makeSlide("s1", 0, {}, ImageRef{"gone", ".jpg"})}, {}, target());

    // Caught by hand rather than with EXPECT_THROW, because the error code matters too: the caller
    // must be able to tell a missing file from other file system errors.
    try {
        write(show);
        FAIL() << "the write succeeded without its background";
    } catch (const fs::filesystem_error &error) {
        EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
    }
    EXPECT_EQ(readBytes(target()), "the show saved yesterday");
    // filesBelow is empty even if the folder itself remains, so this asks for no more than that
    // the staged files are gone.
    EXPECT_TRUE(filesBelow(storage().showfileStagingDirectory()).empty())
        << "what was staged is deleted again";
}

TEST_F(ShowfileWritingTest, ExistingShowFileIsReplacedCompletely)
{
    putMedia(active().headshots, "old.jpg", 1);
    putMedia(active().thumbs, "old.png", 2);
    ASSERT_TRUE(write(makeShow({ImageRef{"old", ".jpg"}}, {}, {}, target())).success);

    // The second show names no photo although the files are still in the active folders. A
    // headshot or thumbnail in the result could come from the first archive or from packing whole
    // active folders, and both would be wrong.
    ASSERT_TRUE(write(makeShow({}, {}, {}, target())).success);

    EXPECT_EQ(entryNames(target()), kDocumentEntries);
}

TEST_F(ShowfileWritingTest, FailedCompressionKeepsTheOldFileWhole)
{
    writeBytes(target(), "the show saved yesterday");
    // The zip layer refuses this entry name; the file itself stages fine.
    const ImageRef badName{"back\\slash", ".jpg"};
    putMedia(active().backgrounds, badName.basename(), 3);
    const LogTail log;

    // This failure comes after staging, so it is reported in the result instead of being thrown as
    // for a missing medium.
    const FileWriteResult result =
        write(makeShow({}, {makeSlide("s1", 0, {}, badName)}, {}, target()));

    EXPECT_EQ(result, (FileWriteResult{false, "File compression failed."}));
    EXPECT_TRUE(log.contains("[STORAGE] File compression failed")) << log.text();
    EXPECT_EQ(readBytes(target()), "the show saved yesterday");
    // The one file counted is the target. A second one would be a partly written archive left
    // beside it.
    EXPECT_EQ(filesBelow(target().parent_path()).size(), 1u) << "no temporary file is left";
    EXPECT_TRUE(fs::exists(storage().showfileStagingDirectory()));
    EXPECT_TRUE(filesBelow(storage().showfileStagingDirectory()).empty())
        << "what was staged is deleted again";
}

// A save cut off by a crash leaves the zip layer's hidden temporary file, as large as the show,
// beside the user's file. The next save of that file deletes it, and nothing else.
TEST_F(ShowfileWritingTest, ASaveDeletesTheTemporariesACrashLeftOfItsTarget)
{
    const fs::path folder = target().parent_path();
    fs::create_directories(folder);
    writeBytes(target(), "the show saved yesterday");
    // A temporary is named with a dot, the target's file name, ".tmp-" and 16 lower-case hex
    // digits. If libzip was still writing, a further dot and six letters or digits follow. Both
    // forms must be deleted.
    const std::vector<std::string> stale{
        ".show.tavrel.tmp-0123456789abcdef",        // cut off before the rename
        ".show.tavrel.tmp-fedcba9876543210.a1B2c3", // cut off inside libzip's own write
    };
    // Names that come close to the pattern but do not fit it. A looser match, for instance one on
    // the prefix alone, would delete files that belong to the user or to another show.
    const std::vector<std::string> others{
        ".show.tavrel.tmp-0123456789abcde",         // a digit short
        ".show.tavrel.tmp-0123456789abcdef0",       // a digit more
        ".show.tavrel.tmp-0123456789ABCDEF",        // upper case
        ".show.tavrel.tmp-0123456789abcdef.a1B2c",  // libzip writes six
        ".show.tavrel.tmp-0123456789abcdef.a1-2c3", // letters and digits only
        ".show.tavrel.tmp-0123456789abcdef.bak",
        ".other.tavrel.tmp-0123456789abcdef", // another show's
        ".xshow.tavrel.tmp-0123456789abcdef",
        "show.tavrel.tmp-0123456789abcdef", // not hidden
        ".show.tavrel",
        "notes.txt",
    };
    int seed = 0;
    for (const std::vector<std::string> *names : {&stale, &others}) {
        for (const std::string &name : *names)
            writeBytes(folder / name, sampleBytes(++seed, 4096));
    }
    // Only plain files: a folder or a link of such a name is not ours.
    fs::create_directory(folder / ".show.tavrel.tmp-1111111111111111");
    writeBytes(folder / ".show.tavrel.tmp-1111111111111111" / "inside", "kept");
    // The link points to a file that must survive as well: notes.txt is among the names expected
    // to be left.
    fs::create_symlink(folder / "notes.txt", folder / ".show.tavrel.tmp-2222222222222222");
    const LogTail log;

    ASSERT_EQ(write(makeShow({}, {}, {}, target())), (FileWriteResult{true, ""}));

    // A set, since a directory is iterated in no particular order. The listing does not descend,
    // so the folder made above counts by its own name.
    std::set<std::string> left;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder))
        left.insert(entry.path().filename().string());
    // What must be left is the near misses, the new archive, the folder and the link. Comparing
    // whole sets catches both a file deleted wrongly and a temporary forgotten.
    std::set<std::string> expected(others.begin(), others.end());
    expected.insert(
        {"show.tavrel", ".show.tavrel.tmp-1111111111111111", ".show.tavrel.tmp-2222222222222222"});
    EXPECT_EQ(left, expected);
    EXPECT_EQ(entryNames(target()), kDocumentEntries);
    EXPECT_TRUE(log.contains("[STORAGE] Removed a temporary file left by an interrupted save: " +
                             (folder / stale[0]).string()))
        << log.text();
}

// A real full disk: a small file system holding the storage (and with it the staging folder)
// has no room left when a show is staged. The failed save must leave the staging folder empty and
// give back what it took.
TEST_F(ShowfileWritingTest, ASaveOnAFullDiskLeavesTheStagingFolderEmpty)
{
    const fs::path small = temporaryDirectory() / "small";
    fs::create_directory(small);
    const SmallFileSystem disk(small, 8);
    // Mounting may not be possible where the tests run, so the test is skipped with the reason
    // instead of failing.
    if (!disk.mounted())
        GTEST_SKIP() << disk.reason();
    const auto freeBytes = [&disk] { return disk.freeBytes(); };

    std::shared_ptr<Storage> onSmallDisk = await(Storage::create(small));
    ASSERT_TRUE(onSmallDisk);
    std::vector<ImageRef> photos;
    for (int i = 0; i < 3; ++i) {
        photos.push_back(ImageRef{"photo-" + std::to_string(i), ".jpg"});
        // Each photo is 1 MiB, so the three take 3 MiB of the small disk before the filler claims
        // the rest.
        writeBytes(onSmallDisk->activeShowPaths().headshots / photos.back().basename(),
                   sampleBytes(i, 1 << 20));
    }
    // Media are staged without taking room where they can be; the documents always take some.
    {
        // The scope closes the file before the free space is measured, so that what the stream
        // still buffered is not counted as free.
        std::ofstream filler(small / "filler", std::ios::binary);
        const std::string block(64 * 1024, 'x');
        // Writes blocks of 64 KiB until one fails. What remains should then be smaller than a
        // block, which the assertion below makes sure of before the save is tried.
        while (filler.write(block.data(), std::streamsize(block.size())))
            ;
    }
    const std::uint64_t before = freeBytes();
    ASSERT_LT(before, 64 * 1024u);

    // The target lies outside the small disk, so it is the staging that runs out of room and not
    // the writing of the archive. Which exception is thrown is left open.
    EXPECT_ANY_THROW(await(onSmallDisk->writeCurrentShowToArchive(
        makeShow(photos, {}, {}, temporaryDirectory() / "out" / "full.tavrel"))));
    EXPECT_TRUE(filesBelow(onSmallDisk->showfileStagingDirectory()).empty());
    // Removing the names alone would not be enough: a staged file still held open would keep its
    // blocks. Comparing the free space shows that these were given back too.
    EXPECT_GE(freeBytes(), before) << "the staged files still take the space";
    onSmallDisk.reset();
}

TEST_F(ShowfileWritingTest, LogsEachStepOfAWrite)
{
    const LogTail log;
    WriteCurrentShowArguments show;
    show.targetFile = target();
    ASSERT_TRUE(write(show).success);

    const std::string staging = storage().showfileStagingDirectory().string();
    const std::vector<std::string> steps{
        "Preparing to write file to archived storage",
        "Creating Showfile Staging Directory",
        "Showfile Staging Directory created at " + staging,
        "Resetting Showfile Staging Directory to initial state",
        "Fresh Showfile Staging Directory created",
        "File staging complete. Starting compression",
        "Compression complete, cleaning up Staging directories",
        "Staging Directory cleanup complete",
    };
    const std::string text = log.text();
    std::size_t at = 0;
    for (const std::string &step : steps) {
        // Each search starts where the previous step was found, so the steps must appear in this
        // order, though other lines may stand between them. No step begins with the text of
        // another, so two cannot match at the same place.
        at = text.find("[STORAGE] " + step, at);
        ASSERT_NE(at, std::string::npos) << step << "\n" << text;
    }
}

TEST_F(ShowfileWritingTest, StagingFolderThatIsALinkIsRefused)
{
    const fs::path elsewhere = temporaryDirectory() / "elsewhere";
    fs::create_directory(elsewhere);
    writeBytes(elsewhere / "precious.txt", "keep");
    // The link stands where the staging folder belongs. If it were followed, resetting the staging
    // folder would empty the folder behind it and precious.txt would be lost.
    fs::create_directory_symlink(elsewhere, storage().showfileStagingDirectory());

    WriteCurrentShowArguments show;
    show.targetFile = target();
    EXPECT_THROW(write(show), StorageException);
    EXPECT_EQ(readBytes(elsewhere / "precious.txt"), "keep");
    EXPECT_FALSE(fs::exists(target()));
}

TEST_F(ShowfileWritingTest, StagingFolderIsMadePrivateAndAnotherUsersIsRefused)
{
    const fs::path staging = storage().showfileStagingDirectory();
    fs::create_directory(staging);
    // Set explicitly because the mode given by create_directory depends on the umask. The save
    // must bring 0755 down to 0700.
    fs::permissions(staging, fs::perms(0755));
    // A missing background stops the write after staging; the folder, emptied, stays.
    const WriteCurrentShowArguments show =
        makeShow({}, {makeSlide("s1", 0, {}, ImageRef{"gone", ".jpg"})}, {}, target());
    EXPECT_THROW(write(show), fs::filesystem_error);
    std::vector<fs::path> folders{staging};
    for (const fs::path &folder : ShowStoragePaths(staging).subDirectories())
        folders.push_back(folder);
    for (const fs::path &folder : folders) {
        struct stat info
        {
        };
        // lstat does not follow links, so a link in place of a folder would be examined itself and
        // not what it points to.
        ASSERT_EQ(::lstat(folder.c_str(), &info), 0) << folder;
        // The mask keeps the set-user-ID, set-group-ID and sticky bits besides the permissions, so
        // one of those left on would fail the comparison too.
        EXPECT_EQ(info.st_mode & 07777, 0700u) << folder;
    }

    // The skip ends the test here, but the checks of the mode above have already run.
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    // Root could use this folder whatever its owner or mode, so the save fails only if the owner
    // is compared explicitly.
    ASSERT_EQ(::chown(staging.c_str(), 65534, 65534), 0);
    // This show names no media, so a missing file cannot be the cause of the exception.
    WriteCurrentShowArguments empty;
    empty.targetFile = target();
    try {
        write(empty);
        FAIL() << "another user's staging folder was used";
    } catch (const StorageException &error) {
        EXPECT_NE(std::string(error.what()).find("belongs to another user"), std::string::npos)
            << error.what();
    }
    EXPECT_FALSE(fs::exists(target()));
}

// Writes share one staging directory: requested together (a backup during a save), each must
// still get its own complete archive, in the order requested.
TEST_F(ShowfileWritingTest, WritesRequestedTogetherRunOneAfterTheOtherInOrder)
{
    constexpr int kWrites = 4;
    constexpr int kPhotosPerWrite = 30;
    std::vector<WriteCurrentShowArguments> shows;
    std::vector<std::map<std::string, QByteArray>> expected(kWrites);
    for (int w = 0; w < kWrites; ++w) {
        std::vector<ImageRef> photos;
        for (int p = 0; p < kPhotosPerWrite; ++p) {
            const ImageRef photo{"w" + std::to_string(w) + "-p" + std::to_string(p), ".jpg"};
            photos.push_back(photo);
            // The seeds do not overlap between writes, since p stays below 1000: photo 5 of write
            // 2 gets 2005. A photo that slipped from one write into another would differ in
            // content.
            const QByteArray bytes = sampleBytes(w * 1000 + p, 64 * 1024);
            writeBytes(active().headshots / photo.basename(), bytes);
            writeBytes(active().thumbs / (photo.uid + ".png"), bytes.left(100));
            expected[w]["headshots/" + photo.basename()] = bytes;
        }
        shows.push_back(makeShow(photos, {}, {}, target("write" + std::to_string(w) + ".tavrel")));
    }

    // The continuations run in whichever thread finishes a write, or in this one if it is already
    // finished, so the list they share needs a lock.
    std::mutex mutex;
    std::vector<int> finishOrder;
    std::vector<QFuture<FileWriteResult>> futures;
    for (int w = 0; w < kWrites; ++w) {
        futures.push_back(storage().writeCurrentShowToArchive(shows[w]));
        // This runs only for a write that gives a result; one that throws skips it, and
        // finishOrder would then stay too short.
        futures.back().then(QtFuture::Launch::Sync, [&, w](const FileWriteResult &) {
            std::lock_guard lock(mutex);
            finishOrder.push_back(w);
        });
    }
    for (int w = 0; w < kWrites; ++w) {
        SCOPED_TRACE(w);
        EXPECT_EQ(await(futures[w]), (FileWriteResult{true, ""}));
        const QByteArray archive = readBytes(shows[w].targetFile);
        int headshots = 0;
        for (const std::string &name : entryNames(archive)) {
            if (name.starts_with("headshots/")) {
                ++headshots;
                EXPECT_EQ(entryContent(archive, name), expected[w][name]) << name;
            }
        }
        // The loop checks just the headshots it finds, so the count is needed to notice missing
        // ones.
        EXPECT_EQ(headshots, kPhotosPerWrite);
    }
    // A future can deliver its result before its continuation has run, so the last entry may still
    // be on its way when await returns.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        std::lock_guard lock(mutex);
        return finishOrder.size() == kWrites;
    }));
    // Written out for four writes, so it has to change together with kWrites.
    EXPECT_EQ(finishOrder, (std::vector<int>{0, 1, 2, 3}));
}

// Lowers the limit of open files for its lifetime.
class OpenFileLimit final
{
public:
    explicit OpenFileLimit(rlim_t soft)
    {
        getrlimit(RLIMIT_NOFILE, &m_saved);
        rlimit lowered = m_saved;
        // Only the soft limit changes. The hard limit stays as it was, so the destructor can raise
        // the soft one again without privileges.
        lowered.rlim_cur = soft;
        setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~OpenFileLimit() { setrlimit(RLIMIT_NOFILE, &m_saved); }

private:
    rlimit m_saved{};
};

// Counts the entries of /proc/self/fd, which exists on Linux. The iterator holds a descriptor for
// that folder while it counts, so with three files open the result is four.
std::size_t openFileCount()
{
    return std::size_t(std::distance(fs::directory_iterator("/proc/self/fd"), {}));
}

// The staged media are held open rather than linked into the staging folder; held or, beyond
// the files the process may still open, linked, they are packed with the content they had when
// staged.
TEST_F(ShowfileWritingTest, MediaArePackedAsTheyWereStagedWhateverHappensToThemBeforePacking)
{
    enum class Later { Replaced, Removed };
    enum class Files { Plenty, RoomForOne };
    struct Row
    {
        const char *label;
        Later later;
        Files files;
    };
    const Row rows[] = {
        {"replaced", Later::Replaced, Files::Plenty},
        {"removed", Later::Removed, Files::Plenty},
        {"replaced, room to hold one file", Later::Replaced, Files::RoomForOne},
    };
    int seed = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        // The seed makes the names unique per row. The first row uses h0 with seeds 1 and 2, the
        // second h2 with seeds 3 and 4, the third h4.
        const ImageRef photo{"h" + std::to_string(seed), ".jpg"};
        const QByteArray headshot = putMedia(active().headshots, photo.basename(), ++seed);
        const QByteArray thumb = putMedia(active().thumbs, photo.uid + ".png", ++seed);
        const ShowStoragePaths staging(temporaryDirectory() / ("staging-" + std::to_string(seed)));
        staging.createDirectories();
        const WriteCurrentShowArguments show = makeShow({photo}, {}, {}, target());

        // Declared outside the branches because the held files must stay open until they are
        // packed below.
        std::vector<HeldMediaFile> held;
        if (row.files == Files::RoomForOne) {
            // Room for the documents and for holding one file open: the other is linked.
            const OpenFileLimit limit(openFileCount() + 64 + 2);
            // The lowered limit ends with this block, so the checks and the packing have the usual
            // number of files again.
            held = stageShowfile(show, active(), staging);
        } else {
            held = stageShowfile(show, active(), staging);
        }
        if (row.files == Files::Plenty) {
            EXPECT_EQ(held.size(), 2u);
            EXPECT_TRUE(filesBelow(staging.headshots).empty()) << "nothing is linked";
        } else {
            EXPECT_EQ(held.size(), 1u);
            // The two folders are added up because the test does not fix which of the two files is
            // held and which is linked.
            EXPECT_EQ(filesBelow(staging.headshots).size() + filesBelow(staging.thumbs).size(), 1u)
                << "what cannot be held is linked";
        }
        for (const fs::path &medium :
             {active().headshots / photo.basename(), active().thumbs / (photo.uid + ".png")}) {
            if (row.later == Later::Removed) {
                fs::remove(medium);
            } else {
                // The new picture is written under another name and renamed, which gives the path
                // a new file. Writing into the old one would change the content that the held
                // descriptor and the hard link share with it.
                writeBytes(fs::path(medium.string() + ".part"), "a later picture");
                fs::rename(fs::path(medium.string() + ".part"), medium);
            }
        }
        // The held files are passed on together with the staging folder: neither alone has all the
        // media once some are held and others linked.
        compressShowfileWorker({target(), staging.root, std::move(held)});

        const QByteArray archive = readBytes(target());
        EXPECT_EQ(entryContent(archive, "headshots/" + photo.basename()), headshot);
        EXPECT_EQ(entryContent(archive, "thumbs/" + photo.uid + ".png"), thumb);
    }
}

// Media are staged as links where possible; what is staged must keep the content it had then.
TEST_F(ShowfileWritingTest, StagedMediaKeepTheirContentWhateverTheActiveShowDoesLater)
{
    const fs::path media = temporaryDirectory() / "media";
    const fs::path staging = temporaryDirectory() / "staging";
    writeBytes(media / "a.jpg", "first picture");

    // The active show replaces a file by renaming a new one over it.
    const fs::path staged = copyToStagingDir(media / "a.jpg", staging);
    writeBytes(media / "a.jpg.part", "second picture");
    fs::rename(media / "a.jpg.part", media / "a.jpg");
    // The rename gave the name a.jpg to another file. The staged copy still stands for the first
    // one, whether it was linked or copied.
    EXPECT_EQ(readBytes(staged), "first picture");

    // A target already there may be a link to another file, which must not be written through.
    writeBytes(media / "b.jpg", "other picture");
    fs::create_directories(staging / "again");
    // Staging a.jpg here meets a name that shares its file with b.jpg. Opening and overwriting it
    // would change b.jpg too, so the old name has to be removed or replaced first.
    fs::create_hard_link(media / "b.jpg", staging / "again" / "a.jpg");
    EXPECT_EQ(readBytes(copyToStagingDir(media / "a.jpg", staging / "again")), "second picture");
    EXPECT_EQ(readBytes(media / "b.jpg"), "other picture");

    // A source that is a symbolic link stages as the file it names.
    fs::create_symlink(media / "b.jpg", media / "c.jpg");
    // A hard link made to the symbolic link itself would also be a symbolic link, and would depend
    // on its target still being there. The source must therefore be resolved first.
    const fs::path fromLink = copyToStagingDir(media / "c.jpg", staging);
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(fromLink)));
    EXPECT_EQ(readBytes(fromLink), "other picture");
}

} // namespace
} // namespace tavrel::testing
