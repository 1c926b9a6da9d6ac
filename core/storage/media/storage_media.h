#pragma once

#include "core/image_compressor/headshot_progress.h"
#include "core/models/media_refs.h"
#include "core/models/ordered_map.h"
#include "core/storage/storage_paths.h"

#include <QFuture>

#include <filesystem>
#include <string>
#include <vector>

namespace tavrel {

class Storage;

// The media files of the open show: headshots with their thumbnails, slide backgrounds, pictures
// of image elements and fonts, in the media folders of the active-show directory. The callers
// choose the uid, call an operation and store the reference in the show only once it has
// succeeded; every file is complete under its name before an operation reports success, and a
// failed operation has changed no file that the show's records name.
//
// Call from the UI thread, whose event loop runs: decoding and encoding happen on an image
// compressor's worker (a folder import's on its own pool), reads and writes on background
// workers. Errors are the futures':
// StorageException (a missing source, an unsafe name), ImageProcessingError (a picture that does
// not decode), std::filesystem::filesystem_error (a read or write that failed).
class StorageMedia final
{
public:
    explicit StorageMedia(ShowStoragePaths show);
    // The media of the storage's active show.
    static StorageMedia of(const Storage &storage);

    const ShowStoragePaths &show() const { return m_show; }

    // headshots / uid + ".jpg": the photo's own bytes, or a JPEG 1080 pixels high when it is
    // higher; then its thumbnail thumbs / uid + ".png". Gives the headshot file.
    QFuture<std::filesystem::path> addHeadshot(std::string uid,
                                               std::filesystem::path sourcePath) const;
    // A folder import without thumbnails: the photos are decoded (at the reduced scale that
    // still covers 1080 pixels), scaled and written by a pool of up to idealThreadCount workers,
    // each holding one photo at a time. One progress result per photo handled, in map order, done
    // counting 1, 2, ...: a source that does not exist (also one gone before it is read) is passed
    // over; one that cannot be read, decoded or compressed gives an event with its error and
    // leaves no file. An unsafe uid or a failed write ends the sequence with that error, after the
    // photos in hand are finished; every headshot reported stored is complete under its name.
    QFuture<HeadshotProgress>
    addHeadshots(OrderedMap<std::string, std::filesystem::path> photos) const;
    // addHeadshot of the new photo, then deleteHeadshot of the old one. When adding fails the old
    // headshot stays; once the new one is stored, an old file that cannot be deleted is logged
    // and left behind.
    QFuture<void> updateHeadshot(ImageRef oldRef, std::string newUid,
                                 std::filesystem::path sourceFile) const;
    // Deletes the thumbnail, then the headshot (so a failure never leaves a record naming a
    // headshot that is gone). A ref with an empty uid deletes nothing.
    QFuture<void> deleteHeadshot(ImageRef ref) const;

    // backgrounds / uid + ".jpg", within 7680 by 4320.
    QFuture<std::filesystem::path> addBackground(std::string uid,
                                                 std::filesystem::path sourcePath) const;
    QFuture<void> deleteBackground(ImageRef ref) const;
    // images / uid + the ref's extension, within 1920 by 1080, encoded as the extension names.
    QFuture<std::filesystem::path> addImage(ImageRef ref, std::filesystem::path sourcePath) const;

    // fonts / uid + the source's extension (its case kept), the bytes unchanged.
    QFuture<std::filesystem::path> addFont(std::string uid, std::filesystem::path sourcePath) const;
    QFuture<void> deleteFont(FontRef ref) const;

    // Thumbnails of sourceFiles into showDirectory's thumbs folder, the n-th named by the n-th
    // name + ".png"; one background worker for all (see createThumbnails).
    static QFuture<void> addThumbnails(std::vector<std::string> names,
                                       std::vector<std::filesystem::path> sourceFiles,
                                       std::filesystem::path showDirectory);

private:
    ShowStoragePaths m_show;
};

} // namespace tavrel
