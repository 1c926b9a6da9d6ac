/*
 * Decides whether a show file can be opened by pulling one manifest entry out of its zip archive
 * and testing it in steps. The public calls pack either bytes or a path into the worker's
 * arguments, run the worker in the background and chain a conversion that logs a refusal and
 * reduces it to the caller's flags. Refusals travel as values, while read failures and malformed
 * JSON travel as exceptions through the futures.
 */
#include "core/storage/showfile_validation.h"

#include "core/async/background_work.h"
#include "core/logging/logging_manager.h"
#include "core/models/json_fields.h"
#include "core/zip/zip_reader.h"

#include <nlohmann/json.hpp>

#include <exception>

namespace tavrel {

namespace {

ShowfileValidationWorkerResult refused(ShowfileValidationFailReason reason, std::string message)
{
    return {false, reason, std::move(message), std::nullopt};
}

} // namespace

ShowfileValidationWorkerResult validateShowFileWorker(const ShowfileValidationWorkerArgs &args)
{
    using Reason = ShowfileValidationFailReason;

    // What is no zip archive at all may come from a newer program; a zip archive that the zip
    // layer refuses to read safely (two entries for one path, an encrypted, damaged or
    // oversized manifest) is a damaged file. A file that cannot be read is an error.
    std::optional<QByteArray> content;
    try {
        // A set file wins over bytes, even when both are filled.
        const ZipReader archive =
            args.file ? ZipReader::fromFile(*args.file) : ZipReader::fromBytes(args.bytes);
        if (!archive.contains(args.manifestFileName))
            return refused(Reason::manifestMissing,
                           "No file matching the manifest found in archive.");
        content = archive.readEntry(args.manifestFileName, kMaxManifestBytes);
    } catch (const ZipError &error) {
        // The kinds that break out of the switch reach the bare throw below, which passes on the
        // same ZipError with its kind intact.
        switch (error.kind()) {
        case ZipErrorKind::NotAZipArchive:
            return refused(Reason::incorrectEncoding,
                           std::string("File encoding does not match that of a Zip file. "
                                       "Exception Message: ") +
                               error.what());
        case ZipErrorKind::InvalidArchive:
        case ZipErrorKind::LimitExceeded:
            return refused(Reason::manifestInvalid,
                           std::string("The archive is damaged and its manifest cannot be read. "
                                       "Exception Message: ") +
                               error.what());
        case ZipErrorKind::InvalidEntryName:
        case ZipErrorKind::FileSystem:
            break;
        }
        throw;
    }
    // An empty entry must stop here: the parser would throw on empty text, turning a refusal into
    // an error.
    if (!content || content->isEmpty())
        return refused(Reason::manifestMissing, "Manifest file is empty.");

    // Not UTF-8 or not JSON: no reason of its own, the error reaches the caller.
    const Json raw = json::parseDocument(std::string_view(content->constData(), content->size()));
    if (raw.is_null())
        return refused(Reason::manifestInvalid,
                       "Json decoding of the manifest file returned null.");

    ManifestModel manifest;
    // The throw for a non-object, such as [] or 5, is caught just below, so it gives the same
    // refusal as a failing fromMap.
    try {
        if (!raw.is_object())
            throw JsonReadError("the manifest is not a JSON object");
        manifest = ManifestModel::fromMap(raw);
    } catch (const std::exception &) {
        return refused(Reason::manifestInvalid,
                       "Conversion from rawManifest map to ManifestModel threw an exception.");
    }

    // The key is tested before the version, so a manifest with a wrong key and a newer version is
    // refused as manifestInvalid and still counts as a known format.
    if (manifest.validationKey != args.expectedValidationKey)
        return refused(Reason::manifestInvalid, "Manifest validation key is not correct.");
    // Equal and older versions pass: with a maximum of 5, version 5 is accepted and 6 refused.
    if (manifest.fileVersion > args.maxFileVersion)
        return refused(Reason::incompatiableFileVersion,
                       "Manifest file version is greater then Maximum allowed file version.");
    return {true, Reason::none, "", std::move(manifest)};
}

ShowfileValidationResult toShowfileValidationResult(const ShowfileValidationWorkerResult &reply)
{
    if (reply.success)
        return {true, true, ShowfileValidationFailReason::none, reply.manifest};

    const Logger &log = LoggingManager::instance().storage();
    // The second flag is isKnownFormat. The default branch takes manifestMissing and
    // manifestInvalid, the refusals that keep it true.
    switch (reply.reason) {
    case ShowfileValidationFailReason::incompatiableFileVersion:
        log.warning("Rejecting showfile, reason: " + reply.message);
        return {false, false, reply.reason, std::nullopt};
    case ShowfileValidationFailReason::incorrectEncoding:
        log.warning("Unzipper Rejected showfile, reason: " + reply.message);
        return {false, false, reply.reason, std::nullopt};
    default:
        log.warning("Rejecting showfile, reason : " + reply.message);
        return {false, true, reply.reason, std::nullopt};
    }
}

QFuture<ShowfileValidationWorkerResult> validateShowfileOffThread(QByteArray bytes)
{
    ShowfileValidationWorkerArgs args;
    args.bytes = std::move(bytes);
    // The task owns its arguments, since this call returns without waiting for the worker.
    return runInBackground([args = std::move(args)] { return validateShowFileWorker(args); });
}

QFuture<ShowfileValidationWorkerResult> validateShowfileOffThread(std::filesystem::path file)
{
    ShowfileValidationWorkerArgs args;
    args.file = std::move(file);
    return runInBackground([args = std::move(args)] { return validateShowFileWorker(args); });
}

namespace {

QFuture<ShowfileValidationResult> toResult(QFuture<ShowfileValidationWorkerResult> reply)
{
    // Sync runs the conversion, logging included, on the thread that finishes the reply, or on the
    // calling thread when it has already finished. If the worker threw, the conversion is skipped
    // and the returned future carries the exception.
    return reply.then(QtFuture::Launch::Sync, [](const ShowfileValidationWorkerResult &done) {
        return toShowfileValidationResult(done);
    });
}

} // namespace

QFuture<ShowfileValidationResult> validateShowfileInternal(QByteArray bytes)
{
    return toResult(validateShowfileOffThread(std::move(bytes)));
}

QFuture<ShowfileValidationResult> validateShowfileInternal(std::filesystem::path file)
{
    return toResult(validateShowfileOffThread(std::move(file)));
}

} // namespace tavrel
