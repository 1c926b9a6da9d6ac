#include "app/lumeno/lumeno_http.h"

#include "core/async/background_work.h"
#include "core/async/future_awaiter.h"
#include "core/async/reply_finished.h"
#include "core/async/transfer_watch.h"

#include <QByteArray>
#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QVariant>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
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

LaterPtr<QNetworkAccessManager> newClient()
{
    LaterPtr<QNetworkAccessManager> manager(new QNetworkAccessManager);
    // Devices are on the local network: a proxy from the environment must not see the show.
    manager->setProxy(QNetworkProxy::NoProxy);
    return manager;
}

// What Qt buffers of a reply at most before it waits for us to read.
constexpr qint64 kReadBufferBytes = qint64(1) << 20;
// The reply to an upload is read and dropped; more than this is no answer of a device.
constexpr std::int64_t kMaxUploadReplyBytes = std::int64_t(1) << 20;

QNetworkRequest requestTo(const QUrl &uri, std::chrono::milliseconds silence)
{
    QNetworkRequest request(uri);
    // Restarted by every byte that moves: a silent device fails the request.
    request.setTransferTimeout(static_cast<int>(silence.count()));
    // The body as sent, so its length can be checked against the one declared.
    request.setRawHeader("Accept-Encoding", "identity");
    // A device's answer is its own: a redirect elsewhere is not followed (and not 2xx).
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    return request;
}

std::optional<int> statusOf(QNetworkReply &reply)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return std::nullopt;
    return status.toInt();
}

bool isSuccess(int status)
{
    return status >= 200 && status <= 299;
}

// Qt's errors 200-299 and 400-499 stand for HTTP statuses, which the callers judge; the others
// mean the transfer itself failed (a broken connection included).
bool transferFailed(const QNetworkReply &reply)
{
    const int code = reply.error();
    return code != QNetworkReply::NoError && !(code >= 200 && code < 300) &&
           !(code >= 400 && code < 500);
}

using Sink = std::function<void(const QByteArray &)>;

// Reads a reply's body into a sink as it arrives, within the limits. A fault is noted inside
// Qt's signals (where nothing may throw), the reply aborted, and thrown once it has finished.
class BodyReader final
{
public:
    BodyReader(QNetworkReply &reply, std::int64_t maxBytes, Sink sink)
        : m_state(std::make_shared<State>())
    {
        m_state->reply = &reply;
        m_state->maxBytes = maxBytes;
        m_state->sink = std::move(sink);
        QObject::connect(&reply, &QNetworkReply::metaDataChanged, &reply,
                         [state = m_state] { state->checkDeclaredLength(); });
        QObject::connect(&reply, &QNetworkReply::readyRead, &reply,
                         [state = m_state] { state->take(); });
    }

    // Fails the transfer when less than minBytes of its body arrived in a window.
    void watchBody(std::chrono::milliseconds window, std::int64_t minBytes)
    {
        m_state->watch = newWatch(window, minBytes);
        m_state->watchesBody = true;
    }
    // The same for the request's own body as it goes out; then the device may take its time.
    void watchUpload(std::chrono::milliseconds window, std::int64_t minBytes)
    {
        TransferWatch *watch = newWatch(window, minBytes);
        if (!watch)
            return;
        m_state->watch = watch;
        QObject::connect(m_state->reply, &QNetworkReply::uploadProgress, watch,
                         [watch](qint64 sent, qint64 total) {
                             watch->moved(sent);
                             if (total > 0 && sent >= total)
                                 watch->stop();
                         });
    }
    // Fails the request when its whole reply has not come within `total` of now, however
    // steadily it trickles.
    void limitTotal(std::chrono::milliseconds total)
    {
        if (total.count() > 0)
            startDeadline(m_state, total, "");
    }
    // The same counted from the moment the request's own body has gone out: a device that
    // took the upload must not keep the user waiting by trickling its answer.
    void limitReplyAfterUpload(std::chrono::milliseconds total)
    {
        if (total.count() <= 0)
            return;
        QObject::connect(m_state->reply, &QNetworkReply::uploadProgress, m_state->reply,
                         [state = m_state, total](qint64 sent, qint64 size) {
                             if (size > 0 && sent >= size && !state->deadline)
                                 startDeadline(state, total, " of the upload's end");
                         });
    }
    // Fails the request as soon as its status is known to be no success: an error page is no
    // body the caller wants, and none of it reaches the sink.
    void refuseUnsuccessfulStatus()
    {
        QObject::connect(
            m_state->reply, &QNetworkReply::metaDataChanged, m_state->reply, [state = m_state] {
                const std::optional<int> status = statusOf(*state->reply);
                if (status && !isSuccess(*status) && !state->refusedStatus) {
                    state->refusedStatus = status;
                    state->fail("the device answered with status " + std::to_string(*status));
                }
            });
    }
    std::int64_t received() const { return m_state->received; }

