#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace tavrel::bench {

// A beat every millisecond on the event loop: the longest gap between two is the longest time
// the loop was held up while the beat ran.
class LoopBeat final
{
public:
    LoopBeat()
    {
        m_ticker.setTimerType(Qt::PreciseTimer);
        m_ticker.setInterval(1);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] {
            const qint64 now = m_beat.elapsed();
            m_longestMs = std::max(m_longestMs, now - m_lastBeatMs);
            m_lastBeatMs = now;
        });
    }

    void start()
    {
        m_beat.start();
        m_lastBeatMs = 0;
        m_longestMs = 0;
        m_ticker.start();
    }
    void stop() { m_ticker.stop(); }
    qint64 longestMs() const { return m_longestMs; }

private:
    QElapsedTimer m_beat;
    QTimer m_ticker;
    qint64 m_lastBeatMs = 0;
    qint64 m_longestMs = 0;
};

} // namespace tavrel::bench
