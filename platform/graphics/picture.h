// A picture: holds at most one graphic and reports every change of it through OnChange.
#pragma once

#include <memory>

#include "platform/graphics/bitmap.h"

namespace platform {

class TPicture : public TPersistent {
public:
    TPicture();
    ~TPicture() override;
    TPicture(const TPicture &) = delete;
    TPicture &operator=(const TPicture &) = delete;

    std::string ClassName() const override { return "TPicture"; }
    // Null while the picture is empty.
    TGraphic *Graphic() const { return graphic_.get(); }
    // Holds a copy of graphic (none empties the picture) and reports the change.
    void SetGraphic(const TGraphic *graphic);
    // The picture's bitmap, made (empty, without a report) when the picture holds none; change it in
    // place (AssignImage) to give the picture new pixels.
    TBitmap &Bitmap();
    int Width() const { return graphic_ ? graphic_->Width() : 0; }
    int Height() const { return graphic_ ? graphic_->Height() : 0; }

    // From another picture: a copy of its graphic; from a graphic: a copy of it; no source:
    // empties the picture. Each reports one change.
    void Assign(const TPersistent *source) override;

    TNotifyEvent OnChange;

private:
    void Adopt(std::unique_ptr<TGraphic> graphic);
    void Changed();

    std::unique_ptr<TGraphic> graphic_;
};

} // namespace platform
