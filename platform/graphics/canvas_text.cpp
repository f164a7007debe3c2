/*
 * Turns DrawText's DT_ flags into Qt text flags and measures the text once, in the constructor;
 * Background and Paint reuse that layout. With DT_CALCRECT the constructor also writes the
 * measured size into the caller's rectangle.
 */
#include "platform/graphics/canvas_text.h"

#include <QFontMetrics>
#include <QPainter>

#include "platform/graphics/canvas.h"

namespace platform {

CanvasText::CanvasText(const TFont &font, TRect &rect, const QString &text, unsigned flags)
    : font_(font.ToQFont()),
      color_(font.Color),
      text_(text),
      flags_(flags),
      area_(rect.Left, rect.Top, rect.Width(), rect.Height())
{
    qtFlags_ |= (flags & DT_CENTER) ? Qt::AlignHCenter : (flags & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    // Left and right mean the edges of the rectangle, whatever the painter's layout direction.
    qtFlags_ |= Qt::AlignAbsolute;
    qtFlags_ |= (flags & DT_VCENTER)  ? Qt::AlignVCenter
                : (flags & DT_BOTTOM) ? Qt::AlignBottom
                                      : Qt::AlignTop;
    if (flags & DT_SINGLELINE)
        qtFlags_ |= Qt::TextSingleLine;
    if (flags & DT_WORDBREAK)
        qtFlags_ |= Qt::TextWordWrap;
    if (flags & DT_EXPANDTABS)
        qtFlags_ |= Qt::TextExpandTabs;
    if (flags & DT_NOCLIP)
        qtFlags_ |= Qt::TextDontClip;
    // Without DT_NOPREFIX an ampersand marks the next character as a mnemonic instead of being
    // drawn.
    qtFlags_ |= (flags & DT_NOPREFIX) ? 0 : Qt::TextShowMnemonic;
    needed_ = QFontMetrics(font_).boundingRect(
        (flags & DT_CALCRECT)
            ? QRect(area_.left(), area_.top(), (flags & DT_WORDBREAK) ? area_.width() : 0, 0)
            : area_,
        qtFlags_, text);
    if (flags & DT_CALCRECT) {
        // Only the measured size is used: text of 40 by 13 in a rectangle at (10, 5) gives Right
        // 50 and Bottom 18.
        rect.Right = rect.Left + needed_.width();
        rect.Bottom = rect.Top + needed_.height();
    }
}

TRect CanvasText::Background() const
{
    // QRect's right() and bottom() are inclusive, hence the + 1: a 40 by 13 layout at (10, 5)
    // becomes Rect(10, 5, 50, 18) before it is cut to the rectangle.
    return Intersect(Bounds(area_.left(), area_.top(), area_.width(), area_.height()),
                     Rect(needed_.left(), needed_.top(), needed_.right() + 1, needed_.bottom() + 1));
}

void CanvasText::Paint(QPainter &painter) const
{
    painter.save();
    // IntersectClip narrows any clip the painter already has instead of replacing it.
    if (!(flags_ & DT_NOCLIP))
        painter.setClipRect(area_, Qt::IntersectClip);
    painter.setFont(font_);
    painter.setPen(ToQColor(color_));
    painter.drawText(area_, qtFlags_, text_);
    painter.restore();
}

} // namespace platform
