#pragma once

#include "core/elements/element_map.h"
#include "core/elements/element_ref.h"
#include "core/elements/layout_element_child.h"
#include "core/models/imported_show_data.h"

#include <QFuture>

#include <filesystem>
#include <functional>
#include <vector>

namespace tavrel {

class Storage;

// One version step: a show of the step's version, unpacked in directory, brought to the next.
using ShowfileVersionMigrator = std::function<QFuture<ImportedShowData>(
    ImportedShowData data, const std::filesystem::path &directory)>;

// 1 to 2: the artist and track lists rebuilt when incomplete, a thumbnail for every headshot,
// showdata.json rewritten.
QFuture<ImportedShowData> migrateToV2(ImportedShowData data, std::filesystem::path directory);
// 2 to 3: every child of a group or container gets a fresh id below its parent's path (in
// memory only).
QFuture<ImportedShowData> migrateToV3(ImportedShowData data, std::filesystem::path directory);
// 3 to 4: no change.
QFuture<ImportedShowData> migrateToV4(ImportedShowData data, std::filesystem::path directory);

// migrateToV2, migrateToV3, migrateToV4: position i brings version i + 1 to i + 2.
std::vector<ShowfileVersionMigrator> showfileMigrators();

// Runs the migrators one after the other on the same directory, each on the result of the one
// before; the initial data when there are none.
QFuture<ImportedShowData> foldAsyncMigratorValues(ImportedShowData initial,
                                                  std::filesystem::path directory,
                                                  std::vector<ShowfileVersionMigrator> migrators);

// Brings a show of file version 1 to 3 up to version 4 and rewrites manifestFile with version 4;
// version 4 comes back unchanged with nothing written. The result keeps the manifest as it was
// read. Fails with StorageException for a version outside 1 to 4, and with the error of any step
// (files written before it stay). Runs on the UI thread, whose event loop must run.
QFuture<ImportedShowData> migrateShowfileData(const std::filesystem::path &directory,
                                              ImportedShowData data,
                                              const std::filesystem::path &manifestFile);

// Hands migrateShowfileData to the storage's reading of show files.
void installShowfileMigration(Storage &storage);

// A slide's elements with every group's and container's children under fresh ids (each
// element keyed by its own uid).
ElementMap migrateElementIds(const ElementMap &elements);

} // namespace tavrel
