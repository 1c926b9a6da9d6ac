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

std::string toString(ShowfileValidationFailReason reason)
{
    switch (reason) {
    case ShowfileValidationFailReason::none: return "ShowfileValidationFailReason.none";
    case ShowfileValidationFailReason::manifestMissing:
        return "ShowfileValidationFailReason.manifestMissing";
    case ShowfileValidationFailReason::manifestInvalid:
        return "ShowfileValidationFailReason.manifestInvalid";
    case ShowfileValidationFailReason::incompatiableFileVersion:
        return "ShowfileValidationFailReason.incompatiableFileVersion";
    case ShowfileValidationFailReason::incorrectEncoding:
        return "ShowfileValidationFailReason.incorrectEncoding";
    }
    return "ShowfileValidationFailReason.unknown";
}

ShowfileValidationWorkerResult validateShowFileWorker(const ShowfileValidationWorkerArgs &args)
{
    using Reason = ShowfileValidationFailReason;

    // The zip layer refuses what is unsafe to read (no zip at all, duplicate names, an entry that
    // inflates past its cap, damage); each is a file this program cannot decode.
    std::optional<QByteArray> content;
    try {
        const ZipReader archive = ZipReader::fromBytes(args.bytes);
        if (!archive.contains(args.manifestFileName))
            return refused(Reason::manifestMissing, "No file matching the manifest found in archive.");
        content = archive.readEntry(args.manifestFileName, kMaxManifestBytes);
    } catch (const ZipError &error) {
        return refused(Reason::incorrectEncoding,
                       std::string("File encoding does not match that of a Zip file. Exception "
                                   "Message: ") +
                           error.what());
    }
    if (!content || content->isEmpty())
        return refused(Reason::manifestMissing, "Manifest file is empty.");

    // Not UTF-8 or not JSON: no reason of its own, the error reaches the caller.
    const Json raw = json::parseDocument(std::string_view(content->constData(), content->size()));
    if (raw.is_null())
        return refused(Reason::manifestInvalid, "Json decoding of the manifest file returned null.");

    ManifestModel manifest;
    try {
        if (!raw.is_object())
            throw JsonReadError("the manifest is not a JSON object");
        manifest = ManifestModel::fromMap(raw);
    } catch (const std::exception &) {
        return refused(Reason::manifestInvalid,
                       "Conversion from rawManifest map to ManifestModel threw an exception.");
    }

    if (manifest.validationKey != args.expectedValidationKey)
        return refused(Reason::manifestInvalid, "Manifest validation key is not correct.");
    if (manifest.fileVersion > args.maxFileVersion)
        return refused(Reason::incompatiableFileVersion,
                       "Manifest file version is greater then Maximum allowed file version.");
    return {true, Reason::none, "", std::move(manifest)};
}

ShowfileValidationResult toShowfileValidationResult(const ShowfileValidationWorkerResult &reply)
{
    if (reply.success)
        return {true, true, reply.manifest};

    const Logger &log = LoggingManager::instance().storage();
    switch (reply.reason) {
    case ShowfileValidationFailReason::incompatiableFileVersion:
        log.warning("Rejecting showfile, reason: " + reply.message);
        return {false, false, std::nullopt};
    case ShowfileValidationFailReason::incorrectEncoding:
        log.warning("Unzipper Rejected showfile, reason: " + reply.message);
        return {false, false, std::nullopt};
    default:
        log.warning("Rejecting showfile, reason : " + reply.message);
        return {false, true, std::nullopt};
    }
}

QFuture<ShowfileValidationWorkerResult> validateShowfileOffThread(QByteArray bytes)
{
    ShowfileValidationWorkerArgs args;
    args.bytes = std::move(bytes);
    return runInBackground([args = std::move(args)] { return validateShowFileWorker(args); });
}

QFuture<ShowfileValidationResult> validateShowfileInternal(QByteArray bytes)
{
    return validateShowfileOffThread(std::move(bytes))
        .then(QtFuture::Launch::Sync, [](const ShowfileValidationWorkerResult &reply) {
            return toShowfileValidationResult(reply);
        });
}

} // namespace tavrel
