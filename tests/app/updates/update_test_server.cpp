/*
 * Runs an HTTPS server inside the test program, with certificates made by the openssl command, so
 * that downloads can meet both ordinary and hostile answers. Tests put bodies, generated bodies or
 * redirects into a map by name; the request handler, on the server's threads, looks the name up,
 * counts the request and chooses how to answer. One mutex guards the map, the counters and the
 * hold state, while the atomic m_stopping is read without it. Stopping has to wake held and
 * stalled bodies before it joins the server thread.
 */
#include "update_test_server.h"

#include "app/updates/update_manager.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QThread>

#include <httplib.h>

#include <chrono>
#include <stdexcept>

namespace tavrel::testing {

namespace {

void runOpenssl(const QString &folder, const QStringList &arguments)
{
    QProcess openssl;
    openssl.setWorkingDirectory(folder);
    // With both channels merged, the error text of openssl ends up in the exception below.
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"), arguments);
    // waitForFinished is also false when openssl could not be started, so a machine without it
    // fails here with the arguments in the message.
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
        throw std::runtime_error("openssl " + arguments.join(' ').toStdString() +
                                 " failed: " + openssl.readAll().toStdString());
}

// The most that one write of a generated body sends, and the length assumed when a chunked
// transfer gives none.
constexpr std::size_t kPieceBytes = 64 * 1024;

// The bytes of the generated body from offset on, at most `length` of them.
std::string generatedPiece(const GeneratedBody &body, std::int64_t offset, std::size_t length)
{
    // Starts as blanks, then the part of the head that falls into the range is laid over it. With
    // a head of 10 bytes, offset 8 and length 4, the first two bytes come from the head and the
    // last two stay blank.
    std::string piece(length, ' ');
    for (std::size_t i = 0; i < length && offset + std::int64_t(i) < body.head.size(); ++i)
        piece[i] = body.head[qsizetype(offset) + qsizetype(i)];
    return piece;
}

} // namespace

const TestCertificates &TestCertificates::instance()
{
    // Made on first use and shared until the program ends, so openssl does its slow work once. If
    // the constructor throws, the next call tries again.
    static const TestCertificates certificates;
    return certificates;
}

TestCertificates::TestCertificates()
{
    if (!m_folder.isValid())
        throw std::runtime_error("No folder for the test certificates");
    const QString folder = m_folder.path();
    // Shared by both key requests. -nodes leaves the keys unencrypted, so neither openssl nor the
    // server asks for a passphrase.
    const QStringList ecKey = {
        QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
        QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    // The order matters: the authority signs itself first, then the server's request is made, and
    // the last command signs that request with ca.pem and ca.key.
    runOpenssl(folder, QStringList{"req", "-x509"} + ecKey +
                           QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj",
                                       "/CN=Tavrel Update Test Authority", "-addext",
                                       "basicConstraints=critical,CA:TRUE", "-addext",
                                       "keyUsage=critical,keyCertSign,cRLSign"});
    runOpenssl(folder, QStringList{"req"} + ecKey +
                           QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj",
                                       "/CN=127.0.0.1"});
    // Clients compare the address they connect to with subjectAltName, so both loopback addresses
    // have to be listed there.
    QFile extensions(folder + "/server.ext");
    if (!extensions.open(QIODevice::WriteOnly) ||
        extensions.write("subjectAltName=IP:127.0.0.1,IP:127.0.0.2\nbasicConstraints=CA:FALSE\n"
                         "extendedKeyUsage=serverAuth\n") < 0)
        throw std::runtime_error("The certificate extensions could not be written");
    // Closing flushes the buffered text to disk before openssl reads the file.
    extensions.close();
    runOpenssl(folder,
               {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "server.ext"});
}

std::string TestCertificates::caFile() const
{
    return (m_folder.path() + "/ca.pem").toStdString();
}

std::string TestCertificates::certificateFile() const
{
    return (m_folder.path() + "/server.pem").toStdString();
}

std::string TestCertificates::keyFile() const
{
    return (m_folder.path() + "/server.key").toStdString();
}

