#pragma once

#include "core/rendering/layout_block.h"

namespace tavrel::bench {

// The canvas benchmarks' slide: 100 elements (20 turned photos, 40 texts, 40 shapes) scattered
// over 1920 by 1080 units, the same on every run.
LayoutBlockMap canvasBenchSlide();

// The block the drags move: a photo in the middle of the stack, so blocks lie both below and
// above it.
ElementRef canvasBenchDraggedBlock();

} // namespace tavrel::bench
