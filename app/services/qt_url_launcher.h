#pragma once

#include "app/services/url_launcher.h"

namespace tavrel {

// The desktop's handlers (QDesktopServices).
class QtUrlLauncher final : public UrlLauncher
{
public:
    bool openUrl(const QUrl &url) override;
};

} // namespace tavrel
