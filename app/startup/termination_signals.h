#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace tavrel {

// Turns SIGTERM, SIGHUP and SIGINT (a shutdown, the end of the desktop session, `kill`, Ctrl+C)
// into a call on the UI thread, so the program can end politely instead of at once. The handler
// only writes the signal's number into a pipe; the UI thread reads it there. One per process.
class TerminationSignals final : public QObject
{
public:
    using Handler = std::function<void(int signal)>;

    // Throws std::runtime_error when the pipe or a handler cannot be set up, or when another
    // instance exists.
    explicit TerminationSignals(Handler onSignal, QObject *parent = nullptr);
    // Puts the earlier handlers back.
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

    // From now on the three signals do what they did before (end the process at once): a
    // second one while the program is ending politely does not wait for it.
    void restorePreviousHandlers();

private:
    void readPipe();

    Handler m_onSignal;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace tavrel
