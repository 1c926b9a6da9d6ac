#include "app/lumeno/lumeno_http.h"

#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <coroutine>
#include <memory>
#include <string>
#include <utility>

namespace tavrel {

namespace {

// Qt objects whose signals resume the coroutine are deleted by the event loop, never inside
// their own signal.
struct DeleteLater
{
    void operator()(QObject *object) const
    {
        object->disconnect();
        object->deleteLater();
    }
};

template <class T> using LaterPtr = std::unique_ptr<T, DeleteLater>;

// co_await ReplyFinished{reply}: resumes when the reply has finished.
class ReplyFinished final
{
public:
    explicit ReplyFinished(QNetworkReply *reply) : m_reply(reply) {}
    ReplyFinished(const ReplyFinished &) = delete;
    ReplyFinished &operator=(const ReplyFinished &) = delete;
    ~ReplyFinished() { QObject::disconnect(m_connection); }

    bool await_ready() const { return m_reply->isFinished(); }
    void await_suspend(std::coroutine_handle<> handle)
    {
        m_connection = QObject::connect(m_reply, &QNetworkReply::finished, m_reply,
                                        [handle] { handle.resume(); });
    }
    void await_resume() { QObject::disconnect(m_connection); }

private:
    QNetworkReply *m_reply;
    QMetaObject::Connection m_connection;
};

LaterPtr<QNetworkAccessManager> newClient()
{
    LaterPtr<QNetworkAccessManager> manager(new QNetworkAccessManager);
    // Devices are on the local network: a proxy from the environment must not see the show.
    manager->setProxy(QNetworkProxy::NoProxy);
    return manager;
}

QNetworkRequest requestTo(const QUrl &uri, std::chrono::milliseconds inactivityTimeout)
{
    QNetworkRequest request(uri);
    // Restarted by every byte that moves: a silent device fails the request.
    request.setTransferTimeout(static_cast<int>(inactivityTimeout.count()));
    return request;
}

// Qt marks 4xx and 5xx replies as errors; only a reply without any status is a failure here.
std::optional<int> statusOf(QNetworkReply &reply)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return std::nullopt;
    return status.toInt();
}

[[noreturn]] void failRequest(QNetworkReply &reply, const QUrl &uri,
                              std::chrono::milliseconds inactivityTimeout)
{
    std::string reason = reply.errorString().toStdString();
    if (reply.error() == QNetworkReply::OperationCanceledError)
        reason = "nothing was received for " + std::to_string(inactivityTimeout.count()) + " ms";
    throw LumenoRequestError("The request to " + uri.toString().toStdString() +
                             " failed: " + reason);
}

} // namespace

QUrl lumenoBaseUri(const std::string &ipAddress)
{
    return QUrl(QStringLiteral("http://") + QString::fromStdString(ipAddress));
}

QUrl lumenoUri(const std::string &ipAddress, const QString &path)
{
    QUrl uri = lumenoBaseUri(ipAddress);
    uri.setPath(path);
    return uri;
}

Task<void> uploadFileToLumeno(QUrl uri, std::filesystem::path file,
                              std::chrono::milliseconds inactivityTimeout)
{
    auto source = std::make_unique<QFile>(QString::fromStdString(file.string()));
    if (!source->open(QIODevice::ReadOnly))
        throw std::runtime_error("The show file " + file.string() +
                                 " could not be read: " + source->errorString().toStdString());

    LaterPtr<QNetworkAccessManager> client = newClient();
    auto *body = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"file\""));
    // Read from disk piece by piece as the request goes out; the file's size is the length.
    part.setBodyDevice(source.get());
    source.release()->setParent(body);
    body->append(part);

    LaterPtr<QNetworkReply> reply(client->put(requestTo(uri, inactivityTimeout), body));
    body->setParent(reply.get());
    // The body is read to the end (and dropped) as it arrives.
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), [r = reply.get()] {
        if (r->isOpen())
            r->readAll();
    });
    ReplyFinished finished(reply.get());
    co_await finished;
    if (!statusOf(*reply))
        failRequest(*reply, uri, inactivityTimeout);
}

Task<LumenoReply> getFromLumeno(QUrl uri, std::chrono::milliseconds inactivityTimeout,
                                std::int64_t maxBytes)
{
    LaterPtr<QNetworkAccessManager> client = newClient();
    LaterPtr<QNetworkReply> reply(client->get(requestTo(uri, inactivityTimeout)));
    auto body = std::make_shared<QByteArray>();
    auto tooLarge = std::make_shared<bool>(false);
    const auto take = [r = reply.get(), body, tooLarge, maxBytes] {
        if (!r->isOpen() || *tooLarge)
            return;
        const QByteArray piece = r->readAll();
        if (body->size() + piece.size() > maxBytes) {
            *tooLarge = true;
            body->clear();
            // Not from inside the reply's own signal.
            QMetaObject::invokeMethod(r, &QNetworkReply::abort, Qt::QueuedConnection);
            return;
        }
        body->append(piece);
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), take);
    ReplyFinished finished(reply.get());
    co_await finished;
    if (*tooLarge)
        throw LumenoRequestError("The reply of " + uri.toString().toStdString() +
                                 " is larger than " + std::to_string(maxBytes) + " bytes");
    take();
    if (*tooLarge)
        throw LumenoRequestError("The reply of " + uri.toString().toStdString() +
                                 " is larger than " + std::to_string(maxBytes) + " bytes");
    const std::optional<int> status = statusOf(*reply);
    if (!status)
        failRequest(*reply, uri, inactivityTimeout);
    co_return LumenoReply{*status, std::move(*body)};
}

} // namespace tavrel
