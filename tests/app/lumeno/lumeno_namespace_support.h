#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <memory>
#include <string>

namespace tavrel::testing {

// Runs the event loop for the given real time.
void runEventsFor(int milliseconds);
// Runs the event loop until done() holds; false when it did not within timeoutMs of real time.
bool waitReal(const std::function<bool()> &done, int timeoutMs = 15000);

// One fake device of ours (tests/app/lumeno/fake_lumeno_device.cpp) on its own address.
class FakeDevice final
{
public:
    FakeDevice(const std::string &address, const std::filesystem::path &logFile,
               QStringList flags = {});
    ~FakeDevice();
    FakeDevice(const FakeDevice &) = delete;
    FakeDevice &operator=(const FakeDevice &) = delete;

    // What it has logged so far.
    std::string log() const;
    bool logged(const std::string &text) const { return log().find(text) != std::string::npos; }

private:
    std::filesystem::path m_log;
    QProcess m_process;
};

// A DNS-SD publication through avahi-publish: a service, and with an address also the host's
// address record. Ends (the service is withdrawn) when destroyed or withdraw() is called.
class Publication final
{
public:
    Publication(const std::string &name, const std::string &host, int port,
                const std::string &address);
    ~Publication();
    Publication(const Publication &) = delete;
    Publication &operator=(const Publication &) = delete;

    void withdraw();

private:
    std::unique_ptr<QProcess> m_service;
    std::unique_ptr<QProcess> m_address;
};

} // namespace tavrel::testing
