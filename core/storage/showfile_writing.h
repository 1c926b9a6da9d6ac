#pragma once

#include "core/models/actor_index.h"
#include "core/models/actor_model.h"
#include "core/models/identities.h"
#include "core/models/manifest_model.h"
#include "core/models/media_refs.h"
#include "core/models/ordered_map.h"
#include "core/models/preset_model.h"
#include "core/models/subtitle_field_model.h"
#include "core/models/track_index.h"
#include "core/models/track_model.h"
#include "core/slides/slide_model.h"
#include "core/slides/slide_orientation.h"
#include "core/storage/storage_paths.h"
#include "core/zip/zip_writer.h"

#include <QFuture>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

struct FileWriteResult
{
    bool success = false;
    std::string message;

    friend bool operator==(const FileWriteResult &, const FileWriteResult &) = default;
};

inline constexpr std::string_view kFileCompressionFailedMessage = "File compression failed.";

// The parts of the show as the application state holds them; the arguments of
// Storage::writeCurrentShowToArchive.
struct WriteCurrentShowArguments
{
    std::vector<ActorIndexBase> actorIndex;
    OrderedMap<ActorRef, ActorModel> actors;
    // As the caller prepared it (dates, version, fonts).
    ManifestModel manifest;
    PresetMap presets;
    SlideOrientation slideOrientation = SlideOrientation::landscape;
    OrderedMap<std::string, SlideModel> slides;
    OrderedMap<std::string, SubtitleFieldModel> subtitleFields;
    // Replaced when it exists.
    std::filesystem::path targetFile;
    std::vector<TrackIndexBase> trackIndex;
    OrderedMap<std::string, TrackRef> trackRefsByName;
    OrderedMap<TrackRef, TrackModel> tracks;
};

// The one argument of the compression worker.
struct CompressShowfileParameters
{
    std::filesystem::path targetFilePath;
    std::filesystem::path stagingDirPath;
};

// How show-file entries are packed: the zip layer's choice by file name (already-compressed
// media stored, deflate gaining nothing on them at most of a save's cost; the rest deflated).
ZipCompression showfileEntryCompression(std::string_view entryName);

// Packs the staged show into targetFilePath: the five media folders in their fixed order, then
// the four documents. The zip layer writes a temporary file and renames it over the target, so a
// failure leaves an existing target as it was; temporary files of the same target that a crash
// left behind are deleted first. Throws ZipError. Blocking; runs on a worker.
void compressShowfileWorker(const CompressShowfileParameters &parameters);

// Deletes the temporary files that writes into targetFile cut off by a crash left beside it
// (ZipWriter::leftoverTemporaries), logging each. Gives how many were deleted; never throws.
std::size_t removeStaleShowfileTemporaries(const std::filesystem::path &targetFile);
// compressShowfileWorker as one call on a background worker.
QFuture<void> compressShowfile(CompressShowfileParameters parameters);

// Puts file into directory (created with its parents) under its own name, as a hard link where
// the file system allows and as a copy otherwise, and returns the new file. A source that cannot be
// read throws std::filesystem::filesystem_error and leaves no file.
std::filesystem::path copyToStagingDir(const std::filesystem::path &file,
                                       const std::filesystem::path &directory);

// The refs of the image elements of a slide in drawing order, those inside groups and containers
// included (each after the elements before its group).
std::vector<ImageRef> extractImageRefs(const SlideModel &slide);

// Fills a freshly reset staging directory from the show's records and the media files of
// source: the four documents and every headshot, thumbnail, background, image and font the
// records name. A missing thumbnail is logged and left out; any other failure is thrown (the
// first, after every copy has finished). Blocking; copies run on the global pool.
void stageShowfile(const WriteCurrentShowArguments &show, const ShowStoragePaths &source,
                   const ShowStoragePaths &staging);

} // namespace tavrel
