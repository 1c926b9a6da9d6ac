/*
 * Unpacks show archives, reads the JSON documents of an unpacked show into models, deletes a
 * show's files and locates a show file nested in a folder or archive. An archive is first
 * extracted to a directory; readShowDocuments then takes the paths of such a directory and parses
 * the two big documents on workers while the caller reads the small ones. Apart from
 * decompressShowfile, which returns a future, the functions block their caller. Failures leave as
 * exceptions, and those of a document are worded with its file name.
 */
#include "core/storage/showfile_reading.h"

#include "core/async/background_work.h"
#include "core/logging/logging_manager.h"
#include "core/models/json_fields.h"
#include "core/storage/file_io.h"
#include "core/storage/storage_exception.h"
#include "core/zip/zip_reader.h"

#include <QtConcurrent/QtConcurrentRun>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace tavrel {

namespace {

// The document's JSON; null stays null (the caller takes the default).
Json readDocument(const fs::path &file)
{
    QByteArray text;
    try {
        // The size is checked before reading, so an oversized document is not loaded into memory;
        // one of exactly the limit passes. A missing file throws here and becomes a
        // StorageException below.
        if (fs::file_size(file) > kMaxShowDocumentBytes)
            throw StorageException("The show document " + file.filename().string() +
                                   " is larger than the " + std::to_string(kMaxShowDocumentBytes) +
                                   " bytes a show document may hold.");
        text = readWholeFile(file);
    } catch (const fs::filesystem_error &error) {
        throw StorageException("The show document " + file.filename().string() +
                               " could not be read: " + error.code().message());
    }
    Json document = json::parseDocument(std::string_view(text.constData(), text.size()));
    // An array, string or number at the top level is refused here, so the readers of the models
    // receive objects only.
    if (!document.is_null() && !document.is_object())
        throw StorageException("The show document " + file.filename().string() +
                               " holds neither a JSON object nor null.");
    return document;
}

// The default stands for a document that holds null, not for a missing file, which is an error.
// Record appears only as the return type and must be named by the caller.
template <class Record, class Read, class Default>
Record readRecord(const fs::path &file, Read read, Default makeDefault)
{
    const Json document = readDocument(file);
    return document.is_null() ? makeDefault() : read(document);
}

// The zip layer ends a file-system error with the system's reason, after the last ": ".
std::string systemReasonOf(const std::string &text)
{
    // "Cannot write a.txt: Disk full" gives "Disk full"; a text without the separator comes back
    // whole.
    const std::size_t separator = text.rfind(": ");
    return separator == std::string::npos ? text : text.substr(separator + 2);
}

} // namespace

void decompressShowfileWorker(const DecompressShowfileParameters &parameters)
{
    // A file path takes precedence over the bytes. The archive is opened outside the try, so an
    // error in opening it reaches the caller as the zip layer threw it.
    const ZipReader archive = parameters.sourceFilePath
                                  ? ZipReader::fromFile(*parameters.sourceFilePath)
                                  : ZipReader::fromBytes(parameters.sourceByteData);
    try {
        archive.extractTo(parameters.targetDirPath);
    } catch (const ZipError &error) {
        // While unpacking, the zip layer's file-system errors are the target's alone (a source
        // that fails to read gives a damaged entry): the file may well be sound.
        if (error.kind() != ZipErrorKind::FileSystem)
            throw;
        throw StorageException(StorageErrorKind::notWritten,
                               std::string("The show file could not be unpacked: ") + error.what(),
                               systemReasonOf(error.what()));
    }
}

QFuture<void> decompressShowfile(DecompressShowfileParameters parameters)
{
    // The parameters move into the task, which may run after the caller's own copy is gone.
    return runInBackground(
        [parameters = std::move(parameters)] { decompressShowfileWorker(parameters); });
}

