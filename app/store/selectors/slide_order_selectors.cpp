/*
 * Collects pointers into the state's slide map, copying no slide, then sorts them by index; the
 * sort has to be stable to keep the map's order on ties.
 */
#include "app/store/selectors/slide_order_selectors.h"

#include "app/store/app_state.h"

#include <algorithm>
#include <cstddef>

namespace tavrel {

std::vector<const SlideModel *> selectSlidesInDeckOrder(const AppState &state)
{
    const SlideMap &map = state.slidesState->slides;
    std::vector<const SlideModel *> slides;
    slides.reserve(map.size());
    for (std::size_t i = 0; i < map.size(); ++i)
        slides.push_back(&map.valueAt(i));
    std::ranges::stable_sort(slides, {}, &SlideModel::index);
    return slides;
}

} // namespace tavrel
