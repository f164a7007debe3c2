// The text settings of a canvas.
#pragma once

#include <cstdint>
#include <string>

#include <QFont>

#include "platform/graphics/color.h"

namespace platform {

enum TFontStyle : std::uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

struct TFont {
    std::string Name = "DejaVu Sans";
    int Size = 8; // points, at 96 pixels per inch
    TColor Color = clWindowText;
    std::uint8_t Style = 0; // TFontStyle bits
    bool operator==(const TFont &) const = default;

    // The matching Qt font, aliased so that text comes out the same on every display.
    QFont ToQFont() const;
};

} // namespace platform
