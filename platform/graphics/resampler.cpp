#include "platform/graphics/resampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace platform {

namespace {

double FilterValue(TResampleFilter filter, double x) {
  const double t = std::fabs(x);
  switch (filter) {
    case TResampleFilter::Box:
      return (x >= -0.5 && x < 0.5) ? 1.0 : 0.0;
    case TResampleFilter::Triangle:
      return t < 1.0 ? 1.0 - t : 0.0;
    case TResampleFilter::Hermite:
      return t < 1.0 ? (2.0 * t - 3.0) * t * t + 1.0 : 0.0;
    case TResampleFilter::Bell:
      if (t < 0.5) return 0.75 - t * t;
      return t < 1.5 ? 0.5 * (t - 1.5) * (t - 1.5) : 0.0;
    case TResampleFilter::Spline:
      if (t < 1.0) return 0.5 * t * t * t - t * t + 2.0 / 3.0;
      return t < 2.0 ? (2.0 - t) * (2.0 - t) * (2.0 - t) / 6.0 : 0.0;
    case TResampleFilter::Lanczos3: {
      if (t == 0.0) return 1.0;
      if (t >= 3.0) return 0.0;
      const double a = std::numbers::pi * t;
      return 3.0 * std::sin(a) * std::sin(a / 3.0) / (a * a);
    }
    case TResampleFilter::Mitchell: {
      constexpr double B = 1.0 / 3.0, C = 1.0 / 3.0;
      if (t < 1.0)
        return ((12 - 9 * B - 6 * C) * t * t * t + (-18 + 12 * B + 6 * C) * t * t + (6 - 2 * B)) / 6.0;
      if (t < 2.0)
        return ((-B - 6 * C) * t * t * t + (6 * B + 30 * C) * t * t + (-12 * B - 48 * C) * t + (8 * B + 24 * C)) /
               6.0;
      return 0.0;
    }
  }
  return 0.0;
}

constexpr int kShift = 14;
constexpr int kOne = 1 << kShift;

// For every output pixel along one axis, the source pixels it reads and their fixed-point
// weights (summing to kOne). Sampling positions are pixel centres; edges repeat the last pixel.
struct Taps {
  std::vector<int> first;   // offset into index/weight, one more entry than outputs
  std::vector<int> index;
  std::vector<int> weight;
};

Taps MakeTaps(int inSize, int outSize, TResampleFilter filter, double radius) {
  const double scale = static_cast<double>(outSize) / inSize;
  const double stretch = std::min(1.0, scale);  // widen the filter when shrinking
  const double support = radius / stretch;
  Taps taps;
  taps.first.reserve(static_cast<std::size_t>(outSize) + 1);
  std::vector<double> w;
  for (int i = 0; i < outSize; ++i) {
    taps.first.push_back(static_cast<int>(taps.index.size()));
    const double centre = (i + 0.5) / scale - 0.5;
    const int lo = static_cast<int>(std::floor(centre - support));
    const int hi = static_cast<int>(std::ceil(centre + support));
    w.clear();
    double sum = 0.0;
    for (int j = lo; j <= hi; ++j) {
      w.push_back(FilterValue(filter, (j - centre) * stretch));
      sum += w.back();
    }
    if (std::fabs(sum) < 1e-9) {  // a radius too small to reach any pixel: take the nearest
      taps.index.push_back(std::clamp(static_cast<int>(std::lround(centre)), 0, inSize - 1));
      taps.weight.push_back(kOne);
      continue;
    }
    const std::size_t start = taps.weight.size();
    int total = 0;
    for (int j = lo; j <= hi; ++j) {
      const int fixed = static_cast<int>(std::lround(w[static_cast<std::size_t>(j - lo)] / sum * kOne));
      if (fixed == 0) continue;
      taps.index.push_back(std::clamp(j, 0, inSize - 1));
      taps.weight.push_back(fixed);
      total += fixed;
    }
    if (taps.weight.size() == start) {
      taps.index.push_back(std::clamp(static_cast<int>(std::lround(centre)), 0, inSize - 1));
      taps.weight.push_back(kOne);
      continue;
    }
    // Rounding leftovers go to the largest weight, so flat areas keep their exact value.
    const auto largest = std::max_element(taps.weight.begin() + static_cast<std::ptrdiff_t>(start), taps.weight.end());
    *largest += kOne - total;
  }
  taps.first.push_back(static_cast<int>(taps.index.size()));
  return taps;
}

inline uchar ToByte(int acc) { return static_cast<uchar>(std::clamp((acc + kOne / 2) >> kShift, 0, 255)); }

}  // namespace

