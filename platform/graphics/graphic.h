// A picture's content: something with a natural size that can be drawn scaled into a rectangle
// and reports its changes.
#pragma once

#include <memory>

#include "platform/graphics/persistent.h"
#include "platform/graphics/rect.h"

namespace platform {

class TCanvas;

class TGraphic : public TPersistent {
public:
    std::string ClassName() const override { return "TGraphic"; }
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    bool Empty() const { return Width() <= 0 || Height() <= 0; }
    // Draws the whole graphic scaled into rect of the canvas, with the canvas's copy mode.
    virtual void Draw(TCanvas &canvas, const TRect &rect) const = 0;
    virtual std::unique_ptr<TGraphic> Clone() const = 0;

    // Set when the graphic's palette changed; the picture view clears it before drawing.
    bool PaletteModified = false;
    TNotifyEvent OnChange;

    // Reports a change; call it after drawing on the graphic in place.
    void Changed()
    {
        if (OnChange)
            OnChange(this);
    }
};

} // namespace platform
