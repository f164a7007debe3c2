#include "engine/image_loader.h"

#include "engine/bmp_rewrite.h"
#include "engine/decode_ahead.h"
#include "engine/exif_block.h"
#include "engine/jpeg_markers.h"
#include "engine/picture_decoder.h"
#include "engine/picture_headers.h"
#include "engine/picture_library.h"
#include "engine/regular_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A picture file opened once: every read of the library goes through this descriptor. Bytes
// past the end of the file (or that cannot be read) read as zeros, so that a loader that uses a
// header it could not fill always sees the same bytes, whatever ran in this process before.
class PictureFile final : public picture_headers::Reader {
public:
    // Opens only a regular file (a link to one counts), without ever waiting on a FIFO.
    explicit PictureFile(const char *path) : file_(path)
    {
        struct stat info {};
        if (file_.IsOpen() && ::fstat(file_.Descriptor(), &info) == 0)
            size_ = info.st_size;
    }
    PictureFile(const PictureFile &) = delete;
    PictureFile &operator=(const PictureFile &) = delete;

    bool IsOpen() const { return file_.IsOpen(); }

    // The library's reading interface over this file, from its start.
    FreeImageIO *Io()
    {
        Rewind();
        return &io_;
    }
    // The next read is at the start of the file.
    void Rewind() { position_ = 0; }
    fi_handle Handle() { return this; }

    bool ReadAt(std::uint64_t offset, void *buffer, std::size_t size) override
    {
        position_ = offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())
                        ? -1 // past any file: reads nothing
                        : static_cast<off_t>(offset);
        return Read(buffer, size) == size;
    }

    // The file's size in bytes as it was opened; -1 when it cannot be told.
    off_t Size() const { return copy_ ? static_cast<off_t>(copy_->size()) : size_; }
    // The same, 0 when it cannot be told: no byte of it can be read then.
    std::uint64_t Bytes() const { return static_cast<std::uint64_t>(std::max<off_t>(Size(), 0)); }

    // From here on every read answers from `contents`, a copy of the file made in memory.
    void ReadFrom(std::string contents) { copy_ = std::move(contents); }

    // From here on the bytes past the end of the file read as `pattern` over and over from the
    // end, and count as held.
    void ReadPastTheEndAs(std::string pattern) { pastTheEnd_ = std::move(pattern); }

    // From here on the file reads with these changes, which lie in the file and do not overlap.
    void Change(std::vector<ByteChange> changes)
    {
        changes_ = std::move(changes);
        std::ranges::sort(changes_, {}, &ByteChange::offset);
    }

