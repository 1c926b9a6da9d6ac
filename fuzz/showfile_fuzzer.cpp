// Opens a show file from bytes as the open action does, without the service's queue: validation,
// then, for a file that validates, extraction into a scratch show folder and reading its
// documents. Refusals and reading errors are expected; a crash or a sanitizer report is a fault.

#include "core/logging/logging_manager.h"
#include "core/storage/showfile_reading.h"
#include "core/storage/showfile_validation.h"
#include "core/storage/storage_paths.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

fs::path s_scratch;

void removeScratch()
{
    std::error_code ec;
    fs::remove_all(s_scratch, ec);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    std::string pattern = (fs::temp_directory_path() / "tavrel-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        std::abort();
    s_scratch = pattern;
    std::atexit(removeScratch);
    // The log file and every per-user folder stay inside the scratch folder.
    for (const char *variable : {"HOME", "TMPDIR", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        const fs::path folder = s_scratch / variable;
        fs::create_directories(folder);
        ::setenv(variable, folder.c_str(), 1);
    }
    tavrel::LoggingManager::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    tavrel::ShowfileValidationWorkerArgs args;
    args.bytes = bytes;
    const tavrel::ShowStoragePaths show(s_scratch / "show");
    try {
        const tavrel::ShowfileValidationWorkerResult reply = tavrel::validateShowFileWorker(args);
        (void)tavrel::toShowfileValidationResult(reply);
        if (reply.success) {
            show.createDirectories();
            tavrel::decompressShowfileWorker({show.root, bytes});
            (void)tavrel::readShowDocuments(show);
        }
    } catch (const std::exception &) {
        // Every error of a damaged file is a std::exception with a message for the user.
    }
    std::error_code ec;
    fs::remove_all(show.root, ec);
    return 0;
}
