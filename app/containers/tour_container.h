/*
 * Declares the guided tour's container and the function that derives its view model from the
 * application state.
 */
#pragma once

#include "app/containers/connector.h"
#include "app/screens/tour/tour_manager_view_model.h"

#include <QWidget>

namespace tavrel {

class Store;
class TourManager;

TourManagerViewModel buildTourManagerViewModel(const AppState &state,
                                               Connector<TourManagerViewModel> &connector,
                                               const QWidget &page);

// The guided tour over the home page, bound to the store.
class TourManagerContainer final : public QWidget
{
    Q_OBJECT

public:
    TourManagerContainer(Store &store, QWidget *home, QWidget *parent = nullptr);
    ~TourManagerContainer() override;

    TourManager &manager() const { return *m_manager; }

private:
    // Declared before the connector, so it is set before the connector exists, and the connector
    // is destroyed before the base class deletes this child.
    TourManager *m_manager;
    Connector<TourManagerViewModel> m_connector;
};

} // namespace tavrel
