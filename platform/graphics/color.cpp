/*
 * Resolves system colours through the application palette and converts between the packed
 * 0x00BBGGRR value and QColor.
 */
#include "platform/graphics/color.h"

#include <QGuiApplication>
#include <QPalette>

namespace platform {

namespace {

QColor SystemColor(int index)
{
    const QPalette palette = QGuiApplication::palette();
    // Indices without a case here, 15 (clBtnFace) among them, get the active Button colour.
    switch (index) {
    case 5:
        return palette.color(QPalette::Active, QPalette::Base);
    case 8:
        return palette.color(QPalette::Active, QPalette::Text);
    case 13:
        return palette.color(QPalette::Active, QPalette::Highlight);
    case 14:
        return palette.color(QPalette::Active, QPalette::HighlightedText);
    case 16:
        return palette.color(QPalette::Active, QPalette::Dark);
    case 17:
        return palette.color(QPalette::Disabled, QPalette::Text);
    case 18:
        return palette.color(QPalette::Active, QPalette::ButtonText);
    case 20:
        return palette.color(QPalette::Active, QPalette::Light);
    default:
        return palette.color(QPalette::Active, QPalette::Button);
    }
}

} // namespace

TColor ColorToRGB(TColor color)
{
    // The whole high byte must be 0xFF: clBtnText, 0xFF000012, looks up index 18; any other value
    // just loses its high byte.
    if ((color & clSystemColor) == clSystemColor)
        return FromQColor(SystemColor(color & 0xFF));
    return color & 0xFFFFFF;
}

QColor ToQColor(TColor color)
{
    const TColor rgb = ColorToRGB(color);
    // Red sits in the low byte, so clRed, 0x0000FF, becomes QColor(255, 0, 0).
    return QColor(RedOf(rgb), GreenOf(rgb), BlueOf(rgb));
}

TColor FromQColor(const QColor &color) { return RGBColor(color.red(), color.green(), color.blue()); }

} // namespace platform
