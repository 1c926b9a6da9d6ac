#pragma once

#include <QFuture>

namespace tavrel {

// Does on a background thread what the first slide drawn would otherwise do on the UI thread:
// registers the built-in fonts and fills the process-wide font lookups. Any later paint on any
// thread that needs them waits for it, never does it twice. Safe to start more than once.
QFuture<void> warmUpSlideRendering();

} // namespace tavrel
