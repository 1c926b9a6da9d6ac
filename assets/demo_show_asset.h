#pragma once

#include <QByteArray>

namespace tavrel {

// The demonstration show among the program's resources.
inline constexpr const char *kDemoShowAsset = ":/assets/demo_shows/demo_show.tavrel";

// Its bytes; empty when the resource cannot be read.
QByteArray demoShowBytes();

} // namespace tavrel
