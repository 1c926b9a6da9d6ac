// The program as the runner starts it, ending at the first paint of its splash screen:
//   startup_bench_child <CLOCK_MONOTONIC nanoseconds when the parent started it>
// Prints the milliseconds from that moment to the first paint.
#include "app/application.h"
#include "app/main_window.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>

#include <time.h>

#include <cstdlib>
#include <iostream>
#include <string>

namespace {

long long monotonicNanoseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

class FirstPaint final : public QObject
{
public:
    explicit FirstPaint(long long startedAt) : m_startedAt(startedAt) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            std::cout << double(monotonicNanoseconds() - m_startedAt) / 1e6 << std::endl;
            QCoreApplication::exit(0);
        }
        return false;
    }

private:
    long long m_startedAt;
    bool m_painted = false;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    const long long startedAt = std::stoll(argv[1]);
    FirstPaint watch(startedAt);
    int programArgc = 1;
    return tavrel::runApplication(programArgc, argv, [&](tavrel::MainWindow &window) {
        auto *title = window.findChild<QLabel *>(QStringLiteral("splash.title"));
        if (title)
            title->installEventFilter(&watch);
    });
}
