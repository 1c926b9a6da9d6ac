#pragma once

#include <QByteArray>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class SSLServer;
}

namespace tavrel::testing {

// A certificate authority made for this test program and a server certificate for 127.0.0.1
// that it signed; they live in a temporary folder and are never kept.
class TestCertificates final
{
public:
    static const TestCertificates &instance();

    std::string caFile() const;
    std::string certificateFile() const;
    std::string keyFile() const;
    // Trusts only the test authority.
    QSslConfiguration trustingConfiguration() const;

private:
    TestCertificates();
    QTemporaryDir m_folder;
};

// The update server over HTTPS on 127.0.0.1: serves the files put into it below the update
// path, counts the requests per file and can hold a file's body half-way until released.
class UpdateTestServer final
{
public:
    UpdateTestServer();
    ~UpdateTestServer();
    UpdateTestServer(const UpdateTestServer &) = delete;
    UpdateTestServer &operator=(const UpdateTestServer &) = delete;

    // "https://127.0.0.1:<port>" followed by the update path.
    std::string baseAddress() const;
    int port() const { return m_port; }

    void putFile(const std::string &name, QByteArray body, int status = 200);
    // The next bodies of that file stop after their first half until releaseHeldBodies.
    void holdBodies(const std::string &name);
    void releaseHeldBodies();
    // Bodies held now.
    int heldCount() const;
    int requestCount(const std::string &name) const;
    void stop();

private:
    struct File
    {
        QByteArray body;
        int status = 200;
        bool hold = false;
    };

    std::unique_ptr<httplib::SSLServer> m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_releaseAll = false;
    int m_held = 0;
    std::map<std::string, File> m_files;
    std::map<std::string, int> m_requests;
};

} // namespace tavrel::testing
