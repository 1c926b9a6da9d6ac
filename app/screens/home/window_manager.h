#pragma once

#include "app/screens/home/window_control.h"
#include "app/store/window/window_size_debounce.h"

#include <QObject>
#include <QSizeF>

#include <functional>

namespace tavrel {

class Clock;

// Sets the desktop window up (minimum size, maximised), reports the size it settled at and,
// debounced, every later size; and turns the close button into the close flow. Lives as long as
// the home screen.
class WindowManager final : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMinimumWidth = 1366;
    static constexpr int kMinimumHeight = 720;

    struct Callbacks
    {
        std::function<void(const QSizeF &size)> onWindowSizeSettled;
        std::function<void(const QSizeF &size)> onWindowSizeChanged;
        WindowControl::CloseHandler onClose;
    };

    // The setup runs on the next turn of the event loop, so it finds the window shown.
    WindowManager(WindowControl &window, Clock &clock, Callbacks callbacks,
                  QObject *parent = nullptr);
    ~WindowManager() override;

    const QSizeF &lastSize() const { return m_debounce.lastSize(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setUp();

    WindowControl &m_window;
    Callbacks m_callbacks;
    WindowSizeDebounce m_debounce;
};

} // namespace tavrel
