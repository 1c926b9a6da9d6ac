#include "core/layout-canvas/layout_canvas.h"

#include "core/layout-canvas/block_geometry.h"
#include "core/layout-canvas/block_rasters.h"
#include "core/layout-canvas/decoration_sprites.h"
#include "core/layout-canvas/grid_painter.h"
#include "core/layout-canvas/overflow_marks.h"
#include "core/layout-canvas/pressed_keys.h"
#include "core/rendering/coverage_fill.h"
#include "core/rendering/material_icons.h"
#include "core/rendering/rendering_warm_up.h"

#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace tavrel {

namespace {

Qt::CursorShape cursorFor(ResizeHandleLocation location)
{
    switch (location) {
    case ResizeHandleLocation::topLeft:
    case ResizeHandleLocation::bottomRight:
        return Qt::SizeFDiagCursor;
    case ResizeHandleLocation::topRight:
    case ResizeHandleLocation::bottomLeft:
        return Qt::SizeBDiagCursor;
    case ResizeHandleLocation::topCenter:
    case ResizeHandleLocation::bottomCenter:
        return Qt::SizeVerCursor;
    case ResizeHandleLocation::middleLeft:
    case ResizeHandleLocation::middleRight:
        return Qt::SizeHorCursor;
    }
    return Qt::ArrowCursor;
}

// The scale of a transform that turns and scales alike in both directions, none for others.
std::optional<double> uniformScale(const QTransform &transform)
{
    if (transform.isAffine() && std::abs(transform.m11() - transform.m22()) < 1e-9 &&
        std::abs(transform.m12() + transform.m21()) < 1e-9) {
        const double scale = std::hypot(transform.m11(), transform.m12());
        if (std::isfinite(scale) && scale > 0.0)
            return scale;
    }
    return std::nullopt;
}

bool isUpright(const QTransform &transform)
{
    return transform.m12() == 0.0 && transform.m21() == 0.0 && transform.m11() > 0.0;
}

// The refresh icon in its rectangle of the frame the transform maps onto the painter's.
void fillIcon(QPainter &painter, const QTransform &frame, const QRectF &icon,
              const QPainterPath &path, const QColor &color)
{
    QTransform place;
    place.translate(icon.x(), icon.y());
    place.scale(icon.width(), icon.height());
    const QTransform kept = painter.transform();
    painter.setTransform(frame, false);
    painter.fillPath(place.map(path), color);
    painter.setTransform(kept, false);
}

// Where a block, its frame and its handles may show on the canvas proper, pixels; empty when
// that cannot be told.
QRectF blockArea(const LayoutBlock &block, double scale)
{
    const QRectF ink = paintedBounds(block, scale);
    QRectF area(ink.topLeft() * scale, ink.size() * scale);
    const BlockOnScreen onScreen = BlockOnScreen::of(block, scale);
    const QRectF &rect = onScreen.rect;
    if (!std::isfinite(rect.x()) || !std::isfinite(rect.y()) || !std::isfinite(rect.width()) ||
        !std::isfinite(rect.height()) || !std::isfinite(onScreen.rotation))
        return QRectF();
    constexpr double kHandleReach = kResizeHandleSize / 2.0 + 1.0;
    const QRectF frame =
        rect.normalized().adjusted(-kHandleReach, -kHandleReach, kHandleReach, kHandleReach) |
        onScreen.rotateIconRect().normalized() |
        QRectF(onScreen.trunkTop(), onScreen.trunkBottom()).normalized();
    area |= onScreen.transform().mapRect(frame);
    // Antialiased edges reach a pixel further.
    return area.adjusted(-2.0, -2.0, 2.0, 2.0);
}

bool sameBlock(const LayoutBlock &a, const LayoutBlock &b)
{
    return a.child == b.child && a.xPos == b.xPos && a.yPos == b.yPos && a.width == b.width &&
           a.height == b.height && a.rotation == b.rotation;
}

// What a new configuration changes on the canvas proper, pixels: the places of the blocks that
// changed and of those that became selected or unselected. None when more than that changes (the
// scale, the grid, the open block, the blocks' order): false, and all of it is.
bool changedArea(const LayoutCanvasViewModel &old, const LayoutCanvasViewModel &next, QRectF &area)
{
    const double scale = next.renderScale;
    if (old.showGrid != next.showGrid || old.clipContents != next.clipContents ||
        old.renderScale != scale || !(old.openElementId == next.openElementId) ||
        !std::isfinite(scale) || scale <= 0.0 || old.elements.size() != next.elements.size())
        return false;
    bool known = true;
    auto add = [&](const LayoutBlock &block) {
        const QRectF place = blockArea(block, scale);
        known = known && !place.isNull();
        area |= place;
    };
    const bool sameSelection = old.selectedElements == next.selectedElements;
    for (std::size_t i = 0; i < next.elements.size() && known; ++i) {
        const auto &x = old.elements.entryAt(i);
        const auto &y = next.elements.entryAt(i);
        if (!(x.key == y.key))
            return false;
        const bool selectionChanged = !sameSelection && old.selectedElements.contains(x.key) !=
                                                            next.selectedElements.contains(y.key);
        if (!selectionChanged && (x.value == y.value || sameBlock(*x.value, *y.value)))
            continue;
        add(*x.value);
        add(*y.value);
    }
    // A selected ref the canvas has no block for draws nothing.
    return known;
}

} // namespace

