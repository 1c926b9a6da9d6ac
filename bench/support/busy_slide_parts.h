#pragma once

#include "core/elements/layout_element_model.h"
#include "core/elements/multi_child_element_models.h"
#include "core/elements/text_element_models.h"
#include "tests/support/element_fixtures.h"

#include <QImage>

#include <functional>
#include <string>

namespace tavrel::bench {

// The tests' element builder: element(path, child, x, y, width, height).
using testing::element;

// A photo-like picture: smooth gradients with some texture, opaque as a decoded JPEG is.
QImage picture(int width, int height, int seed);

// Bold white text with a blurred dark shadow.
TextElementStyle shadowed(double fontSize, double blur);

// 8 headshots of tracks 12 to 19 in a row, then 6 outlined translucent squares and circles.
void addHeadshotsAndShapes(const std::function<void(LayoutElementModel)> &add);

// A wrapping container of 12 trios of tracks 0 to 11: photo, artist name and role name.
ContainerElementModel castTrios(bool italicRoles);

} // namespace tavrel::bench
