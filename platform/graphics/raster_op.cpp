#include "platform/graphics/raster_op.h"

namespace platform {

namespace {

// The row loop for one operation known when compiling: Apply folds into a few bit operations
// on the inputs the table reads, which the compiler can vectorise.
template <std::uint8_t Table, class Word>
void RowOf(Word *d, const Word *s, const Word *p, std::size_t n, Word keep, Word fixed)
{
    constexpr TRasterOp op(TCopyMode{Table} << 16);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t pv = op.UsesPattern() ? p[i] : 0u;
        const std::uint32_t sv = op.UsesSource() ? s[i] : 0u;
        const std::uint32_t dv = op.UsesDest() ? d[i] : 0u;
        d[i] = static_cast<Word>((op.Apply(pv, sv, dv) & keep) | fixed);
    }
}

} // namespace

template <class Word>
void TRasterOp::ApplyRow(Word *d, const Word *s, const Word *p, std::size_t n, Word keep, Word fixed) const
{
    switch (table_) {
    case SRCCOPY >> 16:
        return RowOf<(SRCCOPY >> 16)>(d, s, p, n, keep, fixed);
    case SRCAND >> 16:
        return RowOf<(SRCAND >> 16)>(d, s, p, n, keep, fixed);
    case SRCPAINT >> 16:
        return RowOf<(SRCPAINT >> 16)>(d, s, p, n, keep, fixed);
    case NOTSRCCOPY >> 16:
        return RowOf<(NOTSRCCOPY >> 16)>(d, s, p, n, keep, fixed);
    case PATCOPY >> 16:
        return RowOf<(PATCOPY >> 16)>(d, s, p, n, keep, fixed);
    case 0x22:
        return RowOf<0x22>(d, s, p, n, keep, fixed); // D and not S
    case 0xA0:
        return RowOf<0xA0>(d, s, p, n, keep, fixed); // D and P
    case 0xAE:
        return RowOf<0xAE>(d, s, p, n, keep, fixed); // D or (S and not P)
    default:
        break;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t pv = p ? p[i] : 0u, sv = s ? s[i] : 0u;
        d[i] = static_cast<Word>((Apply(pv, sv, d[i]) & keep) | fixed);
    }
}

template void TRasterOp::ApplyRow(std::uint8_t *, const std::uint8_t *, const std::uint8_t *, std::size_t,
                                  std::uint8_t, std::uint8_t) const;
template void TRasterOp::ApplyRow(std::uint16_t *, const std::uint16_t *, const std::uint16_t *, std::size_t,
                                  std::uint16_t, std::uint16_t) const;
template void TRasterOp::ApplyRow(std::uint32_t *, const std::uint32_t *, const std::uint32_t *, std::size_t,
                                  std::uint32_t, std::uint32_t) const;

} // namespace platform
