#include "core/layout-canvas/block_rasters.h"

#include "core/rendering/coverage_fill.h"
#include "core/rendering/pixel_buffers.h"

#include <QGuiApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace tavrel {

namespace {

// A picture larger than this many device pixels (a block as large as a slide at a pixel ratio
// of 2, a background picture) is not kept: painting the part of it that is repainted costs less
// than the picture's memory.
constexpr qint64 kMaxRasterPixels = 1920LL * 1080LL;
// Pictures asked for once that are remembered: a few frames of a gesture's blocks.
constexpr std::size_t kMaxAsked = 16;

bool isFinite(const QPointF &point)
{
    return std::isfinite(point.x()) && std::isfinite(point.y());
}

std::size_t bytesOf(const QImage &image)
{
    return static_cast<std::size_t>(std::max<qsizetype>(0, image.sizeInBytes()));
}

} // namespace

BlockRasters::BlockRasters(std::size_t budgetBytes)
    : m_budgetBytes(budgetBytes), m_fontsChanged(std::make_shared<bool>(false))
{
    // A text's pixels follow the fonts installed, which its view does not hold.
    if (qGuiApp)
        m_fontWatch = QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp,
                                       [changed = m_fontsChanged] { *changed = true; });
}

BlockRasters::~BlockRasters()
{
    QObject::disconnect(m_fontWatch);
}

std::optional<BlockRasters::Placed>
BlockRasters::place(const QPainter &painter, const LayoutBlock &block, const PaintContext &context)
{
    const QPaintEngine *engine = painter.paintEngine();
    const QTransform device = painter.deviceTransform();
    const double scale = context.renderScale.renderScale;
    if (!engine || engine->type() != QPaintEngine::Raster || !block.child ||
        device.type() > QTransform::TxScale || !(device.m11() > 0.0) || !(device.m22() > 0.0) ||
        !context.renderScale.isDrawable())
        return std::nullopt;
    const QPointF corner = device.map(QPointF(block.xPos, block.yPos) * scale);
    if (!isFinite(corner) || !std::isfinite(block.width) || !std::isfinite(block.height) ||
        !std::isfinite(block.rotation))
        return std::nullopt;
    const QPointF whole(std::floor(corner.x()), std::floor(corner.y()));
    const QPointF phase = corner - whole;
    return Placed{Key{block.child, block.width, block.height, block.rotation, scale, device.m11(),
                      device.m22(), phase.x(), phase.y()},
                  QPoint(static_cast<int>(whole.x()), static_cast<int>(whole.y()))};
}

std::optional<BlockRasters::Raster> BlockRasters::make(const Key &key, const LayoutBlock &block,
                                                       const PaintContext &context)
{
    // The block at the slide's corner, placed on the picture as the device would place it
    // within its corner's pixel.
    LayoutBlock atCorner = block;
    atCorner.xPos = 0.0;
    atCorner.yPos = 0.0;
    const double scale = key.renderScale;
    const QRectF reachInSlide = paintedBounds(atCorner, scale);
    QRect pixels;
    if (!reachInSlide.isEmpty()) {
        const QTransform onPicture(key.deviceScaleX, 0.0, 0.0, key.deviceScaleY, key.phaseX,
                                   key.phaseY);
        const QRectF reach =
            onPicture.mapRect(QRectF(reachInSlide.topLeft() * scale, reachInSlide.size() * scale));
        if (!std::isfinite(reach.width()) || !std::isfinite(reach.height()) ||
            reach.width() * reach.height() > double(kMaxRasterPixels))
            return std::nullopt;
        // Antialiased edges reach a pixel further.
        pixels = reach.toAlignedRect().adjusted(-2, -2, 2, 2);
    }
    Raster raster{key, QImage(), pixels.topLeft()};
    if (pixels.isEmpty())
        return raster;
    // Drawn straight on the picture's own memory, which calloc takes zeroed from the system
    // without writing it: fresh memory costs more to touch than the drawing (a photo's picture
    // is drawn once, in the first paint). Kept whole when its ink fills most of it, else as far
    // as it has ink: the reach of a text is generous.
    const std::size_t count = std::size_t(pixels.width()) * std::size_t(pixels.height());
    auto *memory = static_cast<std::uint32_t *>(std::calloc(count, sizeof(std::uint32_t)));
    if (!memory)
        return std::nullopt;
    QImage drawn(
        reinterpret_cast<uchar *>(memory), pixels.width(), pixels.height(),
        qsizetype(pixels.width()) * 4, QImage::Format_ARGB32_Premultiplied,
        [](void *data) { std::free(data); }, memory);
    if (drawn.isNull()) {
        std::free(memory);
        return std::nullopt;
    }
    {
        QPainter onPicture(&drawn);
        onPicture.setTransform(QTransform(key.deviceScaleX, 0.0, 0.0, key.deviceScaleY,
                                          key.phaseX - pixels.x(), key.phaseY - pixels.y()));
        paintBlock(onPicture, atCorner, context);
    }
    const QRect ink = inkBounds(memory, pixels.size(), qsizetype(pixels.width()) * 4);
    if (ink.isEmpty())
        return raster;
    if (4 * std::size_t(ink.width()) * std::size_t(ink.height()) >= 3 * count) {
        raster.image = std::move(drawn);
        return raster;
    }
    raster.image = drawn.copy(ink);
    if (raster.image.isNull())
        return std::nullopt;
    raster.offset += ink.topLeft();
    return raster;
}

