/*
 * Writes interpolated colours straight into the canvas bitmap's image, limited to the canvas clip
 * rectangle and not using pen, brush or CopyMode. MakeVertex scales each 8-bit channel to 16 bits;
 * GradientFillRect blends two vertices along one axis of the rectangle they span, and
 * GradientFillTriangle blends three over a triangle by barycentric weights. Both fills reduce the
 * 16-bit results back to 8 bits per channel.
 */
#include "platform/graphics/gradient_fill.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/pixel_access.h"

namespace platform {

TTriVertex MakeVertex(int x, int y, TColor color)
{
    const TColor rgb = ColorToRGB(color);
    // Each channel moves to the high byte, so 0xFF becomes 0xFF00; system colours are resolved
    // first.
    return {x, y, static_cast<std::uint16_t>(RedOf(rgb) << 8), static_cast<std::uint16_t>(GreenOf(rgb) << 8),
            static_cast<std::uint16_t>(BlueOf(rgb) << 8)};
}

namespace {

int Lerp16(int from, int to, long long num, long long den)
{
    // The product is formed in long long before dividing and truncates toward zero: from 0 to
    // 0xFF00 at 1 of 4 gives 0x3FC0.
    return static_cast<int>(from + (to - from) * num / den);
}

} // namespace

void GradientFillRect(TCanvas &canvas, const TTriVertex &a, const TTriVertex &b, TGradientFillMode mode)
{
    QImage &image = canvas.Bitmap().MutableImage();
    const TRect area = Rect(std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y));
    const TRect r = Intersect(area, canvas.ClipRect());
    if (image.isNull() || r.IsEmpty())
        return;
    const bool horizontal = mode == TGradientFillMode::RectH;
    // first is the vertex on the left (or top) edge, whatever order the corners were passed in.
    const TTriVertex &first = (horizontal ? a.X <= b.X : a.Y <= b.Y) ? a : b;
    const TTriVertex &last = &first == &a ? b : a;
    // Offsets are measured from area, not the clipped r, so clipping does not shift the gradient;
    // k runs from 0 to span - 1.
    const long long span = horizontal ? area.Width() : area.Height();
    const QImage::Format format = image.format();
    // The colour of one column (or row) at offset k from the start edge.
    const auto rawAt = [&](long long k) {
        return pixels::FromRgb(format, Lerp16(first.Red, last.Red, k, span) >> 8,
                               Lerp16(first.Green, last.Green, k, span) >> 8,
                               Lerp16(first.Blue, last.Blue, k, span) >> 8);
    };
    // Each column (or row) has one colour: the first row is computed and the others copy it.
    const int bytesPerPixel = image.depth() / 8;
    uchar *top = image.scanLine(r.Top);
    for (int x = r.Left; x < r.Right; ++x)
        pixels::Write(top, x, format, horizontal ? rawAt(x - area.Left) : rawAt(r.Top - area.Top));
    const std::size_t offset = static_cast<std::size_t>(r.Left) * bytesPerPixel;
    const std::size_t length = static_cast<std::size_t>(r.Width()) * bytesPerPixel;
    for (int y = r.Top + 1; y < r.Bottom; ++y) {
        uchar *line = image.scanLine(y);
        if (horizontal) {
            std::memcpy(line + offset, top + offset, length);
        } else {
            const std::uint32_t raw = rawAt(y - area.Top);
            for (int x = r.Left; x < r.Right; ++x)
                pixels::Write(line, x, format, raw);
        }
    }
}

void GradientFillTriangle(TCanvas &canvas, const TTriVertex &a, const TTriVertex &b, const TTriVertex &c)
{
    QImage &image = canvas.Bitmap().MutableImage();
    if (image.isNull())
        return;
    const double area =
        static_cast<double>(b.X - a.X) * (c.Y - a.Y) - static_cast<double>(c.X - a.X) * (b.Y - a.Y);
    // Collinear vertices give zero area and draw nothing.
    if (area == 0.0)
        return;
    // Max X and Y act as exclusive edges; pixels there have centres beyond every vertex, so none
    // inside is lost.
    const TRect bounds = Rect(std::min({a.X, b.X, c.X}), std::min({a.Y, b.Y, c.Y}), std::max({a.X, b.X, c.X}),
                              std::max({a.Y, b.Y, c.Y}));
    const TRect r = Intersect(bounds, canvas.ClipRect());
    if (r.IsEmpty())
        return;
    const QImage::Format format = image.format();
    const auto edge = [](const TTriVertex &p, const TTriVertex &q, double x, double y) {
        return (q.X - p.X) * (y - p.Y) - (q.Y - p.Y) * (x - p.X);
    };
    // Pixels whose centre lies inside the triangle or on its edge; the barycentric weights
    // interpolate each 16-bit channel.
    for (int y = r.Top; y < r.Bottom; ++y) {
        uchar *line = image.scanLine(y);
        const double cy = y + 0.5;
        for (int x = r.Left; x < r.Right; ++x) {
            const double cx = x + 0.5;
            // Dividing by the signed area makes the weights non-negative inside for either winding
            // order; they sum to 1 and each is 1 at its own vertex.
            const double wa = edge(b, c, cx, cy) / area, wb = edge(c, a, cx, cy) / area,
                         wc = edge(a, b, cx, cy) / area;
            // Only negative weights are rejected, so centres exactly on an edge are filled.
            if (wa < 0.0 || wb < 0.0 || wc < 0.0)
                continue;
            const auto channel = [&](int va, int vb, int vc) {
                // At the centroid, with red 0xFF00, 0 and 0, the sum is 0x5500 and the channel
                // 0x55.
                return std::clamp(static_cast<int>(wa * va + wb * vb + wc * vc), 0, 0xFFFF) >> 8;
            };
            pixels::Write(line, x, format,
                          pixels::FromRgb(format, channel(a.Red, b.Red, c.Red),
                                          channel(a.Green, b.Green, c.Green),
                                          channel(a.Blue, b.Blue, c.Blue)));
        }
    }
}

} // namespace platform
