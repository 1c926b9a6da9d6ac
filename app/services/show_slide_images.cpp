/*
 * Reads a show's pictures from disk and keeps the decoded ones in a list ordered by last use, with
 * a hash index of iterators into it; one mutex guards both. A request checks the name, builds a
 * key from the file's present state and looks it up. On a miss it decodes without the lock and
 * passes the picture to keep(), which evicts from the back of the list.
 */
#include "app/services/show_slide_images.h"

#include <QImageReader>
#include <QString>

#include <algorithm>
#include <chrono>
#include <system_error>

namespace tavrel {

namespace {

// Memory taken by the decoded pixels, not the size of the file.
std::size_t imageBytes(const QImage &image)
{
    return static_cast<std::size_t>(image.sizeInBytes());
}

} // namespace

// Mixes the same four fields that equality compares. The multiplication binds tighter than the
// xor, so each step multiplies first.
std::size_t ShowSlideImages::KeyHash::operator()(const Key &key) const noexcept
{
    std::size_t hash = std::hash<std::string>()(key.path);
    hash = hash * 31 ^ std::hash<std::uintmax_t>()(key.fileSize);
    hash = hash * 31 ^ std::hash<std::int64_t>()(key.modified);
    return hash * 31 ^ std::hash<int>()(key.maxSide);
}

ShowSlideImages::ShowSlideImages(ShowStoragePaths show, std::size_t budgetBytes,
                                 std::size_t capacity)
    : m_show(std::move(show)), m_budgetBytes(budgetBytes), m_capacity(capacity)
{}

std::filesystem::path ShowSlideImages::pathOf(SlideImageKind kind, const ImageRef &ref) const
{
    switch (kind) {
    case SlideImageKind::headshot:
        return m_show.headshots / ref.basename();
    case SlideImageKind::background:
        return m_show.backgrounds / ref.basename();
    case SlideImageKind::image:
        break;
    }
    return m_show.images / ref.basename();
}

QImage ShowSlideImages::loadImage(SlideImageKind kind, const ImageRef &ref) const
{
    return loadImageWithin(kind, ref, 0);
}

QImage ShowSlideImages::loadImageWithin(SlideImageKind kind, const ImageRef &ref, int maxSide) const
{
    // The names come from show files anyone can craft.
    if (ref.uid.empty() || !isSafeMediaUid(ref.uid) || !isSafeMediaExt(ref.ext))
        return {};
    const std::filesystem::path path = pathOf(kind, ref);
    std::error_code error;
    // Follows links, so a link to a regular file is accepted; a folder or a missing file gives a
    // null image.
    const auto status = std::filesystem::status(path, error);
    if (error || !std::filesystem::is_regular_file(status))
        return {};
    Key key;
    key.path = path.string();
    key.fileSize = std::filesystem::file_size(path, error);
    if (error)
        return {};
    const auto modified = std::filesystem::last_write_time(path, error);
    if (error)
        return {};
    key.modified =
        std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch()).count();
    // Negative limits mean full size too and share the key of 0.
    key.maxSide = std::max(maxSide, 0);

    {
        const std::lock_guard lock(m_mutex);
        const auto found = m_index.find(key);
        if (found != m_index.end()) {
            // Moves the entry to the front without copying it; the iterator in the index stays
            // valid.
            m_entries.splice(m_entries.begin(), m_entries, found->second);
            return found->second->image;
        }
    }

    // Decoded outside the lock: the export's workers read other pictures meanwhile.
    QImageReader reader(QString::fromStdString(key.path));
    reader.setAutoTransform(true);
    if (key.maxSide > 0) {
        // The stored size, before any turn the file asks for: a square box fits either way.
        const QSize full = reader.size();
        // With maxSide 200, a 4000 by 3000 photo is decoded at 200 by 150. One of 150 by 100 skips
        // this, since scaled() would enlarge it.
        if (full.isValid() && (full.width() > key.maxSide || full.height() > key.maxSide))
            reader.setScaledSize(full.scaled(key.maxSide, key.maxSide, Qt::KeepAspectRatio));
    }
    QImage image = reader.read();
    // A failed decode is not kept, so the next request tries the file again.
    if (image.isNull())
        return {};
    keep(key, image);
    return image;
}

void ShowSlideImages::keep(const Key &key, const QImage &image) const
{
    const std::lock_guard lock(m_mutex);
    // Counted before the duplicate check: two threads decoding the same file add two, though one
    // picture is kept.
    ++m_decodes;
    // Another reader decoded the same file meanwhile.
    if (m_index.contains(key))
        return;
    const std::size_t bytes = imageBytes(image);
    m_entries.push_front(Entry{key, image, bytes});
    m_index.emplace(key, m_entries.begin());
    m_bytes += bytes;
    // Drops the least recently used until both limits hold, but never the newest. With a budget of
    // 100, a picture of 150 stays while alone; adding one of 40 makes 190, so the older goes and
    // 40 remain.
    while (m_entries.size() > 1 && (m_bytes > m_budgetBytes || m_entries.size() > m_capacity)) {
        const Entry &last = m_entries.back();
        m_bytes -= last.bytes;
        // Must come before pop_back(), which destroys the entry that this key is read from.
        m_index.erase(last.key);
        m_entries.pop_back();
    }
}

// The decode count is left alone: it runs for the object's whole life.
void ShowSlideImages::clear()
{
    const std::lock_guard lock(m_mutex);
    m_index.clear();
    m_entries.clear();
    m_bytes = 0;
}

std::size_t ShowSlideImages::bytes() const
{
    const std::lock_guard lock(m_mutex);
    return m_bytes;
}

std::size_t ShowSlideImages::count() const
{
    const std::lock_guard lock(m_mutex);
    return m_entries.size();
}

std::uint64_t ShowSlideImages::decodeCount() const
{
    const std::lock_guard lock(m_mutex);
    return m_decodes;
}

} // namespace tavrel