LayoutCanvas::LayoutCanvas(QWidget *parent)
    : QWidget(parent), m_caches(std::make_unique<RenderCaches>()),
      m_rasters(std::make_unique<BlockRasters>()), m_sprites(std::make_unique<DecorationSprites>()),
      m_cutOff(this, [this](GestureCutOff) { cancelGesture(); })
{
    setMouseTracking(true);
    setAttribute(Qt::WA_NoSystemBackground);
    PressedKeys::instance();
}

// The warm-up uses the font database, which ends with the application.
LayoutCanvas::~LayoutCanvas()
{
    m_warmUp.waitForFinished();
}

void LayoutCanvas::apply(LayoutCanvasViewModel config)
{
    // Without the splash's warm-up before it (a canvas shown straight after start-up), the first
    // paint would register the fonts itself; registered on a worker they are ready by the time
    // it reaches a text, its photos being drawn side by side first.
    if (config.interactive && !m_warmUpStarted) {
        m_warmUpStarted = true;
        m_warmUp = warmUpSlideRendering();
    }
    // During a gesture the pending blocks stand in for the host's: all of it is painted again.
    QRectF changed;
    const bool partial = m_state.pendingBlocks().empty() && !m_state.isDragSelecting() &&
                         changedArea(m_state.config(), config, changed);
    m_state.apply(std::move(config));
    m_rasters->keepOnly(m_state.config().elements);
    if (!m_state.config().interactive && m_gesture)
        cancelGesture();
    updateOpenElement();
    if (!partial) {
        update();
    } else if (!changed.isEmpty()) {
        const double margin = overflowMargin();
        update(changed.translated(margin, margin).toAlignedRect());
    }
}

void LayoutCanvas::setOpenElementBuilder(OpenElementBuilder builder)
{
    m_openElementBuilder = std::move(builder);
    updateOpenElement();
    update();
}

void LayoutCanvas::setCanvasTheme(const CanvasTheme &theme)
{
    m_theme = theme;
    update();
}

void LayoutCanvas::setPaintContext(const PaintContext &context)
{
    m_paintContext = context;
    m_rasters->clear();
    update();
}

void LayoutCanvas::setRenderCacheLimits(const RenderCacheLimits &limits)
{
    m_caches = std::make_unique<RenderCaches>(limits);
}

void LayoutCanvas::updateOpenElement()
{
    const LayoutCanvasViewModel &config = m_state.config();
    const ElementRef open = config.openElementId;
    const LayoutBlock *block = nullptr;
    if (open.isNotEmpty()) {
        block = m_state.pendingBlocks().find(open);
        if (!block)
            block = config.elements.find(open);
    }
    if (!block || !m_openElementBuilder) {
        if (m_openWidget) {
            m_openWidget->hide();
            m_openWidget->deleteLater();
            m_openWidget = nullptr;
        }
        return;
    }
    const LayoutBlock placed = *block;
    QPointer<LayoutCanvas> self(this);
    QWidget *widget = m_openElementBuilder(this, open, m_openWidget);
    if (!self)
        return;
    if (widget != m_openWidget) {
        if (m_openWidget) {
            m_openWidget->hide();
            m_openWidget->deleteLater();
        }
        m_openWidget = widget;
    }
    if (!widget)
        return;
    if (widget->parentWidget() != this)
        widget->setParent(this);
    const QRectF rect = BlockOnScreen::of(placed, config.renderScale).rect;
    if (std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) &&
        std::isfinite(rect.height())) {
        // A nested canvas that does not clip gets room around the block for its overflow.
        const double nested = [&] {
            const auto *canvas = qobject_cast<const LayoutCanvas *>(widget);
            return canvas ? static_cast<double>(canvas->overflowMargin()) : 0.0;
        }();
        const double margin = overflowMargin();
        widget->setGeometry(
            rect.translated(margin, margin).adjusted(-nested, -nested, nested, nested).toRect());
    }
    widget->show();
    widget->raise();
}