    // After the reply has finished: the rest of the body, then the fault if any.
    void finish(const QUrl &uri, std::chrono::milliseconds silence)
    {
        if (m_state->watch)
            m_state->watch->stop();
        if (m_state->deadline)
            m_state->deadline->stop();
        m_state->take();
        if (const std::optional<int> status = m_state->refusedStatus)
            throw LumenoRequestError("The device at " + uri.toString().toStdString() +
                                         " answered with an error: status " +
                                         std::to_string(*status),
                                     *status);
        QNetworkReply &reply = *m_state->reply;
        std::string fault = m_state->fault;
        const QVariant declared = reply.header(QNetworkRequest::ContentLengthHeader);
        if (fault.empty() && statusOf(reply) && declared.isValid() &&
            declared.toLongLong() != m_state->received)
            fault = "the body ended after " + std::to_string(m_state->received) + " of its " +
                    std::to_string(declared.toLongLong()) + " bytes";
        if (fault.empty() && transferFailed(reply)) {
            fault = reply.errorString().toStdString();
            if (reply.error() == QNetworkReply::OperationCanceledError)
                fault = "nothing was received for " + std::to_string(silence.count()) + " ms";
        }
        if (fault.empty() && !statusOf(reply))
            fault = "no HTTP reply came: " + reply.errorString().toStdString();
        if (!fault.empty())
            throw LumenoRequestError("The request to " + uri.toString().toStdString() +
                                     " failed: " + fault);
    }

private:
    struct State;

    static void startDeadline(const std::shared_ptr<State> &state, std::chrono::milliseconds total,
                              const std::string &countedFrom)
    {
        auto *timer = new QTimer(state->reply);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, timer, [state, total, countedFrom] {
            state->fail("no whole reply came within " + std::to_string(total.count()) + " ms" +
                        countedFrom);
        });
        timer->start(static_cast<int>(total.count()));
        state->deadline = timer;
    }

    TransferWatch *newWatch(std::chrono::milliseconds window, std::int64_t minBytes)
    {
        if (window.count() <= 0)
            return nullptr;
        return new TransferWatch(
            window, minBytes,
            [state = m_state, window, minBytes] {
                state->fail("less than " + std::to_string(minBytes) + " bytes moved in " +
                            std::to_string(window.count()) + " ms");
            },
            m_state->reply);
    }

    struct State
    {
        QNetworkReply *reply = nullptr;
        std::int64_t maxBytes = 0;
        Sink sink;
        QPointer<TransferWatch> watch;
        QPointer<QTimer> deadline;
        bool watchesBody = false;
        std::optional<int> refusedStatus;
        std::int64_t received = 0;
        std::string fault;

        void fail(std::string text)
        {
            if (!fault.empty())
                return;
            fault = std::move(text);
            // Not from inside the reply's own signal.
            QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
        }

        void checkDeclaredLength()
        {
            const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
            if (declared.isValid() && declared.toLongLong() > maxBytes)
                fail("the body declares " + std::to_string(declared.toLongLong()) +
                     " bytes, more than " + std::to_string(maxBytes));
        }

        void take()
        {
            while (fault.empty() && reply->isOpen() && reply->bytesAvailable() > 0) {
                const QByteArray piece = reply->read(kReadBufferBytes);
                if (piece.isEmpty())
                    return;
                if (received + piece.size() > maxBytes) {
                    fail("the body is larger than " + std::to_string(maxBytes) + " bytes");
                    return;
                }
                try {
                    sink(piece);
                } catch (const std::exception &error) {
                    fail(error.what());
                    return;
                }
                received += piece.size();
                if (watch && watchesBody)
                    watch->moved(received);
            }
        }
    };

    std::shared_ptr<State> m_state;
};

