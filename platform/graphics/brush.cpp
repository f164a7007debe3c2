/*
 * Turns a TBrush into a QBrush: a non-empty pattern bitmap becomes an RGB32 texture, otherwise the
 * solid colour.
 */
#include "platform/graphics/brush.h"

#include "platform/graphics/bitmap.h"

namespace platform {

QBrush ToQBrush(const TBrush &brush)
{
    if (brush.Bitmap && !brush.Bitmap->Image().isNull())
        return QBrush(brush.Bitmap->Image().convertToFormat(QImage::Format_RGB32));
    return QBrush(ToQColor(brush.Color));
}

} // namespace platform
