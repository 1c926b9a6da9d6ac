#pragma once

#include "core/enum-converters/enum_words.h"
#include "core/models/manifest_model.h"

#include <QByteArray>
#include <QFuture>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tavrel {

enum class ShowfileValidationFailReason {
    none,
    manifestMissing,
    manifestInvalid,
    incompatiableFileVersion,
    incorrectEncoding,
};

// "ShowfileValidationFailReason." followed by the value's name.
template <> struct EnumWords<ShowfileValidationFailReason>
{
    static constexpr std::string_view kTypeName = "ShowfileValidationFailReason";
    static constexpr std::array<std::string_view, 5> kValueNames = {
        "none", "manifestMissing", "manifestInvalid", "incompatiableFileVersion",
        "incorrectEncoding"};
    static constexpr std::string_view kOutsideName = "unknown";
};

inline constexpr const char *kManifestFileName = "manifest.json";
// A manifest is a few hundred bytes; a bigger one is a hostile archive, not a show file.
inline constexpr std::uint64_t kMaxManifestBytes = 16 * 1024 * 1024;

struct ShowfileValidationWorkerArgs
{
    QByteArray bytes;
    // The show file on disk, read where it lies instead of bytes.
    std::optional<std::filesystem::path> file;
    std::string manifestFileName = kManifestFileName;
    std::int64_t maxFileVersion = kCurrentShowFileVersion;
    std::string expectedValidationKey = std::string(kManifestValidationKey);
};

struct ShowfileValidationWorkerResult
{
    bool success = false;
    ShowfileValidationFailReason reason = ShowfileValidationFailReason::none;
    std::string message;
    std::optional<ManifestModel> manifest;
};

struct ShowfileValidationResult
{
    bool isValid = false;
    // False for bytes that are no zip archive and for a file version newer than this program
    // reads: the open action then says the file comes from a newer version. A damaged archive
    // (duplicate paths, an encrypted, damaged or oversized manifest) is known but invalid.
    bool isKnownFormat = false;
    // Why the file was refused; none when it is valid. Only a manifest that names a newer
    // version than this program reads is a file of a newer version: bytes that are no zip
    // archive, or one cut short, are an invalid file to the user.
    ShowfileValidationFailReason reason = ShowfileValidationFailReason::none;
    std::optional<ManifestModel> manifest;
};

// Tests the bytes of a show file; stops at the first test that fails. Refusals are results. A
// manifest that is not UTF-8 or not well-formed JSON throws (JsonReadError), as does a file
// that cannot be read (ZipError, FileSystem). Blocking; runs on a worker.
ShowfileValidationWorkerResult validateShowFileWorker(const ShowfileValidationWorkerArgs &args);

// The worker's reply as callers see it; every refusal is logged at WARNING on "STORAGE".
ShowfileValidationResult toShowfileValidationResult(const ShowfileValidationWorkerResult &reply);

// validateShowFileWorker as one call on a background worker.
QFuture<ShowfileValidationWorkerResult> validateShowfileOffThread(QByteArray bytes);
QFuture<ShowfileValidationWorkerResult> validateShowfileOffThread(std::filesystem::path file);
// validateShowfileOffThread, then toShowfileValidationResult.
QFuture<ShowfileValidationResult> validateShowfileInternal(QByteArray bytes);
QFuture<ShowfileValidationResult> validateShowfileInternal(std::filesystem::path file);

} // namespace tavrel
