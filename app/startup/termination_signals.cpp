/*
 * Turns a termination signal into an ordinary call in the event loop by way of a pipe. The signal
 * handler writes one byte, the notifier sees the read end become readable, and readPipe passes the
 * number to the callback. A signal handler is a plain function without an object, so the pipe's
 * ends and the earlier handlers live in file-level variables. The write end also marks whether an
 * instance exists: -1 means none.
 */
#include "app/startup/termination_signals.h"

#include <QSocketNotifier>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace tavrel {

namespace {

constexpr std::array<int, 3> kPoliteSignals{SIGTERM, SIGHUP, SIGINT};

// Written only by the constructor and destructor, read by the handler: the pipe's ends.
std::atomic<int> s_writeEnd{-1};
int s_readEnd = -1;
std::array<struct sigaction, kPoliteSignals.size()> s_previous{};

extern "C" void onPoliteSignal(int signal)
{
    // Only async-signal-safe calls here.
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    const int fd = s_writeEnd.load();
    if (fd >= 0) {
        // A full pipe already holds a signal to handle.
        [[maybe_unused]] const ssize_t written = ::write(fd, &number, 1);
    }
    errno = savedErrno;
}

std::runtime_error setUpError(const char *what)
{
    // Reads errno, so it must be called before any cleanup that could overwrite it.
    return std::runtime_error(std::string("The termination signals could not be watched: ") + what +
                              ": " + std::strerror(errno));
}

} // namespace

TerminationSignals::TerminationSignals(Handler onSignal, QObject *parent)
    : QObject(parent), m_onSignal(std::move(onSignal))
{
    if (s_writeEnd.load() >= 0)
        throw std::runtime_error("The termination signals are watched already.");
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        throw setUpError("pipe");
    // The ends are stored before any handler is installed, because a signal may arrive right after
    // the first sigaction.
    s_readEnd = ends[0];
    s_writeEnd.store(ends[1]);

    struct sigaction action
    {
    };
    action.sa_handler = onPoliteSignal;
    sigemptyset(&action.sa_mask);
    // System calls that a signal interrupts are restarted where possible instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kPoliteSignals.size(); ++i) {
        if (::sigaction(kPoliteSignals[i], &action, &s_previous[i]) != 0) {
            const std::runtime_error error = setUpError("sigaction");
            // The destructor does not run when a constructor throws, so handlers 0 to i-1 are put
            // back here.
            for (std::size_t j = 0; j < i; ++j)
                ::sigaction(kPoliteSignals[j], &s_previous[j], nullptr);
            ::close(ends[0]);
            ::close(ends[1]);
            s_readEnd = -1;
            s_writeEnd.store(-1);
            throw error;
        }
    }
    m_notifier = std::make_unique<QSocketNotifier>(s_readEnd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { readPipe(); });
}

TerminationSignals::~TerminationSignals()
{
    m_notifier.reset();
    restorePreviousHandlers();
    // The handler tests for -1, so the variable changes before the descriptor is closed.
    const int writeEnd = s_writeEnd.exchange(-1);
    ::close(writeEnd);
    ::close(s_readEnd);
    s_readEnd = -1;
}

void TerminationSignals::restorePreviousHandlers()
{
    for (std::size_t i = 0; i < kPoliteSignals.size(); ++i)
        ::sigaction(kPoliteSignals[i], &s_previous[i], nullptr);
}

void TerminationSignals::readPipe()
{
    unsigned char numbers[16];
    // SIGTERM (15) followed by SIGINT (2) gives the bytes 15, 2 and one call with 15.
    const ssize_t read = ::read(s_readEnd, numbers, sizeof numbers);
    // Several signals at once: the first one decides.
    if (read > 0 && m_onSignal)
        m_onSignal(numbers[0]);
}

} // namespace tavrel
