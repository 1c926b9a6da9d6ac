#pragma once

#include <QPainterPath>

namespace tavrel {

// The icons the renderer draws, from the Material icon font.
// The outlined refresh icon is the canvas's rotate handle.
enum class MaterialIcon { person, noPhotography, personOff, sentimentDissatisfied, refresh };

// The icon's outline in its unit square (0 to 1 on both axes); empty when the icon font is not
// installed, so nothing is drawn.
const QPainterPath &materialIconPath(MaterialIcon icon);

} // namespace tavrel
