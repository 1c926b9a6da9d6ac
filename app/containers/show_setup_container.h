#pragma once

#include "app/containers/connector.h"
#include "app/view_models/show_setup_view_model.h"

#include <QWidget>

#include <functional>

namespace tavrel {

class ShowSetupBase;
class Store;

// The view model of the setup screen. returnFocus is what the actions that ask the user call to
// give the keyboard focus back to the screen.
ShowSetupViewModel buildShowSetupViewModel(const AppState &state,
                                           Connector<ShowSetupViewModel> &connector,
                                           std::function<void()> returnFocus);

// The show setup screen bound to the store.
class ShowSetupContainer final : public QWidget
{
    Q_OBJECT

public:
    explicit ShowSetupContainer(Store &store, QWidget *parent = nullptr);
    ~ShowSetupContainer() override;

private:
    ShowSetupBase *m_frame;
    Connector<ShowSetupViewModel> m_connector;
};

} // namespace tavrel
