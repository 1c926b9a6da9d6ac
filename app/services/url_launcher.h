#pragma once

#include <QUrl>

namespace tavrel {

// Hands URLs, mail links and documents to the desktop.
class UrlLauncher
{
public:
    virtual ~UrlLauncher() = default;
    virtual bool openUrl(const QUrl &url) = 0;
};

} // namespace tavrel
