#include "engine/jpeg_markers.h"

#include <string>
#include <string_view>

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

using picture_headers::Cursor;

// `size` bytes from the cursor on, fewer at the end of the file.
std::string Take(Cursor &in, std::uint64_t size)
{
    std::string bytes;
    for (int c; bytes.size() < size && (c = in.Next()) >= 0;)
        bytes += static_cast<char>(c);
    return bytes;
}

constexpr std::string_view kJfxx("JFXX\0", 5);
constexpr char kJfxxJpegThumbnail = 0x10;
constexpr std::string_view kExif("Exif\0\0", 6);

// Reads a kept segment's `size` bytes of data, adding the changes that keep the library from the
// JPEGs inside it: only APP0 and APP1 segments are read for them, and only as far as needed.
void PassKeptSegment(Cursor &in, int code, std::uint64_t size, std::vector<ByteChange> &changes)
{
    const std::uint64_t start = in.At();
    if (code == 0xE0 && size > kJfxx.size()) {
        const std::string head = Take(in, kJfxx.size() + 1);
        if (head.size() == kJfxx.size() + 1 && head.starts_with(kJfxx) && head.back() == kJfxxJpegThumbnail)
            changes.push_back({start + kJfxx.size(), std::string(1, '\0')});
    } else if (code == 0xE1 && size >= kExif.size()) {
        const std::string head = Take(in, kExif.size());
        if (head == kExif) {
            const std::string segment = head + Take(in, size - kExif.size());
            for (ByteChange &change : ConfineExifToFirstDirectory(segment)) {
                change.offset += start;
                changes.push_back(std::move(change));
            }
        }
    }
    in.Skip(size - (in.At() - start));
}

} // namespace

JpegWalk WalkJpegMarkers(picture_headers::Reader &file, std::uint64_t fileBytes)
{
    Cursor in(file, 0, fileBytes);
    JpegWalk walk;
    unsigned scans = 0, kept = 0;
    for (;;) {
        int byte = in.Next();
        while (byte >= 0 && byte != 0xFF)
            byte = in.Next();
        int code = in.Next();
        while (code == 0xFF)
            code = in.Next();
        if (code < 0 || code == 0xD9) // the end of the file or of the picture
            return walk;
        if (code == 0x00) // a stuffed 0xFF of coded data
            continue;
        const Marker kind = KindOf(code);
        if (kind == Marker::Alone || kind == Marker::Unknown)
            continue;
        const int high = in.Next(), low = in.Next();
        if (low < 0)
            return walk;
        const int length = (high << 8) | low;
        if (code == 0xDA && ++scans > kMaxJpegScans) {
            walk.markers = JpegMarkers::TooManyScans;
            return walk;
        }
        // A length below 2 leaves nothing to keep or to skip: the library reads on right after it
        // (a kept segment or DNL) or refuses the file (the others).
        if (length < 2)
            continue;
        const auto size = static_cast<std::uint64_t>(length - 2);
        if (kind != Marker::Kept) {
            in.Skip(size);
        } else if (++kept > kMaxJpegKeptSegments) {
            walk.markers = JpegMarkers::TooManyKeptSegments;
            return walk;
        } else {
            PassKeptSegment(in, code, size, walk.changes);
        }
    }
}
