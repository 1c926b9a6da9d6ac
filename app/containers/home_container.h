/*
 * Declares the widget that joins the home screen to the store and creates the destination screens
 * for it.
 */
#pragma once

#include "app/containers/connector.h"
#include "app/view_models/home_view_model.h"

#include <QWidget>

namespace tavrel {

class Home;
class Store;
class WindowControl;

HomeViewModel buildHomeViewModel(const AppState &state, Connector<HomeViewModel> &connector);

// The home screen bound to the store.
class HomeContainer final : public QWidget
{
    Q_OBJECT

public:
    HomeContainer(Store &store, WindowControl &window, QWidget *parent = nullptr);
    ~HomeContainer() override;

    Home &home() const { return *m_home; }

private:
    QWidget *makeDestination(PrimaryRoute route);

    // Declared before m_home, because the callback given to its constructor reads the store
    // through this member.
    Store &m_store;
    Home *m_home;
    Connector<HomeViewModel> m_connector;
};

} // namespace tavrel
