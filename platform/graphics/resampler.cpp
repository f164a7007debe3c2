/*
 * Resizes a bitmap with a chosen reconstruction filter, one output row at a time. The source rows
 * an output row needs are first blended into one row of source width, and that row is then blended
 * along its columns into the target. MakeTaps turns the filter into fixed-point tap lists for each
 * axis, ForRows spreads the output rows over the thread pool, and the inner loops use AVX2
 * versions when the running processor has them. All blending works on 8-bit channels with 14-bit
 * fixed-point weights.
 */
#include "platform/graphics/resampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>
#include <exception>
#include <latch>
#include <mutex>
#include <vector>

#include <QThreadPool>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace platform {

namespace {

// Kernels as functions of the distance from the sample point in source pixels; each is zero from
// the radius DefaultFilterRadius gives it.
double FilterValue(TResampleFilter filter, double x)
{
    const double t = std::fabs(x);
    switch (filter) {
    case TResampleFilter::Box:
        // Half-open, so a sample exactly halfway between two pixels takes only one of them.
        return (x >= -0.5 && x < 0.5) ? 1.0 : 0.0;
    case TResampleFilter::Triangle:
        return t < 1.0 ? 1.0 - t : 0.0;
    case TResampleFilter::Hermite:
        return t < 1.0 ? (2.0 * t - 3.0) * t * t + 1.0 : 0.0;
    case TResampleFilter::Bell:
        if (t < 0.5)
            return 0.75 - t * t;
        return t < 1.5 ? 0.5 * (t - 1.5) * (t - 1.5) : 0.0;
    case TResampleFilter::Spline:
        if (t < 1.0)
            return 0.5 * t * t * t - t * t + 2.0 / 3.0;
        return t < 2.0 ? (2.0 - t) * (2.0 - t) * (2.0 - t) / 6.0 : 0.0;
    case TResampleFilter::Lanczos3: {
        // The formula's limit at zero, where it would divide zero by zero.
        if (t == 0.0)
            return 1.0;
        if (t >= 3.0)
            return 0.0;
        const double a = std::numbers::pi * t;
        return 3.0 * std::sin(a) * std::sin(a / 3.0) / (a * a);
    }
    case TResampleFilter::Mitchell: {
        constexpr double B = 1.0 / 3.0, C = 1.0 / 3.0;
        if (t < 1.0)
            return ((12 - 9 * B - 6 * C) * t * t * t + (-18 + 12 * B + 6 * C) * t * t + (6 - 2 * B)) / 6.0;
        if (t < 2.0)
            return ((-B - 6 * C) * t * t * t + (6 * B + 30 * C) * t * t + (-12 * B - 48 * C) * t
                    + (8 * B + 24 * C))
                   / 6.0;
        return 0.0;
    }
    }
    return 0.0;
}

// The weights of one output sum to kOne, so a full 255 channel accumulates 255 × kOne, about four
// million, well inside int.
constexpr int kShift = 14;
constexpr int kOne = 1 << kShift;

// For every output pixel along one axis, the source pixels it reads and their fixed-point
// weights (summing to kOne). Sampling positions are pixel centres; edges repeat the last pixel.
struct Taps {
    std::vector<int> first; // offset into index/weight, one more entry than outputs
    std::vector<int> index;
    std::vector<int> weight;
};

Taps MakeTaps(int inSize, int outSize, TResampleFilter filter, double radius)
{
    const double scale = static_cast<double>(outSize) / inSize;
    const double stretch = std::min(1.0, scale); // widen the filter when shrinking
    // The kernel's argument is scaled by stretch, so support grows to cover every source pixel the
    // widened kernel still reaches.
    const double support = radius / stretch;
    Taps taps;
    taps.first.reserve(static_cast<std::size_t>(outSize) + 1);
    std::vector<double> w;
    for (int i = 0; i < outSize; ++i) {
        taps.first.push_back(static_cast<int>(taps.index.size()));
        // Output pixel i's centre in source coordinates. For example, inSize 4, outSize 2 and
        // Triangle with radius 1 give scale 0.5, stretch 0.5 and support 2. For i = 0 the centre
        // is 0.5 and j runs from -2 to 3, with filter values 0, 0.25, 0.75, 0.75, 0.25, 0 summing
        // to 2. The fixed weights 2048, 6144, 6144, 2048 then land on source pixels 0, 0, 1, 2
        // after clamping.
        const double centre = (i + 0.5) / scale - 0.5;
        const int lo = static_cast<int>(std::floor(centre - support));
        const int hi = static_cast<int>(std::ceil(centre + support));
        w.clear();
        double sum = 0.0;
        for (int j = lo; j <= hi; ++j) {
            w.push_back(FilterValue(filter, (j - centre) * stretch));
            sum += w.back();
        }
        if (std::fabs(sum) < 1e-9) { // a radius too small to reach any pixel: take the nearest
            taps.index.push_back(std::clamp(static_cast<int>(std::lround(centre)), 0, inSize - 1));
            taps.weight.push_back(kOne);
            continue;
        }
        const std::size_t start = taps.weight.size();
        int total = 0;
        for (int j = lo; j <= hi; ++j) {
            const int fixed = static_cast<int>(std::lround(w[static_cast<std::size_t>(j - lo)] / sum * kOne));
            // Taps that round to zero are dropped, so they cost nothing in the inner loops.
            if (fixed == 0)
                continue;
            taps.index.push_back(std::clamp(j, 0, inSize - 1));
            taps.weight.push_back(fixed);
            total += fixed;
        }
        // Every weight rounded to zero: fall back to the nearest source pixel, as with a zero sum.
        if (taps.weight.size() == start) {
            taps.index.push_back(std::clamp(static_cast<int>(std::lround(centre)), 0, inSize - 1));
            taps.weight.push_back(kOne);
            continue;
        }
        // Rounding leftovers go to the largest weight, so flat areas keep their exact value.
        const auto largest =
            std::max_element(taps.weight.begin() + static_cast<std::ptrdiff_t>(start), taps.weight.end());
        *largest += kOne - total;
    }
    // Closing entry, so the taps of output i always run from first[i] up to first[i + 1].
    taps.first.push_back(static_cast<int>(taps.index.size()));
    return taps;
}

// Runs work(begin, end) over [0, count) split among the cores, on Qt's shared thread pool so
// that no thread is started per call; small jobs stay on the calling thread. Each part writes
// only its own output rows.
template <typename Work> void ForRows(int count, std::size_t bytesPerRow, const Work &work)
{
    constexpr std::size_t kMinBytesPerPart = 1 << 18;
    QThreadPool *pool = QThreadPool::globalInstance();
    const std::size_t total = static_cast<std::size_t>(count) * bytesPerRow;
    // Parts are capped at one per 256 KiB of estimated work plus one, at one per row, and at one
    // more than the pool's threads. For example, 1000 rows of 16000 bytes give 61 + 1 = 62 by
    // size, so with 8 pool threads 9 parts run.
    const int parts = static_cast<int>(
        std::min<std::size_t>({static_cast<std::size_t>(std::max(1, pool->maxThreadCount())) + 1,
                               static_cast<std::size_t>(count), total / kMinBytesPerPart + 1}));
    if (parts <= 1) {
        work(0, count);
        return;
    }
    // An exception may not leave a pool task: the first one is kept and raised here.
    std::latch done(parts - 1);
    std::mutex failedLock;
    std::exception_ptr failed;
    const auto guarded = [&](int begin, int end) {
        try {
            work(begin, end);
        } catch (...) {
            const std::lock_guard<std::mutex> lock(failedLock);
            if (!failed)
                failed = std::current_exception();
        }
    };
    for (int k = 1; k < parts; ++k)
        pool->start([&guarded, &done, k, parts, count] {
            // Boundaries count·k/parts tile [0, count) without gaps; 10 rows in 3 parts give
            // [0,3), [3,6) and [6,10).
            guarded(count * k / parts, count * (k + 1) / parts);
            done.count_down();
        });
    guarded(0, count / parts);
    // Waiting here also keeps work, guarded and the latch, all captured by reference, alive until
    // every task has finished.
    done.wait();
    if (failed)
        std::rethrow_exception(failed);
}

// acc[k] += wa * a[k] + wb * b[k]: the hot loop of the row pass.
void AddRowsPortable(int *acc, const uchar *a, int wa, const uchar *b, int wb, std::size_t n)
{
    for (std::size_t k = 0; k < n; ++k)
        acc[k] += wa * a[k] + wb * b[k];
}

#if defined(__x86_64__)
// The same with the two rows interleaved as 16-bit pairs, so that one multiply-add instruction
// takes both weights (which always fit 16 bits: each is at most a little above kOne).
__attribute__((target("avx2"))) void AddRowsAvx2(int *acc, const uchar *a, int wa, const uchar *b, int wb,
                                                 std::size_t n)
{
    // Each 32-bit lane holds wa in its low half and wb in its high half. The multiply-add reads
    // both as signed 16-bit, so negative weights from Lanczos3 or Mitchell keep their sign.
    const __m256i weights = _mm256_set1_epi32(
        static_cast<int>((static_cast<unsigned>(wb) << 16) | (static_cast<unsigned>(wa) & 0xFFFFu)));
    std::size_t k = 0;
    for (; k + 16 <= n; k += 16) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a + k));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + k));
        // Interleaving gives a0 b0 a1 b1 and so on; widened to 16 bits, each pair times the weight
        // pair sums to one 32-bit a·wa + b·wb. lo covers bytes k to k+7 and hi covers k+8 to k+15.
        const __m256i lo = _mm256_madd_epi16(_mm256_cvtepu8_epi16(_mm_unpacklo_epi8(va, vb)), weights);
        const __m256i hi = _mm256_madd_epi16(_mm256_cvtepu8_epi16(_mm_unpackhi_epi8(va, vb)), weights);
        auto *out = reinterpret_cast<__m256i *>(acc + k);
        _mm256_storeu_si256(out, _mm256_add_epi32(_mm256_loadu_si256(out), lo));
        _mm256_storeu_si256(out + 1, _mm256_add_epi32(_mm256_loadu_si256(out + 1), hi));
    }
    // The last n mod 16 bytes go through the scalar loop.
    AddRowsPortable(acc + k, a + k, wa, b + k, wb, n - k);
}
#endif

