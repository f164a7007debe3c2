// The mask transitions frame by frame: patterns, pixelate, puzzle, shapes and radar, under a
// clock that moves only when an effect sleeps.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <QImage>
#include <gtest/gtest.h>

#include "components/VrkFXImage.h"
#include "components/VrkFXImageImpl.h"
#include "components/VrkFXMaskBitmaps.h"
#include "components/VrkFXPuzzleOutline.h"
#include "platform/graphics/canvas.h"
#include "tests/support/coded_picture.h"
#include "tests/support/frame_clock.h"
#include "tests/support/manual_clock.h"

using namespace platform;

namespace {

// A view showing the old picture under a clock whose every frame lasts frameTime; Run changes
// to the new picture through an effect.
struct MaskRig {
    TVrkFXImage view;
    FrameClock clock;
    ScopedClock scoped{clock};

    MaskRig(int w, int h, std::uint64_t start = 1000, unsigned frameTime = 10) : clock({frameTime}, start)
    {
        view.Impl().WorkBitmap.SetPixelFormat(TPixelFormat::pf32bit);
        view.SetBounds(0, 0, w, h);
        ShowCoded(view, kOldBlue);
    }
    void Run(TFXTransition effect, int speed = 5)
    {
        view.SetTransEffect(effect);
        view.SetTransSpeed(speed);
        ShowCoded(view, kNewBlue);
    }
    // Which picture the work bitmap shows at (x, y): 1 new, 0 old, -1 neither (a bad pixel).
    int Shows(int x, int y)
    {
        const TColor c = view.Impl().WorkBitmap.Canvas().Pixel(x, y);
        if (c == NewAt(x, y))
            return 1;
        if (c == OldAt(x, y))
            return 0;
        return -1;
    }
    int CountNew()
    {
        int n = 0;
        for (int y = 0; y < view.Height(); ++y)
            for (int x = 0; x < view.Width(); ++x)
                n += Shows(x, y) == 1 ? 1 : 0;
        return n;
    }
};

TEST(PatternTransition, DissolveShowsEightFramesHeldByTheSpeed)
{
    struct Case {
        int speed;
        unsigned hold;
    } cases[] = {{1, 53}, {5, 31}, {6, 25}, {10, 25}};
    for (const Case &c : cases) {
        MaskRig rig(24, 16);
        rig.Run(fxtDissolve, c.speed);
        std::vector<unsigned> expected;
        for (int k = 0; k < 8; ++k)
            expected.insert(expected.end(), {1u, c.hold});
        EXPECT_EQ(rig.clock.Pauses(), expected) << "speed " << c.speed;
    }
}

TEST(PatternTransition, AWrapOfTheClockEndsTheHoldEarly)
{
    // Processing messages, the hold polls a millisecond apart; every sleep moves the clock 1 ms.
    // Started 21 ms before the 32-bit reading wraps, the first hold ends at the wrap after 20
    // polls; the other seven last their 53 ms.
    for (const auto &[start, sleeps] :
         {std::pair{0x100000000ULL - 21, 8 + 20 + 7 * 53}, std::pair{1000ULL, 8 + 8 * 53}}) {
        MaskRig rig(24, 16, start, 1);
        rig.view.SetProcessMessages(true);
        rig.Run(fxtDissolve, 1);
        EXPECT_EQ(static_cast<int>(rig.clock.Pauses().size()), sleeps) << std::hex << start;
    }
}

// Frame k of a pattern effect keeps the old picture exactly where masks 0 to k are all white.
class PatternFrames : public ::testing::TestWithParam<std::pair<TFXTransition, std::string>> {};

TEST_P(PatternFrames, EachFrameKeepsTheOldPictureWhereEveryMaskSoFarIsWhite)
{
    const auto &[effect, name] = GetParam();
    MaskRig rig(21, 13);
    std::vector<TBitmap> masks(8);
    for (int k = 0; k < 8; ++k)
        LoadMaskBitmap(masks[static_cast<std::size_t>(k)], name + std::to_string(k));
    int checked = 0;
    rig.clock.OnFrame = [&](std::uint64_t) {
        const int frame = rig.clock.Frames();
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 21; ++x) {
                bool old = true;
                for (int k = 0; k <= frame; ++k)
                    old = old && masks[static_cast<std::size_t>(k)].Canvas().Pixel(x % 8, y % 8) == clWhite;
                ASSERT_EQ(rig.Shows(x, y), old ? 0 : 1)
                    << name << " frame " << frame << " at " << x << "," << y;
            }
        ++checked;
    };
    rig.Run(effect);
    EXPECT_EQ(checked, 8);
    EXPECT_EQ(rig.CountNew(), 21 * 13);
}