QSslConfiguration TestCertificates::trustingConfiguration() const
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // This replaces the default list of authorities instead of adding to it.
    configuration.setCaCertificates(
        QSslCertificate::fromPath(QString::fromStdString(caFile()), QSsl::Pem));
    return configuration;
}

// Binds before the thread starts, so the port is known when the constructor returns. Port 0 lets
// the system choose a free one.
UpdateTestServer::UpdateTestServer(const std::string &host, int port) : m_host(host)
{
    const TestCertificates &certificates = TestCertificates::instance();
    m_server = std::make_unique<httplib::SSLServer>(certificates.certificateFile().c_str(),
                                                    certificates.keyFile().c_str());
    if (!m_server->is_valid())
        throw std::runtime_error("The test update server has no valid certificate");
    const std::string pattern =
        (QString::fromLatin1(kUpdateServerPath) + QStringLiteral("/(.+)")).toStdString();
    m_server->Get(pattern, [this](const httplib::Request &request, httplib::Response &response) {
        const std::string name = request.matches[1];
        // Held until the handler returns, so the entry cannot change while it is read. Content
        // providers run after that, which is why they work on copies and may take the mutex
        // themselves.
        std::unique_lock lock(m_mutex);
        // Counted before the lookup, so requests for unknown names count too.
        ++m_requests[name];
        const auto file = m_files.find(name);
        if (file == m_files.end()) {
            response.status = 404;
            response.set_content("{\"statusCode\":\"404\",\"error\":\"not_found\"}",
                                 "application/json");
            return;
        }
        response.status = file->second.status;
        // A redirect wins over a generated body, and that one over the stored bytes.
        if (!file->second.location.empty()) {
            response.set_redirect(file->second.location, file->second.status);
            return;
        }
        if (file->second.generated) {
            serveGenerated(*file->second.generated, file->second.pace, response);
            return;
        }
        const QByteArray body = file->second.body;
        if (!file->second.hold) {
            response.set_content(body.toStdString(), "application/octet-stream");
            return;
        }
        // httplib calls the provider again with the next offset until the whole size is sent. For
        // 10 bytes, the first call sends at most 5; the call at offset 5 waits for the release and
        // then sends the rest.
        response.set_content_provider(
            std::size_t(body.size()), "application/octet-stream",
            [this, body](std::size_t offset, std::size_t length, httplib::DataSink &sink) {
                const std::size_t half = std::size_t(body.size()) / 2;
                // An empty or one-byte body has a half of 0; the second condition keeps it from
                // waiting at offset 0.
                if (offset >= half && offset > 0) {
                    std::unique_lock wait(m_mutex);
                    ++m_held;
                    // The wait gives up the mutex, so the tests can still read the counters and
                    // release the body. If the release has already come, it returns at once.
                    m_released.wait(wait, [this] { return m_releaseAll; });
                    --m_held;
                }
                std::size_t end = offset < half ? half : std::size_t(body.size());
                end = std::min(end, offset + length);
                sink.write(body.constData() + offset, end - offset);
                return true;
            });
    });
    // bind_to_port only tells success or failure and bind_to_any_port returns the port; both end
    // as a positive m_port or an error.
    if (port > 0)
        m_port = m_server->bind_to_port(host, port) ? port : 0;
    else
        m_port = m_server->bind_to_any_port(host);
    if (m_port <= 0)
        throw std::runtime_error("The test update server could not bind to " + host);
    // listen_after_bind blocks for as long as the server runs, hence its own thread. The loop
    // below returns only once the server is running, so a test can connect or stop it right away.
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    while (!m_server->is_running())
        QThread::msleep(1);
}

UpdateTestServer::~UpdateTestServer()
{
    stop();
}

