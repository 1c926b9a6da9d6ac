#pragma once

#include <QNetworkReply>
#include <QObject>

#include <coroutine>

namespace tavrel {

// co_await ReplyFinished{reply}: resumes when the reply has finished. The connection is cut when
// the wait ends or the awaiter goes, so a reply that outlives it never resumes a finished frame.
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

} // namespace tavrel
