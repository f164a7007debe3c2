/*
 * Draws on a TBitmap's QImage in the way of a raster device context. Rectangle fills, single-width
 * lines, pixels, flood fills and block transfers write raw pixels through pixels::Read,
 * pixels::Write and TRasterOp. Ellipses, polygon fills, pies, thick lines and text go through a
 * QPainter set up by BeginPainter. Every operation is limited to ClipRect: the bitmap's bounds,
 * intersected with the clip when one is set. Block transfers pair each destination pixel with its
 * nearest source pixel. They then take one of three paths: a memcpy or raw move per row, a
 * RowBlitter that applies the operation to whole rows, or a per-pixel loop. Brush patterns are
 * tiled from the bitmap's origin through PatternSource.
 */
#include "platform/graphics/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas_text.h"
#include "platform/graphics/pixel_access.h"

namespace platform {

namespace {

// One axis of a block transfer: pixel k of n lies at start + k, or start - k when the axis is
// given backwards ((W - 1, -1) covers W - 1 down to 0).
struct Axis {
    int start;
    // The end is exclusive. Axis(2, 5) gives pixels 2, 3 and 4; Axis(4, 1) gives 4, 3 and 2.
    int count;
    int step;
    explicit Axis(int from, int to)
        : start(from), count(from <= to ? to - from : from - to), step(from <= to ? 1 : -1)
    {}
    int At(int k) const { return start + step * k; }
};

// The pattern the brush lays over a block transfer, in the destination's raw format.
class PatternSource {
public:
    // Every pattern pixel is converted once into the destination's raw format, so a lookup during
    // a fill needs no conversion. Without a pattern bitmap, the table holds the one brush colour.
    PatternSource(const TBrush &brush, QImage::Format format)
    {
        if (brush.Bitmap && !brush.Bitmap->Image().isNull()) {
            const QImage &pattern = brush.Bitmap->Image();
            width_ = pattern.width();
            height_ = pattern.height();
            for (int y = 0; y < height_; ++y)
                for (int x = 0; x < width_; ++x)
                    raw_.push_back(
                        pixels::Convert(pattern.format(), format,
                                        pixels::Read(pattern.constScanLine(y), x, pattern.format())));
        } else {
            raw_.push_back(pixels::FromColor(format, brush.Color));
        }
    }
    // Tiled from the destination's origin; x and y are never negative.
    std::uint32_t At(int x, int y) const
    {
        // Row-major index that wraps on both axes. For example, an 8 by 8 pattern read at (10, 3)
        // gives entry 3 * 8 + 2 = 26. With the default 1 by 1 size, every position reads the
        // single colour.
        return raw_[static_cast<std::size_t>((y % height_) * width_ + x % width_)];
    }
    int Height() const { return height_; }

private:
    int width_ = 1;
    int height_ = 1;
    std::vector<std::uint32_t> raw_;
};

// Runs a raster operation along rows of consecutive pixels [x, x + count) in one of the three
// bitmap formats, word by word through TRasterOp::ApplyRow, with the brush's pattern laid out
// once per pattern row.
class RowBlitter {
public:
    // Pattern rows are built only when the operation reads the pattern. Each row holds count
    // pixels starting at destination column x, already tiled, so Run picks a row by y alone.
    RowBlitter(const TRasterOp &op, const TBrush &brush, QImage::Format format, int x, int count)
        : op_(op), format_(format), x_(x), count_(count)
    {
        if (!op.UsesPattern())
            return;
        const PatternSource pattern(brush, format);
        const int bytes = BytesPerPixel(format);
        rows_.resize(static_cast<std::size_t>(pattern.Height()));
        for (int y = 0; y < pattern.Height(); ++y) {
            std::vector<std::uint8_t> &row = rows_[static_cast<std::size_t>(y)];
            // Whole 32-bit words at the end, so that every format reads its words from the buffer.
            row.resize(static_cast<std::size_t>(count) * bytes + 4);
            for (int k = 0; k < count; ++k)
                pixels::Write(row.data(), k, format, pattern.At(x + k, y));
        }
    }
    static bool Handles(QImage::Format format)
    {
        return format == QImage::Format_RGB16 || format == QImage::Format_RGB888
               || format == QImage::Format_RGB32;
    }
    // dest and source are whole scan lines; source starts its run at sourceX.
    void Run(uchar *dest, const uchar *source, int sourceX, int y) const
    {
        // The row is chosen by destination y modulo the pattern height; it is null when the
        // operation ignores the pattern.
        const std::uint8_t *p =
            rows_.empty() ? nullptr : rows_[static_cast<std::size_t>(y) % rows_.size()].data();
        const int bytes = BytesPerPixel(format_);
        uchar *d = dest + static_cast<std::size_t>(x_) * bytes;
        // Null for pattern-only operations, which pass no source scan line.
        const uchar *s = source ? source + static_cast<std::size_t>(sourceX) * bytes : nullptr;
        const auto n = static_cast<std::size_t>(count_);
        switch (format_) {
        case QImage::Format_RGB16:
            // RGB16 runs as 16-bit words, n of them. RGB32 passes 0x00FFFFFF and 0xFF000000: its
            // low three bytes carry colour, and Qt keeps its top byte at 0xFF.
            op_.ApplyRow<std::uint16_t>(reinterpret_cast<std::uint16_t *>(d),
                                        reinterpret_cast<const std::uint16_t *>(s),
                                        reinterpret_cast<const std::uint16_t *>(p), n, 0xFFFF, 0);
            break;
        case QImage::Format_RGB888:
            // RGB888 runs byte by byte, so n pixels are 3 * n units.
            op_.ApplyRow<std::uint8_t>(d, s, p, 3 * n, 0xFF, 0);
            break;
        default:
            op_.ApplyRow<std::uint32_t>(
                reinterpret_cast<std::uint32_t *>(d), reinterpret_cast<const std::uint32_t *>(s),
                reinterpret_cast<const std::uint32_t *>(p), n, 0x00FFFFFFu, 0xFF000000u);
            break;
        }
    }

private:
    static int BytesPerPixel(QImage::Format format)
    {
        return format == QImage::Format_RGB16 ? 2 : format == QImage::Format_RGB888 ? 3 : 4;
    }