private:
    // Reads `size` bytes at the current position and moves past them; the bytes that the file
    // does not hold read as zeros. The number of bytes the file held.
    std::size_t Read(void *buffer, std::size_t size)
    {
        const off_t start = position_;
        const std::size_t got = ReadStored(buffer, size);
        ApplyChanges(start, static_cast<unsigned char *>(buffer), got);
        return got;
    }

    std::size_t ReadStored(void *buffer, std::size_t size)
    {
        std::size_t got = 0;
        auto *bytes = static_cast<unsigned char *>(buffer);
        if (copy_ && position_ >= 0 && static_cast<std::size_t>(position_) < copy_->size()) {
            got = std::min(size, copy_->size() - static_cast<std::size_t>(position_));
            std::memcpy(bytes, copy_->data() + position_, got);
            position_ += static_cast<off_t>(got);
        }
        // Past the end no system call: the library's loaders read on there a byte at a time.
        while (!copy_ && got < size && position_ >= 0 && position_ < size_) {
            if (position_ >= bufferAt_ && position_ < bufferAt_ + static_cast<off_t>(buffered_)) {
                const auto at = static_cast<std::size_t>(position_ - bufferAt_);
                const std::size_t n = std::min(size - got, buffered_ - at);
                std::memcpy(bytes + got, buffer_.data() + at, n);
                got += n;
                position_ += static_cast<off_t>(n);
                continue;
            }
            const bool direct = size - got >= buffer_.size(); // a large read needs no buffer
            unsigned char *into = direct ? bytes + got : buffer_.data();
            const ssize_t n =
                ::pread(file_.Descriptor(), into, direct ? size - got : buffer_.size(), position_);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            if (direct) {
                got += static_cast<std::size_t>(n);
                position_ += n;
            } else {
                bufferAt_ = position_;
                buffered_ = static_cast<std::size_t>(n);
            }
        }
        if (!pastTheEnd_.empty() && position_ >= Size())
            for (; got < size; ++got, ++position_)
                bytes[got] = static_cast<unsigned char>(
                    pastTheEnd_[static_cast<std::size_t>(position_ - Size()) % pastTheEnd_.size()]);
        if (got < size)
            std::memset(bytes + got, 0, size - got);
        return got;
    }

    // Puts the changes that meet the `size` bytes read at `start` into them.
    void ApplyChanges(off_t start, unsigned char *bytes, std::size_t size) const
    {
        const auto from = static_cast<std::uint64_t>(start), to = from + size;
        auto change = std::ranges::upper_bound(changes_, from, {}, &ByteChange::offset);
        if (change != changes_.begin())
            --change; // it may reach into the bytes read
        for (; change != changes_.end() && change->offset < to; ++change) {
            const std::uint64_t begin = std::max(from, change->offset);
            const std::uint64_t end = std::min(to, change->offset + change->bytes.size());
            if (begin < end)
                std::memcpy(bytes + (begin - from), change->bytes.data() + (begin - change->offset),
                            end - begin);
        }
    }

    static unsigned DLL_CALLCONV ReadProc(void *buffer, unsigned size, unsigned count, fi_handle handle)
    {
        if (size == 0 || count == 0)
            return 0;
        auto *file = static_cast<PictureFile *>(handle);
        const std::size_t wanted = 1ULL * size * count;
        return static_cast<unsigned>(file->Read(buffer, wanted) / size);
    }

    static int DLL_CALLCONV SeekProc(fi_handle handle, long offset, int origin)
    {
        auto *file = static_cast<PictureFile *>(handle);
        off_t base = 0;
        if (origin == SEEK_CUR) {
            base = file->position_;
        } else if (origin == SEEK_END) {
            base = file->Size();
            if (base < 0)
                return -1;
        } else if (origin != SEEK_SET) {
            return -1;
        }
        if (offset < 0 && base < -static_cast<off_t>(offset))
            return -1;
        file->position_ = base + offset;
        return 0;
    }

    static long DLL_CALLCONV TellProc(fi_handle handle)
    {
        return static_cast<long>(static_cast<PictureFile *>(handle)->position_);
    }

    RegularFile file_;
    off_t size_ = -1;
    std::optional<std::string> copy_;
    std::string pastTheEnd_;
    std::vector<ByteChange> changes_; // by offset
    off_t position_ = 0;
    // Small reads are served from here: the library's loaders take a few bytes at a time (the
    // RLE readers one), and a system call for each made a large picture take tens of seconds.
    std::vector<unsigned char> buffer_ = std::vector<unsigned char>(64 * 1024);
    off_t bufferAt_ = 0;       // where in the file the buffer starts
    std::size_t buffered_ = 0; // how many of its bytes hold the file
    FreeImageIO io_{ReadProc, nullptr, SeekProc, TellProc};
};

// For a BMP: how the library is to read it. When the plan rewrites the file, `file` reads from
// then on from the rewritten copy in memory. Nothing for a file to be refused.
std::optional<bmp_rewrite::Plan> ReadBmpAsPlanned(PictureFile &file)
{
    const off_t size = file.Size();
    if (size < 0)
        return std::nullopt;
    std::string start(std::min<std::uint64_t>(bmp_rewrite::kStartBytes, static_cast<std::uint64_t>(size)),
                      '\0');
    file.ReadAt(0, start.data(), start.size());
    bmp_rewrite::Plan plan = bmp_rewrite::PlanReading(start, static_cast<std::uint64_t>(size));
    if (plan.action == bmp_rewrite::Action::Refuse)
        return std::nullopt;
    if (plan.action == bmp_rewrite::Action::Rewrite) {
        std::string copy = plan.head;
        copy.resize(plan.head.size() + plan.pixelBytes);
        file.ReadAt(plan.pixelsAt, copy.data() + plan.head.size(), plan.pixelBytes);
        file.ReadFrom(bmp_rewrite::RewritePixels(plan, std::move(copy)));
    }
    return plan;
}

// What the fourth byte of a 32-bit picture holds.
enum class FourthByte { Padding, Alpha, PremultipliedAlpha };