int LayoutCanvas::overflowMargin() const
{
    return m_state.config().clipContents ? 0 : kOverflowMargin;
}

QRect LayoutCanvas::contentRect() const
{
    const int margin = overflowMargin();
    return rect().adjusted(margin, margin, -margin, -margin);
}

QPointF LayoutCanvas::toContent(const QPointF &widgetPosition) const
{
    const double margin = overflowMargin();
    return widgetPosition - QPointF(margin, margin);
}

void LayoutCanvas::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // Set on the painter too, so that blocks outside what is repainted are skipped.
    painter.setClipRegion(event->region());
    paintCanvas(painter);
}

void LayoutCanvas::paintCanvas(QPainter &painter)
{
    const LayoutCanvasViewModel &config = m_state.config();
    const double scale = config.renderScale;
    const QSizeF widgetSize = size();
    const double margin = overflowMargin();
    const QSizeF canvasSize = contentRect().size();
    painter.save();
    if (config.clipContents)
        painter.setClipRect(QRectF(QPointF(), widgetSize), Qt::IntersectClip);
    painter.translate(margin, margin);
    // What is to be painted, on the canvas proper; none: all of it.
    const std::optional<QRectF> visible =
        painter.hasClipping() ? std::optional<QRectF>(painter.clipBoundingRect()) : std::nullopt;

    const LayoutBlockMap blocks = m_state.buildBlocks();
    // The open block is drawn by its own widget when there is one.
    const ElementRef skipped = m_openWidget ? config.openElementId : ElementRef();

    // During a gesture the blocks repainted frame after frame come from their pictures.
    const bool moving = std::any_of(blocks.begin(), blocks.end(), [&](const auto &entry) {
        return m_state.pendingBlocks().contains(entry.key);
    });
    PaintContext context = m_paintContext;
    context.renderScale.renderScale = scale;
    if (!context.caches)
        context.caches = m_caches.get();

    // Only the blocks that reach what is repainted are painted, whatever its size: a move that
    // carries a block far repaints most of the canvas and costs what the same area costs in small
    // repaints, the blocks there laid down from their pictures, without a picture of the whole
    // canvas whose fresh memory would cost more than the blocks.
    if (config.showGrid && !canvasSize.isEmpty())
        GridPainter(scale).paint(painter, canvasSize, visible);
    std::vector<LayoutBlock> reached;
    for (const auto &entry : blocks) {
        if (skipped.isNotEmpty() && entry.key == skipped)
            continue;
        if (visible) {
            const QRectF area = blockArea(*entry.value, scale);
            if (!area.isNull() && !area.intersects(*visible))
                continue;
        }
        reached.push_back(*entry.value);
    }
    // The photos of an editing canvas get their pictures side by side, which the gestures to
    // come use too; one in motion lands on another fraction of a pixel at every step.
    if (config.interactive) {
        std::vector<LayoutBlock> still;
        for (const LayoutBlock &block : reached) {
            if (!m_state.pendingBlocks().contains(block.id))
                still.push_back(block);
        }
        m_rasters->prepare(painter, still, context);
    }
    for (const LayoutBlock &block : reached) {
        // A still canvas (the first paint, the repaint at the end of a gesture) takes the
        // pictures there are.
        const BlockRasters::Making making = !moving ? BlockRasters::Making::never
                                            : m_state.pendingBlocks().contains(block.id)
                                                ? BlockRasters::Making::whenAskedAgain
                                                : BlockRasters::Making::now;
        if (!m_rasters->paint(painter, block, context, making))
            paintBlock(painter, block, context);
    }
    drawDecorations(painter, blocks);
    painter.restore();
}

