// Ternary raster operations: truth tables over black, white and mixed bit patterns.
#include <cstdint>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/graphics/raster_op.h"

using platform::TRasterOp;

namespace {

struct RopCase {
  std::string name;
  std::uint32_t code;
  std::function<std::uint32_t(std::uint32_t, std::uint32_t, std::uint32_t)> meaning;
  bool usesP, usesS, usesD;
};

class RasterOpTest : public ::testing::TestWithParam<RopCase> {};

TEST_P(RasterOpTest, BlackAndWhiteTruthTable) {
  const RopCase& c = GetParam();
  const TRasterOp op(c.code);
  for (int p = 0; p < 2; ++p)
    for (int s = 0; s < 2; ++s)
      for (int d = 0; d < 2; ++d) {
        const std::uint32_t P = p ? 0xFFFFFF : 0, S = s ? 0xFFFFFF : 0, D = d ? 0xFFFFFF : 0;
        EXPECT_EQ(op.Apply(P, S, D) & 0xFFFFFF, c.meaning(P, S, D) & 0xFFFFFF) << "P" << p << " S" << s << " D" << d;
      }
}

TEST_P(RasterOpTest, WorksBitByBitOnMixedValues) {
  const RopCase& c = GetParam();
  const TRasterOp op(c.code);
  // Every combination of the three inputs occurs in some bit of these values.
  const std::uint32_t P = 0xF0F0F0, S = 0xCCCCCC, D = 0xAAAAAA;
  EXPECT_EQ(op.Apply(P, S, D) & 0xFFFFFF, c.meaning(P, S, D) & 0xFFFFFF);
}

TEST_P(RasterOpTest, KnowsWhichInputsItReads) {
  const RopCase& c = GetParam();
  const TRasterOp op(c.code);
  EXPECT_EQ(op.UsesPattern(), c.usesP);
  EXPECT_EQ(op.UsesSource(), c.usesS);
  EXPECT_EQ(op.UsesDest(), c.usesD);
}

using U = std::uint32_t;
INSTANTIATE_TEST_SUITE_P(
    Codes, RasterOpTest,
    ::testing::Values(
        RopCase{"SRCCOPY", platform::SRCCOPY, [](U, U s, U) { return s; }, false, true, false},
        RopCase{"SRCAND", platform::SRCAND, [](U, U s, U d) { return s & d; }, false, true, true},
        RopCase{"SRCPAINT", platform::SRCPAINT, [](U, U s, U d) { return s | d; }, false, true, true},
        RopCase{"NOTSRCCOPY", platform::NOTSRCCOPY, [](U, U s, U) { return ~s; }, false, true, false},
        RopCase{"DestAndNotSource", 0x00220326, [](U, U s, U d) { return d & ~s; }, false, true, true},
        RopCase{"PatternAndDest", 0x00A000C9, [](U p, U, U d) { return p & d; }, true, false, true},
        RopCase{"DestOrSourceWherePatternBlack", 0x00AE0B06, [](U p, U s, U d) { return d | (s & ~p); }, true,
                true, true},
        RopCase{"PATCOPY", platform::PATCOPY, [](U p, U, U) { return p; }, true, false, false},
        RopCase{"DSTINVERT", platform::DSTINVERT, [](U, U, U d) { return ~d; }, false, false, true},
        RopCase{"SRCINVERT", platform::SRCINVERT, [](U, U s, U d) { return s ^ d; }, false, true, true},
        RopCase{"BLACKNESS", platform::BLACKNESS, [](U, U, U) { return 0u; }, false, false, false},
        RopCase{"WHITENESS", platform::WHITENESS, [](U, U, U) { return 0xFFFFFFu; }, false, false, false}),
    [](const auto& info) { return info.param.name; });

}  // namespace
