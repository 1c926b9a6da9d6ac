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

// Adds (1) or removes (-1) a holder of serial resizing: while there is one, OpenCV resizes on
// the calling thread alone instead of its pool of a thread per core, for callers that keep every
// core busy themselves. Process-wide, as OpenCV's thread count is.
extern "C" void tavrel_resize_hold_serial(int change);

inline constexpr const char *kTavrelResizeSymbol = "tavrel_resize_rgba";
inline constexpr const char *kTavrelHoldSerialSymbol = "tavrel_resize_hold_serial";
using TavrelResizeFunction = decltype(&tavrel_resize_rgba);
using TavrelHoldSerialFunction = decltype(&tavrel_resize_hold_serial);