void LayoutCanvas::drawDecorations(QPainter &painter, const LayoutBlockMap &blocks)
{
    const LayoutCanvasViewModel &config = m_state.config();
    const double scale = config.renderScale;
    if (!std::isfinite(scale) || scale <= 0.0)
        return;
    PaintContext context = m_paintContext;
    context.renderScale.renderScale = scale;
    if (!context.caches)
        context.caches = m_caches.get();
    drawOverflowMarks(painter, blocks, config.openElementId, context, m_theme.overflow);
    const OrderedSet<ElementRef> selected = m_state.selectionToDraw();
    painter.save();
    const QTransform base = painter.transform();
    const QTransform baseToDevice = painter.deviceTransform();
    const QPaintEngine *engine = painter.paintEngine();
    // Other engines (pictures, printers) keep the marks as shapes.
    const bool useSprites = engine && engine->type() == QPaintEngine::Raster;
    painter.setRenderHint(QPainter::Antialiasing);
    for (const auto &entry : blocks) {
        const bool open = entry.key == config.openElementId;
        const bool isSelected = selected.contains(entry.key);
        if (!open && !isSelected)
            continue;
        const BlockOnScreen onScreen = BlockOnScreen::of(*entry.value, scale);
        if (!std::isfinite(onScreen.rect.x()) || !std::isfinite(onScreen.rect.y()) ||
            !std::isfinite(onScreen.rect.width()) || !std::isfinite(onScreen.rect.height()))
            continue;
        painter.setTransform(onScreen.transform() * base, false);
        const QRectF &rect = onScreen.rect;
        painter.setBrush(Qt::NoBrush);
        if (open) {
            const double half = kMinFrameWidth / 2.0;
            painter.setPen(QPen(m_theme.minFrame, kMinFrameWidth));
            painter.drawRect(rect.adjusted(half, half, -half, -half));
            continue;
        }
        // Empty without the icon font, and then only the trunk shows where the handle is. The
        // splash's warm-up loads it with the renderer's icons.
        const QPainterPath &path = materialIconPath(MaterialIcon::refresh);
        constexpr double kDrawnRadius = kResizeHandleSize / 2.0 - 1.0;
        constexpr double kHandleBorder = 2.0;
        const QRectF icon = onScreen.rotateIconRect();
        const QTransform toDevice = onScreen.transform() * baseToDevice;
        const std::optional<double> similar = uniformScale(toDevice);
        // Sprites need a transform that turns and scales alike in both directions.
        const bool sprites = useSprites && similar.has_value();
        const double onDevice = similar.value_or(1.0);
        if (sprites && isUpright(toDevice)) {
            const QRectF handle(icon.topLeft(), QPointF(icon.right(), onScreen.trunkBottom().y()));
            useDevicePixels(painter);
            fillPixelFrame(painter, toDevice.mapRect(rect), kFullFrameWidth * onDevice,
                           m_theme.secondaryContainer);
            m_sprites->drawRotateHandle(painter, toDevice.mapRect(handle),
                                        kRotateIconSize * onDevice, kTrunkWidth * onDevice, path,
                                        m_theme.secondaryContainer);
        } else {
            auto paintMarks = [&](QPainter &target) {
                // Frames lie inside the block's box.
                const double half = kFullFrameWidth / 2.0;
                target.setBrush(Qt::NoBrush);
                target.setPen(QPen(m_theme.secondaryContainer, kFullFrameWidth));
                if (rect.width() >= kFullFrameWidth && rect.height() >= kFullFrameWidth)
                    target.drawRect(rect.adjusted(half, half, -half, -half));
                else
                    target.drawRect(rect);
                target.setPen(
                    QPen(m_theme.secondaryContainer, kTrunkWidth, Qt::SolidLine, Qt::RoundCap));
                target.drawLine(onScreen.trunkTop(), onScreen.trunkBottom());
                if (!path.isEmpty())
                    fillIcon(target, target.transform(), icon, path, m_theme.secondaryContainer);
            };
            // A turned frame costs the rasteriser its whole box; a block that only moves keeps
            // the sprite of its marks. One being resized or turned changes them every frame.
            const LayoutBlock *host = config.elements.find(entry.key);
            const bool sameShape = host && host->width == entry.value->width &&
                                   host->height == entry.value->height &&
                                   host->rotation == entry.value->rotation;
            if (sprites && sameShape) {
                const QRectF local =
                    (rect.normalized() | icon.normalized() |
                     QRectF(onScreen.trunkTop(), onScreen.trunkBottom()).normalized())
                        .adjusted(-kFullFrameWidth, -kFullFrameWidth, kFullFrameWidth,
                                  kFullFrameWidth);
                useDevicePixels(painter);
                m_sprites->drawTurnedMarks(painter, toDevice, rect, local,
                                           m_theme.secondaryContainer, paintMarks);
            } else {
                paintMarks(painter);
            }
        }
        if (sprites) {
            useDevicePixels(painter);
            for (ResizeHandleLocation location : kAllResizeHandles)
                m_sprites->drawHandle(painter, toDevice.map(onScreen.handleCentre(location)),
                                      kDrawnRadius * onDevice, kHandleBorder * onDevice,
                                      m_theme.secondaryContainer, m_theme.onBackground);
            continue;
        }
        painter.setPen(QPen(m_theme.secondaryContainer, kHandleBorder));
        painter.setBrush(m_theme.onBackground);
        for (ResizeHandleLocation location : kAllResizeHandles)
            painter.drawEllipse(onScreen.handleCentre(location), kDrawnRadius, kDrawnRadius);
    }
    painter.setTransform(base, false);
    const QRectF box = m_state.dragSelectionRect();
    if (m_state.isDragSelecting()) {
        QColor fill = m_theme.secondary;
        fill.setAlpha(64);
        painter.setPen(QPen(m_theme.secondary, 1.0));
        painter.setBrush(fill);
        painter.drawRect(box);
    }
    painter.restore();
}

