#pragma once

#include "core/models/imported_show_data.h"

#include <QFuture>

#include <filesystem>
#include <functional>

namespace tavrel {

// Brings the documents of an unpacked show whose manifest names an older file version up to the
// current one (migrateShowfileData). directory is the unpacked show, which is not yet the active
// show, and manifestFile its manifest.json; the migrator rewrites there what the step needs.
// Storage calls it on the thread that created Storage, only for versions other than the current
// one, and waits for the future on a worker. It must not call Storage's queued operations
// (writes, loads, deleteActiveShow), which wait for it.
using ShowfileMigrator = std::function<QFuture<ImportedShowData>(
    const std::filesystem::path &directory, ImportedShowData data,
    const std::filesystem::path &manifestFile)>;

} // namespace tavrel
