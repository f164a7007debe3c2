// The 48 mask bitmaps of the pattern transitions, "BRUSH0" to "HOLES7": 8 by 8 pixels in black
// and white, compiled into the program as its own resources.
#pragma once

#include <string_view>

#include "platform/graphics/bitmap.h"

// Loads the mask called name (a mask name and a digit 0 to 7, e.g. "BRUSH3") into bitmap:
// 8 x 8 pixels, white where the mask's bit is set, black elsewhere. Throws
// std::invalid_argument for a name the program has no mask for.
void LoadMaskBitmap(platform::TBitmap &bitmap, std::string_view name);
