/*
 * Runs the showfile migration on shows of versions 1 to 4 and checks both of its results: the data
 * handed back and the files written into the unpacked folder. The fixture creates an empty show
 * folder and builds data of a chosen version; a test alters that data, migrates it and compares.
 * The two results differ on purpose, since the returned manifest keeps the version that was read
 * while manifest.json on disk gets version 4. Later tests pack the data into an archive or write
 * it out as documents, so that the migration runs inside the storage, including while the storage
 * is being destroyed.
 */
#include "core/image_compressor/image_processing_error.h"
#include "core/models/json_fields.h"
#include "core/models/manifest_model.h"
#include "core/storage/showfile_migration/showfile_migration.h"
#include "core/storage/storage_exception.h"

#include "core/storage/show_builders.h"
#include "core/storage/storage_test_support.h"

#include "core/image_compressor/image_fixtures.h"

#include <nlohmann/json.hpp>

#include <QRegularExpression>

#include <atomic>
#include <chrono>
#include <map>
#include <stop_token>
#include <thread>

#include <gtest/gtest.h>

namespace tavrel::testing {
namespace {

// Accepts lower-case version 4 UUIDs: the third group has to start with 4 and the fourth with 8,
// 9, a or b. An id such as "g1" or "inner" does not match, so an element that kept its old id is
// noticed.
const QRegularExpression
    kUuid("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");

bool isUuid(const std::string &text)
{
    return kUuid.match(QString::fromStdString(text)).hasMatch();
}

class ShowfileMigrationTest : public StorageTest
{
protected:
    void SetUp() override
    {
        StorageTest::SetUp();
        m_show = std::make_unique<ShowStoragePaths>(temporaryDirectory() / "unpacked");
        m_show->createDirectories();
    }

    const ShowStoragePaths &show() const { return *m_show; }

    // The actor and the track are each listed in their index, so the lists are as long as the maps
    // and the version 1 step has nothing to complete. Tests that want short lists clear or replace
    // showData afterwards.
    ImportedShowData showOfVersion(std::int64_t version) const
    {
        ImportedShowData data;
        data.manifest.validationKey = std::string(kManifestValidationKey);
        data.manifest.showId = "show-1";
        data.manifest.fileVersion = version;
        const ActorModel actor = makeActor("a1");
        data.showData.actors.insert(actor.ref, actor);
        data.showData.actorIndex.push_back(ActorIndex{actor.ref});
        const TrackModel track = makeTrack("t1");
        data.showData.tracks.insert(track.ref, track);
        data.showData.trackIndex.push_back(TrackIndex{track.ref});
        return data;
    }

    // Takes the data by value, so a test can migrate the same data twice and compare the result
    // with what it passed in. No stop token is given; the test about stopping calls
    // migrateShowfileData itself.
    ImportedShowData migrate(ImportedShowData data)
    {
        return migrateShowfileData(show().root, std::move(data), show().manifest);
    }

    // Writes a real JPEG, because the thumbnail step has to decode it. The uid must be that of the
    // actor's ImageRef with the extension ".jpg", or the step will not find the file.
    void writeHeadshot(const std::string &uid, int width, int height)
    {
        writeFile(show().headshots / (uid + ".jpg"),
                  encodeImage(quarterImage(width, height), "jpeg"));
    }

