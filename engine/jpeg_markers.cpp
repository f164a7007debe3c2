#include "engine/jpeg_markers.h"

#include <algorithm>
#include <array>

namespace {

// Reads the file forward a block at a time: the walk reads a whole JPEG.
class ForwardReader {
public:
    ForwardReader(const JpegBytesAt &bytesAt, std::uint64_t size) : bytesAt(bytesAt), size(size) {}

    // The next byte, or -1 at the end of the file.
    int Next()
    {
        if (next >= size)
            return -1;
        if (next < start || next >= start + filled) {
            start = next;
            filled = std::min<std::uint64_t>(block.size(), size - start);
            bytesAt(start, block.data(), static_cast<std::size_t>(filled));
        }
        return block[static_cast<std::size_t>(next++ - start)];
    }

    void Skip(std::uint64_t bytes) { next += bytes; }

private:
    const JpegBytesAt &bytesAt;
    const std::uint64_t size;
    std::uint64_t next = 0, start = 0, filled = 0;
    std::array<unsigned char, 64 * 1024> block{};
};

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

JpegMarkers WalkJpegMarkers(const JpegBytesAt &bytesAt, std::uint64_t fileBytes)
{
    ForwardReader in(bytesAt, fileBytes);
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
