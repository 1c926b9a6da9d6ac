#pragma once

#include <QSizeF>

namespace tavrel {

struct AppState;

// The standard slide size, 1920 by 1080 slide units, turned by the show's orientation: 1080 by
// 1920 in both portrait orientations.
QSizeF selectActualSlideSize(const AppState &state);

} // namespace tavrel