    // Held by pointer because the paths need the temporary directory, which is asked for in SetUp.
    std::unique_ptr<ShowStoragePaths> m_show;
};

TEST_F(ShowfileMigrationTest, AShowOfTheCurrentVersionComesBackUntouched)
{
    const ImportedShowData data = showOfVersion(4);
    LogTail log;
    EXPECT_EQ(migrate(data), data);
    // SetUp made folders but no files, so an empty listing shows that not even the manifest was
    // rewritten.
    EXPECT_TRUE(filesBelow(show().root).empty());
    EXPECT_EQ(log.text().find("Showfile"), std::string::npos) << log.text();
}

TEST_F(ShowfileMigrationTest, RewritesTheManifestWithVersion4AndLogsBothSteps)
{
    const ImportedShowData data = showOfVersion(3);
    LogTail log;
    const ImportedShowData migrated = migrate(data);
    EXPECT_EQ(migrated, data); // the result keeps the version as read

    const Json written = json::parseDocument(readBytes(show().manifest).toStdString());
    EXPECT_EQ(written.at("fileVersion"), 4);
    EXPECT_EQ(written.at("validationKey"), std::string(kManifestValidationKey));
    EXPECT_EQ(written.at("showId"), "show-1");
    // The step from 3 to 4 concerns the manifest alone, so showdata.json must not appear.
    EXPECT_FALSE(fs::exists(show().showData));
    EXPECT_TRUE(
        log.contains("Showfile out of date. Initiating migration from Showfile Version 3 to 4"));
    EXPECT_TRUE(log.contains("Showfile migration complete. Showfile migrated to version 4"));
}

TEST_F(ShowfileMigrationTest, Version2GivesEveryChildAFreshIdBelowItsParent)
{
    // A slide with a text at the top, a group of two and a container holding a group.
    const ElementRef text = ElementRef::fromSingle("text");
    // The children g1 and g2 have one-segment references that do not name their parent, the shape
    // that the version 2 step has to replace.
    const ElementRef group = ElementRef::fromSingle("group");
    const ElementRef container = ElementRef::fromSingle("container");
    const ElementRef inner = container.withSuffix("inner"); // already path-shaped
    const GroupElementModel innerGroup{
        mapOf({makeElement(inner.withSuffix("leaf"), TextElementModel{"Leaf", {}})})};
    ContainerElementModel containerContent;
    containerContent.children = mapOf({makeElement(inner, innerGroup)});
    const SlideModel slide = makeSlide(
        "s1", 0,
        {makeElement(text, TextElementModel{"Tonight", {}}),
         makeElement(group, GroupElementModel{mapOf(
                                {makeElement(ElementRef::fromSingle("g1"), TextElementModel{}),
                                 makeElement(ElementRef::fromSingle("g2"), TextElementModel{})})}),
         makeElement(container, containerContent)});
    ImportedShowData data = showOfVersion(2);
    // The map key differs from the slide's uid "s1", which shows that the migration keeps the key
    // and does not derive it from the uid.
    data.slideData.slides.insert("slide-key", slide);

    const ImportedShowData migrated = migrate(data);
    const SlideModel &out = migrated.slideData.slides.at("slide-key");
    ASSERT_EQ(out.elements.size(), 3u);
    EXPECT_EQ(out.elements.keyAt(0), text);
    // An element at the top without children comes back equal as a whole, not just under the same
    // key.
    EXPECT_EQ(out.elements.valueAt(0), slide.elements.valueAt(0));
    EXPECT_EQ(out.elements.keyAt(1), group);
    EXPECT_EQ(out.elements.keyAt(2), container);

    const ElementMap &groupChildren = *childrenOf(out.elements.valueAt(1).child);
    ASSERT_EQ(groupChildren.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const ElementRef &key = groupChildren.keyAt(i);
        // The reference is stored twice, as the map key and as the element's uid, and both have to
        // change together. For g1 the result has two segments, "group" and a fresh UUID.
        EXPECT_EQ(groupChildren.valueAt(i).uid, key);
        ASSERT_EQ(key.segments(), 2u);
        EXPECT_EQ(key.parent(), group);
        EXPECT_TRUE(isUuid(key.lastSegment())) << key;
    }
    EXPECT_NE(groupChildren.keyAt(0), groupChildren.keyAt(1));

    const ElementMap &containerChildren = *childrenOf(out.elements.valueAt(2).child);
    ASSERT_EQ(containerChildren.size(), 1u);
    const ElementRef newInner = containerChildren.keyAt(0);
    EXPECT_EQ(newInner.parent(), container);
    EXPECT_TRUE(isUuid(newInner.lastSegment()));
    const ElementMap &leaves = *childrenOf(containerChildren.valueAt(0).child);
    ASSERT_EQ(leaves.size(), 1u);
    // The leaf has to hang below the new id of the inner group, not below "inner". This fails if
    // children are renamed before their parent or from the parent's old reference.
    EXPECT_EQ(leaves.keyAt(0).parent(), newInner);
    EXPECT_TRUE(isUuid(leaves.keyAt(0).lastSegment()));
    EXPECT_EQ(leaves.valueAt(0).child.as<TextElementModel>()->text, "Leaf");

    // Fresh ids on every load; slidedata.json is not rewritten.
    const ImportedShowData again = migrate(data);
    EXPECT_NE(
        childrenOf(again.slideData.slides.at("slide-key").elements.valueAt(1).child)->keyAt(0),
        groupChildren.keyAt(0));
    EXPECT_FALSE(fs::exists(show().slideData));
}

TEST_F(ShowfileMigrationTest, Version1CompletesTheListsOnlyWhenTheyAreShort)
{
    ImportedShowData data = showOfVersion(1);
    // Drops the actor and track that showOfVersion put in, so that the maps hold exactly the three
    // entries below. Their order c, a, b is not alphabetical, which tells insertion order from
    // sorting in the rebuilt lists.
    data.showData = ShowDataModel{};
    for (const char *uid : {"c", "a", "b"}) {
        const ActorModel actor = makeActor(uid);
        data.showData.actors.insert(actor.ref, actor);
        const TrackModel track = makeTrack(uid);
        data.showData.tracks.insert(track.ref, track);
    }
    // One entry against three actors makes the list short. It is then rebuilt from the map, not
    // appended to, so this divider is lost. The track list is short too, with no entry against
    // three.
    data.showData.actorIndex.push_back(ActorIndexDivider{"d1", "Cast"});

    const ImportedShowData migrated = migrate(data);
    const std::vector<ActorIndexBase> expectedActors = {
        ActorIndex{ActorRef{"c"}}, ActorIndex{ActorRef{"a"}}, ActorIndex{ActorRef{"b"}}};
    EXPECT_EQ(migrated.showData.actorIndex, expectedActors);
    const std::vector<TrackIndexBase> expectedTracks = {
        TrackIndex{TrackRef{"c"}}, TrackIndex{TrackRef{"a"}}, TrackIndex{TrackRef{"b"}}};
    EXPECT_EQ(migrated.showData.trackIndex, expectedTracks);
    // showdata.json holds the updated document.
    EXPECT_EQ(json::parseDocument(readBytes(show().showData).toStdString()),
              migrated.showData.toMap());

    // A list as long as the map stays, whatever it names.
    ImportedShowData full = data;
    // Length alone decides, and dividers count: two unknown actors and a divider make three
    // entries for three actors, so nothing is rebuilt.
    full.showData.actorIndex = {ActorIndex{ActorRef{"x"}}, ActorIndexDivider{"d", "Band"},
                                ActorIndex{ActorRef{"y"}}};
    EXPECT_EQ(migrate(full).showData.actorIndex, full.showData.actorIndex);
}

TEST_F(ShowfileMigrationTest, Version1WritesAThumbnailForEveryHeadshot)
{
    ImportedShowData data = showOfVersion(1);
    data.showData = ShowDataModel{};
    const ActorModel withPhoto = makeActor("p1", ImageRef{"h1", ".jpg"});
    const ActorModel withoutPhoto = makeActor("p2");
    const ActorModel second = makeActor("p3", ImageRef{"h3", ".jpg"});
    for (const ActorModel &actor : {withPhoto, withoutPhoto, second}) {
        data.showData.actors.insert(actor.ref, actor);
        data.showData.actorIndex.push_back(ActorIndex{actor.ref});
    }
    writeHeadshot("h1", 400, 200);
    writeHeadshot("h3", 200, 400);

    migrate(data);
    const auto thumbs = filesBelow(show().thumbs);
    ASSERT_EQ(thumbs.size(), 2u);
    // The width becomes 64 and the height follows the proportions: 400 by 200 is divided by 6.25
    // and gives 64 by 32, while 200 by 400 is divided by 3.125 and gives 64 by 128. The file
    // carries the headshot's uid, not the actor's, and is a PNG although the source is a JPEG.
    EXPECT_EQ(decodeBytes(thumbs.at("h1.png")).size(), QSize(64, 32));
    EXPECT_EQ(decodeBytes(thumbs.at("h3.png")).size(), QSize(64, 128));
    // A version 1 show passes through the later steps as well, so its manifest ends at version 4.
    EXPECT_EQ(json::parseDocument(readBytes(show().manifest).toStdString()).at("fileVersion"), 4);
}

TEST_F(ShowfileMigrationTest, AFailedStepFailsTheMigration)
{
    // The headshot file is missing: its thumbnail cannot be made.
    ImportedShowData data = showOfVersion(1);
    const ActorModel actor = makeActor("p1", ImageRef{"gone", ".jpg"});
    data.showData.actors.insert(actor.ref, actor);
    EXPECT_THROW(migrate(data), ImageProcessingError);
    // The manifest must not claim version 4 after a failed step, or the next open would skip the
    // migration and the show would stay without its thumbnails.
    EXPECT_FALSE(fs::exists(show().manifest));

    // Versions below 1 or above 4 have no path to the current version and are refused, not passed
    // through.
    for (std::int64_t version : {0, -3, 5}) {
        SCOPED_TRACE(version);
        EXPECT_THROW(migrate(showOfVersion(version)), StorageException);
    }
}

TEST_F(ShowfileMigrationTest, FoldsTheMigratorsInOrder)
{
    const auto appending = [](std::string letter) -> ShowfileVersionMigrator {
        // The letter is captured by value because the returned function outlives the call that
        // made it. Handing over to migrateToV4 supplies the return value a migrator needs and
        // leaves showId as it is.
        return [letter](ImportedShowData data, const fs::path &, std::stop_token) {
            data.manifest.showId += letter;
            return migrateToV4(std::move(data), {});
        };
    };
    ImportedShowData data;
    data.manifest.showId = ">";
    // Without migrators the data comes back as it went in.
    EXPECT_EQ(foldAsyncMigratorValues(data, show().root, {}).manifest.showId, ">");
    // Each migrator works on the result of the one before: ">" becomes ">a", then ">ab", then
    // ">abc". Another order, or a migrator given the original data, would change the string.
    EXPECT_EQ(
        foldAsyncMigratorValues(data, show().root, {appending("a"), appending("b"), appending("c")})
            .manifest.showId,
        ">abc");
}

TEST_F(ShowfileMigrationTest, AStopRequestEndsTheMigrationBeforeItsNextStep)
{
    ImportedShowData data = showOfVersion(1);
    data.showData = ShowDataModel{};
    for (const char *uid : {"h1", "h2"}) {
        const ActorModel actor = makeActor(uid, ImageRef{uid, ".jpg"});
        data.showData.actors.insert(actor.ref, actor);
        // The headshots exist and can be decoded, so the missing thumbnails below are due to the
        // stop and not to a failed picture.
        writeHeadshot(uid, 200, 100);
    }
    std::stop_source stop;
    stop.request_stop();
    // Each version enters the migration at a different step, and the request has to be noticed
    // before that first step writes anything.
    for (std::int64_t version : {1, 2, 3}) {
        SCOPED_TRACE(version);
        data.manifest.fileVersion = version;
        EXPECT_THROW(migrateShowfileData(show().root, data, show().manifest, stop.get_token()),
                     StorageException);
    }
    EXPECT_TRUE(filesBelow(show().thumbs).empty());
    EXPECT_FALSE(fs::exists(show().showData));
    EXPECT_FALSE(fs::exists(show().manifest));
}

// Packs the data as a show archive. The keys of media are paths inside the archive, such as
// "headshots/h0.jpg", and the four documents are added after them.
QByteArray showfileOf(const ImportedShowData &data, const std::map<std::string, QByteArray> &media)
{
    std::vector<RawEntry> entries;
    for (const auto &[name, bytes] : media)
        entries.push_back({name, bytes});
    const auto document = [](const Json &json) {
        return QByteArray::fromStdString(json::dump(json));
    };
    entries.push_back({"manifest.json", document(data.manifest.toMap())});
    entries.push_back({"slidedata.json", document(data.slideData.toMap())});
    entries.push_back({"showdata.json", document(data.showData.toMap())});
    entries.push_back({"playback_state.json", "{}"});
    return makeRawArchive(entries);
}

// Quitting while an older show is being opened: the UI thread waits in the destructor for the
// load, which must not wait for the UI thread in turn.
TEST_F(ShowfileMigrationTest, DestroyingTheStorageDuringAMigrationEnds)
{
    // An error here would show as two threads waiting for each other and not as a failed check,
    // hence the watchdog.
    const Watchdog watchdog("destroying the storage during a migration");
    for (std::int64_t version : {1, 2, 3}) {
        SCOPED_TRACE(version);
        ImportedShowData data = showOfVersion(version);
        std::map<std::string, QByteArray> media;
        for (int i = 0; i < 3; ++i) {
            const std::string uid = "h" + std::to_string(i);
            const ActorModel actor = makeActor("p" + std::to_string(i), ImageRef{uid, ".jpg"});
            data.showData.actors.insert(actor.ref, actor);
            media["headshots/" + uid + ".jpg"] = encodeImage(quarterImage(400, 300), "jpeg");
        }
        const QByteArray file = showfileOf(data, media);

        const fs::path folder = temporaryDirectory() / ("quitting-" + std::to_string(version));
        std::shared_ptr<Storage> quitting = await(Storage::create(folder));
        // Set on the storage's thread and polled on this one, so it has to be atomic. It is
        // declared inside the loop but outlives the migrator's use of it, since the storage is
        // destroyed before the iteration ends.
        ASSERT_TRUE(quitting);
        // The migration as the storage comes with it, which says when it has begun.
        std::atomic<bool> migrating = false;
        quitting->setShowfileMigrator([&migrating](const fs::path &directory, ImportedShowData show,
                                                   const fs::path &manifestFile,
                                                   std::stop_token stop) {
            migrating = true;
            return migrateShowfileData(directory, std::move(show), manifestFile, stop);
        });
        QFuture<ImportedShowData> load = quitting->loadArchivedShowfile(file);
        // Without running this thread's event loop, as a destructor would not.
        while (!migrating)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Runs the destructor while the load is under way. The load must be finished when this
        // returns, as no event loop runs in between to finish it later.
        quitting.reset();

        ASSERT_TRUE(load.isFinished());
        // Either outcome is right, depending on how far the migration got before the stop: a
        // complete show, with the actor from showOfVersion and the three added here, or an error
        // that names the shutdown.
        try {
            const ImportedShowData loaded = waitForResult(load);
            EXPECT_EQ(loaded.showData.actors.size(), 4u);
        } catch (const StorageException &error) {
            EXPECT_NE(std::string(error.what()).find("shutting down"), std::string::npos)
                << error.what();
        }
    }
}

// Through the storage's reading, as the storage comes: an unpacked show of version 1 is read and
// migrated.
TEST_F(ShowfileMigrationTest, TheStorageMigratesWhatItReads)
{
    ImportedShowData data = showOfVersion(1);
    // One actor and an empty list make the list short, so the single entry found after loading
    // proves that the version 1 step ran.
    data.showData.actorIndex.clear();
    writeBytes(show().manifest, QByteArray::fromStdString(json::dump(data.manifest.toMap())));
    writeBytes(show().showData, QByteArray::fromStdString(json::dump(data.showData.toMap())));
    writeBytes(show().slideData, QByteArray::fromStdString(json::dump(data.slideData.toMap())));
    // All four documents are written, because a missing one fails the read before any migration.
    writeBytes(show().playbackState, "{}");

    const ImportedShowData loaded = await(storage().loadShowData(show().root));
    EXPECT_EQ(loaded.showData.actorIndex.size(), 1u);
    EXPECT_EQ(loaded.manifest.fileVersion, 1);
    EXPECT_EQ(json::parseDocument(readBytes(show().manifest).toStdString()).at("fileVersion"), 4);
}

} // namespace
} // namespace tavrel::testing
