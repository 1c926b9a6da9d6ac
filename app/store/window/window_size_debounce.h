#pragma once

#include <QSizeF>

#include <chrono>
#include <functional>
#include <memory>

namespace tavrel {

class Clock;
class Timer;

// The window's size events, debounced: a burst of resizes (dragging a window edge, maximising)
// is reported once, 750 ms after its last event, with the last size. Reports only sizes that
// differ from the last one seen. The window view owns one for as long as it lives; destroying it
// cancels a pending report.
class WindowSizeDebounce final
{
public:
    static constexpr std::chrono::milliseconds kDelay{750};

    using Report = std::function<void(const QSizeF &size)>;

    WindowSizeDebounce(Clock &clock, Report onWindowSizeChanged);
    ~WindowSizeDebounce();
    WindowSizeDebounce(const WindowSizeDebounce &) = delete;
    WindowSizeDebounce &operator=(const WindowSizeDebounce &) = delete;

    // The size the window settled at during its setup (reported through settleWindowSize by the
    // caller): later events are compared with it. A pending report keeps running.
    void setLastSize(const QSizeF &size);

    // A resize, maximise or unmaximise event with the window's current size. The same size as
    // the last one changes nothing (a pending report keeps running); another restarts the wait.
    void sizeChanged(const QSizeF &size);

    const QSizeF &lastSize() const { return m_lastSize; }
    bool isPending() const { return m_timer != nullptr; }

private:
    void fire();

    Clock &m_clock;
    Report m_onWindowSizeChanged;
    // The zero size until the window reports one.
    QSizeF m_lastSize{0, 0};
    QSizeF m_pendingSize;
    std::unique_ptr<Timer> m_timer;
};

} // namespace tavrel
