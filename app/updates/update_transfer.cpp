#include "app/updates/update_transfer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <utility>

namespace tavrel {

namespace {

// What the network thread may hold ahead of us: with a bound it stops reading the socket
// instead of queueing the body in memory.
constexpr qint64 kReadBufferBytes = 256 * 1024;

int defaultPort(const QUrl &url)
{
    if (url.scheme() == QLatin1String("https"))
        return 443;
    if (url.scheme() == QLatin1String("http"))
        return 80;
    return -1;
}

// A reply whose body came from the server, whatever its HTTP status: those are read like any
// other body. Everything else (connection, TLS, redirect, time-out) is a failed request.
bool bodyArrived(const QNetworkReply &reply)
{
    const int code = reply.error();
    return code == QNetworkReply::NoError || (code >= 201 && code <= 299) ||
           (code >= 401 && code <= 499);
}

} // namespace

bool isSameOrigin(const QUrl &a, const QUrl &b)
{
    return a.isValid() && b.isValid() && a.scheme() == b.scheme() && !a.host().isEmpty() &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(defaultPort(a)) == b.port(defaultPort(b));
}

// Signals are cut first, so a reply that outlives its transfer never calls back into it.
void UpdateTransfer::ReplyDeleter::operator()(QNetworkReply *reply) const
{
    reply->disconnect();
    reply->abort();
    reply->deleteLater();
}

UpdateTransfer::UpdateTransfer(QNetworkAccessManager &network, QNetworkRequest request, QUrl origin,
                               std::int64_t byteLimit, TransferInactivityLimits inactivity,
                               PieceReceiver receive, RoomCheck hasRoom)
    : m_inactivity(inactivity), m_origin(std::move(origin)), m_byteLimit(byteLimit),
      m_receive(std::move(receive)), m_hasRoom(std::move(hasRoom))
{
    m_retry.setSingleShot(true);
    m_retry.setInterval(5);
    QObject::connect(&m_retry, &QTimer::timeout, [this] { takeAvailable(Room::respected); });
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    // The bounded read buffer holds the sender back over HTTP/1.1, which is what we measure.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // Restarted by every byte that moves: a silent server fails the request.
    request.setTransferTimeout(static_cast<int>(m_inactivity.silence.count()));
    m_reply.reset(network.get(request));
    QNetworkReply *reply = m_reply.get();
    reply->setReadBufferSize(kReadBufferBytes);
    QObject::connect(reply, &QNetworkReply::redirected, reply, [this, reply](const QUrl &target) {
        if (isSameOrigin(target, m_origin))
            emit reply->redirectAllowed();
        else
            fail("The update server redirected to another origin, which is not followed: " +
                 target.toString().toStdString());
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [this, reply] {
        bool known = false;
        const qint64 declared =
            reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && declared > m_byteLimit)
            fail("The update server announced " + std::to_string(declared) +
                 " bytes, more than the " + std::to_string(m_byteLimit) + " accepted");
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply,
                     [this] { takeAvailable(Room::respected); });
    // A byte now and then would keep the silence limit at bay for ever.
    if (m_inactivity.window.count() > 0)
        m_watch =
            std::make_unique<TransferWatch>(m_inactivity.window, m_inactivity.minBytes, [this] {
                fail("The update server sent less than " + std::to_string(m_inactivity.minBytes) +
                     " bytes in " + std::to_string(m_inactivity.window.count()) + " ms");
            });
    m_finished.emplace(reply);
}

UpdateTransfer::~UpdateTransfer() = default;

bool UpdateTransfer::await_ready() const noexcept
{
    return m_finished->await_ready();
}

void UpdateTransfer::await_suspend(std::coroutine_handle<> handle)
{
    m_finished->await_suspend(handle);
}

std::optional<std::string> UpdateTransfer::await_resume()
{
    m_finished->await_resume();
    if (m_watch)
        m_watch->stop();
    // What is left is at most the bounded read buffer.
    takeAvailable(Room::ignored);
    if (!m_failure && m_reply->error() == QNetworkReply::OperationCanceledError)
        m_failure = "The update server sent nothing for " +
                    std::to_string(m_inactivity.silence.count()) + " ms";
    if (!m_failure && !bodyArrived(*m_reply))
        m_failure = m_reply->errorString().toStdString();
    return m_failure;
}

void UpdateTransfer::takeAvailable(Room room)
{
    while (!m_failure && m_reply->bytesAvailable() > 0) {
        if (room == Room::respected && m_hasRoom && !m_hasRoom()) {
            m_retry.start();
            return;
        }
        const QByteArray piece = m_reply->read(kReadBufferBytes);
        m_received += piece.size();
        if (m_watch)
            m_watch->moved(m_received);
        if (m_received > m_byteLimit) {
            fail("The update server sent more than the " + std::to_string(m_byteLimit) +
                 " bytes accepted");
            return;
        }
        const QString error = m_receive(piece);
        if (!error.isEmpty())
            fail(error.toStdString());
    }
}

void UpdateTransfer::fail(std::string reason)
{
    if (m_failure)
        return;
    m_failure = std::move(reason);
    // Not from inside the reply's own signal: its end resumes the waiting coroutine, which may
    // destroy this transfer.
    QMetaObject::invokeMethod(m_reply.get(), &QNetworkReply::abort, Qt::QueuedConnection);
}

} // namespace tavrel
