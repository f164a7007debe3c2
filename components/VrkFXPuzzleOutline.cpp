#include "components/VrkFXPuzzleOutline.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/pixel_access.h"

using namespace platform;

namespace {

// One tab along an edge of length 1: (along, out) pairs from start to end, bulging to the
// side of positive out. The neck (0.16 wide) is narrower than the bulb (0.30), the tip stays
// 0.24 short of the neighbouring cell's centre, and tabs of one cell's four edges never meet.
struct TabPoint {
    double along, out;
};
constexpr std::array<TabPoint, 14> kTab{{{0.00, 0.00},
                                         {0.42, 0.00},
                                         {0.42, 0.05},
                                         {0.40, 0.10},
                                         {0.35, 0.16},
                                         {0.37, 0.22},
                                         {0.45, 0.26},
                                         {0.55, 0.26},
                                         {0.63, 0.22},
                                         {0.65, 0.16},
                                         {0.60, 0.10},
                                         {0.58, 0.05},
                                         {0.58, 0.00},
                                         {1.00, 0.00}}};
constexpr double kNeck = 0.16;

// Black lines w pixels thick along 8-connected paths: each step of a line sets a span of w
// pixels across the line's main direction, and every end gets a whole w x w square, so lines
// that share an end leave no gap for a fill to slip through.
class ThickPen {
public:
    ThickPen(TCanvas &canvas, int width)
        : image_(canvas.Bitmap().MutableImage()),
          clip_(canvas.ClipRect()),
          lo_(-(width - 1) / 2),
          hi_(width / 2 + 1)
    {}
    void Line(QPoint from, QPoint to)
    {
        Fill(from.x() + lo_, from.y() + lo_, from.x() + hi_, from.y() + hi_);
        const int dx = std::abs(to.x() - from.x()), dy = std::abs(to.y() - from.y());
        const int sx = from.x() < to.x() ? 1 : -1, sy = from.y() < to.y() ? 1 : -1;
        int err = dx - dy;
        QPoint at = from;
        while (at != to) {
            const int e2 = 2 * err;
            if (e2 > -dy) {
                err -= dy;
                at.rx() += sx;
            }
            if (e2 < dx) {
                err += dx;
                at.ry() += sy;
            }
            if (dx >= dy)
                Fill(at.x(), at.y() + lo_, at.x() + 1, at.y() + hi_);
            else
                Fill(at.x() + lo_, at.y(), at.x() + hi_, at.y() + 1);
        }
        Fill(to.x() + lo_, to.y() + lo_, to.x() + hi_, to.y() + hi_);
    }

private:
    void Fill(int left, int top, int right, int bottom)
    {
        const TRect r = Intersect(Rect(left, top, right, bottom), clip_);
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                pixels::Write(image_.scanLine(y), x, image_.format(), 0); // black
    }

    QImage &image_;
    TRect clip_;
    int lo_, hi_;
};

} // namespace

QPoint TPuzzleOutline::CellCentre(int column, int row, int width, int height)
{
    return QPoint(static_cast<int>((2LL * column + 1) * width / 16),
                  static_cast<int>((2LL * row + 1) * height / 16));
}

void TPuzzleOutline::Draw(TCanvas &canvas, const TRect &rect) const
{
    const int w = rect.Width(), h = rect.Height();
    if (!Drawn(w, h) || canvas.Bitmap().Image().isNull())
        return;
    const double scale = std::min(w, h) / static_cast<double>(kSize);
    const int penWidth = std::max(1, static_cast<int>(std::lround(kPenWidth * scale)));
    // Grid positions come from fractions of the rectangle, so edges that meet share their ends.
    const auto at = [&](double gx, double gy) {
        return QPoint(rect.Left + static_cast<int>(std::lround(gx * w / 8.0)),
                      rect.Top + static_cast<int>(std::lround(gy * h / 8.0)));
    };
    ThickPen thick(canvas, penWidth);
    const double inset = (kPenWidth / 2.0) / (kSize / 8.0);
    const std::array<QPoint, 5> border{at(inset, inset), at(8 - inset, inset), at(8 - inset, 8 - inset),
                                       at(inset, 8 - inset), at(inset, inset)};
    for (std::size_t i = 0; i + 1 < border.size(); ++i)
        thick.Line(border[i], border[i + 1]);
    // A tab fits when its neck stays open beside a pen width on either side.
    const bool tabs = kNeck * std::min(w, h) / 8.0 >= 2.0 * penWidth + 2.0;
    for (int line = 1; line < 8; ++line)
        for (int segment = 0; segment < 8; ++segment)
            for (const bool vertical : {true, false}) {
                // Tabs point to either side in a fixed mixed order.
                const double side = ((line * 3 + segment * 5 + (vertical ? 1 : 0)) % 2 == 0) ? 1.0 : -1.0;
                std::vector<QPoint> points;
                for (const TabPoint &t : kTab) {
                    if (!tabs && t.out != 0.0)
                        continue;
                    const double along = segment + t.along, out = side * t.out;
                    points.push_back(vertical ? at(line + out, along) : at(along, line + out));
                }
                // The outer segments run on to the border.
                if (segment == 0)
                    points.front() = vertical ? at(line, 0) : at(0, line);
                if (segment == 7)
                    points.back() = vertical ? at(line, 8) : at(8, line);
                for (std::size_t i = 0; i + 1 < points.size(); ++i)
                    thick.Line(points[i], points[i + 1]);
            }
}