INSTANTIATE_TEST_SUITE_P(Masks, PatternFrames,
                         ::testing::Values(std::pair{fxtDissolve, std::string("BRUSH")},
                                           std::pair{fxtHStripe, std::string("HSTRIPE")},
                                           std::pair{fxtVStripe, std::string("VSTRIPE")},
                                           std::pair{fxtCrossHatch, std::string("CROSS")},
                                           std::pair{fxtMesh, std::string("MESH")},
                                           std::pair{fxtHoles, std::string("HOLES")}),
                         [](const auto &info) { return info.param.second; });

TEST(PatternTransition, HorizontalStripesAreCompleteInTheLastFrame)
{
    MaskRig rig(30, 20);
    std::vector<int> shown;
    rig.clock.OnFrame = [&](std::uint64_t) { shown.push_back(rig.CountNew()); };
    rig.Run(fxtHStripe);
    ASSERT_EQ(shown.size(), 8U);
    EXPECT_EQ(shown[7], 30 * 20);
    EXPECT_LT(shown[6], 30 * 20);
}

TEST(PixelateTransition, SixCellsAFrameNeverOneTwiceTwoLeftOver)
{
    // 207 x 151 has the 26 x 19 cells of 200 x 150, all of them at least partly visible.
    for (const auto &[w, h] : {std::pair{200, 150}, std::pair{207, 151}}) {
        MaskRig rig(w, h);
        std::vector<int> cells;
        rig.clock.OnFrame = [&](std::uint64_t) {
            int n = 0;
            for (int row = 0; row < 19; ++row)
                for (int col = 0; col < 26; ++col)
                    if (col * 8 < w && row * 8 < h)
                        n += rig.Shows(col * 8, row * 8) == 1 ? 1 : 0;
            cells.push_back(n);
        };
        rig.Run(fxtPixelate, 5);
        ASSERT_EQ(cells.size(), 82U) << w << "x" << h;
        if (w == 207) {
            for (std::size_t f = 0; f < cells.size(); ++f)
                ASSERT_EQ(cells[f], 6 * static_cast<int>(f + 1)) << "frame " << f;
            EXPECT_EQ(cells.back(), 494 - 2);
        }
        EXPECT_EQ(rig.CountNew(), w * h); // the final picture brings the rest
    }
}

TEST(PixelateTransition, ViewsWithFewCellsShowOneCellAFrame)
{
    MaskRig rig(50, 50); // 49 cells, fewer than the 75 frames of speed 5
    std::vector<int> shown;
    rig.clock.OnFrame = [&](std::uint64_t) { shown.push_back(rig.CountNew()); };
    rig.Run(fxtPixelate, 5);
    ASSERT_EQ(shown.size(), 49U);
    for (std::size_t f = 1; f < shown.size(); ++f)
        EXPECT_GT(shown[f], shown[f - 1]) << "frame " << f;
    EXPECT_EQ(shown.back(), 50 * 50);
}

int PiecesShown(MaskRig &rig)
{
    int n = 0;
    for (int piece = 0; piece < 64; ++piece) {
        const QPoint c =
            TPuzzleOutline::CellCentre(piece % 8, piece / 8, rig.view.Width(), rig.view.Height());
        n += rig.Shows(c.x(), c.y()) == 1 ? 1 : 0;
    }
    return n;
}

TEST(PuzzleTransition, TenPiecesAFrameAtTopSpeed)
{
    MaskRig rig(320, 240);
    std::vector<int> pieces;
    rig.clock.OnFrame = [&](std::uint64_t) { pieces.push_back(PiecesShown(rig)); };
    rig.Run(fxtPuzzle, 10);
    EXPECT_EQ(pieces, (std::vector<int>{10, 20, 30, 40, 50, 60, 64, 64}));
}

