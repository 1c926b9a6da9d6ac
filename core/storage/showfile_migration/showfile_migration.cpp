/*
 * Brings the documents of an unpacked show from an older file version to the current one through a
 * chain of steps, each taking the data by value and handing its result to the next.
 * migrateShowfileData cuts the chain to the steps that the manifest's version still needs, folds
 * the data through them and writes the manifest last, so a step that fails leaves the old version
 * number on disk. The step to version 2 writes thumbnails and the show data; the later ones change
 * memory only. A stop token travels along and is checked between pieces of work.
 */
#include "core/storage/showfile_migration/showfile_migration.h"

#include "core/elements/layout_element_model.h"
#include "core/image_compressor/image_codec.h"
#include "core/image_compressor/image_processing_error.h"
#include "core/image_compressor/thumbnails.h"
#include "core/logging/logging_manager.h"
#include "core/models/copy_with.h"
#include "core/models/get_uid.h"
#include "core/models/json_fields.h"
#include "core/storage/file_io.h"
#include "core/storage/storage.h"
#include "core/storage/storage_exception.h"
#include "core/storage/storage_paths.h"

#include <nlohmann/json.hpp>

#include <string>

namespace fs = std::filesystem;

namespace tavrel {

namespace {

// Turns a stop request into an exception, which ends the whole fold; files written before it stay
// on disk.
void throwIfStopped(const std::stop_token &stop)
{
    if (stop.stop_requested())
        throw StorageException("The migration of the show file was stopped: the storage service "
                               "is shutting down.");
}

// Completeness is judged by size alone, the keys are not compared. A shorter index is replaced
// whole, in the order of the actors map: 3 entries for 5 actors give 5 new entries, and nothing of
// the old 3 is kept.
ShowDataModel withCompleteActorIndex(ShowDataModel showData)
{
    if (showData.actorIndex.size() >= showData.actors.size())
        return showData;
    std::vector<ActorIndexBase> index;
    index.reserve(showData.actors.size());
    for (const auto &entry : showData.actors)
        index.emplace_back(ActorIndex{entry.key});
    showData.actorIndex = std::move(index);
    return showData;
}

// Same rule as for the actors: an index at least as long as the track map is left alone, a shorter
// one is rebuilt in map order.
ShowDataModel withCompleteTrackIndex(ShowDataModel showData)
{
    if (showData.trackIndex.size() >= showData.tracks.size())
        return showData;
    std::vector<TrackIndexBase> index;
    index.reserve(showData.tracks.size());
    for (const auto &entry : showData.tracks)
        index.emplace_back(TrackIndex{entry.key});
    showData.trackIndex = std::move(index);
    return showData;
}

// A thumbnail for every artist with a headshot, written into the show directory's thumbs
// folder as the thumbnail workers would, one after the other on this thread.
void writeActorThumbnails(const ShowDataModel &showData, const fs::path &directory,
                          const std::stop_token &stop)
{
    const ShowStoragePaths show(directory);
    std::vector<std::string> failures;
    std::size_t count = 0;
    for (const auto &entry : showData.actors) {
        const ImageRef &headshot = entry.value->headshotRef;
        // Skipped before the count, so the failure message speaks only of artists that name a
        // headshot.
        if (headshot.uid.empty())
            continue;
        throwIfStopped(stop);
        // The uid becomes part of two file names, so it is checked before either path is built.
        // Unlike a picture that does not decode, a bad uid ends the step at once.
        if (!isSafeMediaUid(headshot.uid))
            throw StorageException("\"" + headshot.uid +
                                   ".png\" is not a valid name for a media file.");
        ++count;
        const ThumbnailPicture picture =
            decodeIsolate(DecodeParam{show.headshots / headshot.basename()});
        // The loop goes on after a picture that does not decode, so the remaining artists still
        // get their thumbnails; the error is raised after the loop.
        if (!picture.success) {
            failures.push_back(picture.error);
            continue;
        }
        const QByteArray png = codec::encodeRgba(
            picture.bytes, QSize(picture.width, picture.height), ImageType::png, 100);
        // The length is passed explicitly because PNG data contains zero bytes. The view borrows
        // png's buffer, which lives until the write has returned.
        writeWholeFile(show.thumbs / (headshot.uid + ".png"),
                       std::string_view(png.constData(), std::size_t(png.size())));
    }
    if (failures.empty())
        return;
    // With 2 undecodable pictures among 7 headshots the text starts "Could not make 2 of 7
    // thumbnails:", followed by the reason for each.
    std::string message = "Could not make " + std::to_string(failures.size()) + " of " +
                          std::to_string(count) + " thumbnails:";
    for (const std::string &failure : failures)
        message += " " + failure;
    throw ImageProcessingError(message);
}

// Rebuilds the child collection below parent, depth first. If A holds B and B holds C, B is
// renamed to A's path plus a fresh id, and C to B's new path plus another.
LayoutElementChild updateChildId(const ElementRef &parent, const LayoutElementChild &child)
{
    // Null means this kind of child has no collection, which ends the recursion.
    const ElementMap *children = childrenOf(child);
    if (!children)
        return child;
    ElementMap renamed;
    renamed.reserve(children->size());
    for (const auto &entry : *children) {
        // One ref serves as map key, as the element's uid and as parent of the next level; it is
        // made once so that the three agree.
        const ElementRef uid = parent.withSuffix(getUid());
        renamed.insert(uid, copyWith(*entry.value, [&](LayoutElementModel &element) {
                           element.uid = uid;
                           element.child = updateChildId(uid, element.child);
                       }));
    }
    return copyWithNewChildrenCollection(child, std::move(renamed));
}

} // namespace

ElementMap migrateElementIds(const ElementMap &elements)
{
    // Top-level elements keep their uid, which anchors the new paths below them. The key is taken
    // from the element itself, not from the old map entry.
    ElementMap migrated;
    migrated.reserve(elements.size());
    for (const auto &entry : elements) {
        const LayoutElementModel &element = *entry.value;
        migrated.insert(element.uid, copyWith(element, [&](LayoutElementModel &e) {
                            e.child = updateChildId(element.uid, element.child);
                        }));
    }
    return migrated;
}

ImportedShowData migrateToV2(ImportedShowData data, const fs::path &directory, std::stop_token stop)
{
    data.showData = withCompleteActorIndex(std::move(data.showData));
    data.showData = withCompleteTrackIndex(std::move(data.showData));
    // Thumbnails come before the document is written: if one fails, showdata.json still has its
    // old content.
    writeActorThumbnails(data.showData, directory, stop);
    throwIfStopped(stop);
    writeWholeFile(ShowStoragePaths(directory).showData, json::dump(data.showData.toMap()));
    return data;
}

ImportedShowData migrateToV3(ImportedShowData data, const fs::path &, std::stop_token)
{
    SlideDataModel &slideData = data.slideData;
    OrderedMap<std::string, SlideModel> slides;
    slides.reserve(slideData.slides.size());
    for (const auto &entry : slideData.slides)
        slides.insert(entry.key, copyWith(*entry.value, [](SlideModel &slide) {
                          // Slide keys and their order stay as they were; only the elements inside
                          // are replaced.
                          slide.elements = migrateElementIds(slide.elements);
                      }));
    slideData.slides = std::move(slides);
    return data;
}

ImportedShowData migrateToV4(ImportedShowData data, const fs::path &, std::stop_token)
{
    return data;
}

std::vector<ShowfileVersionMigrator> showfileMigrators()
{
    // The position carries meaning: migrateShowfileData derives both the accepted versions and the
    // starting step from it. The step to 4 therefore holds its place although it changes nothing.
    return {&migrateToV2, &migrateToV3, &migrateToV4};
}

ImportedShowData foldAsyncMigratorValues(ImportedShowData initial, const fs::path &directory,
                                         const std::vector<ShowfileVersionMigrator> &migrators,
                                         std::stop_token stop)
{
    for (const ShowfileVersionMigrator &migrator : migrators) {
        // Checked before each step, so a stop during the last one is left for the caller to
        // notice.
        throwIfStopped(stop);
        initial = migrator(std::move(initial), directory, stop);
    }
    return initial;
}

ImportedShowData migrateShowfileData(const fs::path &directory, ImportedShowData data,
                                     const fs::path &manifestFile, std::stop_token stop)
{
    const std::int64_t version = data.manifest.fileVersion;
    // Must come before the range check below, which would refuse the current version: 4 is more
    // than the 3 steps of the chain.
    if (version == kCurrentShowFileVersion)
        return data;
    const Logger &log = LoggingManager::instance().storage();
    log.info("Showfile out of date. Initiating migration from Showfile Version " +
             std::to_string(version) + " to " + std::to_string(kCurrentShowFileVersion));
    std::vector<ShowfileVersionMigrator> chain = showfileMigrators();
    // Compared as signed 64-bit numbers, so zero and negative versions are refused too. The erase
    // below relies on this range for its iterator arithmetic.
    if (version < 1 || version > std::int64_t(chain.size()))
        throw StorageException("Showfile version " + std::to_string(version) +
                               " cannot be migrated to version " +
                               std::to_string(kCurrentShowFileVersion) + ".");
    // Version 1 drops no step, version 3 drops two and leaves migrateToV4 alone.
    chain.erase(chain.begin(), chain.begin() + (version - 1));
    ImportedShowData migrated = foldAsyncMigratorValues(std::move(data), directory, chain, stop);
    throwIfStopped(stop);
    // Only this copy carries the new version; the returned data keeps the manifest as it was read.
    const ManifestModel current = copyWith(
        migrated.manifest, [](ManifestModel &m) { m.fileVersion = kCurrentShowFileVersion; });
    // Written after every step has succeeded, since the new number stops later reads from
    // migrating again.
    writeWholeFile(manifestFile, json::dump(current.toMap()));
    log.info("Showfile migration complete. Showfile migrated to version " +
             std::to_string(kCurrentShowFileVersion));
    return migrated;
}

void installShowfileMigration(Storage &storage)
{
    storage.setShowfileMigrator(&migrateShowfileData);
}

} // namespace tavrel
