// The frame the picture view draws around each picture: a solid band, optionally bevelled so
// that it looks raised.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/graphics/canvas.h"
#include "platform/graphics/persistent.h"

enum TVrkFrameType : std::uint8_t {
    ftSolid,   // the band only
    ftRaised,  // band with a bevel lit from the top left
    ftRaised2, // band with whole lit and shaded rectangles
};

struct TVrkFrameImpl;

class TVrkFrame : public platform::TPersistent {
public:
    explicit TVrkFrame(platform::TObject *owner);
    ~TVrkFrame() override;
    std::string ClassName() const override { return "TVrkFrame"; }
    platform::TObject *GetOwner() const override;

    // Each setter ignores an unchanged value and otherwise fires OnChange.
    int Depth() const;
    void SetDepth(int depth);
    bool Enabled() const;
    void SetEnabled(bool enabled);
    int FrameWidth() const;
    void SetFrameWidth(int width);
    platform::TColor Color() const;
    void SetColor(platform::TColor color);
    platform::TColor Highlight() const;
    void SetHighlight(platform::TColor color);
    platform::TColor Shadow() const;
    void SetShadow(platform::TColor color);
    TVrkFrameType Type() const;
    void SetType(TVrkFrameType type);
    void SetOnChange(platform::TNotifyEvent handler);

    // Copies every value but the owner and the handler, then fires OnChange once.
    void Assign(const platform::TPersistent *source) override;
    // Draws the frame inside rect; leaves the canvas's pen and brush as they were.
    virtual void Paint(platform::TCanvas *canvas, const platform::TRect &rect);

private:
    void Changed();
    void PaintRaised(platform::TCanvas &canvas, const platform::TRect &rect);
    void PaintRaised2(platform::TCanvas &canvas, const platform::TRect &rect);

    std::unique_ptr<TVrkFrameImpl> impl_;
};
