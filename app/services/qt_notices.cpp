#include "app/services/qt_notices.h"

#include "app/services/notice_host.h"

namespace tavrel {

void QtNotices::setHost(NoticeHost *host)
{
    m_host = host;
}

void QtNotices::show(Notice notice)
{
    if (m_host)
        m_host->enqueue(std::move(notice));
}

} // namespace tavrel
