// Ternary raster operations: truth tables over black, white and mixed bit patterns.
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/graphics/raster_op.h"

using platform::TRasterOp;

namespace {

// One parameter row: the operation code, a reference lambda giving the expected bitwise result for
// pattern, source and destination, and which of the three inputs the code is expected to read.
struct RopCase {
    std::string name;
    std::uint32_t code;
    std::function<std::uint32_t(std::uint32_t, std::uint32_t, std::uint32_t)> meaning;
    bool usesP, usesS, usesD;
};

class RasterOpTest : public ::testing::TestWithParam<RopCase> {};

TEST_P(RasterOpTest, BlackAndWhiteTruthTable)
{
    const RopCase &c = GetParam();
    const TRasterOp op(c.code);
    for (int p = 0; p < 2; ++p)
        for (int s = 0; s < 2; ++s)
            for (int d = 0; d < 2; ++d) {
                // Each input is either all zeros or all ones across 24 bits, so the eight loop
                // passes cover the whole truth table of the operation once.
                const std::uint32_t P = p ? 0xFFFFFF : 0, S = s ? 0xFFFFFF : 0, D = d ? 0xFFFFFF : 0;
                // Only the low 24 bits are compared, so top-byte bits set by negating lambdas such
                // as ~s do not count.
                EXPECT_EQ(op.Apply(P, S, D) & 0xFFFFFF, c.meaning(P, S, D) & 0xFFFFFF)
                    << "P" << p << " S" << s << " D" << d;
            }
}

TEST_P(RasterOpTest, WorksBitByBitOnMixedValues)
{
    const RopCase &c = GetParam();
    const TRasterOp op(c.code);
    // Every combination of the three inputs occurs in some bit of these values.
    const std::uint32_t P = 0xF0F0F0, S = 0xCCCCCC, D = 0xAAAAAA;
    // In the low byte, bit 7 has P=1, S=1, D=1, bit 6 has 1, 1, 0 and so on down to bit 0 with all
    // three 0, so one call checks all eight combinations, repeated in each byte.
    EXPECT_EQ(op.Apply(P, S, D) & 0xFFFFFF, c.meaning(P, S, D) & 0xFFFFFF);
}

TEST_P(RasterOpTest, KnowsWhichInputsItReads)
{
    const RopCase &c = GetParam();
    const TRasterOp op(c.code);
    // Each case marks an input as used exactly when its lambda reads that argument; the row test
    // further down passes null for an input only when it is unused.
    EXPECT_EQ(op.UsesPattern(), c.usesP);
    EXPECT_EQ(op.UsesSource(), c.usesS);
    EXPECT_EQ(op.UsesDest(), c.usesD);
}

using U = std::uint32_t;
// The last argument names each instantiation after its case, so a failure reports a name such as
// SRCAND rather than an index.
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
    [](const auto &info) { return info.param.name; });

// Row loops against the operation's own Apply, word by word, in every word size the bitmap
// formats use; the fast codes of the transitions and a few that take the plain loop.
template <class Word> void ExpectRowMatchesApply(std::uint32_t code, Word keep, Word fixed)
{
    const TRasterOp op(code);
    // Seeding with the code makes each code's random rows the same on every run.
    std::mt19937 random(code);
    constexpr std::size_t kCount = 37; // not a multiple of any vector width
    std::vector<Word> d(kCount), s(kCount), p(kCount);
    for (std::size_t i = 0; i < kCount; ++i) {
        d[i] = static_cast<Word>(random());
        s[i] = static_cast<Word>(random());
        p[i] = static_cast<Word>(random());
    }
    // The row starts as a copy of d, so d stays untouched and the expected value can still be
    // worked out from it afterwards.
    std::vector<Word> row = d;
    // keep masks the operation's result and fixed is ORed in afterwards, exactly as the assertion
    // below spells out.
    op.ApplyRow(row.data(), s.data(), p.data(), kCount, keep, fixed);
    for (std::size_t i = 0; i < kCount; ++i)
        ASSERT_EQ(row[i], static_cast<Word>((op.Apply(p[i], s[i], d[i]) & keep) | fixed))
            << std::hex << code << " word " << std::dec << i << " of " << sizeof(Word) << " bytes";
}

TEST(RasterOpRowTest, RowLoopsAgreeWithApply)
{
    for (std::uint32_t code : {platform::SRCCOPY, platform::SRCAND, platform::SRCPAINT, platform::NOTSRCCOPY,
                               platform::PATCOPY, 0x00220326u, 0x00A000C9u, 0x00AE0B06u, platform::SRCINVERT,
                               platform::MERGECOPY, platform::DSTINVERT, 0x00B8074Au}) {
        ExpectRowMatchesApply<std::uint8_t>(code, 0xFF, 0);
        ExpectRowMatchesApply<std::uint16_t>(code, 0xFFFF, 0);
        // For 32-bit words only the low 24 bits come from the operation and the top byte is forced
        // to all ones.
        ExpectRowMatchesApply<std::uint32_t>(code, 0x00FFFFFF, 0xFF000000);
    }
}

TEST(RasterOpRowTest, InputsAnOperationDoesNotReadMayBeAbsent)
{
    std::vector<std::uint32_t> row{0x123456, 0xABCDEF};
    const std::vector<std::uint32_t> pattern{0x0F0F0F, 0xFFFFFF};
    // The code listed above as PatternAndDest reads no source, so null is passed for it: 0x123456
    // & 0x0F0F0F gives 0x020406, and 0xABCDEF & 0xFFFFFF leaves it unchanged.
    TRasterOp(0x00A000C9)
        .ApplyRow<std::uint32_t>(row.data(), nullptr, pattern.data(), row.size(), 0xFFFFFF, 0);
    EXPECT_EQ(row, (std::vector<std::uint32_t>{0x020406, 0xABCDEF}));
    const std::vector<std::uint32_t> source{0x00FF00, 0x000000};
    // NOTSRCCOPY reads neither destination nor pattern; ~0x00FF00 masked to 24 bits gives 0xFF00FF
    // and ~0 gives 0xFFFFFF, overwriting the previous results.
    TRasterOp(platform::NOTSRCCOPY)
        .ApplyRow<std::uint32_t>(row.data(), source.data(), nullptr, row.size(), 0xFFFFFF, 0);
    EXPECT_EQ(row, (std::vector<std::uint32_t>{0xFF00FF, 0xFFFFFF}));
}

} // namespace
