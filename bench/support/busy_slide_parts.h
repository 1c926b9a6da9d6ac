#pragma once

#include "core/elements/layout_element_model.h"
#include "core/elements/multi_child_element_models.h"
#include "core/elements/text_element_models.h"

#include <QImage>

#include <string>

namespace tavrel::bench {

// A photo-like picture: smooth gradients with some texture, opaque as a decoded JPEG is.
QImage picture(int width, int height, int seed);

// An element at path (its uid) placed at x, y in the slide's pixels.
LayoutElementModel element(const std::string &path, LayoutElementChild child, double x, double y,
                           double width, double height);

// Bold white text with a blurred dark shadow.
TextElementStyle shadowed(double fontSize, double blur);

// A wrapping container of 12 trios of tracks 0 to 11: photo, artist name and role name.
ContainerElementModel castTrios(bool italicRoles);

} // namespace tavrel::bench