// What the fourth byte of a 32-bit picture of that format holds, as its file declares it; nothing
// where the file cannot say.
std::optional<FourthByte> DeclaredFourthByte(FREE_IMAGE_FORMAT format, PictureFile &file,
                                             const std::optional<bmp_rewrite::Plan> &bmp)
{
    const auto alphaIf = [](bool alpha) { return alpha ? FourthByte::Alpha : FourthByte::Padding; };
    switch (format) {
    case FIF_BMP:
        return bmp && bmp->alpha ? std::optional(alphaIf(*bmp->alpha)) : std::nullopt;
    case FIF_TARGA: { // the image descriptor's low four bits: the alpha bits of a pixel
        unsigned char descriptor = 0;
        return file.ReadAt(17, &descriptor, 1) ? std::optional(alphaIf((descriptor & 0x0F) != 0))
                                               : std::nullopt;
    }
    case FIF_TIFF: {
        const std::optional<std::uint16_t> sample = picture_headers::TiffFirstExtraSample(file);
        if (!sample)
            return std::nullopt;
        return *sample == picture_headers::kAssociatedAlpha
                   ? FourthByte::PremultipliedAlpha
                   : alphaIf(*sample == picture_headers::kUnassociatedAlpha);
    }
    case FIF_PNG:  // 32 bits only from an alpha channel or a transparency chunk
    case FIF_WEBP: // and from the alpha flag
        return FourthByte::Alpha;
    default: // icons: their alpha bytes may all be 0 where an AND mask does the work
        return std::nullopt;
    }
}

// Whether a 32-bit picture's fourth byte is not 0 somewhere: writers put 0 in the padding byte of
// a 32-bit picture without alpha.
bool AnyAlpha(FIBITMAP *bitmap)
{
    const unsigned width = FreeImage_GetWidth(bitmap), height = FreeImage_GetHeight(bitmap);
    for (unsigned y = 0; y < height; ++y) {
        const BYTE *row = FreeImage_GetScanLine(bitmap, static_cast<int>(y));
        for (unsigned x = 0; x < width; ++x)
            if (row[4 * x + FI_RGBA_ALPHA] != 0)
                return true;
    }
    return false;
}

void MakeOpaque(FIBITMAP *bitmap)
{
    const unsigned width = FreeImage_GetWidth(bitmap), height = FreeImage_GetHeight(bitmap);
    for (unsigned y = 0; y < height; ++y) {
        BYTE *row = FreeImage_GetScanLine(bitmap, static_cast<int>(y));
        for (unsigned x = 0; x < width; ++x)
            row[4 * x + FI_RGBA_ALPHA] = 0xFF;
    }
    FreeImage_SetTransparent(bitmap, FALSE);
}

// Colour premultiplied by its alpha as the colour itself, c * 255 / a rounded, which every later
// step takes it as: composed onto white it then gives c + 255 - a (c * 255 / a is at most half a
// level off, which the compose's rounding takes back). (100, 0, 0) at alpha 128 becomes (199, 0, 0),
// on white (227, 127, 127). A colour above its alpha gives 255.
void Unpremultiply(FIBITMAP *bitmap)
{
    const unsigned width = FreeImage_GetWidth(bitmap), height = FreeImage_GetHeight(bitmap);
    for (unsigned y = 0; y < height; ++y) {
        BYTE *pixel = FreeImage_GetScanLine(bitmap, static_cast<int>(y));
        for (unsigned x = 0; x < width; ++x, pixel += 4) {
            const unsigned alpha = pixel[FI_RGBA_ALPHA];
            for (const unsigned channel : {FI_RGBA_RED, FI_RGBA_GREEN, FI_RGBA_BLUE})
                pixel[channel] =
                    alpha == 0
                        ? 0
                        : static_cast<BYTE>(std::min(255U, (pixel[channel] * 255U + alpha / 2) / alpha));
        }
    }
}

// Whether the library, reading the JPEG's markers, meets no more scans and kept segments than
// any writer puts in a file (WalkJpegMarkers). When it does, `file` reads from then on so that
// the library decodes no JPEG inside it.
bool ReadJpegAsPlanned(PictureFile &file)
{
    JpegWalk walk = WalkJpegMarkers(file, file.Bytes());
    if (walk.markers != JpegMarkers::Readable)
        return false;
    file.Change(std::move(walk.changes));
    return true;
}

// From here on `file` reads so that the library decodes no JPEG inside the WebP's EXIF block.
void ReadWebpAsPlanned(PictureFile &file)
{
    file.Change(ConfineWebpExifToFirstDirectory(file, file.Bytes()));
}

