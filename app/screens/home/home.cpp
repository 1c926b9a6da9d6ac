/*
 * Builds the main frame and passes what the user does in it to the callbacks of the current view
 * model. The handlers wired in the constructor look their callback up in m_viewModel when they
 * fire, so a new view model needs no rewiring. State comes back through apply(), which hands the
 * selected route to the app bar and the rail and swaps the destination widget when the route
 * differs from the shown one.
 */
#include "app/screens/home/home.h"

#include "app/screens/home/app_bar.h"
#include "app/screens/home/navigation_rail.h"
#include "app/screens/home/window_manager.h"
#include "app/shortcut_activators/global_shortcuts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tavrel {

// Args are deduced from the member pointer alone. type_identity_t keeps the arguments out of
// deduction, so they simply convert to the callback's parameter types.
template <class... Args>
void Home::call(std::function<void(Args...)> HomeViewModel::*callback,
                std::type_identity_t<Args>... args)
{
    // Copied before it runs: a nested apply() overwrites m_viewModel, which would otherwise
    // replace the function while it is executing.
    const std::function<void(Args...)> run = m_viewModel.*callback;
    if (run)
        run(std::move(args)...);
}

Home::Home(WindowControl &window, Clock &clock, DestinationFactory makeDestination, QWidget *parent)
    : QWidget(parent), m_makeDestination(std::move(makeDestination))
{
    setObjectName(QStringLiteral("home"));
    m_appBar = new AppBar(this);
    m_rail = new NavigationRail(this);
    // A text being typed on the screen that goes is stored before it goes.
    m_rail->setOnSelected([this](PrimaryRoute route) {
        runWithTypingStored(typingIn(this),
                            [&] { call(&HomeViewModel::onPrimaryRouteChanged, route); });
    });
    m_destinationArea = new QWidget(this);
    m_destinationArea->setObjectName(QStringLiteral("home.destination"));
    auto *destinationLayout = new QVBoxLayout(m_destinationArea);
    destinationLayout->setContentsMargins(0, 0, 0, 0);

    // The app bar, the rail and the destination: everything the document shortcuts cover.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("home.content"));
    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(m_rail);
    body->addWidget(m_destinationArea, 1);
    auto *frame = new QVBoxLayout(content);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    frame->addWidget(m_appBar);
    frame->addLayout(body, 1);

    DocumentShortcutCallbacks shortcuts;
    shortcuts.onSave = [this] { call(&HomeViewModel::onSave); };
    shortcuts.onSaveAs = [this] { call(&HomeViewModel::onSaveAs); };
    shortcuts.onOpen = [this] { call(&HomeViewModel::onOpen); };
    shortcuts.onNew = [this] { call(&HomeViewModel::onNew); };
    auto *shortcutArea = new GlobalShortcuts(content, std::move(shortcuts), this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(shortcutArea);

    WindowManager::Callbacks callbacks;
    callbacks.onWindowSizeSettled = [this](const QSizeF &size) {
        call(&HomeViewModel::onWindowSizeSettled, size);
    };
    callbacks.onWindowSizeChanged = [this](const QSizeF &size) {
        call(&HomeViewModel::onWindowSizeChanged, size);
    };
    callbacks.onClose = [this](std::function<void()> destroyWindow) {
        call(&HomeViewModel::onClose, std::move(destroyWindow));
    };
    m_windowManager = new WindowManager(window, clock, std::move(callbacks), this);
}

Home::~Home() = default;

void Home::apply(const HomeViewModel &viewModel)
{
    // Stored before the children are updated, so a callback fired during the update already comes
    // from the new view model.
    m_viewModel = viewModel;
    m_appBar->apply(viewModel.selectedRoute, viewModel.onExportSlides, viewModel.onHelp);
    m_rail->setSelected(viewModel.selectedRoute);
    // m_shownRoute starts empty and an empty optional differs from every route, so the first
    // apply() always builds a screen. Later calls with the same route leave the widget alone.
    if (m_shownRoute != viewModel.selectedRoute)
        showDestination(viewModel.selectedRoute);
}

void Home::showDestination(PrimaryRoute route)
{
    // Recorded before the factory runs, so a nested apply() with the same route does not build a
    // second screen.
    m_shownRoute = route;
    if (m_destination) {
        // The old screen may be the sender of what brought us here.
        m_destination->hide();
        // Detached at once, so the area no longer holds it when the next screen is added; only the
        // deletion waits for the event loop.
        m_destination->setParent(nullptr);
        m_destination->deleteLater();
    }
    // Without a factory, or with one that returns null, the area stays empty and the route still
    // counts as shown.
    m_destination = m_makeDestination ? m_makeDestination(route) : nullptr;
    if (m_destination) {
        m_destinationArea->layout()->addWidget(m_destination);
        // Shown now, not on the next turn of the event loop, so it answers at once.
        m_destination->show();
    }
}

} // namespace tavrel
