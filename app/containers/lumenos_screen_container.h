#pragma once

#include "app/containers/connector.h"
#include "app/screens/lumenos/lumenos_view_model.h"

#include <QWidget>

namespace tavrel {

class LumenosScreen;

// The view model of the devices screen, from the devices slice and the open show.
LumenosViewModel buildLumenosViewModel(const AppState &state,
                                       Connector<LumenosViewModel> &connector);

// Keeps the devices screen in line with the store.
class LumenosScreenContainer final : public QWidget
{
    Q_OBJECT

public:
    explicit LumenosScreenContainer(Store &store, QWidget *parent = nullptr);
    ~LumenosScreenContainer() override;

private:
    LumenosScreen *m_screen;
    Connector<LumenosViewModel> m_connector;
};

} // namespace tavrel
