// The line settings of a canvas.
#pragma once

#include "platform/graphics/color.h"

namespace platform {

enum class TPenStyle : std::uint8_t {
    psSolid,       // centred on the line
    psClear,       // draws nothing
    psInsideFrame, // the outline of a shape lies entirely inside its rectangle
};

struct TPen {
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = TPenStyle::psSolid;
    bool operator==(const TPen &) const = default;
};

} // namespace platform
