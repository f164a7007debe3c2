// The fill settings of a canvas: a colour, or an 8 by 8 pattern bitmap tiled from the
// destination's origin, or nothing.
#pragma once

#include <memory>

#include <QBrush>

#include "platform/graphics/color.h"

namespace platform {

class TBitmap;

enum class TBrushStyle : std::uint8_t { bsSolid, bsClear };

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = TBrushStyle::bsSolid;
    // When set, fills use this pattern instead of Color (the brush shares it, the owner keeps it).
    std::shared_ptr<const TBitmap> Bitmap;
    bool operator==(const TBrush &) const = default;
};

// The Qt brush of the same fill, for drawing through QPainter.
QBrush ToQBrush(const TBrush &brush);

} // namespace platform
