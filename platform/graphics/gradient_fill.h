// The system's gradient fill: per-channel linear interpolation across a rectangle and
// Gouraud-shaded triangles, drawn through a canvas and inside its clip rectangle.
#pragma once

#include <cstdint>

#include "platform/graphics/canvas.h"

namespace platform {

// A corner with 16-bit channels (the colour byte shifted left by 8).
struct TTriVertex {
    int X = 0;
    int Y = 0;
    std::uint16_t Red = 0;
    std::uint16_t Green = 0;
    std::uint16_t Blue = 0;
};

TTriVertex MakeVertex(int x, int y, TColor color);

enum class TGradientFillMode : std::uint8_t { RectH, RectV };

// Fills the rectangle spanned by the two vertices: RectH from the first vertex's colour at its
// left edge to the second's at the right edge, RectV the same from top to bottom.
void GradientFillRect(TCanvas &canvas, const TTriVertex &a, const TTriVertex &b, TGradientFillMode mode);
// Fills the triangle with the colours of its corners interpolated across it.
void GradientFillTriangle(TCanvas &canvas, const TTriVertex &a, const TTriVertex &b, const TTriVertex &c);

} // namespace platform
