// The picture view's private record: its work bitmaps and its random generator. The
// transition effects compose their frames in these bitmaps.
#pragma once

#include <boost/random/linear_congruential.hpp>

#include "platform/graphics/bitmap.h"

struct TVrkFXImageImpl {
    explicit TVrkFXImageImpl(unsigned seed) : Random(seed) {}

    platform::TBitmap CurrBitmap;          // the new rendering, target of an effect
    platform::TBitmap WorkBitmap;          // what the screen shows; painting copies from it
    platform::TBitmap PrevBitmap;          // the old picture, for the effects that need it
    platform::TBitmap StretchSourceBitmap; // one picture at its natural size, resampler input
    platform::TBitmap StretchTargetBitmap; // resampler output; only ever grows
    boost::minstd_rand Random;             // random placements and the per-view effects
};
