#include "app/services/qt_url_launcher.h"

#include <QDesktopServices>

namespace tavrel {

bool QtUrlLauncher::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

} // namespace tavrel
