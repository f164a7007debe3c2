/*
 * Keeps a bitmap's pixels in a QImage alongside its width, height and one of three pixel formats.
 * Images coming in are converted to the matching QImage format; the BMP writer converts to 24 bits
 * on the way out. Size changes go through Resize, format changes through convertToFormat, and
 * content through AssignImage or Assign; each setter and assignment calls Changed after it alters
 * something. The canvas is created on first request and bound to this bitmap. Copies take the
 * image, size, format and IgnorePalette, but never the canvas.
 */
#include "platform/graphics/bitmap.h"

#include <new>
#include <stdexcept>

#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QScreen>

#include "platform/graphics/canvas.h"

namespace platform {

int ScreenColorDepth()
{
    // Evaluated once, on the first call. Without a primary screen the depth is 24, which
    // PixelFormatForDepth turns into pf24bit.
    static const int depth = [] {
        const QScreen *screen = QGuiApplication::primaryScreen();
        return screen ? screen->depth() : 24;
    }();
    return depth;
}

TPixelFormat PixelFormatForDepth(int depth)
{
    if (depth == 24)
        return TPixelFormat::pf24bit;
    if (depth == 32)
        return TPixelFormat::pf32bit;
    // Every other depth, such as 8 or 16, falls back to 16-bit.
    return TPixelFormat::pf16bit;
}

QImage::Format ToQImageFormat(TPixelFormat format)
{
    switch (format) {
    case TPixelFormat::pf16bit:
        return QImage::Format_RGB16;
    case TPixelFormat::pf24bit:
        return QImage::Format_RGB888;
    case TPixelFormat::pf32bit:
        break;
    }
    // pf32bit, and any value outside the enumeration, maps to RGB32.
    return QImage::Format_RGB32;
}

namespace {

TPixelFormat FormatOfImage(const QImage &image)
{
    if (image.format() == QImage::Format_RGB16)
        return TPixelFormat::pf16bit;
    if (image.format() == QImage::Format_RGB888)
        return TPixelFormat::pf24bit;
    // Every format other than RGB16 and RGB888, including ARGB32 or indexed ones, is treated as
    // 32-bit.
    return TPixelFormat::pf32bit;
}

} // namespace

// Starts with a 0 by 0 size and a null image; pf32bit is the format the first Resize will
// allocate.
TBitmap::TBitmap() : format_(TPixelFormat::pf32bit) {}

TBitmap::TBitmap(const QImage &image) : format_(FormatOfImage(image)) { AssignImage(image); }

TBitmap::~TBitmap() = default;

// The base is freshly constructed and canvas_ stays empty, so the copy builds its own canvas bound
// to itself on demand.
TBitmap::TBitmap(const TBitmap &other)
    : TGraphic(),
      IgnorePalette(other.IgnorePalette),
      image_(other.image_),
      width_(other.width_),
      height_(other.height_),
      format_(other.format_)
{}

void TBitmap::SetWidth(int width)
{
    if (width == width_)
        return;
    // Resize keeps the current height. Changed runs only after Resize returns, so it does not run
    // when Resize throws.
    Resize(width, height_);
    Changed();
}

void TBitmap::SetHeight(int height)
{
    if (height == height_)
        return;
    Resize(width_, height);
    Changed();
}

void TBitmap::SetSize(int width, int height)
{
    if (width == width_ && height == height_)
        return;
    Resize(width, height);
    Changed();
}

void TBitmap::Resize(int width, int height)
{
    // Negative sizes clamp to 0. For example, SetSize(-5, 10) leaves a 0 by 10 bitmap whose image
    // is null.
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    if (width_ == 0 || height_ == 0) {
        image_ = QImage();
        return;
    }
    // The new image uses the current pixel format, so resizing never changes the format.
    QImage resized(width_, height_, ToQImageFormat(format_));
    if (resized.isNull()) { // QImage answers a failed allocation with a null image
        width_ = height_ = 0;
        image_ = QImage();
        throw std::bad_alloc();
    }
    // White first; then the old image is painted at the origin in Source mode, so its pixels
    // replace the white rather than blend with it, and whatever lies past the new edges is
    // cropped. For example, growing 2x2 to 4x3 keeps the top-left 2x2 and leaves the rest white.
    resized.fill(Qt::white);
    if (!image_.isNull()) {
        QPainter painter(&resized);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, image_);
    }
    image_ = resized;
}

void TBitmap::SetPixelFormat(TPixelFormat format)
{
    if (format == format_)
        return;
    // A null image has nothing to convert: only the recorded format changes, and the next Resize
    // allocates in it.
    if (!image_.isNull()) {
        QImage converted = image_.convertToFormat(ToQImageFormat(format));
        if (converted.isNull())
            throw std::bad_alloc();
        image_ = converted;
    }
    format_ = format;
    Changed();
}

TCanvas &TBitmap::Canvas()
{
    // Created on first use and bound to this bitmap; later calls return the same canvas.
    if (!canvas_)
        canvas_ = std::make_unique<TCanvas>(*this);
    return *canvas_;
}

void TBitmap::AssignImage(const QImage &image)
{
    // The format is decided from the source before converting, so RGB16 and RGB888 images keep
    // their pixels as they are, and any other image is converted to RGB32.
    format_ = FormatOfImage(image);
    image_ = image.isNull() ? QImage() : image.convertToFormat(ToQImageFormat(format_));
    width_ = image_.width();
    height_ = image_.height();
    Changed();
}

void TBitmap::Assign(const TPersistent *source)
{
    // An absent source empties the bitmap but keeps its pixel format and IgnorePalette.
    if (source == nullptr) {
        image_ = QImage();
        width_ = height_ = 0;
        Changed();
        return;
    }
    const auto *other = dynamic_cast<const TBitmap *>(source);
    // Any other kind of TPersistent is handed to TGraphic::Assign.
    if (other == nullptr) {
        TGraphic::Assign(source);
        return;
    }
    image_ = other->image_;
    width_ = other->width_;
    height_ = other->height_;
    format_ = other->format_;
    IgnorePalette = other->IgnorePalette;
    Changed();
}

void TBitmap::SaveToFile(const std::string &fileName) const
{
    if (image_.isNull())
        throw std::runtime_error("Cannot save an empty bitmap to \"" + fileName + "\"");
    // Qt's BMP writer stores every image without a colour table at 24 bits per pixel.
    QImageWriter writer(QString::fromStdString(fileName), "bmp");
    // Only the written copy is converted to RGB888; the bitmap's own image keeps its format.
    if (!writer.write(image_.convertToFormat(QImage::Format_RGB888)))
        throw std::runtime_error("Cannot create file \"" + fileName
                                 + "\": " + writer.errorString().toStdString());
}

void TBitmap::Draw(TCanvas &canvas, const TRect &rect) const
{
    // Stretches the whole bitmap into rect with the canvas's current copy mode.
    canvas.StretchBlt(rect, *this, Rect(0, 0, width_, height_), canvas.CopyMode);
}

std::unique_ptr<TGraphic> TBitmap::Clone() const { return std::make_unique<TBitmap>(*this); }

} // namespace platform
