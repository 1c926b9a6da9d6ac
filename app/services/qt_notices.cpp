/*
 * Hands notices to the window's notice host. While there is none, a notice with an onClosed
 * callback is reported closed with false at once, so its caller still gets an answer. open() also
 * returns a handle made of the host, held weakly, and the id that enqueue() gave.
 */
#include "app/services/qt_notices.h"

#include "app/services/notice_host.h"

namespace tavrel {

namespace {

class OpenNotice final : public OpenDialog
{
public:
    OpenNotice(NoticeHost *host, int id) : m_host(host), m_id(id) {}
    void close() override
    {
        // Null once the host is destroyed; the handle may outlive it.
        if (m_host)
            m_host->close(m_id);
    }
    bool isOpen() const override { return m_host && m_host->isPending(m_id); }

private:
    QPointer<NoticeHost> m_host;
    int m_id;
};

} // namespace

void QtNotices::setHost(NoticeHost *host)
{
    m_host = host;
}

void QtNotices::show(Notice notice)
{
    if (m_host)
        m_host->enqueue(std::move(notice));
    else if (notice.onClosed)
        notice.onClosed(false);
}

} // namespace tavrel

namespace tavrel {

std::unique_ptr<OpenDialog> QtNotices::open(Notice notice)
{
    if (!m_host) {
        if (notice.onClosed)
            notice.onClosed(false);
        return nullptr;
    }
    return std::make_unique<OpenNotice>(m_host, m_host->enqueue(std::move(notice)));
}

} // namespace tavrel
