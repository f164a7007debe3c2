// A picture of three bands with alpha, left to right: transparent (black under it), red of a
// chosen alpha, opaque blue; and the colour each band shows composed onto white.
#pragma once

#include <FreeImage.h>

#include <QColor>

#include <array>
#include <cstdlib>
#include <string>

namespace transparent_bands {

constexpr int kWidth = 192;
constexpr int kHeight = 64;

struct Band {
    BYTE red, green, blue;
};
constexpr std::array<Band, 3> kColours{{{0, 0, 0}, {255, 0, 0}, {0, 0, 255}}};

inline std::array<BYTE, 3> Alphas(BYTE redAlpha) { return {0, redAlpha, 255}; }

// Saves the picture as 32 bits with alpha or, `palette` set, as 8 bits whose transparency table
// holds the alphas. False when the library cannot save it so.
inline bool Save(const std::string &path, FREE_IMAGE_FORMAT format, bool palette, BYTE redAlpha)
{
    FIBITMAP *bitmap = palette ? FreeImage_Allocate(kWidth, kHeight, 8)
                               : FreeImage_Allocate(kWidth, kHeight, 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK,
                                                    FI_RGBA_BLUE_MASK);
    const std::array<BYTE, 3> alphas = Alphas(redAlpha);
    if (palette) {
        RGBQUAD *colours = FreeImage_GetPalette(bitmap);
        for (BYTE i = 0; i < 3; ++i)
            colours[i] = RGBQUAD{kColours[i].blue, kColours[i].green, kColours[i].red, 0};
        BYTE table[3] = {alphas[0], alphas[1], alphas[2]};
        FreeImage_SetTransparencyTable(bitmap, table, 3);
    }
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            BYTE band = static_cast<BYTE>(x * 3 / kWidth);
            RGBQUAD colour{kColours[band].blue, kColours[band].green, kColours[band].red, alphas[band]};
            if (palette)
                FreeImage_SetPixelIndex(bitmap, x, y, &band);
            else
                FreeImage_SetPixelColor(bitmap, x, y, &colour);
        }
    const bool saved = FreeImage_Save(format, bitmap, path.c_str(), 0);
    FreeImage_Unload(bitmap);
    return saved;
}

// What band 0, 1 or 2 shows on white.
inline QColor OnWhite(int band, BYTE redAlpha)
{
    const int alpha = Alphas(redAlpha)[band];
    const auto over = [&](int channel) { return (channel * alpha + 255 * (255 - alpha) + 127) / 255; };
    return QColor(over(kColours[band].red), over(kColours[band].green), over(kColours[band].blue));
}

// The centre of band 0, 1 or 2 in a picture `width` pixels wide.
inline int BandCentre(int band, int width) { return (2 * band + 1) * width / 6; }

// Whether two colours differ by at most `tolerance` in each channel.
inline bool Near(const QColor &a, const QColor &b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace transparent_bands
