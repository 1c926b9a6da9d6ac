#include "core/async/qt_clock.h"

#include <QTimer>

namespace tavrel {

namespace {

class QtTimer final : public Timer
{
public:
    QtTimer(std::chrono::milliseconds interval, TimerMode mode, std::function<void()> onTimeout)
        : m_timer(new QTimer)
    {
        m_timer->setTimerType(Qt::PreciseTimer);
        m_timer->setSingleShot(mode == TimerMode::singleShot);
        m_timer->setInterval(interval);
        QObject::connect(m_timer, &QTimer::timeout, m_timer, std::move(onTimeout));
        m_timer->start();
    }

    ~QtTimer() override
    {
        // The owner may destroy this from inside the timeout itself: stop and disconnect now,
        // delete once the signal has returned.
        m_timer->stop();
        m_timer->disconnect();
        m_timer->deleteLater();
    }

private:
    QTimer *m_timer;
};

} // namespace

QDateTime QtClock::currentDateTime() const
{
    return QDateTime::currentDateTime();
}

std::unique_ptr<Timer> QtClock::startTimer(std::chrono::milliseconds interval, TimerMode mode,
                                           std::function<void()> onTimeout)
{
    return std::make_unique<QtTimer>(interval, mode, std::move(onTimeout));
}

} // namespace tavrel
