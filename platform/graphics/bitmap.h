// An off-screen bitmap over QImage in one of three pixel formats, with its own canvas.
#pragma once

#include <memory>
#include <string>

#include <QImage>

#include "platform/graphics/graphic.h"

namespace platform {

enum class TPixelFormat : std::uint8_t { pf16bit, pf24bit, pf32bit };

// The screen's colour depth in bits per pixel, read once per process (24 when there is no screen).
int ScreenColorDepth();
// The pixel format that matches a colour depth: 24 and 32 keep theirs, anything else is 16-bit.
TPixelFormat PixelFormatForDepth(int depth);

QImage::Format ToQImageFormat(TPixelFormat format);

class TBitmap : public TGraphic {
public:
    TBitmap();
    // Takes the image's pixels; 16- and 24-bit images keep their format, all others become 32-bit.
    explicit TBitmap(const QImage &image);
    ~TBitmap() override;
    TBitmap(const TBitmap &other);
    TBitmap &operator=(const TBitmap &) = delete;

    std::string ClassName() const override { return "TBitmap"; }
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    // Size changes keep the pixels that still fit; new pixels are white. A size whose pixels
    // cannot be allocated throws std::bad_alloc and leaves the bitmap empty.
    void SetWidth(int width);
    void SetHeight(int height);
    void SetSize(int width, int height);

    TPixelFormat PixelFormat() const { return format_; }
    // Converts the pixels to the new format.
    void SetPixelFormat(TPixelFormat format);
    // Kept for the callers that set it; there are no palettes here.
    bool IgnorePalette = false;

    TCanvas &Canvas();
    // The pixels; a null image while width or height is 0.
    const QImage &Image() const { return image_; }
    QImage &MutableImage() { return image_; }

    // Replaces size, format and pixels by those of the image (as the constructor takes them).
    void AssignImage(const QImage &image);
    // From another bitmap: a copy of its pixels; no source: an empty bitmap.
    void Assign(const TPersistent *source) override;
    // Writes a Windows BMP file with 24 bits per pixel; throws std::runtime_error on failure.
    void SaveToFile(const std::string &fileName) const;

    void Draw(TCanvas &canvas, const TRect &rect) const override;
    std::unique_ptr<TGraphic> Clone() const override;

private:
    void Resize(int width, int height);

    QImage image_;
    int width_ = 0;
    int height_ = 0;
    TPixelFormat format_;
    std::unique_ptr<TCanvas> canvas_;
};

} // namespace platform
