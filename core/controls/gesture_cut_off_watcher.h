#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace tavrel {

// How a press held on a widget lost its release.
enum class GestureCutOff {
    // A popup opened and took the mouse.
    popup,
    // The application or the widget's window stopped being active.
    deactivated,
    // The widget was hidden or destroyed.
    hidden,
    // A move reached the widget (or a widget inside it) with no button held: the release went
    // elsewhere.
    lostRelease,
};

// Watches a press held on a widget for the ways its release can go missing, so the widget can
// drop the gesture without a report. The owner starts it at the press and stops it at the
// release; between the two it watches the whole application (popups and activation belong to
// other objects), and the first cut-off stops it and is reported once.
class GestureCutOffWatcher final : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(GestureCutOff)>;

    GestureCutOffWatcher(QWidget *widget, Handler onCutOff);
    ~GestureCutOffWatcher() override;

    // A press starts on the widget; a second start while watching changes nothing.
    void start();
    // The press ends with its release (or the owner gives it up): nothing is reported.
    void stop();
    bool isWatching() const { return m_watching; }
    QWidget *widget() const { return m_widget; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void cutOff(GestureCutOff kind);
    bool isInWidget(QObject *object) const;

    QPointer<QWidget> m_widget;
    Handler m_onCutOff;
    bool m_watching = false;
};

} // namespace tavrel
