/*
 * Turns the tour part of the application state into a view model and hands it to the TourManager
 * that TourManagerContainer owns. The connector's first callback builds the view model, its second
 * applies it. Button presses go back as dispatched actions, so the step shown changes only through
 * the store.
 */
#include "app/containers/tour_container.h"

#include "app/effects/tour/tour_navigation.h"
#include "app/screens/tour/tour_manager.h"
#include "app/store/tour/tour_steps.h"

#include <QPointer>
#include <QVBoxLayout>

namespace tavrel {

TourManagerViewModel buildTourManagerViewModel(const AppState &state,
                                               Connector<TourManagerViewModel> &connector,
                                               const QWidget &page)
{
    const TourState &tour = *state.tourState;
    TourManagerViewModel viewModel;
    viewModel.currentStep = tour.currentStep;
    viewModel.currentStepIndex = tour.currentStepIndex;
    viewModel.isTouring = tour.isTouring;
    // The last step still gets onNext; only this flag tells the view that it is the last.
    viewModel.isLastStep = tour.currentStepIndex == kLastTourStep;
    // The index and the page's size are read when the button is pressed.
    const QPointer<const QWidget> view(&page);
    // The connector is captured by reference and must outlive the view model's callbacks; the page
    // may go first, which gives an invalid size. From index 2, goBy(1) asks for step 3 and
    // goBy(-1) for step 1.
    const auto goBy = [&connector, view](std::int64_t steps) {
        const QSizeF size = view ? QSizeF(view->size()) : QSizeF();
        const std::int64_t index = connector.store().state()->tourState->currentStepIndex;
        connector.dispatch(goToTourStep(size, index + steps));
    };
    viewModel.onNext = [goBy] { goBy(1); };
    // On the first step onPrevious stays empty.
    if (tour.currentStepIndex > kFirstTourStep)
        viewModel.onPrevious = [goBy] { goBy(-1); };
    viewModel.onDismiss = connector.dispatcher([] { return dismissTour(); });
    return viewModel;
}

TourManagerContainer::TourManagerContainer(Store &store, QWidget *home, QWidget *parent)
    : QWidget(parent), m_manager(new TourManager(home, this)),
      m_connector(
          store, "TourManagerContainer",
          [this](const AppState &state) {
              return buildTourManagerViewModel(state, m_connector, *m_manager);
          },
          [this](const TourManagerViewModel &viewModel) { m_manager->apply(viewModel); })
{
    setObjectName(QStringLiteral("tourContainer"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_manager);
    // Comes last because the build callback uses both m_manager and m_connector.
    m_connector.refresh();
}

TourManagerContainer::~TourManagerContainer() = default;

} // namespace tavrel
