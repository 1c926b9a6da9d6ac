#pragma once

#include <QByteArray>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace httplib {
class SSLServer;
struct Response;
} // namespace httplib

namespace tavrel::testing {

// A certificate authority made for this test program and a server certificate for 127.0.0.1 and
// 127.0.0.2 that it signed; they live in a temporary folder and are never kept.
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

// A body made while it is sent: `head`, then blanks up to `size` bytes, or for ever.
struct GeneratedBody
{
    static constexpr std::int64_t kEndless = -1;
    static GeneratedBody endless(QByteArray head)
    {
        GeneratedBody body;
        body.head = std::move(head);
        return body;
    }

    QByteArray head;
    std::int64_t size = kEndless;
    // A Content-Length of `size`; else the body is sent in chunks with no length given.
    bool declaresLength = false;
    // The connection is dropped after this many bytes.
    std::optional<std::int64_t> cutAfter;
};

// How a generated body goes out: at full speed, or stalled or trickled.
struct BodyPace
{
    // After this many bytes nothing more is sent, the connection kept open until the server
    // stops; 0: the headers only.
    std::optional<std::int64_t> stallAfter;
    // A trickle: each piece of pieceBytes waits this long before it is sent.
    std::chrono::milliseconds pause{0};
    std::int64_t pieceBytes = 64 * 1024;
};

// The update server over HTTPS on 127.0.0.1 (or another loopback address): serves the files put
// into it below the update path, counts the requests per file and can hold a file's body
// half-way until released. Hostile files: generated bodies (endless, huge, cut short) and
// redirects.
class UpdateTestServer final
{
public:
    explicit UpdateTestServer(const std::string &host = "127.0.0.1", int port = 0);
    ~UpdateTestServer();
    UpdateTestServer(const UpdateTestServer &) = delete;
    UpdateTestServer &operator=(const UpdateTestServer &) = delete;

    // "https://<host>:<port>" followed by the update path.
    std::string baseAddress() const;
    int port() const { return m_port; }

    void putFile(const std::string &name, QByteArray body, int status = 200);
    void putGenerated(const std::string &name, GeneratedBody body, BodyPace pace = {});
    void putRedirect(const std::string &name, const std::string &location, int status = 302);
    // The next bodies of that file stop after their first half until releaseHeldBodies.
    void holdBodies(const std::string &name);
    void releaseHeldBodies();
    // Bodies held now.
    int heldCount() const;
    int requestCount(const std::string &name) const;
    void stop();

private:
    void serveGenerated(const GeneratedBody &body, const BodyPace &pace,
                        httplib::Response &response);

    struct File
    {
        QByteArray body;
        int status = 200;
        bool hold = false;
        std::optional<GeneratedBody> generated;
        BodyPace pace;
        std::string location;
    };

    std::unique_ptr<httplib::SSLServer> m_server;
    std::thread m_thread;
    std::string m_host;
    int m_port = 0;
    std::atomic<bool> m_stopping = false;
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_releaseAll = false;
    int m_held = 0;
    std::map<std::string, File> m_files;
    std::map<std::string, int> m_requests;
};

} // namespace tavrel::testing
