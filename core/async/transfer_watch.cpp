#include "core/async/transfer_watch.h"

#include <algorithm>
#include <utility>

namespace tavrel {

TransferWatch::TransferWatch(std::chrono::milliseconds window, std::int64_t minBytes,
                             std::function<void()> onStall, QObject *parent)
    : QObject(parent), m_windowMs(std::max<std::int64_t>(window.count(), 1)), m_minBytes(minBytes),
      m_onStall(std::move(onStall))
{
    m_elapsed.start();
    m_samples.push_back({0, 0});
    m_timer.setInterval(static_cast<int>(std::max<std::int64_t>(m_windowMs / 10, 1)));
    connect(&m_timer, &QTimer::timeout, this, &TransferWatch::check);
    m_timer.start();
}

void TransferWatch::check()
{
    const std::int64_t now = m_elapsed.elapsed();
    m_samples.push_back({now, m_total});
    // Keep the newest sample that is at least a window old: the stretch measured is never
    // shorter than the window.
    while (m_samples.size() > 1 && m_samples[1].atMs <= now - m_windowMs)
        m_samples.pop_front();
    const Sample &start = m_samples.front();
    if (start.atMs > now - m_windowMs || m_total - start.total >= m_minBytes)
        return;
    m_timer.stop();
    m_onStall();
}

} // namespace tavrel
