// Raw pixel values of the three bitmap formats. Raster operations work on these bits, so
// black is all zeros and white all ones in every format.
#pragma once

#include <cstdint>
#include <cstring>

#include <QImage>

#include "platform/graphics/color.h"

namespace platform::pixels {

inline std::uint32_t RawMask(QImage::Format format)
{
    return format == QImage::Format_RGB16 ? 0xFFFFu : 0xFFFFFFu;
}

// From 8-bit channels to the raw value of the format.
inline std::uint32_t FromRgb(QImage::Format format, int r, int g, int b)
{
    switch (format) {
    case QImage::Format_RGB16:
        return static_cast<std::uint32_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
    case QImage::Format_RGB888: // bytes r, g, b in memory, read little-endian
        return static_cast<std::uint32_t>(r | (g << 8) | (b << 16));
    default:
        return static_cast<std::uint32_t>((r << 16) | (g << 8) | b);
    }
}

inline std::uint32_t FromColor(QImage::Format format, TColor color)
{
    const TColor rgb = ColorToRGB(color);
    return FromRgb(format, RedOf(rgb), GreenOf(rgb), BlueOf(rgb));
}

// From the raw value to a TColor (0x00BBGGRR); 16-bit channels are widened by repeating
// their top bits.
inline TColor ToColor(QImage::Format format, std::uint32_t raw)
{
    switch (format) {
    case QImage::Format_RGB16: {
        const int r = (raw >> 11) & 0x1F, g = (raw >> 5) & 0x3F, b = raw & 0x1F;
        return RGBColor((r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2));
    }
    case QImage::Format_RGB888:
        return static_cast<TColor>(raw & 0xFFFFFF);
    default:
        return RGBColor((raw >> 16) & 0xFF, (raw >> 8) & 0xFF, raw & 0xFF);
    }
}

inline std::uint32_t Convert(QImage::Format from, QImage::Format to, std::uint32_t raw)
{
    if (from == to)
        return raw;
    const TColor c = ToColor(from, raw);
    return FromRgb(to, RedOf(c), GreenOf(c), BlueOf(c));
}

inline std::uint32_t Read(const uchar *line, int x, QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB16: {
        std::uint16_t v;
        std::memcpy(&v, line + 2 * x, 2);
        return v;
    }
    case QImage::Format_RGB888: {
        const uchar *p = line + 3 * x;
        return static_cast<std::uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
    }
    default: {
        std::uint32_t v;
        std::memcpy(&v, line + 4 * x, 4);
        return v & 0xFFFFFFu;
    }
    }
}

inline void Write(uchar *line, int x, QImage::Format format, std::uint32_t raw)
{
    switch (format) {
    case QImage::Format_RGB16: {
        const auto v = static_cast<std::uint16_t>(raw);
        std::memcpy(line + 2 * x, &v, 2);
        break;
    }
    case QImage::Format_RGB888: {
        uchar *p = line + 3 * x;
        p[0] = static_cast<uchar>(raw);
        p[1] = static_cast<uchar>(raw >> 8);
        p[2] = static_cast<uchar>(raw >> 16);
        break;
    }
    default: {
        const std::uint32_t v = (raw & 0xFFFFFFu) | 0xFF000000u;
        std::memcpy(line + 4 * x, &v, 4);
        break;
    }
    }
}

} // namespace platform::pixels
