// Drawing on a TBitmap with the rules of the original platform: rectangles exclude their right
// and bottom edges, lines leave out their end point, block transfers take any ternary raster
// operation, and the brush may be an 8 by 8 pattern tiled from the bitmap's origin.
#pragma once

#include <span>

#include <QPoint>
#include <QString>

#include "platform/graphics/brush.h"
#include "platform/graphics/font.h"
#include "platform/graphics/pen.h"
#include "platform/graphics/raster_op.h"
#include "platform/graphics/rect.h"

class QPainter;

namespace platform {

class TBitmap;
class TGraphic;

enum class TFillStyle : std::uint8_t {
    fsBorder,  // fill the area bounded by the given colour
    fsSurface, // fill the area of the given colour
};

// Flags of DrawText.
enum TTextFlags : unsigned {
    DT_LEFT = 0x0,
    DT_CENTER = 0x1,
    DT_RIGHT = 0x2,
    DT_VCENTER = 0x4,
    DT_BOTTOM = 0x8,
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
    DT_EXPANDTABS = 0x40,
    DT_NOCLIP = 0x100,
    DT_CALCRECT = 0x400,
    DT_NOPREFIX = 0x800,
};

class TCanvas {
public:
    // The canvas draws on bitmap, which owns it.
    explicit TCanvas(TBitmap &bitmap);

    TPen Pen;
    TBrush Brush;
    TFont Font;
    TCopyMode CopyMode = SRCCOPY;

    // Every drawing operation stays inside the clip rectangle; by default the whole bitmap.
    TRect ClipRect() const;
    TBitmap &Bitmap() const { return bitmap_; }
    void SetClipRect(const TRect &rect);
    void ResetClip();

    // Fills with the brush (nothing with a clear brush).
    void FillRect(const TRect &rect);
    // A block transfer with the brush as pattern and no source.
    void PatBlt(const TRect &rect, TCopyMode rop);
    // Shapes: filled with the brush, outlined with the pen.
    void Rectangle(const TRect &rect);
    void Ellipse(const TRect &rect);
    void Polygon(std::span<const QPoint> points);
    // The part of the ellipse in bounds from the ray through start counter-clockwise to the ray
    // through end; equal rays give the whole ellipse.
    void Pie(const TRect &bounds, QPoint start, QPoint end);

    // Lines with the pen; each leaves out its end point.
    void MoveTo(int x, int y) { penPos_ = QPoint(x, y); }
    void LineTo(int x, int y);
    QPoint PenPos() const { return penPos_; }
    void Polyline(std::span<const QPoint> points);

    // -1 outside the bitmap.
    TColor Pixel(int x, int y) const;
    void SetPixel(int x, int y, TColor color);
    void FloodFill(int x, int y, TColor color, TFillStyle style);

    // Text at (x, y) as its top-left corner, on the brush colour unless the brush is clear.
    void TextOut(int x, int y, const QString &text);
    int TextWidth(const QString &text) const;
    int TextHeight(const QString &text) const;
    // Text in rect with DT_ flags; with DT_CALCRECT it only measures and moves rect's right and
    // bottom edges. Returns the height of the text.
    int DrawText(TRect &rect, const QString &text, unsigned flags);

    // The graphic at its natural size, with CopyMode.
    void Draw(int x, int y, const TGraphic &graphic);
    // The graphic scaled into rect (nearest pixel); a rect given right to left or bottom to top
    // mirrors the picture.
    void StretchDraw(const TRect &rect, const TGraphic &graphic);
    // source's sourceRect into dest, scaled when the sizes differ, with CopyMode. Rectangles
    // have their edges in order: one with its right left of its left (or bottom above its top)
    // copies nothing.
    void CopyRect(const TRect &dest, const TBitmap &source, const TRect &sourceRect);
    // The block transfer behind the three above. Rectangles may be mirrored; pixels whose source
    // lies outside the source bitmap are left alone. The source may be this canvas's own bitmap,
    // overlapping rectangles included.
    void StretchBlt(const TRect &dest, const TBitmap &source, const TRect &sourceRect, TCopyMode rop);

private:
    void FillSolid(const TRect &rect, TColor color);
    void PlotLine(QPoint from, QPoint to, bool withEnd);
    void BeginPainter(QPainter &painter);
    bool HasPen() const;
    bool HasBrush() const;

    TBitmap &bitmap_;
    QPoint penPos_;
    bool clipped_ = false;
    TRect clip_;
};

} // namespace platform
