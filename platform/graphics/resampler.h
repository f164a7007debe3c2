// A separable resampler with seven filters, the stand-in for a filtered stretch of a bitmap.
#pragma once

#include <cstdint>

#include "platform/graphics/bitmap.h"

namespace platform {

enum class TResampleFilter : std::uint8_t { Box, Triangle, Hermite, Bell, Spline, Lanczos3, Mitchell };

// The filter's own support, used when the radius is 0: box 0.5, triangle 1, Hermite 1,
// bell 1.5, spline 2, Lanczos 3, Mitchell 2.
double DefaultFilterRadius(TResampleFilter filter);

// Resamples the whole of source to newWidth by newHeight pixels and puts the result at (0, 0)
// of target, which grows when it is smaller (it never shrinks). A 16-bit source is turned into
// 24-bit first; target takes the source's format. Throws std::invalid_argument for an empty
// source, a size below 1 or a negative radius. The work is shared out to Qt's global thread
// pool and the call waits for it, so it must not be made from a task of that pool.
void Stretch(int newWidth, int newHeight, TResampleFilter filter, double radius, TBitmap &source,
             TBitmap &target);

} // namespace platform
