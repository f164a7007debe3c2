// Text laid out in a rectangle by DT_ flags, then painted: the one text routine behind DrawText
// on the bitmap canvas and on the painter canvas.
#pragma once

#include <QFont>
#include <QRect>
#include <QString>

#include "platform/graphics/font.h"
#include "platform/graphics/rect.h"

class QPainter;

namespace platform {

class CanvasText {
public:
    // Lays out text in rect. With DT_CALCRECT it moves rect's right and bottom edges to the text's
    // extent; the rectangle's width then only counts with DT_WORDBREAK.
    CanvasText(const TFont &font, TRect &rect, const QString &text, unsigned flags);

    int Height() const { return needed_.height(); }
    // The part of the rectangle behind the text, which the brush colour fills.
    TRect Background() const;
    // Draws the text in the font's colour, clipped to the rectangle unless DT_NOCLIP. The
    // painter's own clip and state are kept.
    void Paint(QPainter &painter) const;

private:
    QFont font_;
    TColor color_;
    QString text_;
    unsigned flags_;
    int qtFlags_ = 0;
    QRect area_;
    QRect needed_;
};

} // namespace platform