ImportedShowData readShowDocuments(const ShowStoragePaths &show)
{
    LoggingManager::instance().storage().info("Reading show file from " + show.root.string());

    // The two big documents are parsed on their own workers; the caller is a worker too.
    QFuture<ShowDataModel> showData = runInBackground([&show] {
        return readRecord<ShowDataModel>(show.showData, &ShowDataModel::fromMap,
                                         [] { return ShowDataModel{}; });
    });
    // Filled by the slide worker and read here only after that worker's result has been collected,
    // so it needs no lock.
    std::vector<ReassignedSlideUid> reassigned;
    QFuture<SlideDataModel> slideData = runInBackground([&show, &reassigned] {
        return readRecord<SlideDataModel>(
            show.slideData,
            [&reassigned](const Json &map) { return SlideDataModel::fromMap(map, &reassigned); },
            [] { return SlideDataModel{}; });
    });

    ImportedShowData data;
    std::exception_ptr firstError;
    // Holds back an error so that the remaining reads still take place. The first in the order of
    // the calls below wins, not the first in time: with a broken manifest and broken slide data,
    // the manifest's error is reported.
    auto collect = [&firstError](auto &&read) {
        try {
            read();
        } catch (...) {
            if (!firstError)
                firstError = std::current_exception();
        }
    };
    collect([&] {
        data.manifest = readRecord<ManifestModel>(show.manifest, &ManifestModel::fromMap,
                                                  [] { return ManifestModel{}; });
    });
    collect([&] { data.showData = waitForResult(showData); });
    collect([&] { data.slideData = waitForResult(slideData); });
    collect([&] {
        data.playbackState = readRecord<PlaybackStateModel>(
            show.playbackState, &PlaybackStateModel::fromMap, &PlaybackStateModel::defaultState);
    });
    // Both workers have ended by now, so the exception may unwind the locals they borrowed.
    if (firstError)
        std::rethrow_exception(firstError);
    for (const ReassignedSlideUid &slide : reassigned)
        LoggingManager::instance().storage().warning(
            "Two slides of the show share the uid \"" + json::printable(slide.sharedUid) +
            "\"; the later one, \"" + json::printable(slide.key) + "\", now has the uid \"" +
            slide.newUid + "\"");
    return data;
}

void deleteShowFiles(const ShowStoragePaths &show)
{
    // The root comes last, so the documents in it go after the media. Listing is not recursive,
    // and the folders themselves stay.
    const std::array<fs::path, 6> folders{show.headshots, show.backgrounds, show.fonts,
                                          show.images,    show.thumbs,      show.root};
    // Everything is listed before anything is removed: a folder that cannot be listed throws while
    // all files are still there, and no directory changes under its iterator.
    std::vector<fs::path> files;
    for (const fs::path &folder : folders) {
        for (const fs::directory_entry &entry : fs::directory_iterator(folder)) {
            // is_regular_file follows links, so the second test is needed to leave symbolic links
            // in place.
            if (entry.is_regular_file() && !entry.is_symlink())
                files.push_back(entry.path());
        }
    }
    // A file that cannot be removed throws and ends the loop; those before it are already gone.
    for (const fs::path &file : files)
        fs::remove(file);
}

fs::path decompressGenericZipInternal(const QByteArray &bytes, const fs::path &directory)
{
    // A directory that already exists is no error here.
    fs::create_directories(directory);
    ZipReader::fromBytes(bytes).extractTo(directory);
    return directory;
}

std::optional<fs::path> findNestedShowfile(const fs::path &directory)
{
    std::optional<fs::path> found;
    std::vector<fs::path> entries;
    for (const fs::directory_entry &entry : fs::directory_iterator(directory))
        entries.push_back(entry.path());
    // Listing order is the file system's; name order makes the choice repeatable.
    std::sort(entries.begin(), entries.end());
    // The last match in order wins: a.tavrel and b.tavrel give b.tavrel.
    for (const fs::path &entry : entries) {
        if (entry.string().ends_with(".tavrel"))
            found = entry;
    }
    std::error_code ec;
    // symlink_status does not follow links, so a link or a folder with the right ending gives no
    // result. With the error code, a failed query counts as no result too instead of throwing.
    if (found && fs::is_regular_file(fs::symlink_status(*found, ec)))
        return found;
    return std::nullopt;
}

// Chooses from the archive's entry list and extracts just that entry, with maxBytes handed on to
// the extraction.
void extractNestedShowfileTo(const fs::path &archive, const fs::path &target,
                             std::uint64_t maxBytes)
{
    const ZipReader reader = ZipReader::fromFile(archive);
    std::optional<std::string> found;
    for (const ZipEntryInfo &entry : reader.entries()) {
        const std::string &name = entry.name;
        // Only entries at the top level count: sub/show.tavrel is passed over, with either kind of
        // slash.
        if (entry.isDirectory || entry.isLink || !name.ends_with(".tavrel") ||
            name.find_first_of("/\\") != std::string::npos)
            continue;
        // Archive order is the sender's; name order makes the choice repeatable.
        if (!found || name > *found)
            found = name;
    }
    if (!found)
        throw StorageException(
            "An error occured in extractNestedShowfile. Unable to locate .tavrel file");
    std::error_code ignored;
    // Reached only once an entry has been found, so an archive without one leaves an existing
    // target untouched. A target that does not exist is no error, and a failed removal is left for
    // the extraction to meet.
    fs::remove(target, ignored);
    reader.extractEntryTo(*found, target, maxBytes);
}

} // namespace tavrel
