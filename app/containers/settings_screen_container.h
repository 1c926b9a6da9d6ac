#pragma once

#include "app/containers/connector.h"
#include "app/view_models/settings_screen_view_model.h"

#include <QWidget>

namespace tavrel {

class SettingsScreen;
class Store;

SettingsScreenViewModel buildSettingsScreenViewModel(const AppState &state,
                                                     Connector<SettingsScreenViewModel> &connector);

// The settings screen bound to the store and the window's document dialogs.
class SettingsScreenContainer final : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsScreenContainer(Store &store, QWidget *parent = nullptr);
    ~SettingsScreenContainer() override;

private:
    SettingsScreen *m_screen;
    Connector<SettingsScreenViewModel> m_connector;
};

} // namespace tavrel
