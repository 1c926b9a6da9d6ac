#pragma once

#include "core/elements/element_map.h"
#include "core/elements/element_ref.h"
#include "core/elements/layout_element_child.h"
#include "core/slides/imported_show_data.h"

#include <filesystem>
#include <functional>
#include <stop_token>
#include <vector>

namespace tavrel {

class Storage;

// One version step: a show of the step's version, unpacked in directory, brought to the next.
// The steps block and run on the storage's worker; a requested stop ends them with
// StorageException between two pieces of work.
using ShowfileVersionMigrator = std::function<ImportedShowData(
    ImportedShowData data, const std::filesystem::path &directory, std::stop_token stop)>;

// 1 to 2: the artist and track lists rebuilt when incomplete, a thumbnail for every headshot,
// showdata.json rewritten. Headshots that cannot be decoded are passed over, the other
// thumbnails written, and then the step fails with ImageProcessingError naming them.
ImportedShowData migrateToV2(ImportedShowData data, const std::filesystem::path &directory,
                             std::stop_token stop = {});
// 2 to 3: every child of a group or container gets a fresh id below its parent's path (in
// memory only).
ImportedShowData migrateToV3(ImportedShowData data, const std::filesystem::path &directory,
                             std::stop_token stop = {});
// 3 to 4: no change.
ImportedShowData migrateToV4(ImportedShowData data, const std::filesystem::path &directory,
                             std::stop_token stop = {});

// migrateToV2, migrateToV3, migrateToV4: position i brings version i + 1 to i + 2.
std::vector<ShowfileVersionMigrator> showfileMigrators();

// Runs the migrators one after the other on the same directory, each on the result of the one
// before; the initial data when there are none.
ImportedShowData foldAsyncMigratorValues(ImportedShowData initial,
                                         const std::filesystem::path &directory,
                                         const std::vector<ShowfileVersionMigrator> &migrators,
                                         std::stop_token stop = {});

// Brings a show of file version 1 to 3 up to version 4 and rewrites manifestFile with version 4;
// version 4 comes back unchanged with nothing written. The result keeps the manifest as it was
// read. Fails with StorageException for a version outside 1 to 4 or when stop is requested, and
// with the error of any step (files written before it stay). Blocking, on any thread: it needs
// no event loop.
ImportedShowData migrateShowfileData(const std::filesystem::path &directory, ImportedShowData data,
                                     const std::filesystem::path &manifestFile,
                                     std::stop_token stop = {});

// Hands migrateShowfileData to the storage's reading of show files.
void installShowfileMigration(Storage &storage);

// A slide's elements with every group's and container's children under fresh ids (each
// element keyed by its own uid).
ElementMap migrateElementIds(const ElementMap &elements);

} // namespace tavrel
