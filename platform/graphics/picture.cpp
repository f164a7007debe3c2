/*
 * Keeps a picture's single graphic and forwards the graphic's own change reports to the picture's
 * OnChange. A listener therefore hears about edits made in place as well as about replacements.
 */
#include "platform/graphics/picture.h"

namespace platform {

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::Adopt(std::unique_ptr<TGraphic> graphic)
{
    graphic_ = std::move(graphic);
    // The hook captures this picture, so the graphic's reports reach it only while the picture
    // owns that graphic.
    if (graphic_)
        graphic_->OnChange = [this](TObject *) { Changed(); };
}

void TPicture::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TPicture::SetGraphic(const TGraphic *graphic)
{
    Adopt(graphic ? graphic->Clone() : nullptr);
    Changed();
}

TBitmap &TPicture::Bitmap()
{
    auto *bitmap = dynamic_cast<TBitmap *>(graphic_.get());
    if (bitmap == nullptr) {
        auto made = std::make_unique<TBitmap>();
        bitmap = made.get();
        // Adopt rather than SetGraphic, so making the bitmap reports no change.
        Adopt(std::move(made));
    }
    return *bitmap;
}

void TPicture::Assign(const TPersistent *source)
{
    // Each branch ends in exactly one SetGraphic and so one report, or in EConvertError.
    if (source == nullptr) {
        SetGraphic(nullptr);
    } else if (const auto *picture = dynamic_cast<const TPicture *>(source)) {
        SetGraphic(picture->Graphic());
    } else if (const auto *graphic = dynamic_cast<const TGraphic *>(source)) {
        SetGraphic(graphic);
    } else {
        TPersistent::Assign(source);
    }
}

} // namespace platform
