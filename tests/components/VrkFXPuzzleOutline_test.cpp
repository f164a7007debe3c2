// The puzzle outline: every piece filled from its cell's centre stays inside its own piece.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "components/VrkFXPuzzleOutline.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"

using namespace platform;

namespace {

// A suite parameter. Its name becomes the test-name suffix.
struct Size {
    std::string name;
    int width, height;
};

// The bitmap is 24-bit and white after SetSize. The outline is drawn in black over the whole
// rectangle, which is the border colour the fills stop at.
TBitmap DrawOutline(int w, int h)
{
    TBitmap b;
    b.SetPixelFormat(TPixelFormat::pf24bit);
    b.SetSize(w, h); // white
    TPuzzleOutline().Draw(b.Canvas(), Rect(0, 0, w, h));
    return b;
}

class PuzzleOutlineTest : public ::testing::TestWithParam<Size> {};

TEST_P(PuzzleOutlineTest, EachFillFromACellCentreReachesNoOtherCentre)
{
    const Size &size = GetParam();
    TBitmap b = DrawOutline(size.width, size.height);
    TCanvas &c = b.Canvas();
    // Pieces are numbered row by row, so piece 13 is column 5, row 1.
    for (int piece = 0; piece < 64; ++piece) {
        const QPoint seed = TPuzzleOutline::CellCentre(piece % 8, piece / 8, size.width, size.height);
        // A seed on the black outline would make the border fill meaningless.
        ASSERT_EQ(c.Pixel(seed.x(), seed.y()), clWhite) << "piece " << piece << " seed on the outline";
        // A red value of piece + 1 gives each of the 64 fills its own colour. With green at 128,
        // none of them can equal white or black.
        const TColor colour = RGBColor(piece + 1, 128, 200);
        c.Brush = TBrush{colour, TBrushStyle::bsSolid, nullptr};
        // fsBorder spreads the fill until it meets clBlack, so any gap in a piece's outline lets
        // it leak into a neighbour and reach that neighbour's centre.
        c.FloodFill(seed.x(), seed.y(), clBlack, TFillStyle::fsBorder);
        for (int other = 0; other < 64; ++other) {
            const QPoint centre = TPuzzleOutline::CellCentre(other % 8, other / 8, size.width, size.height);
            // The colour must appear at exactly one centre, its own. Centres filled earlier keep
            // their own, different colours.
            ASSERT_EQ(c.Pixel(centre.x(), centre.y()) == colour, other == piece)
                << "fill of piece " << piece << " against the centre of piece " << other;
        }
    }
}

TEST_P(PuzzleOutlineTest, EveryInnerLineIsDrawnAtLeastOnePixelWide)
{
    const Size &size = GetParam();
    TBitmap b = DrawOutline(size.width, size.height);
    for (int line = 1; line < 8; ++line)
        for (int segment = 0; segment < 8; ++segment) {
            // Near a grid corner, where no tab bends the edge away.
            const int across = static_cast<int>(std::lround(line * size.width / 8.0));
            // The point sits a tenth of the way into a segment. For h = 41 and segment 0, 0.1 * 41
            // / 8 = 0.51 truncates to 0.
            const int along = static_cast<int>((segment + 0.1) * size.height / 8.0);
            EXPECT_EQ(b.Canvas().Pixel(across, along), clBlack)
                << "vertical line " << line << " segment " << segment;
            const int down = static_cast<int>(std::lround(line * size.height / 8.0));
            const int right = static_cast<int>((segment + 0.1) * size.width / 8.0);
            EXPECT_EQ(b.Canvas().Pixel(right, down), clBlack)
                << "horizontal line " << line << " segment " << segment;
        }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PuzzleOutlineTest,
                         ::testing::Values(Size{"Smallest", 32, 32}, Size{"OddNarrow", 33, 41},
                                           Size{"TabsJustFit", 120, 120}, Size{"Tall", 48, 200},
                                           Size{"Quarter", 320, 240}, Size{"OddVga", 641, 479},
                                           Size{"FullHd", 1920, 1080}),
                         [](const auto &info) { return info.param.name; });

TEST(PuzzleOutlineTest, CellsTooSmallForPiecesDrawNothing)
{
    // Each size is below 32 pixels in at least one dimension.
    for (const auto &[w, h] : {std::pair{31, 200}, std::pair{200, 31}, std::pair{8, 8}, std::pair{1, 1}}) {
        // When Drawn is false, Draw must leave every pixel white.
        EXPECT_FALSE(TPuzzleOutline::Drawn(w, h)) << w << "x" << h;
        TBitmap b = DrawOutline(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(b.Canvas().Pixel(x, y), clWhite) << w << "x" << h << " at " << x << "," << y;
    }
    // 32 x 32 is the boundary, the smallest size the outline is drawn at, which is also the
    // suite's "Smallest" case.
    EXPECT_TRUE(TPuzzleOutline::Drawn(32, 32));
}

} // namespace
