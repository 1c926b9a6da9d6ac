#pragma once

#include "core/rendering/slide_image_source.h"
#include "core/storage/storage_paths.h"

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tavrel {

// The pictures of the open show, read from its media folders, for every view that draws slides
// (the canvas, the slide list, the export). Decoded pictures are kept, most recently used first,
// within a byte budget and a number of pictures (one picture larger than the budget is still
// kept), by file and decoded size: a file is known by its path, byte size and modification time,
// so one rewritten under the same name is decoded again. Readers may call from several threads
// at once.
class ShowSlideImages final : public SlideImageSource
{
public:
    static constexpr std::size_t kDefaultBudgetBytes = 512u * 1024u * 1024u;
    static constexpr std::size_t kDefaultCapacity = 256;

    explicit ShowSlideImages(ShowStoragePaths show, std::size_t budgetBytes = kDefaultBudgetBytes,
                             std::size_t capacity = kDefaultCapacity);

    // Null for an empty uid, an unsafe name, a missing file or one that does not decode.
    QImage loadImage(SlideImageKind kind, const ImageRef &ref) const override;
    // The picture decoded to fit within maxSide by maxSide pixels (smaller ones as they are);
    // 0 is the full size. A large photo decodes at a fraction of the cost when shrunk.
    QImage loadImageWithin(SlideImageKind kind, const ImageRef &ref, int maxSide) const;

    // The file a picture of that kind and ref is read from.
    std::filesystem::path pathOf(SlideImageKind kind, const ImageRef &ref) const;

    // Drops every kept picture (another show was opened).
    void clear();

    std::size_t bytes() const;
    std::size_t count() const;
    // Pictures decoded so far (not taken from what is kept).
    std::uint64_t decodeCount() const;

private:
    struct Key
    {
        std::string path;
        std::uintmax_t fileSize = 0;
        std::int64_t modified = 0;
        int maxSide = 0;

        friend bool operator==(const Key &, const Key &) = default;
    };
    struct KeyHash
    {
        std::size_t operator()(const Key &key) const noexcept;
    };
    struct Entry
    {
        Key key;
        QImage image;
        std::size_t bytes = 0;
    };
    using Entries = std::list<Entry>;

    void keep(const Key &key, const QImage &image) const;

    const ShowStoragePaths m_show;
    const std::size_t m_budgetBytes;
    const std::size_t m_capacity;
    mutable std::mutex m_mutex;
    mutable Entries m_entries;
    mutable std::unordered_map<Key, Entries::iterator, KeyHash> m_index;
    mutable std::size_t m_bytes = 0;
    mutable std::uint64_t m_decodes = 0;
};

// The show's pictures at most maxSide pixels wide and high, for views that draw slides small:
// the slide list's miniatures. Shares the kept pictures of the full-size source.
class ShrunkSlideImages final : public SlideImageSource
{
public:
    ShrunkSlideImages(const ShowSlideImages &images, int maxSide)
        : m_images(images), m_maxSide(maxSide)
    {}

    QImage loadImage(SlideImageKind kind, const ImageRef &ref) const override
    {
        return m_images.loadImageWithin(kind, ref, m_maxSide);
    }

private:
    const ShowSlideImages &m_images;
    int m_maxSide;
};

} // namespace tavrel