// The EXIF orientation when it is stored as a SHORT with a count of at least 1, else 0.
std::uint16_t ExifOrientation(FIBITMAP *bitmap)
{
    if (FirstMetadataModel(bitmap, FIMD_EXIF_MAIN) != FIMD_EXIF_MAIN)
        return 0;
    FITAG *tag = nullptr;
    if (!FreeImage_GetMetadata(FIMD_EXIF_MAIN, bitmap, PictureLibrary::kOrientationKey, &tag) || !tag)
        return 0;
    const void *value = FreeImage_GetTagValue(tag);
    if (FreeImage_GetTagType(tag) != FIDT_SHORT || FreeImage_GetTagCount(tag) < 1
        || FreeImage_GetTagLength(tag) < sizeof(std::uint16_t) || !value)
        return 0;
    std::uint16_t orientation = 0;
    std::memcpy(&orientation, value, sizeof orientation);
    return orientation;
}

// Whether the header's size is within the limits; `width` x `height` receive the stored size
// (for a GIF, whose first frame `gif` is, 0 x 0: it is not read).
bool HeaderWithinLimits(FREE_IMAGE_FORMAT format, PictureFile &file,
                        const std::optional<picture_headers::GifFrame> &gif, unsigned &width,
                        unsigned &height)
{
    width = height = 0;
    if (format == FIF_GIF) // the library cannot load a GIF's header alone
        return gif && PictureLibrary::WithinLimits(gif->width, gif->height, 8);
    if (!FreeImage_FIFSupportsNoPixels(format))
        return false;
    const BitmapPtr header(FreeImage_LoadFromHandle(format, file.Io(), file.Handle(), FIF_LOAD_NOPIXELS));
    if (!header)
        return false;
    width = FreeImage_GetWidth(header.get());
    height = FreeImage_GetHeight(header.get());
    return PictureLibrary::WithinLimits(width, height, FreeImage_GetBPP(header.get()));
}

// Whether the library reads the format as PNM text: numbers, each ended by the byte after it.
bool IsPnmText(FREE_IMAGE_FORMAT format)
{
    return format == FIF_PBM || format == FIF_PGM || format == FIF_PPM;
}

bool IsPnm(FREE_IMAGE_FORMAT format)
{
    return IsPnmText(format) || format == FIF_PBMRAW || format == FIF_PGMRAW || format == FIF_PPMRAW;
}

// How much of its pixel data a picture file holds: the GIF, PNM and TGA loaders make a picture of
// the claimed size whatever the file holds. From a GIF cut in its first frame the library would
// load nothing, so `file` reads from then on a copy with that frame's data ended where the file
// ends. Of a PNM cut short the header reads from then on as claiming the rows the file holds some
// of (AtClaimedHeight puts them back), and past the end of PNM text, where the library would load
// nothing, as samples of 0. `gif` is a GIF's first frame.
picture_headers::PixelData HeldPixels(FREE_IMAGE_FORMAT format, PictureFile &file,
                                      const std::optional<picture_headers::GifFrame> &gif)
{
    using picture_headers::PixelData;
    const off_t size = file.Size();
    if (size < 0) // nothing of it can be read
        return PixelData::None;
    const auto bytes = static_cast<std::uint64_t>(size);
    if (format == FIF_TARGA)
        return picture_headers::TgaPixelData(file, bytes).value_or(PixelData::Whole);
    if (IsPnm(format)) {
        const std::optional<picture_headers::PnmData> pnm = picture_headers::PnmPixelData(file, bytes);
        if (!pnm)
            return PixelData::Whole;
        const std::string rows = std::to_string(pnm->rows);
        if (pnm->pixels == PixelData::Cut && rows.size() <= pnm->heightDigits) // leading zeros keep its place
            file.Change({{pnm->heightAt, std::string(pnm->heightDigits - rows.size(), '0') + rows}});
        if (IsPnmText(format))
            file.ReadPastTheEndAs("\n0");
        return pnm->pixels;
    }
    if (format != FIF_GIF)
        return PixelData::Whole;
    if (!gif)
        return PixelData::None;
    if (gif->cutBlockAt != 0) {
        std::string contents(static_cast<std::size_t>(size), '\0');
        if (!file.ReadAt(0, contents.data(), contents.size()))
            return PixelData::None;
        file.ReadFrom(picture_headers::EndCutGifFrame(*gif, std::move(contents)));
    }
    return gif->pixels;
}