std::list<BlockRasters::Raster>::iterator BlockRasters::keep(Raster raster)
{
    m_bytes += bytesOf(raster.image);
    m_rasters.push_front(std::move(raster));
    while (m_rasters.size() > 1 && m_bytes > m_budgetBytes) {
        m_bytes -= bytesOf(m_rasters.back().image);
        m_rasters.pop_back();
    }
    return m_rasters.begin();
}

void BlockRasters::dropIfFontsChanged()
{
    if (*m_fontsChanged) {
        *m_fontsChanged = false;
        clear();
    }
}

bool BlockRasters::paint(QPainter &painter, const LayoutBlock &block, const PaintContext &context,
                         Making making)
{
    dropIfFontsChanged();
    std::optional<Placed> placed = place(painter, block, context);
    if (!placed)
        return false;
    Key &key = placed->key;
    auto it = m_rasters.begin();
    while (it != m_rasters.end() && !(it->key == key))
        ++it;
    if (it == m_rasters.end() && making == Making::never)
        return false;
    if (it == m_rasters.end() && making == Making::whenAskedAgain) {
        const auto asked = std::find(m_asked.begin(), m_asked.end(), key);
        if (asked == m_asked.end()) {
            if (m_asked.size() >= kMaxAsked)
                m_asked.erase(m_asked.begin());
            m_asked.push_back(std::move(key));
            return false;
        }
        m_asked.erase(asked);
    }
    if (it == m_rasters.end()) {
        std::optional<Raster> made = make(key, block, context);
        if (!made)
            return false;
        it = keep(std::move(*made));
    } else if (it != m_rasters.begin()) {
        m_rasters.splice(m_rasters.begin(), m_rasters, it);
        it = m_rasters.begin();
    }
    if (it->image.isNull())
        return true;
    painter.save();
    useDevicePixels(painter);
    painter.drawImage(placed->whole + it->offset, it->image);
    painter.restore();
    return true;
}

void BlockRasters::prepare(const QPainter &painter, const std::vector<LayoutBlock> &blocks,
                           const PaintContext &context)
{
    dropIfFontsChanged();
    struct Job
    {
        Key key;
        const LayoutBlock *block = nullptr;
        std::optional<Raster> made;
    };
    std::vector<Job> jobs;
    for (const LayoutBlock &block : blocks) {
        // Only pictures read nothing shared that a painter on another thread could change;
        // texts use each thread's own font engines.
        if (!block.child || !block.child->as<ImageElement>())
            continue;
        std::optional<Placed> placed = place(painter, block, context);
        if (!placed)
            continue;
        const auto same = [&](const auto &other) { return other.key == placed->key; };
        if (std::any_of(m_rasters.begin(), m_rasters.end(), same) ||
            std::any_of(jobs.begin(), jobs.end(), same))
            continue;
        jobs.push_back(Job{std::move(placed->key), &block, std::nullopt});
    }
    if (jobs.size() < 2)
        return;
    QtConcurrent::blockingMap(
        jobs, [&context](Job &job) { job.made = make(job.key, *job.block, context); });
    for (Job &job : jobs) {
        if (job.made)
            keep(std::move(*job.made));
    }
}

void BlockRasters::keepOnly(const LayoutBlockMap &blocks)
{
    if (m_rasters.empty() && m_asked.empty())
        return;
    std::unordered_set<const ElementView *> shown;
    for (const auto &entry : blocks)
        shown.insert(entry.value->child.get());
    std::erase_if(m_asked, [&](const Key &key) { return !shown.count(key.child.get()); });
    for (auto it = m_rasters.begin(); it != m_rasters.end();) {
        if (shown.count(it->key.child.get())) {
            ++it;
            continue;
        }
        m_bytes -= bytesOf(it->image);
        it = m_rasters.erase(it);
    }
}

void BlockRasters::clear()
{
    m_asked.clear();
    m_rasters.clear();
    m_bytes = 0;
}

} // namespace tavrel