    // A reference: the operation must outlive the blitter. Every caller here keeps both as locals
    // of the same call.
    const TRasterOp &op_;
    QImage::Format format_;
    int x_;
    int count_;
    std::vector<std::vector<std::uint8_t>> rows_;
};

} // namespace

// Holds a reference to the bitmap and writes straight into its image, so the bitmap must outlive
// the canvas.
TCanvas::TCanvas(TBitmap &bitmap) : bitmap_(bitmap) {}

TRect TCanvas::ClipRect() const
{
    const TRect all = Rect(0, 0, bitmap_.Width(), bitmap_.Height());
    // The clip is stored as given and intersected with the bitmap's bounds on every read, so a
    // clip set before a resize follows the new size.
    return clipped_ ? Intersect(all, clip_) : all;
}

void TCanvas::SetClipRect(const TRect &rect)
{
    clipped_ = true;
    clip_ = rect;
}

// Only switches the clip off; clip_ keeps its last value.
void TCanvas::ResetClip() { clipped_ = false; }

bool TCanvas::HasPen() const { return Pen.Style != TPenStyle::psClear; }
bool TCanvas::HasBrush() const { return Brush.Style != TBrushStyle::bsClear; }

void TCanvas::FillRect(const TRect &rect)
{
    // A clear brush fills nothing; otherwise the brush is copied into the rectangle with PATCOPY.
    if (HasBrush())
        PatBlt(rect, PATCOPY);
}

void TCanvas::PatBlt(const TRect &rect, TCopyMode rop)
{
    QImage &image = bitmap_.MutableImage();
    const TRect r = Intersect(rect, ClipRect());
    if (image.isNull() || r.IsEmpty())
        return;
    const QImage::Format format = image.format();
    const TRasterOp op(rop);
    // Operations that read no source, in one of the three bitmap formats, run row by row through
    // RowBlitter. Other formats take the per-pixel loop below.
    if (!op.UsesSource() && RowBlitter::Handles(format)) {
        const RowBlitter rows(op, Brush, format, r.Left, r.Width());
        for (int y = r.Top; y < r.Bottom; ++y)
            rows.Run(image.scanLine(y), nullptr, 0, y);
        return;
    }
    const PatternSource pattern(Brush, format);
    const std::uint32_t mask = pixels::RawMask(format);
    for (int y = r.Top; y < r.Bottom; ++y) {
        uchar *line = image.scanLine(y);
        for (int x = r.Left; x < r.Right; ++x) {
            const std::uint32_t d = op.UsesDest() ? pixels::Read(line, x, format) : 0;
            // The mask cuts the operation's result down to the bits the format stores.
            pixels::Write(line, x, format, op.Apply(pattern.At(x, y), 0, d) & mask);
        }
    }
}

void TCanvas::FillSolid(const TRect &rect, TColor color)
{
    QImage &image = bitmap_.MutableImage();
    const TRect r = Intersect(rect, ClipRect());
    if (image.isNull() || r.IsEmpty())
        return;
    // The colour is converted once and written raw, with no raster operation and no pattern.
    const std::uint32_t raw = pixels::FromColor(image.format(), color);
    for (int y = r.Top; y < r.Bottom; ++y) {
        uchar *line = image.scanLine(y);
        for (int x = r.Left; x < r.Right; ++x)
            pixels::Write(line, x, image.format(), raw);
    }
}

void TCanvas::Rectangle(const TRect &rect)
{
    if (HasBrush())
        FillRect(rect);
    if (!HasPen())
        return;
    // Pen widths below 1 draw as 1.
    const int w = std::max(1, Pen.Width);
    TRect outer = rect;
    if (Pen.Style == TPenStyle::psSolid && w > 1) {
        // A centred pen reaches half its width beyond the rectangle.
        outer =
            Rect(rect.Left - (w - 1) / 2, rect.Top - (w - 1) / 2, rect.Right + w / 2, rect.Bottom + w / 2);
    }
    const TColor c = Pen.Color;
    // Four bands of pen width along the edges. The min and max keep each band inside outer when
    // the rectangle is thinner than the pen.
    FillSolid(Rect(outer.Left, outer.Top, outer.Right, std::min(outer.Bottom, outer.Top + w)), c);
    FillSolid(Rect(outer.Left, std::max(outer.Top, outer.Bottom - w), outer.Right, outer.Bottom), c);
    FillSolid(Rect(outer.Left, outer.Top, std::min(outer.Right, outer.Left + w), outer.Bottom), c);
    FillSolid(Rect(std::max(outer.Left, outer.Right - w), outer.Top, outer.Right, outer.Bottom), c);
}

void TCanvas::BeginPainter(QPainter &painter)
{
    // Antialiasing is off so edges land on whole pixels, like the raw-pixel paths. Pen and brush
    // start empty so each caller sets only what it draws.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    const TRect clip = ClipRect();
    painter.setClipRect(QRect(clip.Left, clip.Top, clip.Width(), clip.Height()));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::NoBrush);
}