// The rows of `bitmap` at the top of a picture `height` rows high whose other rows are 0; null when
// it cannot be made.
FIBITMAP *AtClaimedHeight(FIBITMAP *bitmap, unsigned height)
{
    const unsigned width = FreeImage_GetWidth(bitmap), rows = FreeImage_GetHeight(bitmap);
    FIBITMAP *tall =
        FreeImage_AllocateT(FreeImage_GetImageType(bitmap), static_cast<int>(width), static_cast<int>(height),
                            static_cast<int>(FreeImage_GetBPP(bitmap)));
    if (!tall)
        return nullptr;
    if (const unsigned colours = FreeImage_GetColorsUsed(bitmap); colours > 0)
        std::memcpy(FreeImage_GetPalette(tall), FreeImage_GetPalette(bitmap), colours * sizeof(RGBQUAD));
    for (unsigned y = 0; y < rows && y < height; ++y) // scan lines are bottom up
        std::memcpy(FreeImage_GetScanLine(tall, static_cast<int>(height - 1 - y)),
                    FreeImage_GetScanLine(bitmap, static_cast<int>(rows - 1 - y)), FreeImage_GetLine(bitmap));
    return tall;
}

// Load flags that have the JPEG loader decode a width x height picture at 1/8, 1/4 or 1/2 scale:
// the smallest scale whose picture still covers the box turned either way (libjpeg rounds a
// scaled side up); 0 for full scale. The loader takes the scale from the longer side divided by
// the size in the flags' upper half: 4000 x 3000 for a 214 x 160 box asks for 500, which gives
// 1/8 and 500 x 375.
int JpegPreviewFlags(unsigned width, unsigned height, unsigned boxWidth, unsigned boxHeight)
{
    if (boxWidth == 0 || boxHeight == 0)
        return 0;
    const unsigned covered = std::max(boxWidth, boxHeight);
    for (const unsigned scale : {8U, 4U, 2U}) {
        const unsigned asked = std::max(width, height) / scale;
        if ((std::min(width, height) + scale - 1) / scale >= covered && asked <= 0x7FFFU)
            return static_cast<int>(asked << 16);
    }
    return 0;
}

// What the library said of the pixels, "; " between messages. Of a JPEG only libjpeg's warnings
// of corrupt or missing data count: its other messages (a marker it does not know, a JFXX segment
// without JFIF) say nothing of the pixels. (No thumbnail inside the file is decoded, so these are
// the picture's own.)
std::string DamageNote(FREE_IMAGE_FORMAT format, const std::vector<std::string> &messages)
{
    std::string note;
    for (const std::string &message : messages)
        if (format != FIF_JPEG || message.starts_with("Premature end of JPEG file")
            || message.starts_with("Corrupt JPEG data"))
            note += (note.empty() ? "" : "; ") + message;
    return note;
}

BYTE ClampToByte(float value)
{
    // NaN and values below 0 give 0; values from 1 up give 255.
    return value > 0.0F ? static_cast<BYTE>(std::min(value, 1.0F) * 255.0F + 0.5F) : 0;
}

