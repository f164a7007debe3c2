// Ternary raster operations: a 32-bit code whose bits 16..23 are the truth table of the result
// over pattern (P), source (S) and destination (D) bits.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

using TCopyMode = std::uint32_t;

inline constexpr TCopyMode BLACKNESS = 0x00000042;
inline constexpr TCopyMode NOTSRCERASE = 0x001100A6;
inline constexpr TCopyMode NOTSRCCOPY = 0x00330008;
inline constexpr TCopyMode SRCERASE = 0x00440328;
inline constexpr TCopyMode DSTINVERT = 0x00550009;
inline constexpr TCopyMode PATINVERT = 0x005A0049;
inline constexpr TCopyMode SRCINVERT = 0x00660046;
inline constexpr TCopyMode SRCAND = 0x008800C6;
inline constexpr TCopyMode MERGEPAINT = 0x00BB0226;
inline constexpr TCopyMode MERGECOPY = 0x00C000CA;
inline constexpr TCopyMode SRCCOPY = 0x00CC0020;
inline constexpr TCopyMode SRCPAINT = 0x00EE0086;
inline constexpr TCopyMode PATCOPY = 0x00F00021;
inline constexpr TCopyMode PATPAINT = 0x00FB0A09;
inline constexpr TCopyMode WHITENESS = 0x00FF0062;

// The result bits of a ternary operation. Bit k of the table byte answers the inputs
// P = k bit 2, S = k bit 1, D = k bit 0; e.g. SRCCOPY's table 0xCC = 1100 1100 is set exactly
// where S is 1, and 0x22 (D and not S) only at k = 1 and k = 5.
class TRasterOp {
public:
    constexpr explicit TRasterOp(TCopyMode code) : table_(static_cast<std::uint8_t>(code >> 16))
    {
        int set = 0;
        for (int k = 0; k < 8; ++k)
            set += (table_ >> k) & 1;
        invert_ = set > 4;
        for (int k = 0; k < 8; ++k) {
            if ((((table_ >> k) & 1) != 0) == invert_)
                continue;
            terms_[count_++] = {(k & 4) ? 0u : ~0u, (k & 2) ? 0u : ~0u, (k & 1) ? 0u : ~0u};
        }
    }
    // Each result bit from the same bits of p, s and d.
    constexpr std::uint32_t Apply(std::uint32_t p, std::uint32_t s, std::uint32_t d) const
    {
        std::uint32_t r = 0;
        for (int i = 0; i < count_; ++i)
            r |= (p ^ terms_[i].p) & (s ^ terms_[i].s) & (d ^ terms_[i].d);
        return invert_ ? ~r : r;
    }
    constexpr bool UsesPattern() const { return ((table_ >> 4) & 0x0F) != (table_ & 0x0F); }
    constexpr bool UsesSource() const { return ((table_ >> 2) & 0x33) != (table_ & 0x33); }
    constexpr bool UsesDest() const { return ((table_ >> 1) & 0x55) != (table_ & 0x55); }
    constexpr std::uint8_t Table() const { return table_; }

    // Applies the operation along a row of n raw words in place: d[i] becomes Apply(p[i], s[i],
    // d[i]) with only the keep bits kept and the fixed bits set (the unused byte of 32-bit
    // pixels). s or p may be null when the operation does not read them. The codes the
    // transitions use run through loops compiled for their table; the rest through Apply as is.
    template <class Word>
    void ApplyRow(Word *d, const Word *s, const Word *p, std::size_t n, Word keep, Word fixed) const;

private:
    // One input combination as masks that turn the matching bits into ones when xor-ed:
    // all zeros where the input must be 1, all ones where it must be 0.
    struct Term {
        std::uint32_t p, s, d;
    };

    std::uint8_t table_;
    // The table as an OR of at most four combinations: the set ones, or the complement of the
    // clear ones when more than four are set.
    Term terms_[4] = {};
    int count_ = 0;
    bool invert_ = false;
};

} // namespace platform
