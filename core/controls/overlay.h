#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

namespace tavrel {

// A transparent barrier over the whole window holding one built view; a press on the barrier
// beside the view, or Escape, closes it. Closing deletes the barrier and the view with it, and
// gives the keyboard focus back to where it was when the overlay opened (the owner of the
// screen's shortcuts, as a rule), unless something else took it meanwhile.
class OverlayBarrier final : public QWidget
{
    Q_OBJECT
public:
    explicit OverlayBarrier(QWidget *window);

    // Hides the overlay at once and deletes it when the event loop next runs, so a view may
    // close its own overlay from inside its event handlers.
    void closeOverlay();
    bool isClosing() const { return m_closing; }

    // The overlay a view stands in, or nullptr.
    static OverlayBarrier *of(const QWidget *view);

signals:
    void closed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_closing = false;
    QPointer<QWidget> m_opener;
};

// Opens the view that builder makes (as a child of the barrier it is given) over the window of
// context, and returns at once with the barrier; it does not wait for the overlay to close.
OverlayBarrier *showOverlay(const std::function<QWidget *(OverlayBarrier *barrier)> &builder,
                            QWidget *context);

} // namespace tavrel
