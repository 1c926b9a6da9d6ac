#pragma once

#include "app/services/url_launcher.h"

#include <QString>

namespace tavrel {

// Whether the desktop names a default application for the MIME type ("xdg-mime query
// default"). True when that cannot be asked, or the question gets no answer in time.
bool hasDefaultApplication(const QString &mimeType);

// The desktop's handlers (QDesktopServices). A local file whose type has no default application
// is refused before the launcher is started.
class QtUrlLauncher final : public UrlLauncher
{
public:
    bool openUrl(const QUrl &url) override;
};

} // namespace tavrel