void LayoutCanvas::press(QMouseEvent *event, bool doubleClick)
{
    if (!m_state.config().interactive) {
        event->ignore();
        return;
    }
    // A further button during a gesture belongs to that gesture. The second click of a double
    // click may arrive as a press and then as a double-click event.
    event->accept();
    if (m_gesture) {
        if (doubleClick && event->button() == Qt::LeftButton &&
            m_gesture->target.kind == CanvasHit::Kind::block &&
            m_gesture->target.ref == m_lastPressedBlock) {
            m_state.handleBlockDoubleTap(m_gesture->target.ref);
        }
        return;
    }
    const QPointF position = toContent(event->position());
    const LayoutBlockMap blocks = m_state.buildBlocks();
    const CanvasHit hit =
        hitTestCanvas(blocks, m_state.selectionToDraw(), m_state.config().openElementId,
                      m_state.config().renderScale, position);
    // The margin of an unclipped canvas shows its overflow; presses there that hit nothing are
    // for the widget beneath.
    if (hit.kind == CanvasHit::Kind::backstop &&
        !QRectF(QPointF(), contentRect().size()).contains(position)) {
        event->ignore();
        return;
    }
    m_gesture = Gesture{hit, position};
    m_cutOff.start();

    const bool secondaryAlone = event->buttons() == Qt::RightButton;
    const QPointF global = event->globalPosition();
    QPointer<LayoutCanvas> self(this);
    switch (hit.kind) {
    case CanvasHit::Kind::resizeHandle:
        m_state.handleResizeStart(hit.ref, hit.handle);
        break;
    case CanvasHit::Kind::rotateHandle:
        m_state.handleRotateStart(hit.ref);
        break;
    case CanvasHit::Kind::block:
        m_state.handleBlockPress(hit.ref, secondaryAlone,
                                 PressedKeys::instance().leftShiftHeldFor(event->modifiers()),
                                 global, hit.blockLocal);
        if (self && doubleClick && event->button() == Qt::LeftButton &&
            m_lastPressedBlock == hit.ref)
            m_state.handleBlockDoubleTap(hit.ref);
        break;
    case CanvasHit::Kind::backstop:
        m_state.handleBackstopPointerDown(secondaryAlone, global, position);
        break;
    }
    if (!self)
        return;
    m_lastPressedBlock = hit.kind == CanvasHit::Kind::block ? hit.ref : ElementRef();
    update();
}

void LayoutCanvas::mousePressEvent(QMouseEvent *event)
{
    press(event, false);
}

void LayoutCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    press(event, true);
}

void LayoutCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_state.config().interactive) {
        event->ignore();
        return;
    }
    const QPointF position = toContent(event->position());
    if (!m_gesture) {
        updateCursor(position);
        // A press this canvas let through (its margin) went to the widget beneath, which
        // gets the moves only when they pass through here.
        if (event->buttons() != Qt::NoButton)
            event->ignore();
        return;
    }
    const QPointF delta = position - m_gesture->lastPosition;
    m_gesture->lastPosition = position;
    const CanvasHit target = m_gesture->target;
    // What the move changes is where the gesture's blocks were and are now.
    const LayoutBlockMap before = m_state.pendingBlocks();
    switch (target.kind) {
    case CanvasHit::Kind::block:
        m_state.handlePositionChange(target.ref, delta.x(), delta.y());
        break;
    case CanvasHit::Kind::resizeHandle: {
        const LayoutBlock *block = m_state.pendingBlocks().find(target.ref);
        if (!block)
            block = m_state.config().elements.find(target.ref);
        const double rotation = block && std::isfinite(block->rotation) ? block->rotation : 0.0;
        // The handle turns with the block: its delta runs along the block's own axes.
        const double c = std::cos(rotation);
        const double s = std::sin(rotation);
        m_state.handleResizeHandleDragged(target.ref, delta.x() * c + delta.y() * s,
                                          -delta.x() * s + delta.y() * c, target.handle);
        break;
    }
    case CanvasHit::Kind::rotateHandle:
        m_state.handleRotate(target.ref, delta.x(), delta.y());
        break;
    case CanvasHit::Kind::backstop:
        m_state.handleBackstopPointerMove(position, delta);
        break;
    }
    if (m_openWidget && m_state.pendingBlocks().contains(m_state.config().openElementId))
        updateOpenElement();
    if (target.kind == CanvasHit::Kind::backstop) {
        update();
        return;
    }
    const double scale = m_state.config().renderScale;
    QRectF changed;
    bool known = std::isfinite(scale) && scale > 0.0;
    auto add = [&](const LayoutBlock &block) {
        const QRectF area = blockArea(block, scale);
        known = known && !area.isNull();
        changed |= area;
    };
    for (const auto &entry : before)
        add(*entry.value);
    for (const auto &entry : m_state.pendingBlocks()) {
        add(*entry.value);
        if (!before.contains(entry.key)) {
            if (const LayoutBlock *host = m_state.config().elements.find(entry.key))
                add(*host);
        }
    }
    if (!known) {
        update();
        return;
    }
    if (!changed.isEmpty()) {
        const double margin = overflowMargin();
        update(changed.translated(margin, margin).toAlignedRect());
    }
}

void LayoutCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_state.config().interactive) {
        event->ignore();
        return;
    }
    if (!m_gesture) {
        // The release of a press let through to the widget beneath.
        event->ignore();
        return;
    }
    if (event->buttons() != Qt::NoButton)
        return;
    const CanvasHit target = m_gesture->target;
    m_gesture.reset();
    m_cutOff.stop();
    if (target.kind == CanvasHit::Kind::resizeHandle)
        m_state.handleResizeDone(target.ref);
    else if (target.kind == CanvasHit::Kind::rotateHandle)
        m_state.handleRotateDone(target.ref);
    QPointer<LayoutCanvas> self(this);
    const QPointF position = toContent(event->position());
    m_state.handleRootPointerUp(position);
    if (!self)
        return;
    updateCursor(position);
    update();
}

void LayoutCanvas::cancelGesture()
{
    m_gesture.reset();
    m_cutOff.stop();
    m_state.cancelGesture();
    updateOpenElement();
    update();
}

void LayoutCanvas::updateCursor(const QPointF &position)
{
    const LayoutCanvasViewModel &config = m_state.config();
    const CanvasHit hit = hitTestCanvas(m_state.buildBlocks(), m_state.selectionToDraw(),
                                        config.openElementId, config.renderScale, position);
    switch (hit.kind) {
    case CanvasHit::Kind::block:
        setCursor(Qt::SizeAllCursor);
        break;
    case CanvasHit::Kind::resizeHandle:
        setCursor(cursorFor(hit.handle));
        break;
    case CanvasHit::Kind::rotateHandle:
        setCursor(Qt::ArrowCursor);
        break;
    case CanvasHit::Kind::backstop:
        unsetCursor();
        break;
    }
}

} // namespace tavrel
