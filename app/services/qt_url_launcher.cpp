#include "app/services/qt_url_launcher.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

namespace tavrel {

namespace {

constexpr int kMimeQueryTimeoutMs = 3000;

} // namespace

bool hasDefaultApplication(const QString &mimeType)
{
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    // Nothing to ask: the desktop's own launcher decides.
    if (query.isEmpty())
        return true;
    QProcess process;
    process.start(query, {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    if (!process.waitForFinished(kMimeQueryTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return true;
    }
    if (process.error() == QProcess::FailedToStart)
        return true;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 &&
           !process.readAllStandardOutput().trimmed().isEmpty();
}

bool QtUrlLauncher::openUrl(const QUrl &url)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // xdg-open counts as opened once it has started, whether or not any application takes the
    // file; a document type without a default application opens nowhere.
    if (url.isLocalFile()) {
        const QFileInfo file(url.toLocalFile());
        if (file.isFile() && !hasDefaultApplication(QMimeDatabase().mimeTypeForFile(file).name()))
            return false;
    }
#endif
    return QDesktopServices::openUrl(url);
}

} // namespace tavrel