double DefaultFilterRadius(TResampleFilter filter) {
  switch (filter) {
    case TResampleFilter::Box: return 0.5;
    case TResampleFilter::Triangle:
    case TResampleFilter::Hermite: return 1.0;
    case TResampleFilter::Bell: return 1.5;
    case TResampleFilter::Spline:
    case TResampleFilter::Mitchell: return 2.0;
    case TResampleFilter::Lanczos3: return 3.0;
  }
  return 1.0;
}

void Stretch(int newWidth, int newHeight, TResampleFilter filter, double radius, TBitmap& source,
             TBitmap& target) {
  if (source.Empty()) throw std::invalid_argument("Stretch: the source bitmap is empty");
  if (newWidth < 1 || newHeight < 1) throw std::invalid_argument("Stretch: the new size is empty");
  if (radius < 0.0 || !std::isfinite(radius)) throw std::invalid_argument("Stretch: negative radius");
  if (radius == 0.0) radius = DefaultFilterRadius(filter);
  if (source.PixelFormat() == TPixelFormat::pf16bit) source.SetPixelFormat(TPixelFormat::pf24bit);

  const QImage& src = source.Image();
  const int bpp = src.depth() / 8;
  const int inW = src.width(), inH = src.height();
  const std::size_t inRowBytes = static_cast<std::size_t>(inW) * bpp;
  const Taps vertical = MakeTaps(inH, newHeight, filter, radius);
  const Taps horizontal = MakeTaps(inW, newWidth, filter, radius);

  // Rows first: each output row is a weighted sum of whole source rows, a loop the compiler
  // turns into vector code; the columns then run over the much smaller intermediate.
  std::vector<uchar> between(inRowBytes * static_cast<std::size_t>(newHeight));
  std::vector<int> acc(inRowBytes);
  for (int y = 0; y < newHeight; ++y) {
    std::fill(acc.begin(), acc.end(), 0);
    for (int t = vertical.first[static_cast<std::size_t>(y)]; t < vertical.first[static_cast<std::size_t>(y) + 1]; ++t) {
      const uchar* row = src.constScanLine(vertical.index[static_cast<std::size_t>(t)]);
      const int w = vertical.weight[static_cast<std::size_t>(t)];
      int* a = acc.data();
      for (std::size_t k = 0; k < inRowBytes; ++k) a[k] += w * row[k];
    }
    uchar* out = between.data() + inRowBytes * static_cast<std::size_t>(y);
    for (std::size_t k = 0; k < inRowBytes; ++k) out[k] = ToByte(acc[k]);
  }

  if (target.PixelFormat() != source.PixelFormat()) target.SetPixelFormat(source.PixelFormat());
  target.SetSize(std::max(target.Width(), newWidth), std::max(target.Height(), newHeight));
  QImage& dst = target.MutableImage();
  for (int y = 0; y < newHeight; ++y) {
    const uchar* row = between.data() + inRowBytes * static_cast<std::size_t>(y);
    uchar* out = dst.scanLine(y);
    for (int x = 0; x < newWidth; ++x) {
      int sum[4] = {0, 0, 0, 0};
      for (int t = horizontal.first[static_cast<std::size_t>(x)]; t < horizontal.first[static_cast<std::size_t>(x) + 1]; ++t) {
        const uchar* p = row + static_cast<std::size_t>(horizontal.index[static_cast<std::size_t>(t)]) * bpp;
        const int w = horizontal.weight[static_cast<std::size_t>(t)];
        for (int c = 0; c < bpp; ++c) sum[c] += w * p[c];
      }
      for (int c = 0; c < bpp; ++c) out[x * bpp + c] = ToByte(sum[c]);
    }
  }
}

}  // namespace platform
