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
#include <memory>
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

// A file held open: what it held when opened stays readable through fd() whatever replaces or
// removes its name meanwhile. Closed when destroyed.
class HeldFile final
{
public:
    // Throws std::filesystem::filesystem_error when the file cannot be opened.
    explicit HeldFile(const std::filesystem::path &file);
    ~HeldFile();
    HeldFile(const HeldFile &) = delete;
    HeldFile &operator=(const HeldFile &) = delete;

    int fd() const { return m_fd; }

private:
    int m_fd = -1;
};

// A media file of the show held by the save from staging until it is packed, in place of a link
// in the staging folder, so the save packs what the file held when it was staged.
struct HeldMediaFile
{
    // The staging directory's folder it belongs in ("headshots") and its name there.
    std::string folder;
    std::string fileName;
    std::shared_ptr<const HeldFile> file;
};

// The one argument of the compression worker.
struct CompressShowfileParameters
{
    std::filesystem::path targetFilePath;
    std::filesystem::path stagingDirPath;
    // Packed into their folders after what the staging folder's media folders hold.
    std::vector<HeldMediaFile> heldMedia = {};
};

// How show-file entries are packed: the zip layer's choice by file name (already-compressed
// media stored, deflate gaining nothing on them at most of a save's cost; the rest deflated).
ZipCompression showfileEntryCompression(std::string_view entryName);

// Packs the staged show into targetFilePath: the five media folders in their fixed order (each
// with its held media after the files in the staging folder), then the four documents. The zip
// layer writes a temporary file and renames it over the target, so a failure leaves an existing
// target as it was; temporary files of the same target that a crash left behind are deleted first.
// Throws ZipError. Blocking; runs on a worker.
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
// source: the four documents are written there, and every headshot, thumbnail, background, image
// and font the records name is held open and returned for compressShowfileWorker, or linked or
// copied into the staging folder (copyToStagingDir) when the process can hold no more files open.
// A missing thumbnail is logged and left out; any other failure is thrown (the first, after every
// file has been handled). Blocking; files are held on the calling thread, copied on the global
// pool.
[[nodiscard]] std::vector<HeldMediaFile> stageShowfile(const WriteCurrentShowArguments &show,
                                                       const ShowStoragePaths &source,
                                                       const ShowStoragePaths &staging);

} // namespace tavrel
