#include "app/effects/window/zoom_to_fit.h"

#include "app/store/app_state.h"
#include "app/store/editor/editor_actions.h"
#include "app/store/selectors/slide_size_selectors.h"
#include "app/store/store.h"
#include "app/store/window/window_actions.h"

#include <algorithm>
#include <cmath>

namespace tavrel {

namespace {

// The room left for the slide, over the slide's side; the percentage is taken from the same
// numbers so that an exact fit (2460 wide for 1920) stays exactly 100.
struct Ratio
{
    double room;
    double side;
    double value() const { return room / side; }
};

Ratio fitRatio(const QSizeF &windowSize, const QSizeF &slideSize)
{
    const Ratio horizontal{windowSize.width() - kEditorChromeWidth, slideSize.width()};
    const Ratio vertical{windowSize.height() - kEditorChromeHeight, slideSize.height()};
    // A NaN fails the comparison and gives the horizontal ratio.
    return vertical.value() < horizontal.value() ? vertical : horizontal;
}

bool isEmptySize(const QSizeF &size)
{
    return !(size.width() > 0 && size.height() > 0);
}

} // namespace

double calculateSlideFitRatio(const QSizeF &windowSize, const QSizeF &slideSize)
{
    return fitRatio(windowSize, slideSize).value();
}

std::int64_t calculateZoomToFitPercent(const QSizeF &windowSize, const QSizeF &slideSize)
{
    const Ratio ratio = fitRatio(windowSize, slideSize);
    const double percent = std::floor(100.0 * ratio.room / ratio.side);
    if (std::isnan(percent))
        return 0;
    // Kept far inside the integer range, so the conversion is defined for any input.
    constexpr double kLimit = 1e9;
    return static_cast<std::int64_t>(std::clamp(percent, -kLimit, kLimit));
}

void setZoomPercent(Store &store, const QSizeF &windowSize)
{
    if (isEmptySize(windowSize))
        return;
    const AppState &state = *store.state();
    const std::int64_t percent =
        calculateZoomToFitPercent(windowSize, selectActualSlideSize(state));
    if (percent != state.editorState->zoomPercent)
        store.dispatch(SetZoomPercent{.percent = percent, .stepped = false});
}

namespace {

// A coroutine of its own rather than a lambda: its parameters live in its frame.
Task<void> settle(Store &store, QSizeF size)
{
    store.dispatch(SetWindowSize{size});
    setZoomPercent(store, size);
    co_return;
}

} // namespace

AsyncAction settleWindowSize(QSizeF size)
{
    return AsyncAction{"settleWindowSize", [size](Store &store) { return settle(store, size); }};
}

} // namespace tavrel
