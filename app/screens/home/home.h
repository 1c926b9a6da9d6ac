#pragma once

#include "app/screens/home/window_control.h"
#include "app/view_models/home_view_model.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <type_traits>

namespace tavrel {

class AppBar;
class Clock;
class NavigationRail;
class WindowManager;

// The main frame: the app bar across the top, the navigation rail and the selected destination
// below it, the window view around it all and the document shortcuts over the whole content.
class Home final : public QWidget
{
    Q_OBJECT

public:
    // Builds a destination's screen afresh; called on every visit, so no view-local state of a
    // destination outlives it.
    using DestinationFactory = std::function<QWidget *(PrimaryRoute route)>;

    Home(WindowControl &window, Clock &clock, DestinationFactory makeDestination,
         QWidget *parent = nullptr);
    ~Home() override;

    void apply(const HomeViewModel &viewModel);

    QWidget *destination() const { return m_destination; }
    WindowManager &windowManager() const { return *m_windowManager; }

private:
    // Calls one of the view model's callbacks, when it has one (it may apply a new view model
    // while it runs).
    template <class... Args>
    void call(std::function<void(Args...)> HomeViewModel::*callback,
              std::type_identity_t<Args>... args);
    void showDestination(PrimaryRoute route);

    HomeViewModel m_viewModel;
    DestinationFactory m_makeDestination;
    AppBar *m_appBar;
    NavigationRail *m_rail;
    QWidget *m_destinationArea;
    QPointer<QWidget> m_destination;
    std::optional<PrimaryRoute> m_shownRoute;
    WindowManager *m_windowManager;
};

} // namespace tavrel
