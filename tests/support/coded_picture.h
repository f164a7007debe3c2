// Pictures for the transition tests whose every pixel tells where it came from: red and green
// are the column and the row, blue marks the picture, old or new.
#pragma once

#include <algorithm>

#include <QImage>

#include "components/VrkFXImage.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/color.h"
#include "platform/graphics/picture.h"

constexpr int kOldBlue = 60;
constexpr int kNewBlue = 200;

inline QImage Coded(int w, int h, int blue)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, blue));
    return image;
}

// Pixel (x, y) of the old and of the new picture.
inline platform::TColor OldAt(int x, int y) { return platform::RGBColor(x % 256, y % 256, kOldBlue); }
inline platform::TColor NewAt(int x, int y) { return platform::RGBColor(x % 256, y % 256, kNewBlue); }

// Gives the view a coded picture of its own size, at least 1 x 1; with a transition effect set,
// the change runs it.
inline void ShowCoded(TVrkFXImage &view, int blue)
{
    view.Picture()->Bitmap().AssignImage(Coded(std::max(view.Width(), 1), std::max(view.Height(), 1), blue));
}
