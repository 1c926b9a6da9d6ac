#pragma once

#include <QByteArray>
#include <QFuture>

#include <filesystem>
#include <string>
#include <vector>

namespace tavrel {

// The one argument of the single-thumbnail worker.
struct DecodeParam
{
    std::filesystem::path file;
};

// The one argument of the batch-thumbnail worker.
struct MultiDecodeParam
{
    std::vector<std::filesystem::path> files;
};

// What a thumbnail worker sends back for one file: a picture kThumbnailWidth wide in RGBA, or
// the reason there is none.
struct ThumbnailPicture
{
    bool success = false;
    int width = 0;
    int height = 0;
    QByteArray bytes;
    std::string error;
};

// The worker entries: read the file, decode it (upright, the format found from the content) and
// scale it to 64 pixels wide with nearest-neighbour resampling, the height in proportion. Run on
// a background thread; never throw.
ThumbnailPicture decodeIsolate(const DecodeParam &param);
std::vector<ThumbnailPicture> multiDecodeIsolate(const MultiDecodeParam &param);

// Writes the thumbnail of a picture file to target + ".png" (created or replaced). Decoding runs
// on a background worker, the write on the calling thread's event loop, which must run (call
// from the UI thread). Fails with ImageProcessingError when the file cannot be read or decoded,
// and with std::filesystem::filesystem_error when the thumbnail cannot be written.
QFuture<void> createThumbnail(const std::filesystem::path &file,
                              const std::filesystem::path &target);

// The same for parallel lists, one background worker for all files; the n-th file gives the n-th
// target, written one after the other in order. Files that cannot be read or decoded are passed
// over, the others written, and then the call fails with ImageProcessingError naming them. A
// write failure stops the batch with its error.
QFuture<void> createThumbnails(const std::vector<std::filesystem::path> &files,
                               const std::vector<std::filesystem::path> &targets);

} // namespace tavrel