// Floating-point pictures (0 black, 1 white) as 8-bit grey, 24 or 32 bits: the library has no
// conversion of its own for colour ones.
FIBITMAP *ConvertFloatTo8BitsPerChannel(FIBITMAP *bitmap)
{
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(bitmap);
    const unsigned channels = type == FIT_FLOAT ? 1 : type == FIT_RGBF ? 3 : 4;
    const unsigned width = FreeImage_GetWidth(bitmap), height = FreeImage_GetHeight(bitmap);
    FIBITMAP *converted =
        FreeImage_Allocate(static_cast<int>(width), static_cast<int>(height), static_cast<int>(8 * channels),
                           FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
    if (!converted)
        return nullptr;
    if (channels == 1) {
        RGBQUAD *palette = FreeImage_GetPalette(converted);
        for (unsigned i = 0; i < 256; ++i)
            palette[i].rgbRed = palette[i].rgbGreen = palette[i].rgbBlue = static_cast<BYTE>(i);
    }
    // The float pixels' channels are red, green, blue(, alpha); a bitmap's bytes follow FI_RGBA_*.
    const unsigned order[4] = {FI_RGBA_RED, FI_RGBA_GREEN, FI_RGBA_BLUE, FI_RGBA_ALPHA};
    for (unsigned y = 0; y < height; ++y) {
        const auto *in = reinterpret_cast<const float *>(FreeImage_GetScanLine(bitmap, static_cast<int>(y)));
        BYTE *out = FreeImage_GetScanLine(converted, static_cast<int>(y));
        for (unsigned x = 0; x < width; ++x, in += channels, out += channels)
            for (unsigned c = 0; c < channels; ++c)
                out[channels == 1 ? 0 : order[c]] = ClampToByte(in[c]);
    }
    return converted;
}

// Pictures of more than 8 bits per channel as 8-bit grey, 24 or 32 bits, the forms the program
// scales and saves; the same bitmap when it is one of those already, null when it cannot be done.
FIBITMAP *ConvertTo8BitsPerChannel(FIBITMAP *bitmap)
{
    FIBITMAP *converted = nullptr;
    switch (FreeImage_GetImageType(bitmap)) {
    case FIT_BITMAP:
        return bitmap;
    case FIT_UINT16:
        converted = FreeImage_ConvertTo8Bits(bitmap); // the high byte
        break;
    case FIT_RGB16:
        converted = FreeImage_ConvertTo24Bits(bitmap);
        break;
    case FIT_RGBA16:
        converted = FreeImage_ConvertTo32Bits(bitmap);
        break;
    case FIT_FLOAT:
    case FIT_RGBF:
    case FIT_RGBAF:
        converted = ConvertFloatTo8BitsPerChannel(bitmap);
        break;
    default: // signed, 32-bit, double and complex samples: their range is stretched to 0-255
        converted = FreeImage_ConvertToStandardType(bitmap, TRUE);
        break;
    }
    if (converted) {
        FreeImage_CloneMetadata(converted, bitmap);
        FreeImage_SetDotsPerMeterX(converted, FreeImage_GetDotsPerMeterX(bitmap));
        FreeImage_SetDotsPerMeterY(converted, FreeImage_GetDotsPerMeterY(bitmap));
    }
    return converted;
}

} // namespace

FIBITMAP *LoadImageFile(const char *path)
{
    return DecodeAhead::Shared().Load(path, PictureDecoder::Shared());
}

FIBITMAP *LoadPreviewFile(const char *path, unsigned boxWidth, unsigned boxHeight, unsigned &fullWidth,
                          unsigned &fullHeight)
{
    return PictureDecoder::Shared().LoadPreview(path, boxWidth, boxHeight, fullWidth, fullHeight);
}

FIBITMAP *LoadImageFileInProcess(const char *path)
{
    unsigned fullWidth = 0, fullHeight = 0;
    return LoadPreviewFileInProcess(path, 0, 0, fullWidth, fullHeight);
}