TEST(PuzzleTransition, EveryPieceIsRevealedOnAnySize)
{
    for (const auto &[w, h] : {std::pair{1, 1}, std::pair{10, 10}, std::pair{15, 40}, std::pair{16, 16},
                               std::pair{33, 20}, std::pair{120, 90}, std::pair{641, 479}}) {
        MaskRig rig(w, h);
        int last = -1, frames = 0;
        rig.clock.OnFrame = [&](std::uint64_t) {
            last = PiecesShown(rig);
            ++frames;
        };
        rig.Run(fxtPuzzle, 7);
        EXPECT_EQ(frames, (64 + 7 + 6) / 7) << w << "x" << h;
        EXPECT_EQ(last, 64) << w << "x" << h;
    }
}

TEST(ShapeTransition, ExplodeCircleGrowsADiscFromTheCentre)
{
    MaskRig rig(101, 101);
    const int cx = 51, cy = 51;
    const int S = static_cast<int>(std::sqrt(2.0 * 51 * 51));
    const double speed = std::sqrt(2.0 * 101 * 101) * 5 * 0.0625;
    int frames = 0;
    rig.clock.OnFrame = [&](std::uint64_t) {
        const int frame = rig.clock.Frames();
        const int r = static_cast<int>(frame * 10 * speed * 0.001);
        ASSERT_LT(r, S);
        for (int y = 0; y < 101; ++y)
            for (int x = 0; x < 101; ++x) {
                const double d = std::hypot(x - cx, y - cy);
                if (d < r - 1) {
                    ASSERT_EQ(rig.Shows(x, y), 1) << "frame " << frame << " at " << x << "," << y;
                } else if (d > r + 1) {
                    ASSERT_EQ(rig.Shows(x, y), 0) << "frame " << frame << " at " << x << "," << y;
                }
            }
        ++frames;
    };
    rig.Run(fxtExplodeCircle, 5);
    // Frames until the radius reaches the corners' distance.
    int expected = 0;
    while (static_cast<int>(expected * 10 * speed * 0.001) < S)
        ++expected;
    EXPECT_EQ(frames, expected);
    EXPECT_EQ(rig.CountNew(), 101 * 101);
}

TEST(ShapeTransition, ImplodeStarStartsAsTheOldSquareAndEndsAsAThinCross)
{
    MaskRig rig(61, 41);
    std::vector<int> shown;
    bool crossAtEnd = false;
    rig.clock.OnFrame = [&](std::uint64_t) {
        shown.push_back(rig.CountNew());
        // The centre lines keep the old picture until the end, the corners turn new.
        crossAtEnd =
            rig.Shows(31, 2) == 0 && rig.Shows(3, 21) == 0 && rig.Shows(31, 21) == 0 && rig.Shows(2, 2) == 1;
    };
    rig.Run(fxtImplodeStar, 5);
    ASSERT_GE(shown.size(), 3U);
    EXPECT_EQ(shown.front(), 0);
    for (std::size_t f = 1; f < shown.size(); ++f)
        EXPECT_GE(shown[f], shown[f - 1]);
    EXPECT_TRUE(crossAtEnd);
}

// The point 40 px from the sweep's centre (61, 61) in a 120 x 120 view, degrees counter-clockwise
// from the right.
QPoint RadarPoint(double degrees)
{
    const int cx = 61, cy = 61;
    const double pi = std::acos(-1.0);
    return QPoint(static_cast<int>(cx + 40 * std::cos(degrees * pi / 180)),
                  static_cast<int>(cy - 40 * std::sin(degrees * pi / 180)));
}

TEST(RadarTransition, RadarRevSweepsClockwiseFromTheBottomRight)
{
    MaskRig rig(120, 120);
    int frames = 0;
    rig.clock.OnFrame = [&](std::uint64_t) {
        const int frame = rig.clock.Frames();
        const double alpha = (frame + 1) * 10.0; // speed 5: 10 degrees a frame
        // Swept: clockwise from -45 degrees by alpha; not yet swept: the rest of the circle.
        const QPoint swept = RadarPoint(-45 - alpha + 3), ahead = RadarPoint(-45 - alpha - 4),
                     behind = RadarPoint(-45 + 4);
        EXPECT_EQ(rig.Shows(swept.x(), swept.y()), 1) << "frame " << frame;
        if (alpha < 350) {
            EXPECT_EQ(rig.Shows(ahead.x(), ahead.y()), 0) << "frame " << frame;
            EXPECT_EQ(rig.Shows(behind.x(), behind.y()), 0) << "frame " << frame;
        }
        ++frames;
    };
    rig.Run(fxtRadarRev, 5);
    EXPECT_EQ(frames, 35); // 10, 20, ... 350 degrees
}

