/*
 * Binds the home screen to the store and makes the screens it leads to. State flows in through the
 * view model; route changes, window sizes, file commands and the close request flow out as
 * dispatched actions. Each destination is a container with its own link to the store, so this one
 * passes no screen content on to them.
 */
#include "app/containers/home_container.h"

#include "app/containers/file_manager_container.h"
#include "app/containers/lumenos_screen_container.h"
#include "app/containers/settings_screen_container.h"
#include "app/containers/show_setup_container.h"
#include "app/containers/slide_editor_container.h"
#include "app/containers/tour_container.h"
#include "app/effects/close/application_close.h"
#include "app/effects/export/slide_export_actions.h"
#include "app/effects/file/showfile_actions.h"
#include "app/effects/help/help_actions.h"
#include "app/effects/nav/change_primary_route.h"
#include "app/effects/window/zoom_to_fit.h"
#include "app/screens/home/destinations.h"
#include "app/screens/home/home.h"
#include "app/screens/placeholder/placeholder_screen.h"

#include <QVBoxLayout>

namespace tavrel {

HomeViewModel buildHomeViewModel(const AppState &state, Connector<HomeViewModel> &connector)
{
    HomeViewModel viewModel;
    viewModel.selectedRoute = state.navState->primaryRoute;
    // The click just dispatches. The selected route shown comes back from the state when the
    // connector refreshes after the dispatch.
    viewModel.onPrimaryRouteChanged = [&connector](PrimaryRoute route) {
        connector.dispatch(changePrimaryRoute(route));
    };
    viewModel.onWindowSizeSettled = [&connector](const QSizeF &size) {
        connector.dispatch(settleWindowSize(size));
    };
    // A settled resize refits the slide too: the first maximise lands after the setup has read
    // the start window's size, and a show opened meanwhile would keep that window's zoom.
    viewModel.onWindowSizeChanged = [&connector](const QSizeF &size) {
        connector.dispatch(settleWindowSize(size));
    };
    viewModel.onSave = connector.dispatcher([] { return saveShowfileAction(); });
    viewModel.onSaveAs = connector.dispatcher([] { return saveShowfileAsAction(); });
    viewModel.onOpen = connector.dispatcher([] { return openShowfile(); });
    viewModel.onNew = connector.dispatcher([] { return createNewShowfile(); });
    // The function that destroys the window travels inside the action, so a close request does not
    // by itself end the window; that is left to the close action.
    viewModel.onClose = [&connector](std::function<void()> destroyWindow) {
        connector.dispatch(handleApplicationClose(std::move(destroyWindow)));
    };
    if (!state.slidesState->slides.empty())
        viewModel.onExportSlides = connector.dispatcher([] { return exportSlidesToImages(); });
    viewModel.onHelp = connector.dispatcher([] { return viewExternalDocs(); });
    return viewModel;
}

// Home receives makeDestination as a callback. The build function names m_connector while that
// member is still being constructed, which works because it first runs at the refresh in the body.
HomeContainer::HomeContainer(Store &store, WindowControl &window, QWidget *parent)
    : QWidget(parent), m_store(store),
      m_home(new Home(
          window, store.clock(), [this](PrimaryRoute route) { return makeDestination(route); },
          this)),
      m_connector(
          store, "HomeContainer",
          [this](const AppState &state) { return buildHomeViewModel(state, m_connector); },
          [this](const HomeViewModel &viewModel) { m_home->apply(viewModel); })
{
    setObjectName(QStringLiteral("homeContainer"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout holds the tour container, which is given the home screen, rather than the home
    // screen directly.
    layout->addWidget(new TourManagerContainer(store, m_home, this));
    m_connector.refresh();
}

HomeContainer::~HomeContainer() = default;

// Gives a new widget on each call and passes it no parent, so the caller has to take it over. The
// switch has no default case, which lets a compiler warn when a new route is not handled.
QWidget *HomeContainer::makeDestination(PrimaryRoute route)
{
    switch (route) {
    case PrimaryRoute::fileManager:
        return new FileManagerContainer(m_store);
    case PrimaryRoute::setup:
        return new ShowSetupContainer(m_store);
    case PrimaryRoute::editor:
        // The slide images come from the services, so the editor uses the shared decoded pictures
        // instead of a set of its own.
        return new SlideEditorContainer(m_store, m_store.services().slideImages);
    case PrimaryRoute::appSettings:
        return new SettingsScreenContainer(m_store);
    case PrimaryRoute::lumenos:
        return new LumenosScreenContainer(m_store);
    }
    // Only a value outside the enumeration gets here.
    return new PlaceholderScreen(QString());
}

} // namespace tavrel
