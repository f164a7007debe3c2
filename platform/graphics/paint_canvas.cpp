/*
 * Draws the fills and text of TPaintCanvas through its borrowed painter.
 */
#include "platform/graphics/paint_canvas.h"

#include <QPainter>

#include "platform/graphics/canvas_text.h"

namespace platform {

void TPaintCanvas::FillRect(const TRect &rect)
{
    if (!painter_ || !HasBrush() || rect.IsEmpty())
        return;
    painter_->fillRect(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()), ToQBrush(Brush));
}

int TPaintCanvas::DrawText(TRect &rect, const QString &text, unsigned flags)
{
    const CanvasText laidOut(Font, rect, text, flags);
    // Layout runs first, so measuring returns the same height that painting would.
    if ((flags & DT_CALCRECT) || !painter_)
        return laidOut.Height();
    const TRect background = laidOut.Background();
    // The background gets only the brush colour, where FillRect paints with the whole brush.
    if (HasBrush() && !background.IsEmpty())
        painter_->fillRect(QRect(background.Left, background.Top, background.Width(), background.Height()),
                           ToQColor(Brush.Color));
    laidOut.Paint(*painter_);
    return laidOut.Height();
}

} // namespace platform