void UpdateTestServer::serveGenerated(const GeneratedBody &body, const BodyPace &pace,
                                      httplib::Response &response)
{
    // Body and pace are captured by value, because the provider runs after the handler has let go
    // of the map entry.
    const auto provide = [this, body, pace](std::size_t offset, std::size_t length,
                                            httplib::DataSink &sink) {
        // Returning false makes httplib drop the connection, which the client sees as a body cut
        // short.
        if (m_stopping || (body.cutAfter && std::int64_t(offset) >= *body.cutAfter))
            return false;
        // Polls m_stopping while nothing is sent; without that, stop would wait for ever in its
        // join.
        if (pace.stallAfter && std::int64_t(offset) >= *pace.stallAfter) {
            while (!m_stopping)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return false;
        }
        if (pace.pause.count() > 0)
            std::this_thread::sleep_for(pace.pause);
        // Each limit shortens the piece, so that no write goes past it. With cutAfter 100000 and
        // offset 65536, 34464 bytes are sent, and the next call drops the connection.
        std::int64_t count = std::min(std::int64_t(std::min(length, kPieceBytes)), pace.pieceBytes);
        if (pace.stallAfter)
            count = std::min(count, *pace.stallAfter - std::int64_t(offset));
        if (body.size != GeneratedBody::kEndless)
            count = std::min(count, body.size - std::int64_t(offset));
        if (body.cutAfter)
            count = std::min(count, *body.cutAfter - std::int64_t(offset));
        // A body of known size sent in chunks has reached its end; httplib was given no length, so
        // done has to tell it.
        if (count <= 0) {
            sink.done();
            return true;
        }
        const std::string piece = generatedPiece(body, std::int64_t(offset), std::size_t(count));
        return sink.write(piece.data(), piece.size());
    };
    // Needs a real size, since kEndless is negative and the value is cast to std::size_t.
    if (body.declaresLength) {
        response.set_content_provider(std::size_t(body.size), "application/octet-stream", provide);
        return;
    }
    response.set_chunked_content_provider("application/octet-stream",
                                          [provide](std::size_t offset, httplib::DataSink &sink) {
                                              return provide(offset, kPieceBytes, sink);
                                          });
}

void UpdateTestServer::stop()
{
    // The flag ends stalled and generated bodies, and the release wakes held ones; only then can
    // the server's threads finish and the join return. A second call, such as the destructor's
    // after an explicit stop, finds no thread left to join.
    m_stopping = true;
    releaseHeldBodies();
    if (m_server)
        m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
}

std::string UpdateTestServer::baseAddress() const
{
    return "https://" + m_host + ":" + std::to_string(m_port) + kUpdateServerPath;
}

void UpdateTestServer::putFile(const std::string &name, QByteArray body, int status)
{
    std::lock_guard lock(m_mutex);
    File &file = m_files[name];
    file.body = std::move(body);
    file.status = status;
    // Both would win over the stored bytes in the handler. The hold flag stays, so a file can be
    // replaced while its bodies are to be held.
    file.generated.reset();
    file.location.clear();
}

void UpdateTestServer::putGenerated(const std::string &name, GeneratedBody body, BodyPace pace)
{
    std::lock_guard lock(m_mutex);
    // Starts from a fresh entry, which also clears an earlier hold or redirect.
    m_files[name] = File{};
    m_files[name].generated = std::move(body);
    m_files[name].pace = pace;
}

void UpdateTestServer::putRedirect(const std::string &name, const std::string &location, int status)
{
    std::lock_guard lock(m_mutex);
    m_files[name] = File{};
    m_files[name].status = status;
    m_files[name].location = location;
}

void UpdateTestServer::holdBodies(const std::string &name)
{
    std::lock_guard lock(m_mutex);
    // Creates an empty entry if the name is new. The flag is read when a request comes in, while
    // m_releaseAll is one switch for all files and is set back here.
    m_files[name].hold = true;
    m_releaseAll = false;
}

void UpdateTestServer::releaseHeldBodies()
{
    {
        // Set under the mutex, so a body that has just checked the flag but does not sleep yet
        // cannot miss the wake-up.
        std::lock_guard lock(m_mutex);
        m_releaseAll = true;
    }
    m_released.notify_all();
}

int UpdateTestServer::heldCount() const
{
    std::lock_guard lock(m_mutex);
    return m_held;
}

int UpdateTestServer::requestCount(const std::string &name) const
{
    std::lock_guard lock(m_mutex);
    const auto count = m_requests.find(name);
    return count == m_requests.end() ? 0 : count->second;
}

} // namespace tavrel::testing