FIBITMAP *LoadPreviewFileInProcess(const char *path, unsigned boxWidth, unsigned boxHeight,
                                   unsigned &fullWidth, unsigned &fullHeight)
{
    fullWidth = fullHeight = 0;
    PictureLibrary::Initialise();
    if (!path)
        return nullptr;
    // Bounds what the library may print of this picture before the pixels are decoded (while the
    // header is read, say); what it says of the pixels is collected on its own below.
    const PictureLibrary::MessageCollector allMessages;
    PictureFile file(path);
    if (!file.IsOpen())
        return nullptr;
    FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromHandle(file.Io(), file.Handle(), 0);
    if (format == FIF_UNKNOWN) {
        format = FreeImage_GetFIFFromFilename(path);
        if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format))
            return nullptr;
    }
    if (!PictureLibrary::IsAcceptedFormat(format) || (format == FIF_JPEG && !ReadJpegAsPlanned(file)))
        return nullptr;
    std::optional<bmp_rewrite::Plan> bmp;
    if (format == FIF_BMP && !(bmp = ReadBmpAsPlanned(file)))
        return nullptr;
    if (format == FIF_WEBP)
        ReadWebpAsPlanned(file);
    // A GIF's first frame is read once, for its size and for the pixels it holds.
    std::optional<picture_headers::GifFrame> gif;
    if (format == FIF_GIF)
        gif = picture_headers::GifFirstFrame(file, file.Bytes());
    unsigned storedWidth = 0, storedHeight = 0;
    if (!HeaderWithinLimits(format, file, gif, storedWidth, storedHeight))
        return nullptr;
    const picture_headers::PixelData held = HeldPixels(format, file, gif);
    if (held == picture_headers::PixelData::None)
        return nullptr;
    const int flags =
        format == FIF_JPEG ? JpegPreviewFlags(storedWidth, storedHeight, boxWidth, boxHeight) : 0;
    const PictureLibrary::MessageCollector messages;
    BitmapPtr loaded(FreeImage_LoadFromHandle(format, file.Io(), file.Handle(), flags));
    if (!loaded || !FreeImage_HasPixels(loaded.get()))
        return nullptr;
    if (IsPnm(format) && FreeImage_GetHeight(loaded.get()) < storedHeight) {
        loaded.reset(AtClaimedHeight(loaded.get(), storedHeight));
        if (!loaded)
            return nullptr;
    }
    // The library complains of a picture it loaded only in part, such as a truncated JPEG.
    const auto &damage = PictureLibrary::kDamageTag;
    std::string note = DamageNote(format, messages.Messages());
    if (held == picture_headers::PixelData::Cut) // the loader leaves the missing part blank, unsaid
        note = std::string("Premature end of ")
               + (format == FIF_GIF     ? "GIF"
                  : format == FIF_TARGA ? "TGA"
                                        : "PNM")
               + " file" + (note.empty() ? "" : "; " + note);
    if (!note.empty() && !PictureLibrary::WriteCaptionTag(loaded.get(), damage.model, damage.key, note))
        return nullptr;
    FIBITMAP *standard = ConvertTo8BitsPerChannel(loaded.get());
    if (standard != loaded.get())
        loaded.reset(standard); // the wide original is freed before the turn needs room
    if (!loaded)
        return nullptr;
    // This is where a picture's alpha is decided: every later step takes 32 bits as alpha.
    if (FreeImage_GetBPP(loaded.get()) == 32) {
        const std::optional<FourthByte> declared = DeclaredFourthByte(format, file, bmp);
        const FourthByte fourth = declared                 ? *declared
                                  : AnyAlpha(loaded.get()) ? FourthByte::Alpha
                                                           : FourthByte::Padding;
        if (fourth == FourthByte::Padding)
            MakeOpaque(loaded.get());
        else if (fourth == FourthByte::PremultipliedAlpha)
            Unpremultiply(loaded.get());
    }
    // Orientations 5 to 8 turn the picture by a quarter: its sides change places.
    const std::uint16_t orientation = ExifOrientation(loaded.get());
    const bool quarterTurn = orientation >= 5 && orientation <= 8;
    FIBITMAP *upright = ApplyExifOrientation(loaded.get());
    if (upright == loaded.get())
        upright = loaded.release();
    if (!upright)
        return nullptr;
    fullWidth = FreeImage_GetWidth(upright);
    fullHeight = FreeImage_GetHeight(upright);
    if (flags != 0) {
        fullWidth = quarterTurn ? storedHeight : storedWidth;
        fullHeight = quarterTurn ? storedWidth : storedHeight;
    }
    return upright;
}

FIBITMAP *ApplyExifOrientation(FIBITMAP *bitmap)
{
    // Angles are counter-clockwise. 5 and 7 mirror top to bottom first, which makes them the
    // turns about the main and the other diagonal.
    switch (ExifOrientation(bitmap)) {
    case 2:
        FreeImage_FlipHorizontal(bitmap);
        return bitmap;
    case 3:
        return FreeImage_Rotate(bitmap, 180);
    case 4:
        FreeImage_FlipVertical(bitmap);
        return bitmap;
    case 5:
        FreeImage_FlipVertical(bitmap);
        return FreeImage_Rotate(bitmap, 270);
    case 6:
        return FreeImage_Rotate(bitmap, 270);
    case 7:
        FreeImage_FlipVertical(bitmap);
        return FreeImage_Rotate(bitmap, 90);
    case 8:
        return FreeImage_Rotate(bitmap, 90);
    default:
        return bitmap;
    }
}

int FirstMetadataModel(FIBITMAP *bitmap, int firstModel)
{
    if (!bitmap)
        return FIMD_CUSTOM;
    for (int model = firstModel; model < FIMD_CUSTOM; ++model)
        if (FreeImage_GetMetadataCount(static_cast<FREE_IMAGE_MDMODEL>(model), bitmap) != 0)
            return model;
    return FIMD_CUSTOM;
}