using AddRowsFn = void (*)(int *, const uchar *, int, const uchar *, int, std::size_t);

// Chosen once per process through a static in Stretch.
AddRowsFn ChooseAddRows()
{
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2"))
        return AddRowsAvx2;
#endif
    return AddRowsPortable;
}

// Adding kOne / 2 before the shift rounds to nearest; the clamp absorbs overshoot and undershoot
// from negative filter lobes.
__attribute__((target_clones("avx2", "default"))) void StoreRow(uchar *out, const int *acc, std::size_t n)
{
    for (std::size_t k = 0; k < n; ++k)
        out[k] = static_cast<uchar>(std::clamp((acc[k] + kOne / 2) >> kShift, 0, 255));
}

inline uchar ToByte(int acc) { return static_cast<uchar>(std::clamp((acc + kOne / 2) >> kShift, 0, 255)); }

// Sums each output pixel's taps channel by channel over pixels of Bpp bytes, then rounds every sum
// to a byte.
template <int Bpp>
[[gnu::always_inline]] inline void ColumnsOfRow(uchar *out, const uchar *row, const Taps &taps, int width)
{
    for (int x = 0; x < width; ++x) {
        int sum[Bpp] = {};
        for (int t = taps.first[static_cast<std::size_t>(x)]; t < taps.first[static_cast<std::size_t>(x) + 1];
             ++t) {
            const uchar *p = row + static_cast<std::size_t>(taps.index[static_cast<std::size_t>(t)]) * Bpp;
            const int w = taps.weight[static_cast<std::size_t>(t)];
            for (int c = 0; c < Bpp; ++c)
                sum[c] += w * p[c];
        }
        for (int c = 0; c < Bpp; ++c)
            out[x * Bpp + c] = ToByte(sum[c]);
    }
}