namespace {

QPolygonF ToPolygon(std::span<const QPoint> points)
{
    QPolygonF polygon;
    for (const QPoint &p : points)
        polygon << QPointF(p);
    return polygon;
}

} // namespace

void TCanvas::Ellipse(const TRect &rect)
{
    QImage &image = bitmap_.MutableImage();
    if (image.isNull())
        return;
    QPainter painter(&image);
    BeginPainter(painter);
    const QRectF outer(rect.Left, rect.Top, rect.Width(), rect.Height());
    if (HasBrush()) {
        painter.setBrush(ToQBrush(Brush));
        painter.drawEllipse(outer);
    }
    if (HasPen()) {
        const double w = std::max(1, Pen.Width);
        // The pen is drawn as a ring: the odd-even rule fills only the band between the outer
        // ellipse and one shrunk by w on every side. For example, a 10-wide ellipse with w = 1
        // keeps an 8-wide hole. An ellipse no wider or taller than 2w has no hole and is filled
        // whole in the pen colour.
        QPainterPath ring;
        ring.setFillRule(Qt::OddEvenFill);
        ring.addEllipse(outer);
        if (outer.width() > 2 * w && outer.height() > 2 * w)
            ring.addEllipse(outer.adjusted(w, w, -w, -w));
        painter.fillPath(ring, ToQColor(Pen.Color));
    }
}

