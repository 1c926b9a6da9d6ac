#include "app/store/window/window_size_debounce.h"

#include "core/async/clock.h"

#include <utility>

namespace tavrel {

WindowSizeDebounce::WindowSizeDebounce(Clock &clock, Report onWindowSizeChanged)
    : m_clock(clock), m_onWindowSizeChanged(std::move(onWindowSizeChanged))
{}

WindowSizeDebounce::~WindowSizeDebounce() = default;

void WindowSizeDebounce::setLastSize(const QSizeF &size)
{
    m_lastSize = size;
}

void WindowSizeDebounce::sizeChanged(const QSizeF &size)
{
    // Exactly the same: QSizeF's own == forgives small differences.
    if (size.width() == m_lastSize.width() && size.height() == m_lastSize.height())
        return;
    m_lastSize = size;
    m_pendingSize = size;
    m_timer = m_clock.startTimer(kDelay, TimerMode::singleShot, [this] { fire(); });
}

void WindowSizeDebounce::fire()
{
    const QSizeF size = m_pendingSize;
    // The timer goes first: the report may well lead to the next size event.
    m_timer.reset();
    if (m_onWindowSizeChanged)
        m_onWindowSizeChanged(size);
}

} // namespace tavrel
