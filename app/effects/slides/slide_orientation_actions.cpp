/*
 * Changes the slide orientation, asking first when any slide holds elements, and brings the
 * elements within the new bounds. The slides are read twice: once to decide whether to ask, and
 * again after the answer, because the second set is the one that gets changed and dispatched. The
 * new slides and the orientation travel in one action, so the store receives them together.
 */
#include "app/effects/slides/slide_orientation_actions.h"

#include "app/services/slide_dialogs.h"
#include "app/store/app_state.h"
#include "app/store/common_actions.h"
#include "app/store/store.h"
#include "app/utils/element_builders.h"
#include "core/async/future_awaiter.h"
#include "core/slides/slide_size_model.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace tavrel {

namespace {

// True for a map without slides as well, since all_of holds for an empty range; such a show turns
// without a question.
bool isSafeToResizeSlides(const SlideMap &slides)
{
    return std::all_of(slides.begin(), slides.end(),
                       [](const auto &slide) { return slide.value->elements.empty(); });
}

// True when the change may go ahead; a dismissed dialog, or none to show, stops it.
Task<bool> confirmReorientation(Store &store, const SlideMap &slides)
{
    // With no elements there is nothing to move, so the answer is yes even when no dialog service
    // exists.
    if (isSafeToResizeSlides(slides))
        co_return true;
    std::optional<bool> answer;
    if (SlideDialogs *dialogs = store.services().slideDialogs) {
        QFuture<std::optional<bool>> closed = dialogs->showReorientateSlidesConfirmationDialog();
        answer = co_await awaited(std::move(closed));
    }
    co_return answer == true;
}

Task<void> reorientSlides(Store &store, ViewContext context, SlideOrientation orientation)
{
    if (orientation == store.state()->showState->slideOrientation)
        co_return;
    // A local copy, because confirmReorientation holds a reference to it for as long as the dialog
    // is open.
    const SlideMap slides = store.state()->slidesState->slides;
    Task<bool> asking = confirmReorientation(store, slides);
    const bool confirmed = co_await std::move(asking);
    // Comes before the answer is examined, so that a refusal returns the focus too. A request for
    // the present orientation has already left above and does not touch it.
    context.giveFocusBack();
    if (!confirmed)
        co_return;
    // What the store holds now: it may have changed while the dialog was up.
    SlideMap current = store.state()->slidesState->slides;
    if (!isSafeToResizeSlides(current)) {
        // Built from the requested orientation, as the store still holds the old one until the
        // dispatch below.
        const QSizeF size = SlideSizeModel::standard().orientated(orientation).toSize();
        SlideMap moved;
        moved.reserve(current.size());
        for (const auto &entry : current) {
            // Each slide is copied before its elements are replaced, which leaves the slides in
            // the store's state as they are.
            SlideModel slide = *entry.value;
            slide.elements = coerceElementsIntoBounds(slide.elements, size);
            moved.insert(entry.key, std::move(slide));
        }
        current = std::move(moved);
    }
    store.dispatch(UpdateSlideOrientation{std::move(current), orientation});
}

} // namespace

AsyncAction updateSlideOrientation(ViewContext context, SlideOrientation orientation)
{
    return AsyncAction{"updateSlideOrientation",
                       [context = std::move(context), orientation](Store &store) {
                           return reorientSlides(store, context, orientation);
                       }};
}

} // namespace tavrel
