#include "app/effects/help/help_actions.h"

#include "app/effects/dialogs/service_dialogs.h"
#include "app/services/document_dialogs.h"
#include "app/services/notices.h"
#include "app/services/url_launcher.h"
#include "app/store/store.h"
#include "assets/guide_assets.h"
#include "core/async/future_awaiter.h"
#include "core/files/commit_whole.h"
#include "core/logging/log_fallback.h"
#include "core/logging/logging_manager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <utility>

namespace tavrel {

namespace {

void warnHelp(const QString &message, const QString &error)
{
    const std::string text = message.toStdString();
    const std::string reason = error.toStdString();
    if (LoggingManager::isInitialized())
        LoggingManager::instance().general().warning(text, reason);
    else
        logWarning(text, reason);
}

// The folder made 0700 when missing; an existing one must be a folder of this user (not a link)
// and is closed to others, or the copy could land where someone else put it.
bool makePrivateFolder(const QString &folder)
{
    if (!QDir().mkpath(QFileInfo(folder).absolutePath()))
        return false;
    const QByteArray native = QFile::encodeName(folder);
    ::mkdir(native.constData(), 0700);
    struct stat info
    {
    };
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::getuid())
        return false;
    return (info.st_mode & 077) == 0 || ::chmod(native.constData(), 0700) == 0;
}

constexpr const char *kGuideNotWrittenMessage = "The reference guide could not be opened.";

// What the desktop was handed and no application of its took: the kind of thing, what it was and
// where the user can find it without that application.
AlertContent notOpenedAlert(const std::string &kind, const std::string &subject,
                            const std::string &whereToFind)
{
    return AlertContent{"",
                        "No application for " + kind + " could open " + subject + ". " +
                            whereToFind,
                        {"Okay"},
                        true};
}

AlertContent guideNotOpenedAlert(const QString &copy)
{
    return notOpenedAlert("PDF documents", "the reference guide",
                          "It was saved as:\n" + copy.toStdString());
}

AlertContent linkNotOpenedAlert(const QUrl &url)
{
    // A mail link's subject and body are the program's own; the address is what the user needs.
    if (url.scheme() == QLatin1String("mailto"))
        return notOpenedAlert("e-mail", "the link", "Its address is:\n" + url.path().toStdString());
    return notOpenedAlert("web pages", "the link",
                          "Its address is:\n" + url.toDisplayString().toStdString());
}

Task<void> openUrlTelling(Store &store, QUrl url)
{
    UrlLauncher *launcher = store.services().urlLauncher;
    // The launcher says false when the desktop has no application for the link.
    if (!launcher || launcher->openUrl(url))
        co_return;
    warnHelp(QStringLiteral("No application opened the link ") + url.toDisplayString(),
             QStringLiteral("the launcher refused it"));
    Task<std::optional<int>> telling = showAlert(store, linkNotOpenedAlert(url));
    co_await std::move(telling);
}

Task<void> viewDocs(Store &store, ViewContext context)
{
    DocumentDialogs *dialogs = store.services().documentDialogs;
    if (dialogs) {
        UrlLauncher *launcher = store.services().urlLauncher;
        auto launched = std::make_shared<std::optional<ExternalDocLaunch>>();
        QFuture<void> closing =
            dialogs->showHelpDialog([launcher, launched](const std::string &assetPath) {
                *launched = launchExternalDoc(launcher, assetPath);
            });
        co_await awaited(std::move(closing));
        // Told once the help dialog has gone.
        if (*launched && (*launched)->copy.isEmpty()) {
            showErrorSnackbar(store.services().notices, kGuideNotWrittenMessage);
        } else if (*launched && !(*launched)->opened) {
            Task<std::optional<int>> telling =
                showAlert(store, guideNotOpenedAlert((*launched)->copy));
            co_await std::move(telling);
        }
    }
    context.giveFocusBack();
}

} // namespace

QString docsFolderPath()
{
    // Qt checks that a runtime folder it is given is the user's own and closed to others.
    QString base;
    if (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
        base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return base.isEmpty() ? QString() : QDir(base).filePath(QLatin1String(kDocsFolderName));
}

ExternalDocLaunch launchExternalDoc(UrlLauncher *launcher, const std::string &assetPath)
{
    const QString folder = docsFolderPath();
    if (folder.isEmpty() || !makePrivateFolder(folder)) {
        warnHelp(QStringLiteral("Failed to create temp directory for Tavrel Docs at ") + folder,
                 QStringLiteral("the folder could not be created"));
        return {};
    }
    QFile asset(assetResource(assetPath));
    if (!asset.open(QIODevice::ReadOnly)) {
        warnHelp(QStringLiteral("Failed to retrieve Doc from asset bundle"),
                 asset.fileName() + QStringLiteral(": ") + asset.errorString());
        return {};
    }
    const QByteArray bytes = asset.readAll();
    const QString target =
        QDir(folder).filePath(QFileInfo(QString::fromStdString(assetPath)).fileName());
    QSaveFile copy(target);
    if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size() ||
        !commitWhole(copy)) {
        warnHelp(QStringLiteral("Unable to write Doc bytes to Target file location ") + target,
                 copy.errorString());
        return {};
    }
    // The launcher says false when the desktop has no application for the file.
    const bool opened = launcher && launcher->openUrl(QUrl::fromLocalFile(target));
    if (!opened)
        warnHelp(QStringLiteral("No application opened the Doc at ") + target,
                 QStringLiteral("the launcher refused it"));
    return ExternalDocLaunch{target, opened};
}

AsyncAction openExternalUrl(QUrl url)
{
    return AsyncAction{"openExternalUrl",
                       [url = std::move(url)](Store &store) { return openUrlTelling(store, url); }};
}

AsyncAction viewExternalDocs(ViewContext context)
{
    return AsyncAction{"viewExternalDocs", [context = std::move(context)](Store &store) {
                           return viewDocs(store, context);
                       }};
}

} // namespace tavrel
