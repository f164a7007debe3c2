// Fills and text on a painter that is already drawing (a widget's paint event), by the rules of
// the bitmap canvas. Without a painter it only measures, as a canvas on the screen would.
#pragma once

#include <QString>

#include "platform/graphics/brush.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/font.h"
#include "platform/graphics/rect.h"

class QPainter;

namespace platform {

class TPaintCanvas {
public:
    // The painter stays its owner's; the canvas only borrows it.
    explicit TPaintCanvas(QPainter *painter = nullptr) : painter_(painter) {}

    TBrush Brush;
    TFont Font;

    QPainter *Painter() const { return painter_; }
    // Draws with painter from now on; nullptr leaves the canvas measuring only.
    void SetPainter(QPainter *painter) { painter_ = painter; }

    // Fills with the brush (nothing with a clear brush), inside the painter's clip.
    void FillRect(const TRect &rect);
    // Text in rect with DT_ flags, as TCanvas::DrawText; with DT_CALCRECT, or without a painter,
    // it only measures. Returns the height of the text.
    int DrawText(TRect &rect, const QString &text, unsigned flags);

private:
    bool HasBrush() const { return Brush.Style != TBrushStyle::bsClear; }

    QPainter *painter_;
};

} // namespace platform
