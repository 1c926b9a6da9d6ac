#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

namespace tavrel {

// The hold time as the thumbnail shows it: whole seconds, a half rounded up ("8" for 7.5).
QString holdTimeLabel(double seconds);

// One slide in the slide list: over a 100 by 75 frame holding the miniature, the slide number
// (the drag handle while the pointer is over the thumbnail) and the hold time; under it the
// name, or "Slide " and the number when the name is empty. The selected slide's frame and name
// are in the accent colour. Painted by itself: a long deck makes hundreds of them.
class SlideThumbnail final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMargin = 8;
    static constexpr int kHeaderHeight = 20;
    static constexpr int kFrameWidth = 100;
    static constexpr int kFrameHeight = 75;
    static constexpr int kNameGap = 8;
    static constexpr int kHandleIconSize = 20;
    static constexpr int kTimerIconSize = 16;
    static constexpr int kTimerGap = 4;

    explicit SlideThumbnail(QWidget *parent = nullptr);

    // The height of every thumbnail.
    static int fixedHeight();

    void setName(const QString &name);
    void setSelected(bool selected);
    // The slide's index; the number shown is one more.
    void setIndex(std::int64_t index);
    void setHoldTime(double seconds);
    // Draws the miniature for the device pixel ratio when the frame is painted.
    void setMiniature(std::function<QImage(qreal devicePixelRatio)> miniature);
    // The miniature changed: the frame is painted again.
    void refreshMiniature();

    // A click on the thumbnail (not on the drag handle).
    std::function<void()> onTap;
    // A drag from the handle: started, moved to and dropped at a point of this widget.
    std::function<void()> onDragStarted;
    std::function<void(QPoint at)> onDragMoved;
    std::function<void(QPoint at)> onDragDropped;

    QString nameText() const;
    QString numberText() const;
    QString holdTimeText() const;
    bool isSelected() const { return m_selected; }
    bool isHovering() const { return m_hovering; }
    QRect frameRect() const;
    QRect handleRect() const;
    QRect nameRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setHovering(bool hovering);

    QString m_name;
    bool m_selected = false;
    std::int64_t m_index = 0;
    double m_holdTime = 0.0;
    std::function<QImage(qreal)> m_miniature;
    bool m_hovering = false;
    bool m_pressed = false;
    bool m_dragging = false;
};

} // namespace tavrel