struct GetResult
{
    int status = 0;
    std::int64_t received = 0;
};

// Whether a GET takes any status, or fails on one that is no success.
enum class StatusRule { any, success };

// GET uri with the body handed to sink.
Task<GetResult> getInto(QUrl uri, LumenoTransferLimits limits, Sink sink,
                        StatusRule rule = StatusRule::any)
{
    LaterPtr<QNetworkAccessManager> client = newClient();
    LaterPtr<QNetworkReply> reply(client->get(requestTo(uri, limits.silence)));
    reply->setReadBufferSize(kReadBufferBytes);
    BodyReader body(*reply, limits.maxBytes, std::move(sink));
    if (rule == StatusRule::success)
        body.refuseUnsuccessfulStatus();
    body.watchBody(limits.progressWindow, limits.minProgressBytes);
    body.limitTotal(limits.total);
    ReplyFinished finished(reply.get());
    co_await finished;
    body.finish(uri, limits.silence);
    co_return GetResult{*statusOf(*reply), body.received()};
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

Task<void> uploadFileToLumeno(QUrl uri, std::filesystem::path file, LumenoTransferLimits limits)
{
    auto source = std::make_unique<QFile>(QString::fromStdString(file.string()));
    if (!source->open(QIODevice::ReadOnly))
        throw std::runtime_error("The show file " + file.string() +
                                 " could not be read: " + source->errorString().toStdString());

    LaterPtr<QNetworkAccessManager> client = newClient();
    auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"file\""));
    // Read from disk piece by piece as the request goes out; the file's size is the length.
    part.setBodyDevice(source.get());
    source.release()->setParent(multipart);
    multipart->append(part);

    LaterPtr<QNetworkReply> reply(client->put(requestTo(uri, limits.silence), multipart));
    multipart->setParent(reply.get());
    reply->setReadBufferSize(kReadBufferBytes);
    // The reply's body is read to the end and dropped.
    BodyReader body(*reply, kMaxUploadReplyBytes, [](const QByteArray &) {});
    body.watchUpload(limits.progressWindow, limits.minProgressBytes);
    body.limitReplyAfterUpload(limits.uploadReply);
    ReplyFinished finished(reply.get());
    co_await finished;
    body.finish(uri, limits.silence);
    const int status = *statusOf(*reply);
    if (!isSuccess(status))
        throw LumenoRequestError("The device at " + uri.toString().toStdString() +
                                     " refused the upload with status " + std::to_string(status),
                                 status);
}

Task<int> requestLumenoStatus(QUrl uri, LumenoTransferLimits limits)
{
    Task<GetResult> asking = getInto(std::move(uri), limits, [](const QByteArray &) {});
    const GetResult result = co_await std::move(asking);
    co_return result.status;
}

Task<std::int64_t> downloadFromLumeno(QUrl uri, std::filesystem::path target,
                                      LumenoTransferLimits limits)
{
    auto file = std::make_shared<QFile>(QString::fromStdString(target.string()));
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw LumenoRequestError("The download could not be written to " + target.string() + ": " +
                                 file->errorString().toStdString());
    const auto write = [file](const QByteArray &piece) {
        if (file->write(piece) != piece.size())
            throw LumenoRequestError("The download could not be written to " +
                                     file->fileName().toStdString() + ": " +
                                     file->errorString().toStdString());
    };
    std::int64_t received = 0;
    std::exception_ptr error;
    try {
        Task<GetResult> fetching = getInto(std::move(uri), limits, write, StatusRule::success);
        received = (co_await std::move(fetching)).received;
        if (!file->flush())
            throw LumenoRequestError("The download could not be written to " + target.string() +
                                     ": " + file->errorString().toStdString());
    } catch (...) {
        error = std::current_exception();
    }
    file->close();
    if (error) {
        // Freeing up to the limit's worth of file takes a while: not on the event loop.
        QFuture<void> removing = runInBackground([target] {
            std::error_code ignored;
            std::filesystem::remove(target, ignored);
        });
        co_await awaited(std::move(removing));
        std::rethrow_exception(error);
    }
    co_return received;
}

} // namespace tavrel
