#pragma once

#include "app/services/notices.h"

#include <QPointer>

namespace tavrel {

class NoticeHost;

// Notices shown by the window's notice host; dropped while none is set.
class QtNotices final : public Notices
{
public:
    // nullptr: no window mounted.
    void setHost(NoticeHost *host);
    void show(Notice notice) override;
    std::unique_ptr<OpenDialog> open(Notice notice) override;

private:
    QPointer<NoticeHost> m_host;
};

} // namespace tavrel
