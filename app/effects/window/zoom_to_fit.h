#pragma once

#include "app/effects/async/async_action.h"

#include <QSizeF>

#include <cstdint>

namespace tavrel {

class Store;

// What the slide editor's fixed surroundings take from the window around its canvas, in screen
// units: three sets of margins (left, top, right, bottom) of 160, 72, 260, 24; 72, 56, 0, 0; and
// 24 on every side.
inline constexpr double kEditorChromeWidth = 160 + 260 + 72 + 0 + 24 + 24;
inline constexpr double kEditorChromeHeight = 72 + 24 + 56 + 0 + 24 + 24;
static_assert(kEditorChromeWidth == 540 && kEditorChromeHeight == 200);

// The scale at which the slide fits the window's room for the canvas: the smaller of the
// horizontal and vertical ratios, the horizontal one when they are equal or either is no number.
double calculateSlideFitRatio(const QSizeF &windowSize, const QSizeF &slideSize);

// The fit ratio in percent, rounded down (below 10 for a window too small to leave room; the
// editor's zoom is kept within 10 to 300 when it is set). A ratio that is no number gives 0.
std::int64_t calculateZoomToFitPercent(const QSizeF &windowSize, const QSizeF &slideSize);

// Sets the editor's zoom so that the show's slide fits a window of this size; dispatches nothing
// when the zoom is that already, or when the size is empty (a side of 0 or less: no window size
// known yet).
void setZoomPercent(Store &store, const QSizeF &windowSize);

// The window has settled at a size: records it (SetWindowSize) and fits the slide to it,
// whichever screen is shown.
AsyncAction settleWindowSize(QSizeF size);

} // namespace tavrel
