#pragma once

#include <cstddef>

// The entry point of the resampling module (libtavrel_resample.so), which alone links OpenCV: the
// program loads it with the first picture it scales, so that starting the program does not load
// OpenCV and the numerical libraries it pulls in.
//
// Scales RGBA pixels of fromWidth by fromHeight into the prepared buffer of toWidth by toHeight
// with one of OpenCV's interpolations (0 nearest, 1 area, 2 linear, 3 cubic). Returns 0, or 1
// with the reason in error (cut to errorSize, always terminated).
extern "C" int tavrel_resize_rgba(const unsigned char *from, int fromWidth, int fromHeight,
                                  unsigned char *to, int toWidth, int toHeight, int interpolation,
                                  char *error, std::size_t errorSize);

inline constexpr const char *kTavrelResizeSymbol = "tavrel_resize_rgba";
using TavrelResizeFunction = decltype(&tavrel_resize_rgba);
