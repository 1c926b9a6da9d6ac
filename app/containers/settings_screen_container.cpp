/*
 * Joins the settings screen to the store. A builder turns the store's services and the version
 * constant into a view model of callbacks, and the widget hands that model to its screen when the
 * connector delivers one. Some callbacks dispatch actions, others call a dialog service directly.
 * A callback whose service is absent stays unset.
 */
#include "app/containers/settings_screen_container.h"

#include "app/effects/help/help_actions.h"
#include "app/effects/settings/diagnostics_actions.h"
#include "app/effects/updates/update_actions.h"
#include "app/screens/settings/settings_screen.h"
#include "app/services/document_dialogs.h"
#include "app/services/shell_dialogs.h"
#include "app/services/url_launcher.h"
#include "tavrel_version.h"

#include <QFile>
#include <QVBoxLayout>

#include <chrono>
#include <stdexcept>

namespace tavrel {

namespace {

// Reads the file before returning, so the future is already finished. If the file does not open,
// the future holds a runtime_error with the resource name and Qt's error text, and the caller
// meets the failure there instead of as a throw.
QFuture<QString> loadResource(const QString &resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        return QtFuture::makeExceptionalFuture<QString>(std::make_exception_ptr(std::runtime_error(
            (resource + QStringLiteral(" could not be read: ") + file.errorString())
                .toStdString())));
    return QtFuture::makeReadyFuture(QString::fromUtf8(file.readAll()));
}

} // namespace

SettingsScreenViewModel buildSettingsScreenViewModel(const AppState &,
                                                     Connector<SettingsScreenViewModel> &connector)
{
    const AppStoreServices &services = connector.store().services();
    SettingsScreenViewModel viewModel;
    viewModel.version = kApplicationVersion;
    viewModel.onCheckForUpdates = connector.dispatcher(
        [] { return checkForUpdates(std::chrono::milliseconds::zero(), true); });
    viewModel.onHelp = connector.dispatcher([] { return viewExternalDocs(); });
    if (ShellDialogs *shell = services.shellDialogs)
        viewModel.onShowChangeNotes = [shell] { shell->showChangelogViewer(); };
    if (DocumentDialogs *documents = services.documentDialogs) {
        viewModel.onShowMarkdown = [documents](const QString &title, const QString &resource) {
            // The path is captured by value because the loader can run after this callback has
            // returned.
            documents->showMarkdownDialog(title, [resource] { return loadResource(resource); });
        };
        viewModel.onViewLicenses = [documents] { documents->showLicensesPage(); };
    }
    viewModel.onSaveDiagnosticLogs = connector.dispatcher([] { return saveDiagnosticLogs(); });
    if (services.urlLauncher)
        viewModel.onOpenUrl = [&connector](const QUrl &url) {
            // The launcher's presence decides whether the callback exists, but the opening itself
            // goes through an action.
            connector.dispatch(openExternalUrl(url));
        };
    return viewModel;
}

SettingsScreenContainer::SettingsScreenContainer(Store &store, QWidget *parent)
    : QWidget(parent), m_screen(new SettingsScreen(this)),
      m_connector(
          store, "SettingsScreenContainer",
          [this](const AppState &state) {
              return buildSettingsScreenViewModel(state, m_connector);
          },
          [this](const SettingsScreenViewModel &viewModel) { m_screen->apply(viewModel); })
{
    setObjectName(QStringLiteral("settingsContainer"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_screen);
    // Both callbacks use m_screen and m_connector, so the first refresh waits until both members
    // exist.
    m_connector.refresh();
}

SettingsScreenContainer::~SettingsScreenContainer() = default;

} // namespace tavrel
