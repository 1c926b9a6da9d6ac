/*
 * Works out the size slides are laid out in from the show's orientation and nothing else.
 */
#include "app/store/selectors/slide_size_selectors.h"

#include "app/store/app_state.h"
#include "core/slides/slide_size_model.h"

namespace tavrel {

QSizeF selectActualSlideSize(const AppState &state)
{
    return SlideSizeModel::standard().orientated(state.showState->slideOrientation).toSize();
}

} // namespace tavrel
