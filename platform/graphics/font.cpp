/*
 * Builds the Qt font for a TFont.
 */
#include "platform/graphics/font.h"

#include <algorithm>

namespace platform {

QFont TFont::ToQFont() const
{
    QFont font(QString::fromStdString(Name));
    // Adding 36, half of 72, rounds to nearest: size 8 gives 804 / 72 = 11 pixels; sizes of 0 or
    // below give 1.
    font.setPixelSize(std::max(1, (Size * 96 + 36) / 72));
    font.setBold((Style & fsBold) != 0);
    font.setItalic((Style & fsItalic) != 0);
    font.setUnderline((Style & fsUnderline) != 0);
    font.setStrikeOut((Style & fsStrikeOut) != 0);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

} // namespace platform
