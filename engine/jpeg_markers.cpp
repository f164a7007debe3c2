#include "engine/jpeg_markers.h"

namespace {

// What the library's marker reader does with a marker (libjpeg's read_markers, with FreeImage's
// error handler, which lets the reading go on after an unknown marker).
enum class Marker {
    Alone,   // TEM, RSTn, SOI: no length follows
    Segment, // SOFn, JPG, DHT, DAC, SOS, DQT, DNL, DRI: a length follows
    Kept,    // APPn, COM: a length follows; FreeImage has the library keep the segment
    Unknown, // 0x02-0xBF, DHP, EXP, JPGn: reported, and the reading goes on right after it
};

Marker KindOf(int code)
{
    if (code == 0x01 || (code >= 0xD0 && code <= 0xD8))
        return Marker::Alone;
    if ((code >= 0xE0 && code <= 0xEF) || code == 0xFE)
        return Marker::Kept;
    if ((code >= 0xC0 && code <= 0xCF) || (code >= 0xDA && code <= 0xDD))
        return Marker::Segment;
    return Marker::Unknown;
}

} // namespace

JpegMarkers WalkJpegMarkers(JpegReader &in)
{
    unsigned scans = 0, kept = 0;
    for (;;) {
        int byte = in.Next();
        while (byte >= 0 && byte != 0xFF)
            byte = in.Next();
        int code = in.Next();
        while (code == 0xFF)
            code = in.Next();
        if (code < 0 || code == 0xD9) // the end of the file or of the picture
            return JpegMarkers::Readable;
        if (code == 0x00) // a stuffed 0xFF of coded data
            continue;
        const Marker kind = KindOf(code);
        if (kind == Marker::Alone || kind == Marker::Unknown)
            continue;
        const int high = in.Next(), low = in.Next();
        if (low < 0)
            return JpegMarkers::Readable;
        const int length = (high << 8) | low;
        if (code == 0xDA && ++scans > kMaxJpegScans)
            return JpegMarkers::TooManyScans;
        // A length below 2 leaves nothing to keep or to skip: the library reads on right after it
        // (a kept segment or DNL) or refuses the file (the others).
        if (length < 2)
            continue;
        if (kind == Marker::Kept && ++kept > kMaxJpegKeptSegments)
            return JpegMarkers::TooManyKeptSegments;
        in.Skip(static_cast<std::uint64_t>(length - 2));
    }
}
