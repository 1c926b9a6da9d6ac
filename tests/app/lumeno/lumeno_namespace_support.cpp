/*
 * Drives the helper processes of the namespace tests: the fake device program and the
 * avahi-publish commands that announce it. Waiting is done by running a Qt event loop in short
 * slices against real time, so the code under test keeps working meanwhile. A FakeDevice counts as
 * started once its log file holds READY, a Publication once avahi-publish prints Established. The
 * destructors stop the processes, so their lifetime is that of the C++ objects.
 */
#include "lumeno_namespace_support.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

namespace tavrel::testing {

void runEventsFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// The condition is tested before the deadline, so it is checked at least once even with a timeout
// of 0, and again after each 5 ms slice.
bool waitReal(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        runEventsFor(5);
    }
    return true;
}

namespace {

void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    // A process that ignores the polite request for 3 s is killed, so that its address and port
    // come free for the next one.
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

// Waits for avahi-publish to say the record is established.
void waitEstablished(QProcess &process, const std::string &what)
{
    // Output is gathered over the polls, since the word may arrive split between two reads.
    QByteArray said;
    const bool established = waitReal(
        [&] {
            said += process.readAll();
            return process.state() == QProcess::NotRunning || said.contains("Established");
        },
        10000);
    ASSERT_TRUE(established && process.state() == QProcess::Running)
        << "avahi-publish did not establish " << what;
}

} // namespace

// The program appends to its log, so the file must be new for each device: a READY left by an
// earlier one would end the wait at once.
FakeDevice::FakeDevice(const std::string &address, const std::filesystem::path &logFile,
                       QStringList flags)
    : m_log(logFile)
{
    QStringList arguments{"--address", QString::fromStdString(address), "--log",
                          QString::fromStdString(logFile.string())};
    arguments += flags;
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    m_process.start(QStringLiteral(TAVREL_FAKE_LUMENO_DEVICE), arguments);
    EXPECT_TRUE(waitReal([this] { return logged("READY"); }, 10000))
        << "the fake device at " << address << " did not start";
}

FakeDevice::~FakeDevice()
{
    stop(m_process);
}

std::string FakeDevice::log() const
{
    QFile file(QString::fromStdString(m_log.string()));
    if (!file.open(QIODevice::ReadOnly))
        return "";
    return file.readAll().toStdString();
}

Publication::Publication(const std::string &name, const std::string &host, int port,
                         const std::string &address)
{
    // The host's address record comes first, so the service never names a host that cannot be
    // resolved yet. An empty address publishes the service alone.
    if (!address.empty()) {
        m_address = std::make_unique<QProcess>();
        m_address->setProcessChannelMode(QProcess::MergedChannels);
        m_address->start("avahi-publish", {"-a", "-R", QString::fromStdString(host),
                                           QString::fromStdString(address)});
        waitEstablished(*m_address, host);
    }
    m_service = std::make_unique<QProcess>();
    m_service->setProcessChannelMode(QProcess::MergedChannels);
    m_service->start("avahi-publish",
                     {"-s", "-H", QString::fromStdString(host), QString::fromStdString(name),
                      "_http._tcp", QString::number(port)});
    waitEstablished(*m_service, name);
}

Publication::~Publication()
{
    withdraw();
}

// May be called again, as the destructor does, because stop() returns at once for a process that
// is not running.
void Publication::withdraw()
{
    if (m_service)
        stop(*m_service);
    if (m_address)
        stop(*m_address);
}

} // namespace tavrel::testing
