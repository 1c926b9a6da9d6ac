#pragma once

#include "core/controls/gesture_cut_off_watcher.h"

#include <QPointer>
#include <QWidget>

class QScrollArea;

namespace tavrel {

// Scrolls the slide frame inside the viewport, both ways, without overscroll. While a button is
// pressed anywhere on the frame it does not scroll at all, so dragging elements on the canvas
// never moves the view; a scroll without a pressed button does.
class SlideScroller final : public QWidget
{
    Q_OBJECT
public:
    explicit SlideScroller(QWidget *parent = nullptr);
    ~SlideScroller() override;

    // The scroller holds the frame but does not size it; unscrolled, its owner places it in
    // the scroller's coordinates.
    void setFrame(QWidget *frame);
    QWidget *frame() const { return m_frame; }
    void setScrollable(bool scrollable);
    bool isScrollable() const { return m_scrollable; }
    // False from a press on the frame until the release.
    bool isScrollEnabled() const { return m_scrollEnabled; }
    QScrollArea *scrollArea() const { return m_area; }

    // Where the frame stands for a scroller of the given size: centred when it is smaller,
    // never larger than the space when not scrollable.
    static QRect frameRect(const QSize &space, const QSize &frame, bool scrollable);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setScrollEnabled(bool enabled);
    void layoutFrame();
    bool isOnFrame(QObject *object) const;
    // Presses are seen on the frame's widgets themselves, so nothing watches the whole
    // application until one is held.
    void watchFrameTree(QObject *object, bool watch);

    QPointer<QWidget> m_frame;
    QScrollArea *m_area = nullptr;
    QWidget *m_plain = nullptr;
    bool m_scrollable = false;
    bool m_scrollEnabled = true;
    GestureCutOffWatcher m_cutOff;
};

} // namespace tavrel