void ColumnsOfRow4Portable(uchar *out, const uchar *row, const Taps &taps, int width)
{
    ColumnsOfRow<4>(out, row, taps, width);
}

#if defined(__x86_64__)
// Two taps at a time: their pixels interleaved as 16-bit pairs meet the two weights in one
// multiply-add, giving the four channel sums at once.
__attribute__((target("avx2"))) void ColumnsOfRow4Avx2(uchar *out, const uchar *row, const Taps &taps,
                                                       int width)
{
    for (int x = 0; x < width; ++x) {
        // Starting at kOne / 2 does the rounding that ToByte does in the portable loop.
        __m128i sum = _mm_set1_epi32(kOne / 2);
        int t = taps.first[static_cast<std::size_t>(x)];
        const int last = taps.first[static_cast<std::size_t>(x) + 1];
        for (; t < last; t += 2) {
            const auto at = static_cast<std::size_t>(t);
            const bool pair = t + 1 < last;
            int pa, pb;
            std::memcpy(&pa, row + static_cast<std::size_t>(taps.index[at]) * 4, 4);
            // With an odd tap count, the last step reads pixel a twice, with weight 0 for the
            // second read.
            std::memcpy(&pb, row + static_cast<std::size_t>(taps.index[pair ? at + 1 : at]) * 4, 4);
            const unsigned wa = static_cast<unsigned>(taps.weight[at]) & 0xFFFFu;
            const unsigned wb = pair ? static_cast<unsigned>(taps.weight[at + 1]) : 0u;
            const __m128i pixels =
                _mm_cvtepu8_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(pa), _mm_cvtsi32_si128(pb)));
            sum =
                _mm_add_epi32(sum, _mm_madd_epi16(pixels, _mm_set1_epi32(static_cast<int>((wb << 16) | wa))));
        }
        const __m128i shifted = _mm_srai_epi32(sum, kShift);
        // packs saturates to 16 bits and packus to 0..255, matching ToByte's clamp; the low four
        // bytes are the pixel.
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(shifted, shifted), _mm_setzero_si128());
        const int packed = _mm_cvtsi128_si32(bytes);
        std::memcpy(out + static_cast<std::size_t>(x) * 4, &packed, 4);
    }
}
#endif

