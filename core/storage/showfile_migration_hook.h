#pragma once

#include "core/slides/imported_show_data.h"

#include <filesystem>
#include <functional>
#include <stop_token>

namespace tavrel {

// Brings the documents of an unpacked show whose manifest names an older file version up to the
// current one (migrateShowfileData). directory is the unpacked show, which is not yet the active
// show, and manifestFile its manifest.json; the migrator rewrites there what the step needs.
// Storage calls it on its own worker, only for versions other than the current one, and takes
// what it returns or throws. It must finish without help from any other thread's event loop
// (the UI thread may be waiting for the worker), must not call Storage's queued operations
// (writes, loads, deleteActiveShow), which wait for it, and should give up with an error soon
// after stop is requested: the service is being destroyed.
using ShowfileMigrator = std::function<ImportedShowData(
    const std::filesystem::path &directory, ImportedShowData data,
    const std::filesystem::path &manifestFile, std::stop_token stop)>;

} // namespace tavrel
