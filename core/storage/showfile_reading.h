#pragma once

#include "core/slides/imported_show_data.h"
#include "core/storage/storage_paths.h"

#include <QByteArray>
#include <QFuture>

#include <cstdint>
#include <filesystem>
#include <optional>

namespace tavrel {

// The one argument of the extraction worker.
struct DecompressShowfileParameters
{
    std::filesystem::path targetDirPath;
    QByteArray sourceByteData;
    // The show file on disk, read where it lies instead of sourceByteData.
    std::optional<std::filesystem::path> sourceFilePath = std::nullopt;
};

// Unpacks a show file into targetDirPath (created with its parents). The zip layer skips entries
// that would land outside the folder or are links, and refuses archives it cannot read safely:
// ZipError. A file that cannot be written there (a full disk, a closed folder) is a
// StorageException of kind notWritten. Blocking; runs on a worker.
void decompressShowfileWorker(const DecompressShowfileParameters &parameters);
// decompressShowfileWorker as one call on a background worker.
QFuture<void> decompressShowfile(DecompressShowfileParameters parameters);

// The most a show document may hold. Parsed JSON takes several times its text in memory, so a
// show file packing a document of gigabytes must be refused before it is read.
inline constexpr std::uint64_t kMaxShowDocumentBytes = std::uint64_t(64) << 20;

// Reads the four documents of an unpacked show (no migration). A document holding null gives
// its default. Throws StorageException for a missing or unreadable document, one larger than
// kMaxShowDocumentBytes or one that holds neither an object nor null, JsonReadError for text
// that is not JSON, and the readers' errors. Blocking.
ImportedShowData readShowDocuments(const ShowStoragePaths &show);

// Deletes the plain files directly in the show's root and in its five media folders; folders
// and links stay. Lists all six first: when one cannot be listed nothing is deleted and
// std::filesystem::filesystem_error is thrown. Blocking.
void deleteShowFiles(const ShowStoragePaths &show);

// Unpacks any zip archive into directory (created when missing) and returns directory. Entries
// that would leave it are skipped; ZipError when the bytes are no archive. Blocking.
std::filesystem::path decompressGenericZipInternal(const QByteArray &bytes,
                                                   const std::filesystem::path &directory);

// The file among directory's direct entries whose name ends with ".tavrel", the last one in name
// order; nullopt when there is none or it is not a file.
std::optional<std::filesystem::path> findNestedShowfile(const std::filesystem::path &directory);

// Takes the show file out of a device's downloaded zip archive into target (replaced): the
// top-level file entry whose name ends with ".tavrel" (the last one in name order) and nothing
// else, inflated within its declared size and maxBytes. StorageException when there is none;
// ZipError when the archive or the entry is refused (nothing of it is left then). Blocking;
// runs on a worker.
void extractNestedShowfileTo(const std::filesystem::path &archive,
                             const std::filesystem::path &target, std::uint64_t maxBytes);

} // namespace tavrel
