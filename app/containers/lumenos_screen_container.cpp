/*
 * Binds the device screen to the store. The view model carries the found devices, the search
 * status and whether the open show is the demo, and its callbacks dispatch discovery, upload and
 * download actions through the connector.
 */
#include "app/containers/lumenos_screen_container.h"

#include "app/effects/help/help_actions.h"
#include "app/effects/lumeno_actions/demo_upload_action.h"
#include "app/effects/lumeno_actions/lumeno_device_actions.h"
#include "app/screens/lumenos/lumenos_screen.h"
#include "app/services/url_launcher.h"

#include <QVBoxLayout>

namespace tavrel {

LumenosViewModel buildLumenosViewModel(const AppState &state,
                                       Connector<LumenosViewModel> &connector)
{
    LumenosViewModel viewModel;
    // A reference into the state, good for the length of the build: the connector holds the state
    // pointer until the view model has been applied.
    const ConnectedLumenosState &devices = *state.connectedLumenosState;
    viewModel.lumenos = devices.lumenos;
    viewModel.isSearching = devices.isSearching;
    viewModel.ownAddresses = devices.ownAddresses;
    viewModel.isDemoShow = state.fileState->manifest.isDemoShow;
    viewModel.onStartDiscovery = connector.dispatcher([] { return startLumenoDiscovery(); });
    viewModel.onStopDiscovery = connector.dispatcher([] { return stopLumenoDiscovery(); });
    // Written out because the action needs the chosen device, while the callbacks made by
    // dispatcher take no argument.
    viewModel.onUploadCurrentShow = [&connector](const LumenoDeviceModel &device) {
        connector.dispatch(uploadCurrentShowfile(device));
    };
    viewModel.onUploadOtherShow = [&connector](const LumenoDeviceModel &device) {
        connector.dispatch(uploadOtherShowfile(device));
    };
    viewModel.onDownloadShow = [&connector](const LumenoDeviceModel &device) {
        connector.dispatch(downloadShowfile(device));
    };
    viewModel.onUploadDemoShow = [&connector](const LumenoDeviceModel &device) {
        connector.dispatch(uploadDemoShowfile(device));
    };
    // Without a launcher the callback stays empty, so no link action is dispatched that could not
    // open anything.
    if (connector.store().services().urlLauncher)
        viewModel.onOpenUrl = [&connector](const QUrl &url) {
            connector.dispatch(openExternalUrl(url));
        };
    return viewModel;
}

LumenosScreenContainer::LumenosScreenContainer(Store &store, QWidget *parent)
    : QWidget(parent), m_screen(new LumenosScreen(this)),
      m_connector(
          store, "LumenosScreenContainer",
          [this](const AppState &state) { return buildLumenosViewModel(state, m_connector); },
          [this](const LumenosViewModel &viewModel) { m_screen->apply(viewModel); })
{
    setObjectName(QStringLiteral("lumenosContainer"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_screen);
    m_connector.refresh();
}

// The connector and its subscription go first; the screen is deleted after them, with the base
// class's children.
LumenosScreenContainer::~LumenosScreenContainer() = default;

} // namespace tavrel
