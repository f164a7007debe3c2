// Previews of picture files in picture views, decoded without holding the window: a thread of its
// own hands one picture at a time to a decoder process of its own (so the album run's loads
// neither wait behind a preview nor meet its replies), and the window goes on taking events
// meanwhile. A newer request replaces the older one, whose decoding is abandoned at once; only
// the newest request's picture is ever shown. Used on the user-interface thread.
#pragma once

#include <QImage>
#include <QObject>
#include <QSize>

#include <FreeImage.h>

#include <functional>
#include <memory>
#include <string>

#include "components/VrkFXImage.h"

// The decoded picture as a screen image, every pixel; null when it cannot be converted.
QImage ScreenImage(FIBITMAP *picture);

// What a view makes of a picture's size, taken from the view on the user-interface thread so
// that a picture can be brought to it on any thread.
struct PreviewFit {
    explicit PreviewFit(const TVrkFXImage &view);
    // The box in device pixels a preview is decoded to cover: 0 x 0 (the picture at full size)
    // for a view not shown, which has not been laid out.
    QSize box;
    TVrkFXImageStretch stretch;
    int stretchPercent;
    bool keepAspect;
    int width, height;
};

// The decoded picture as the view is to show it: on white, at the size the view gives the picture
// at full size (`fullWidth` x `fullHeight`), so that a reduced decoding shows in the same place at
// the same size and the view draws it as it is. A view not shown takes it as it came. Null when
// there is no picture or it cannot be converted.
QImage PreviewImage(FIBITMAP *picture, unsigned fullWidth, unsigned fullHeight, const PreviewFit &fit);

// The view shows its own copy of the image; a null image clears it.
void ShowPreviewImage(TVrkFXImage &view, const QImage &image);

class PicturePreview : public QObject {
    Q_OBJECT

public:
    // Called once the view shows the picture, with the decoded picture's metadata on a bitmap
    // of one pixel (null when the picture cannot be loaded: the view is then empty); the bitmap
    // is freed after the call.
    using Shown = std::function<void(FIBITMAP *picture)>;

    // No thread or decoder is started before the first Show.
    explicit PicturePreview(std::string decoderPath, QObject *parent = nullptr);
    ~PicturePreview() override; // a decoding under way is abandoned; no Shown is called
    PicturePreview(const PicturePreview &) = delete;
    PicturePreview &operator=(const PicturePreview &) = delete;

    // Previews the picture file in the view and replaces any request not yet shown. The view is
    // cleared now, unless it shows this picture already or is about to (a repeated request for
    // the pending picture only takes the new `shown`).
    void Show(TVrkFXImage *view, const std::string &path, Shown shown);
    // Clears the view; a request for it not yet shown is dropped.
    void Clear(TVrkFXImage *view);
    // Whether a request waits for its picture.
    bool Pending() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
    void Deliver();
};
