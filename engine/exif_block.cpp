#include "engine/exif_block.h"

#include <algorithm>
#include <array>

#include <boost/endian/conversion.hpp>

namespace {

constexpr std::string_view kSignature("Exif\0\0", 6);

// Tags the library follows to another directory wherever it meets them.
constexpr std::array<std::uint16_t, 4> kDirectoryTags = {
    0x8769, // Exif
    0x8825, // GPS
    0xA005, // interoperability
    0x927C, // maker note
};
// Read the same in either byte order; no directory gives it a meaning.
const std::string kPlainTag("\xFF\xFF", 2);

constexpr std::string_view kBigEndian("MM\0*", 4), kLittleEndian("II*\0", 4);

// A TIFF block in either byte order.
class TiffBlock {
public:
    explicit TiffBlock(std::string_view bytes) : bytes(bytes), bigEndian(bytes.starts_with(kBigEndian)) {}

    bool IsTiff() const { return bigEndian || bytes.starts_with(kLittleEndian); }
    std::uint64_t Size() const { return bytes.size(); }

    // The number at `at`, of 2 or 4 bytes; the caller has checked that it lies within the block.
    std::uint32_t Number(std::uint64_t at, int size) const
    {
        const auto *p = reinterpret_cast<const unsigned char *>(bytes.data() + at);
        if (size == 2)
            return bigEndian ? boost::endian::load_big_u16(p) : boost::endian::load_little_u16(p);
        return bigEndian ? boost::endian::load_big_u32(p) : boost::endian::load_little_u32(p);
    }

private:
    std::string_view bytes;
    bool bigEndian;
};

} // namespace

std::vector<ByteChange> ConfineExifToFirstDirectory(std::string_view segment)
{
    if (!segment.starts_with(kSignature))
        return {};
    const TiffBlock tiff(segment.substr(kSignature.size()));
    const std::vector<ByteChange> ignored = {{0, std::string(1, '\0')}};
    if (tiff.Size() < 8)
        return ignored;
    if (!tiff.IsTiff())
        return {};
    const std::uint64_t ifd0 = tiff.Number(4, 4);
    if (ifd0 > tiff.Size()) // the library reads no directory then
        return {};
    if (ifd0 + 2 > tiff.Size())
        return ignored;
    const std::uint64_t next = ifd0 + 2 + 12ULL * tiff.Number(ifd0, 2);
    if (next + 4 > tiff.Size())
        return ignored;
    std::vector<ByteChange> changes;
    const std::uint64_t base = kSignature.size();
    for (std::uint64_t entry = ifd0 + 2; entry < next; entry += 12)
        if (std::ranges::find(kDirectoryTags, tiff.Number(entry, 2)) != kDirectoryTags.end())
            changes.push_back({base + entry, kPlainTag});
    if (tiff.Number(next, 4) != 0)
        changes.push_back({base + next, std::string(4, '\0')});
    return changes;
}

std::vector<ByteChange> ConfineWebpExifToFirstDirectory(picture_headers::Reader &file,
                                                        std::uint64_t fileBytes)
{
    // Up to `size` bytes at `at`, fewer at the end of the file.
    const auto read = [&file, fileBytes](std::uint64_t at, std::uint64_t size) {
        std::string bytes(at < fileBytes ? std::min(size, fileBytes - at) : 0, '\0');
        file.ReadAt(at, bytes.data(), bytes.size());
        return bytes;
    };
    const std::string header = read(0, 12);
    if (header.size() < 12 || !header.starts_with("RIFF") || header.substr(8) != "WEBP")
        return {};
    std::vector<ByteChange> changes;
    // Each chunk: its four-letter name, its size (little-endian), its data padded to an even size.
    std::uint64_t at = 12;
    for (std::string chunk; (chunk = read(at, 8)).size() == 8;) {
        const std::uint32_t size =
            boost::endian::load_little_u32(reinterpret_cast<const unsigned char *>(&chunk[4]));
        if (chunk.starts_with("EXIF"))
            for (ByteChange &change : ConfineExifToFirstDirectory(read(at + 8, size))) {
                change.offset += at + 8;
                changes.push_back(std::move(change));
            }
        at += 8 + size + (size & 1);
    }
    return changes;
}
