#include "engine/mtResizer.h"

#include <algorithm>

#include "engine/picture_library.h"

namespace {

ResizerLogSink &LogSink()
{
    static ResizerLogSink sink;
    return sink;
}

void Log(const std::string &line)
{
    if (LogSink())
        LogSink()(line);
}

// Factors are divided in extended precision and stored as doubles; products are formed in
// extended precision and truncated. Box 640, 2592 x 1944: 640 / 2592 stored as a double is a
// hair below 0.2469..., so 1944 x it is 479.99... and the height is 479, not 480. The shorter
// side never truncates below one pixel: 5000 x 3 gives 640 x 1, not a picture of no height.
void FitIntoBox(unsigned w, unsigned h, std::uint32_t box, std::uint32_t &fitW, std::uint32_t &fitH)
{
    const double fw = static_cast<long double>(box) / w;
    const double fh = static_cast<long double>(box) / h;
    const auto side = [](unsigned length, double factor) {
        return std::max<std::uint32_t>(1,
                                       static_cast<std::uint32_t>(static_cast<long double>(length) * factor));
    };
    if (fw > fh) {
        fitW = side(w, fh);
        fitH = box;
    } else {
        fitW = box;
        fitH = side(h, fw);
    }
}

} // namespace

void SetResizerLog(ResizerLogSink sink) { LogSink() = std::move(sink); }

TResizer::TResizer(ResizerRecord *record, std::uint32_t fullMax, std::uint32_t thumbMax)
    : fullMax(fullMax), thumbMax(thumbMax), record(record)
{
    if (!record)
        throw -1;
    SetFreeOnTerminate(true);
    SetPriority(tpLower);
}

TResizer::~TResizer() = default;

void TResizer::Execute()
{
    try {
        if (!record->srcDib)
            throw -1;
        // A picture with alpha is scaled on white: scaled as it is, the colour of its transparent
        // pixels (mostly black) would bleed into the edges around them.
        const bool alpha = PictureLibrary::HasAlpha(record->srcDib);
        const BitmapPtr onWhite(alpha ? PictureLibrary::ConvertTo24BitsOnWhite(record->srcDib) : nullptr);
        if (alpha && !onWhite)
            throw -1;
        FIBITMAP *source = onWhite ? onWhite.get() : record->srcDib;
        record->thumbDib = FreeImage_MakeThumbnail(source, static_cast<int>(thumbMax), TRUE);
        if (!record->thumbDib)
            throw -1;
        record->thumbWidth = FreeImage_GetWidth(record->thumbDib);
        record->thumbHeight = FreeImage_GetHeight(record->thumbDib);

        const unsigned w = FreeImage_GetWidth(record->srcDib);
        const unsigned h = FreeImage_GetHeight(record->srcDib);
        if (w <= fullMax && h <= fullMax) {
            record->fullWidth = w;
            record->fullHeight = h;
        } else {
            std::uint32_t fitW = 0;
            std::uint32_t fitH = 0;
            FitIntoBox(w, h, fullMax, fitW, fitH);
            record->fullWidth = fitW;
            record->fullHeight = fitH;
            record->fullDib =
                FreeImage_Rescale(source, static_cast<int>(fitW), static_cast<int>(fitH), FILTER_BILINEAR);
            if (!record->fullDib)
                throw -1;
        }
        Synchronize([this] { ReportProcessed(); });
    } catch (...) {
        Synchronize([this] { ReportError(); });
    }
}

void TResizer::ReportProcessed()
{
    // A picture the library loaded with a complaint is still published, and the log says so.
    const auto &damage = PictureLibrary::kDamageTag;
    const auto note = PictureLibrary::ReadCaptionTag(record->srcDib, damage.model, damage.key);
    Log("Processed " + record->fileName + (note ? " (the picture is damaged: " + *note + ")" : ""));
}

void TResizer::ReportError()
{
    record->ok = false;
    Log("Error processing " + record->fileName);
}