using ColumnsFn = void (*)(uchar *, const uchar *, const Taps &, int);

ColumnsFn ChooseColumns4()
{
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2"))
        return ColumnsOfRow4Avx2;
#endif
    return ColumnsOfRow4Portable;
}

void ColumnsOfRow3(uchar *out, const uchar *row, const Taps &taps, int width)
{
    ColumnsOfRow<3>(out, row, taps, width);
}

} // namespace

// The distance at which each FilterValue kernel falls to zero.
double DefaultFilterRadius(TResampleFilter filter)
{
    switch (filter) {
    case TResampleFilter::Box:
        return 0.5;
    case TResampleFilter::Triangle:
    case TResampleFilter::Hermite:
        return 1.0;
    case TResampleFilter::Bell:
        return 1.5;
    case TResampleFilter::Spline:
    case TResampleFilter::Mitchell:
        return 2.0;
    case TResampleFilter::Lanczos3:
        return 3.0;
    }
    return 1.0;
}

void Stretch(int newWidth, int newHeight, TResampleFilter filter, double radius, TBitmap &source,
             TBitmap &target)
{
    if (source.Empty())
        throw std::invalid_argument("Stretch: the source bitmap is empty");
    if (newWidth < 1 || newHeight < 1)
        throw std::invalid_argument("Stretch: the new size is empty");
    if (radius < 0.0 || !std::isfinite(radius))
        throw std::invalid_argument("Stretch: negative radius");
    if (radius == 0.0)
        radius = DefaultFilterRadius(filter);
    // 16-bit sources are converted to 24-bit in place, because the passes blend whole bytes; the
    // caller's bitmap keeps the new format.
    if (source.PixelFormat() == TPixelFormat::pf16bit)
        source.SetPixelFormat(TPixelFormat::pf24bit);

    const QImage &src = source.Image();
    // Bytes per pixel; the blending treats every byte as its own channel, including the fourth
    // byte of 32-bit pixels.
    const int bpp = src.depth() / 8;
    const int inW = src.width(), inH = src.height();
    const std::size_t inRowBytes = static_cast<std::size_t>(inW) * bpp;
    const Taps vertical = MakeTaps(inH, newHeight, filter, radius);
    const Taps horizontal = MakeTaps(inW, newWidth, filter, radius);

    // The target takes the source's format and grows to at least the new size but never shrinks.
    // Only its top-left newWidth by newHeight pixels are written.
    if (target.PixelFormat() != source.PixelFormat())
        target.SetPixelFormat(source.PixelFormat());
    target.SetSize(std::max(target.Width(), newWidth), std::max(target.Height(), newHeight));
    QImage &dst = target.MutableImage();
    uchar *const dstBits = dst.bits(); // detach here, not from the worker threads
    const auto dstStride = static_cast<std::size_t>(dst.bytesPerLine());

    // Per output row: first the weighted sum of whole source rows (a loop the compiler turns
    // into vector code), then the columns of that one row, so no intermediate picture is kept.
    static const AddRowsFn AddRows = ChooseAddRows();
    static const ColumnsFn ColumnsOfRow4 = ChooseColumns4();
    // Each output row is weighed as four source rows' worth of bytes when ForRows decides how to
    // split.
    ForRows(newHeight, inRowBytes * 4, [&](int begin, int end) {
        // The row is summed in slices whose accumulator stays in the first-level cache.
        constexpr std::size_t kSlice = 2048;
        // Each part owns its accumulator and intermediate row. Parts share only the source and the
        // taps, which they read, and each writes its own target rows.
        std::vector<int> acc(std::min(kSlice, inRowBytes));
        std::vector<uchar> between(inRowBytes);
        for (int y = begin; y < end; ++y) {
            const int first = vertical.first[static_cast<std::size_t>(y)],
                      last = vertical.first[static_cast<std::size_t>(y) + 1];
            // Slices of 2048 bytes: a 5000-byte row is summed as 2048, 2048 and 904.
            for (std::size_t from = 0; from < inRowBytes; from += kSlice) {
                const std::size_t n = std::min(kSlice, inRowBytes - from);
                std::fill(acc.begin(), acc.begin() + static_cast<std::ptrdiff_t>(n), 0);
                // Taps in pairs, so that each pass over the accumulator takes two source rows.
                for (int t = first; t < last; t += 2) {
                    const auto at = static_cast<std::size_t>(t);
                    const bool pair = t + 1 < last;
                    const uchar *a = src.constScanLine(vertical.index[at]) + from;
                    const uchar *b = pair ? src.constScanLine(vertical.index[at + 1]) + from : a;
                    AddRows(acc.data(), a, vertical.weight[at], b, pair ? vertical.weight[at + 1] : 0, n);
                }
                // between now holds the source row blended vertically for output row y, at source
                // width.
                StoreRow(between.data() + from, acc.data(), n);
            }
            uchar *out = dstBits + static_cast<std::size_t>(y) * dstStride;
            // The column pass reads between and writes newWidth pixels of target row y.
            if (bpp == 4)
                ColumnsOfRow4(out, between.data(), horizontal, newWidth);
            else
                ColumnsOfRow3(out, between.data(), horizontal, newWidth);
        }
    });
}

} // namespace platform
