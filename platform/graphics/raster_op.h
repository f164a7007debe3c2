// Ternary raster operations: a 32-bit code whose bits 16..23 are the truth table of the result
// over pattern (P), source (S) and destination (D) bits.
#pragma once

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
  explicit TRasterOp(TCopyMode code);
  // Each result bit from the same bits of p, s and d.
  std::uint32_t Apply(std::uint32_t p, std::uint32_t s, std::uint32_t d) const {
    std::uint32_t r = 0;
    for (int i = 0; i < count_; ++i) r |= (p ^ terms_[i].p) & (s ^ terms_[i].s) & (d ^ terms_[i].d);
    return invert_ ? ~r : r;
  }
  bool UsesPattern() const { return ((table_ >> 4) & 0x0F) != (table_ & 0x0F); }
  bool UsesSource() const { return ((table_ >> 2) & 0x33) != (table_ & 0x33); }
  bool UsesDest() const { return ((table_ >> 1) & 0x55) != (table_ & 0x55); }
  std::uint8_t Table() const { return table_; }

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

}  // namespace platform
