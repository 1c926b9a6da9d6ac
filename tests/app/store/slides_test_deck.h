#pragma once

#include "app/store/slides/slides_state.h"
#include "app/utils/element_ops_test_support.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tavrel::testing {

// The deck the slides reducer's tests edit; the log middleware's test reads it too.

inline SlideModel slide(const std::string &uid, std::int64_t index, ElementMap elements = {})
{
    SlideModel s;
    s.uid = uid;
    s.index = index;
    s.name = "Slide " + uid;
    s.elements = std::move(elements);
    return s;
}

// t, the group g (g/a and the group g/h holding g/h/x and g/h/y), the container c and the rotated
// shape r; g on the slide at (100, 100), 100 x 110.
inline ElementMap editedElements()
{
    using namespace ops_testing;
    return mapOf({
        box("t", 0, 0, 100, 50, TextElementModel{"Hello", {}}),
        group("g", 100, 100,
              {box("g/a", 0, 0, 50, 50),
               group("g/h", 50, 50, {box("g/h/x", 0, 0, 20, 20), box("g/h/y", 30, 40, 20, 20)})}),
        container("c", 500, 0, 400, 300, {box("c/i1", 0, 0, 300, 100), box("c/i2", 0, 0, 300, 100)},
                  Axis::vertical),
        box("r", 700, 500, 400, 200, ShapeElementModel{}, 0.5),
    });
}

// Five slides, index 0 to 4; "s1" holds the element tree being edited.
inline SlidesStatePtr deck()
{
    auto state = std::make_shared<SlidesState>();
    for (int i = 0; i < 5; ++i) {
        const std::string uid = "s" + std::to_string(i);
        state->slides.insert(uid, slide(uid, i, i == 1 ? editedElements() : ElementMap{}));
    }
    return state;
}

inline const ElementMap &elementsOf(const SlidesStatePtr &state, const std::string &uid = "s1")
{
    return state->slides.at(uid).elements;
}

} // namespace tavrel::testing