void TCanvas::Polygon(std::span<const QPoint> points)
{
    QImage &image = bitmap_.MutableImage();
    if (image.isNull() || points.empty())
        return;
    if (HasBrush()) {
        // The painter ends with this block, before the outline is drawn, since PlotLine may open
        // its own painter on the same image.
        QPainter painter(&image);
        BeginPainter(painter);
        painter.setBrush(ToQBrush(Brush));
        painter.drawPolygon(ToPolygon(points));
    }
    if (HasPen()) {
        // Each edge is drawn with its end point, and the last edge closes back to the first point.
        // A single point draws one pixel with a one-pixel pen.
        for (std::size_t i = 0; i < points.size(); ++i)
            PlotLine(points[i], points[(i + 1) % points.size()], true);
    }
}

void TCanvas::Pie(const TRect &bounds, QPoint start, QPoint end)
{
    QImage &image = bitmap_.MutableImage();
    if (image.isNull())
        return;
    const QRectF box(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    const QPointF centre = box.center();
    // Qt counts angles counter-clockwise on the screen, as the pie does.
    const auto angleOf = [&](QPoint p) {
        // y is flipped because screen y grows downward. For example, a point straight above the
        // centre gives 90 degrees.
        return std::atan2(centre.y() - p.y(), p.x() - centre.x()) * 180.0 / std::numbers::pi;
    };
    const double from = angleOf(start);
    // Sweep counter-clockwise from start to end, folded into [0, 360); adding 720 keeps fmod's
    // argument positive. For example, from 90 to 0 gives fmod(630, 360) = 270. Equal angles give
    // 0, which becomes a full circle.
    double sweep = std::fmod(angleOf(end) - from + 720.0, 360.0);
    if (sweep <= 0.0)
        sweep = 360.0;
    // A wedge: from the centre, along the arc, and closed back to the centre.
    QPainterPath path;
    path.moveTo(centre);
    path.arcTo(box, from, sweep);
    path.closeSubpath();
    QPainter painter(&image);
    BeginPainter(painter);
    if (HasBrush())
        painter.fillPath(path, ToQBrush(Brush));
    if (HasPen()) {
        QPen pen(ToQColor(Pen.Color));
        pen.setWidth(std::max(1, Pen.Width));
        painter.strokePath(path, pen);
    }
}

void TCanvas::LineTo(int x, int y)
{
    // The end pixel is left undrawn; the pen position moves there, so the next segment starts on
    // it.
    PlotLine(penPos_, QPoint(x, y), false);
    penPos_ = QPoint(x, y);
}

void TCanvas::Polyline(std::span<const QPoint> points)
{
    if (points.empty())
        return;
    // Moves the pen to the first point. After the loop it stands on the last point, whose pixel
    // stays undrawn.
    MoveTo(points[0].x(), points[0].y());
    for (std::size_t i = 1; i < points.size(); ++i)
        LineTo(points[i].x(), points[i].y());
}

void TCanvas::PlotLine(QPoint from, QPoint to, bool withEnd)
{
    if (!HasPen())
        return;
    QImage &image = bitmap_.MutableImage();
    if (image.isNull())
        return;
    // Thick lines go through QPainter with flat caps, so they stop at their end points; withEnd
    // plays no part here.
    if (Pen.Width > 1) {
        QPainter painter(&image);
        BeginPainter(painter);
        QPen pen(ToQColor(Pen.Color));
        pen.setWidth(Pen.Width);
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.drawLine(from, to);
        return;
    }
    const TRect clip = ClipRect();
    const std::uint32_t raw = pixels::FromColor(image.format(), Pen.Color);
    // Pixels outside the clip are skipped one by one, so a line may run off the bitmap.
    const auto plot = [&](int x, int y) {
        if (x >= clip.Left && x < clip.Right && y >= clip.Top && y < clip.Bottom)
            pixels::Write(image.scanLine(y), x, image.format(), raw);
    };
    // Bresenham; the end point is drawn only for closed outlines.
    int x = from.x(), y = from.y();
    const int dx = std::abs(to.x() - x), dy = -std::abs(to.y() - y);
    const int sx = x < to.x() ? 1 : -1, sy = y < to.y() ? 1 : -1;
    // For example, (0, 0) to (3, 1): dx = 3, dy = -1, err = 2. This plots (0, 0), (1, 0) and (2,
    // 1), then stops on (3, 1), which is plotted only with withEnd.
    int err = dx + dy;
    while (x != to.x() || y != to.y()) {
        plot(x, y);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    if (withEnd)
        plot(x, y);
}

TColor TCanvas::Pixel(int x, int y) const
{
    const QImage &image = bitmap_.Image();
    // -1 for an empty bitmap or a position outside it; the clip is not consulted.
    if (image.isNull() || x < 0 || y < 0 || x >= image.width() || y >= image.height())
        return -1;
    return pixels::ToColor(image.format(), pixels::Read(image.constScanLine(y), x, image.format()));
}

// Goes through FillSolid, so the pixel is clipped like any fill.
void TCanvas::SetPixel(int x, int y, TColor color) { FillSolid(Bounds(x, y, 1, 1), color); }

void TCanvas::FloodFill(int x, int y, TColor color, TFillStyle style)
{
    QImage &image = bitmap_.MutableImage();
    const TRect clip = ClipRect();
    // Nothing happens for an empty bitmap, a clear brush, or a seed outside the clip.
    if (image.isNull() || !HasBrush() || x < clip.Left || y < clip.Top || x >= clip.Right || y >= clip.Bottom)
        return;
    const QImage::Format format = image.format();
    // Compared in raw form, so with RGB16 two colours that round to the same raw value count as
    // equal.
    const std::uint32_t key = pixels::FromColor(format, color);
    const PatternSource pattern(Brush, format);
    // A pixel is tested once, before anything is written to it, so a fill colour equal to the
    // key cannot run away. Only the clip rectangle can be reached; the buffers are kept between
    // fills, as a piece-by-piece fill calls this many times a frame.
    const int w = clip.Width();
    static thread_local std::vector<std::uint8_t> seen;
    // One flag per clip pixel, cleared on every call.
    seen.assign(static_cast<std::size_t>(w) * clip.Height(), 0);
    const auto at = [&](int px, int py) {
        return static_cast<std::size_t>(py - clip.Top) * w + (px - clip.Left);
    };
    const auto inside = [&](int px, int py) {
        if (px < clip.Left || py < clip.Top || px >= clip.Right || py >= clip.Bottom)
            return false;
        if (seen[at(px, py)])
            return false;
        const bool match = pixels::Read(image.constScanLine(py), px, format) == key;
        // fsBorder fills every pixel that differs from the key, up to a border of it. Otherwise
        // only pixels equal to the key are filled.
        return style == TFillStyle::fsBorder ? !match : match;
    };
    // Runs of a row still to look at: every pixel in them that is inside starts a span.
    struct Run {
        int left, right, y;
    };
    static thread_local std::vector<Run> runs;
    // A stack of row ranges still to scan, seeded with the single starting pixel.
    runs.assign(1, Run{x, x, y});
    while (!runs.empty()) {
        const Run run = runs.back();
        runs.pop_back();
        for (int px = run.left; px <= run.right; ++px) {
            if (!inside(px, run.y))
                continue;
            // Each inside pixel grows to the full span of inside pixels on its row, reaching
            // beyond the parent range if needed.
            int left = px, right = px;
            while (inside(left - 1, run.y))
                --left;
            while (inside(right + 1, run.y))
                ++right;
            uchar *line = image.scanLine(run.y);
            // Marked and painted with the brush pattern at its own position, so tiling stays
            // aligned with the bitmap's origin.
            for (int fx = left; fx <= right; ++fx) {
                seen[at(fx, run.y)] = 1;
                pixels::Write(line, fx, format, pattern.At(fx, run.y));
            }
            // The rows above and below are queued over the span's width; rows past the clip fail
            // the inside test.
            runs.push_back({left, right, run.y - 1});
            runs.push_back({left, right, run.y + 1});
            // The loop's increment moves past the span just filled.
            px = right;
        }
    }
}

void TCanvas::TextOut(int x, int y, const QString &text)
{
    QImage &image = bitmap_.MutableImage();
    if (image.isNull())
        return;
    const QFont font = Font.ToQFont();
    const QFontMetrics metrics(font);
    if (HasBrush())
        FillSolid(Bounds(x, y, metrics.horizontalAdvance(text), metrics.height()), Brush.Color);
    QPainter painter(&image);
    BeginPainter(painter);
    painter.setFont(font);
    painter.setPen(ToQColor(Font.Color));
    // y is the top of the text; the baseline lies one ascent below it.
    painter.drawText(QPoint(x, y + metrics.ascent()), text);
}

int TCanvas::TextWidth(const QString &text) const
{
    return QFontMetrics(Font.ToQFont()).horizontalAdvance(text);
}

int TCanvas::TextHeight(const QString &text) const
{
    // Empty text measures 0; any other text measures the font's line height, whatever its line
    // breaks.
    return text.isEmpty() ? 0 : QFontMetrics(Font.ToQFont()).height();
}

int TCanvas::DrawText(TRect &rect, const QString &text, unsigned flags)
{
    const CanvasText laidOut(Font, rect, text, flags);
    // DT_CALCRECT only lays out and measures; nothing is drawn.
    if (flags & DT_CALCRECT)
        return laidOut.Height();
    QImage &image = bitmap_.MutableImage();
    if (image.isNull())
        return laidOut.Height();
    if (HasBrush())
        FillSolid(laidOut.Background(), Brush.Color);
    QPainter painter(&image);
    BeginPainter(painter);
    laidOut.Paint(painter);
    return laidOut.Height();
}

void TCanvas::Draw(int x, int y, const TGraphic &graphic)
{
    // Draws the graphic at its own size, with its top-left corner at (x, y).
    graphic.Draw(*this, Bounds(x, y, graphic.Width(), graphic.Height()));
}

void TCanvas::StretchDraw(const TRect &rect, const TGraphic &graphic) { graphic.Draw(*this, rect); }

void TCanvas::CopyRect(const TRect &dest, const TBitmap &source, const TRect &sourceRect)
{
    // A rectangle whose edges come out reversed (a strip between two positions that crossed) is
    // empty here, not a mirror.
    if (dest.IsEmpty() || sourceRect.IsEmpty())
        return;
    StretchBlt(dest, source, sourceRect, CopyMode);
}

void TCanvas::StretchBlt(const TRect &dest, const TBitmap &source, const TRect &sourceRect, TCopyMode rop)
{
    QImage &image = bitmap_.MutableImage();
    if (image.isNull())
        return;
    const TRasterOp op(rop);
    // A copy of the source when it is our own bitmap, so that overlapping moves read old pixels.
    // An operation without source takes no reference to it: a shared image would make the first
    // write below copy the whole destination.
    const QImage src = !op.UsesSource() ? QImage() : &source == &bitmap_ ? image.copy() : source.Image();
    if (op.UsesSource() && src.isNull())
        return;
    const Axis dx(dest.Left, dest.Right), dy(dest.Top, dest.Bottom);
    const Axis sx(sourceRect.Left, sourceRect.Right), sy(sourceRect.Top, sourceRect.Bottom);
    // Zero extents do nothing; the source extents matter only when the operation reads the source.
    if (dx.count == 0 || dy.count == 0 || (op.UsesSource() && (sx.count == 0 || sy.count == 0)))
        return;
    const TRect clip = ClipRect();
    const QImage::Format format = image.format();
    const QImage::Format srcFormat = src.format();

    // Nearest source pixel of each destination pixel, sampled at pixel centres; pairs whose
    // destination is clipped or whose source lies outside the source bitmap are dropped.
    struct Pair {
        int dest, source;
    };
    const auto pairs = [&](const Axis &d, const Axis &s, int lo, int hi, int limit) {
        std::vector<Pair> out;
        // A forward axis reaches the clip only for k in [first, last).
        const int first = d.step == 1 ? std::clamp(lo - d.start, 0, d.count) : 0;
        const int last = d.step == 1 ? std::clamp(hi - d.start, first, d.count) : d.count;
        out.reserve(static_cast<std::size_t>(last - first));
        for (int k = first; k < last; ++k) {
            const int at = d.At(k);
            if (at < lo || at >= hi)
                continue;
            int from = 0;
            if (op.UsesSource()) {
                // Equal lengths map pixel k to pixel k.
                from = s.At(s.count == d.count ? k
                                               : static_cast<int>((2LL * k + 1) * s.count / (2LL * d.count)));
                // Source pixels outside the source bitmap are dropped with their destination
                // pixel.
                if (from < 0 || from >= limit)
                    continue;
            }
            out.push_back({at, from});
        }
        return out;
    };
    const std::vector<Pair> columns = pairs(dx, sx, clip.Left, clip.Right, src.width());
    const std::vector<Pair> rows = pairs(dy, sy, clip.Top, clip.Bottom, src.height());
    if (columns.empty() || rows.empty())
        return;

    // Without scaling or mirroring the kept columns are consecutive in both bitmaps, so whole
    // rows go through at once.
    const bool unscaled =
        dx.step == 1 && (!op.UsesSource() || (srcFormat == format && sx.step == 1 && dx.count == sx.count));
    // An operation with table 0xCC between equal formats is handled as moving raw pixels
    // unchanged.
    const bool rawCopy = op.Table() == 0xCC && srcFormat == format;
    const bool plainCopy = unscaled && rawCopy;
    // 2, 3 or 4 bytes for the three bitmap formats.
    const int bytesPerPixel = image.depth() / 8;
    if (unscaled && !plainCopy && RowBlitter::Handles(format)) {
        // The columns are consecutive here, so the first pair gives the start and the count of
        // pairs gives the run length.
        const RowBlitter blitter(op, Brush, format, columns.front().dest, static_cast<int>(columns.size()));
        for (const Pair &row : rows)
            blitter.Run(image.scanLine(row.dest), op.UsesSource() ? src.constScanLine(row.source) : nullptr,
                        columns.front().source, row.dest);
        return;
    }
    const PatternSource pattern(Brush, format);
    const std::uint32_t mask = pixels::RawMask(format);
    for (const Pair &row : rows) {
        uchar *line = image.scanLine(row.dest);
        const uchar *from = op.UsesSource() ? src.constScanLine(row.source) : nullptr;
        if (plainCopy) {
            // One copy moves the whole row.
            std::memcpy(line + columns.front().dest * bytesPerPixel,
                        from + columns.front().source * bytesPerPixel,
                        columns.size() * static_cast<std::size_t>(bytesPerPixel));
            continue;
        }
        if (rawCopy) {
            // A scaled or mirrored copy between equal formats moves raw pixels, no operation to
            // apply; 32-bit pixels go one word at a time.
            if (bytesPerPixel == 4) {
                auto *to = reinterpret_cast<std::uint32_t *>(line);
                const auto *source = reinterpret_cast<const std::uint32_t *>(from);
                for (const Pair &column : columns)
                    to[column.dest] = source[column.source];
                continue;
            }
            for (const Pair &column : columns)
                std::memcpy(line + column.dest * bytesPerPixel, from + column.source * bytesPerPixel,
                            static_cast<std::size_t>(bytesPerPixel));
            continue;
        }
        // The general path: the source is converted to the destination's format, and the
        // destination and pattern are read only when the operation uses them; the result is masked
        // to the format's bits.
        for (const Pair &column : columns) {
            const std::uint32_t s =
                from ? pixels::Convert(srcFormat, format, pixels::Read(from, column.source, srcFormat)) : 0;
            const std::uint32_t d = op.UsesDest() ? pixels::Read(line, column.dest, format) : 0;
            const std::uint32_t p = op.UsesPattern() ? pattern.At(column.dest, row.dest) : 0;
            pixels::Write(line, column.dest, format, op.Apply(p, s, d) & mask);
        }
    }
}

} // namespace platform
