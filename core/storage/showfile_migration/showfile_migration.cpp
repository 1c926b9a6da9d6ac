#include "core/storage/showfile_migration/showfile_migration.h"

#include "core/async/background_work.h"
#include "core/async/future_task.h"
#include "core/elements/layout_element_model.h"
#include "core/logging/logging_manager.h"
#include "core/models/copy_with.h"
#include "core/models/get_uid.h"
#include "core/models/json_fields.h"
#include "core/storage/file_io.h"
#include "core/storage/media/storage_media.h"
#include "core/storage/storage.h"
#include "core/storage/storage_exception.h"
#include "core/storage/storage_paths.h"

#include <nlohmann/json.hpp>

#include <QPromise>

#include <string>

namespace fs = std::filesystem;

namespace tavrel {

namespace {

QFuture<ImportedShowData> ready(ImportedShowData data)
{
    QPromise<ImportedShowData> promise;
    promise.start();
    promise.addResult(std::move(data));
    promise.finish();
    return promise.future();
}

// The compact JSON text written to file on a background worker.
QFuture<void> writeJsonInBackground(fs::path file, Json json)
{
    return runInBackground([file = std::move(file), json = std::move(json)] {
        writeWholeFile(file, json::dump(json));
    });
}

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

// A thumbnail for every artist with a headshot, written into the show directory.
QFuture<void> writeActorThumbnails(const ShowDataModel &showData, const fs::path &directory)
{
    const ShowStoragePaths show(directory);
    std::vector<std::string> names;
    std::vector<fs::path> sources;
    for (const auto &entry : showData.actors) {
        const ImageRef &headshot = entry.value->headshotRef;
        if (headshot.uid.empty())
            continue;
        names.push_back(headshot.uid);
        sources.push_back(show.headshots / headshot.basename());
    }
    return StorageMedia::addThumbnails(std::move(names), std::move(sources), directory);
}

LayoutElementChild updateChildId(const ElementRef &parent, const LayoutElementChild &child)
{
    const ElementMap *children = childrenOf(child);
    if (!children)
        return child;
    ElementMap renamed;
    renamed.reserve(children->size());
    for (const auto &entry : *children) {
        const ElementRef uid = parent.withSuffix(getUid());
        renamed.insert(uid, copyWith(*entry.value, [&](LayoutElementModel &element) {
                           element.uid = uid;
                           element.child = updateChildId(uid, element.child);
                       }));
    }
    return copyWithNewChildrenCollection(child, std::move(renamed));
}

FutureTask<ImportedShowData> migrateToV2Task(ImportedShowData data, fs::path directory)
{
    data.showData = withCompleteActorIndex(std::move(data.showData));
    data.showData = withCompleteTrackIndex(std::move(data.showData));
    co_await awaited(writeActorThumbnails(data.showData, directory));
    co_await awaited(
        writeJsonInBackground(ShowStoragePaths(directory).showData, data.showData.toMap()));
    co_return data;
}

FutureTask<ImportedShowData> foldTask(ImportedShowData data, fs::path directory,
                                      std::vector<ShowfileVersionMigrator> migrators)
{
    for (const ShowfileVersionMigrator &migrator : migrators)
        data = co_await awaited(migrator(std::move(data), directory));
    co_return data;
}

FutureTask<ImportedShowData> migrateShowfileDataTask(fs::path directory, ImportedShowData data,
                                                     fs::path manifestFile)
{
    const std::int64_t version = data.manifest.fileVersion;
    if (version == kCurrentShowFileVersion)
        co_return data;
    const Logger &log = LoggingManager::instance().storage();
    log.info("Showfile out of date. Initiating migration from Showfile Version " +
             std::to_string(version) + " to " + std::to_string(kCurrentShowFileVersion));
    std::vector<ShowfileVersionMigrator> chain = showfileMigrators();
    if (version < 1 || version > std::int64_t(chain.size()))
        throw StorageException("Showfile version " + std::to_string(version) +
                               " cannot be migrated to version " +
                               std::to_string(kCurrentShowFileVersion) + ".");
    chain.erase(chain.begin(), chain.begin() + (version - 1));
    ImportedShowData migrated =
        co_await awaited(foldTask(std::move(data), directory, std::move(chain)));
    const ManifestModel current = copyWith(
        migrated.manifest, [](ManifestModel &m) { m.fileVersion = kCurrentShowFileVersion; });
    co_await awaited(writeJsonInBackground(manifestFile, current.toMap()));
    log.info("Showfile migration complete. Showfile migrated to version " +
             std::to_string(kCurrentShowFileVersion));
    co_return migrated;
}

} // namespace

ElementMap migrateElementIds(const ElementMap &elements)
{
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

QFuture<ImportedShowData> migrateToV2(ImportedShowData data, fs::path directory)
{
    return migrateToV2Task(std::move(data), std::move(directory));
}

QFuture<ImportedShowData> migrateToV3(ImportedShowData data, fs::path)
{
    SlideDataModel &slideData = data.slideData;
    OrderedMap<std::string, SlideModel> slides;
    slides.reserve(slideData.slides.size());
    for (const auto &entry : slideData.slides)
        slides.insert(entry.key, copyWith(*entry.value, [](SlideModel &slide) {
                          slide.elements = migrateElementIds(slide.elements);
                      }));
    slideData.slides = std::move(slides);
    return ready(std::move(data));
}

QFuture<ImportedShowData> migrateToV4(ImportedShowData data, fs::path)
{
    return ready(std::move(data));
}

std::vector<ShowfileVersionMigrator> showfileMigrators()
{
    return {
        [](ImportedShowData data, const fs::path &directory) {
            return migrateToV2(std::move(data), directory);
        },
        [](ImportedShowData data, const fs::path &directory) {
            return migrateToV3(std::move(data), directory);
        },
        [](ImportedShowData data, const fs::path &directory) {
            return migrateToV4(std::move(data), directory);
        },
    };
}

QFuture<ImportedShowData> foldAsyncMigratorValues(ImportedShowData initial, fs::path directory,
                                                  std::vector<ShowfileVersionMigrator> migrators)
{
    return foldTask(std::move(initial), std::move(directory), std::move(migrators));
}

QFuture<ImportedShowData> migrateShowfileData(const fs::path &directory, ImportedShowData data,
                                              const fs::path &manifestFile)
{
    return migrateShowfileDataTask(directory, std::move(data), manifestFile);
}

void installShowfileMigration(Storage &storage)
{
    storage.setShowfileMigrator(
        [](const fs::path &directory, ImportedShowData data, const fs::path &manifestFile) {
            return migrateShowfileData(directory, std::move(data), manifestFile);
        });
}

} // namespace tavrel