TEST(RadarTransition, RadarSweepsCounterClockwise)
{
    MaskRig rig(120, 120);
    rig.clock.OnFrame = [&](std::uint64_t) {
        const int frame = rig.clock.Frames();
        const double alpha = (frame + 1) * 10.0;
        const QPoint swept = RadarPoint(-45 + alpha - 3), ahead = RadarPoint(-45 + alpha + 4);
        EXPECT_EQ(rig.Shows(swept.x(), swept.y()), 1) << "frame " << frame;
        if (alpha < 350) {
            EXPECT_EQ(rig.Shows(ahead.x(), ahead.y()), 0) << "frame " << frame;
        }
    };
    rig.Run(fxtRadar, 5);
    EXPECT_EQ(rig.clock.Frames(), 35);
}

// Every effect of these kinds on ordinary, tiny and empty views: frames of only the two
// pictures, and the new picture at the end.
class MaskEffects : public ::testing::TestWithParam<TFXTransition> {};

TEST_P(MaskEffects, EveryFrameMixesOnlyTheTwoPicturesAndTheEndIsNew)
{
    for (const auto &[w, h] :
         {std::pair{64, 48}, std::pair{161, 119}, std::pair{1, 1}, std::pair{0, 10}, std::pair{7, 90}}) {
        MaskRig rig(w, h);
        int bad = 0;
        rig.clock.OnFrame = [&](std::uint64_t) {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    bad += rig.Shows(x, y) < 0 ? 1 : 0;
        };
        rig.Run(GetParam(), 5);
        EXPECT_GT(rig.clock.Frames(), 0) << w << "x" << h;
        EXPECT_EQ(rig.CountNew(), w * h) << w << "x" << h;
        EXPECT_FALSE(rig.view.TransInProgress());
        // The puzzle's outline keeps the old picture, never a third colour.
        EXPECT_EQ(bad, 0) << w << "x" << h;
    }
}

INSTANTIATE_TEST_SUITE_P(Effects, MaskEffects,
                         ::testing::Values(fxtDissolve, fxtHStripe, fxtVStripe, fxtCrossHatch, fxtMesh,
                                           fxtHoles, fxtPixelate, fxtPuzzle, fxtImplodeCircle,
                                           fxtImplodeDiamond, fxtImplodeStar, fxtExplodeCircle,
                                           fxtExplodeDiamond, fxtExplodeStar, fxtJawsClose, fxtJawsOpen,
                                           fxtRadar, fxtRadarRev, fxtPinwheel, fxtPinwheelRev));

TEST(MaskEffects, CancelKeepsThePartialPictureAndPutsTheCopyModeBack)
{
    // 63 x 47: every pixelate cell lies on the view, so the two cells shown so far are seen.
    for (TFXTransition effect : {fxtDissolve, fxtPuzzle, fxtExplodeCircle, fxtRadar, fxtPixelate}) {
        MaskRig rig(63, 47, 1000, 100);
        rig.view.Impl().WorkBitmap.Canvas().CopyMode = SRCCOPY;
        rig.clock.OnFrame = [&](std::uint64_t) {
            if (rig.clock.Frames() == 1) {
                rig.view.Cancel();
            }
        };
        rig.Run(effect, 5);
        EXPECT_EQ(rig.clock.Frames(), 2) << static_cast<int>(effect);
        const int shown = rig.CountNew();
        EXPECT_GT(shown, 0) << static_cast<int>(effect);
        EXPECT_LT(shown, 63 * 47) << static_cast<int>(effect);
        EXPECT_EQ(rig.view.Impl().WorkBitmap.Canvas().CopyMode, SRCCOPY) << static_cast<int>(effect);
    }
}

} // namespace
