// The picture view: layout numbers, clamps, update brackets, grid, frame inset and saving,
// checked on the work bitmap's pixels and on event counts, off screen.
#include <cmath>
#include <limits>

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "components/VrkFXImage.h"
#include "components/VrkFXImageImpl.h"
#include "platform/graphics/canvas.h"

using namespace platform;

namespace {

// Solid's default colour is this red, and Preview sets this blue background, so any pixel check
// can tell picture from background.
constexpr TColor kRed = RGBColor(255, 0, 0);
constexpr TColor kBack = RGBColor(0, 0, 255);

// Builds an RGB32 image of the given size, filled with a single colour.
QImage Solid(int w, int h, QColor colour = Qt::red)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Each test gets a fresh view. starts and stops count the transition events, and both handlers
// check that TransInProgress is already true when they fire.
struct ViewFixture : ::testing::Test {
    TVrkFXImage view;
    int starts = 0;
    int stops = 0;
    void SetUp() override
    {
        view.OnTransitionStart = [this](TObject *sender) {
            EXPECT_EQ(sender, &view);
            EXPECT_TRUE(view.TransInProgress());
            ++starts;
        };
        view.OnTransitionStop = [this](TObject *) {
            EXPECT_TRUE(view.TransInProgress());
            ++stops;
        };
    }
    // Tests read the impl's work bitmap as what the view shows; PaintingCopiesTheWorkBitmap
    // confirms that grab returns the same pixels.
    TBitmap &Work() { return view.Impl().WorkBitmap; }
    TColor At(int x, int y) { return Work().Canvas().Pixel(x, y); }
    // Assigning into the bitmap of Picture(), rather than calling SetPicture, is the path that the
    // tests expect to render with one start/stop pair once a picture is present.
    void Show(int w, int h) { view.Picture()->Bitmap().AssignImage(Solid(w, h)); }
    // The layout of the previews on the wizard pages.
    void Preview(int size, TVrkFXImageStretch stretch)
    {
        // The bracket makes the setup render at most once. The counters are reset afterwards, so
        // each test counts only the events it causes itself.
        view.BeginUpdate();
        view.SetColor(kBack);
        view.SetBounds(0, 0, size, size);
        view.SetPosition(fxCentered);
        view.SetStretch(stretch);
        view.EndUpdate();
        starts = stops = 0;
    }
};

TEST_F(ViewFixture, NewViewShowsItsBackgroundAndFiresNothing)
{
    // A new view is 105 square, has the button-face colour and one empty list item, and no picture
    // is loaded.
    EXPECT_EQ(view.Width(), 105);
    EXPECT_EQ(view.Height(), 105);
    EXPECT_EQ(Work().Width(), 105);
    EXPECT_EQ(Work().Height(), 105);
    EXPECT_EQ(view.Color(), clBtnFace);
    EXPECT_EQ(view.PictureList()->Count(), 1);
    EXPECT_FALSE(view.PictureLoaded());
    const TColor face = ColorToRGB(clBtnFace);
    EXPECT_EQ(At(0, 0), face);
    EXPECT_EQ(At(104, 104), face);
    EXPECT_EQ(starts, 0);
    // The work bitmap's pixel format follows the screen's colour depth.
    EXPECT_EQ(view.Impl().WorkBitmap.PixelFormat(), PixelFormatForDepth(ScreenColorDepth()));
}

// One case gives a picture size, a stretch mode and a position mode, plus the rectangle expected
// for item 0 in a 100 x 100 cell at the origin.
struct DestCase {
    const char *name;
    int pictureW, pictureH;
    TVrkFXImageStretch stretch;
    TVrkFXImagePosition position;
    TRect expected;
};

class DestRectTest : public ::testing::TestWithParam<DestCase> {};

TEST_P(DestRectTest, PlacesThePictureInItsCell)
{
    const DestCase &c = GetParam();
    TVrkFXImage view;
    view.SetStretch(c.stretch);
    view.SetPosition(c.position);
    view.Picture()->Bitmap().AssignImage(Solid(c.pictureW, c.pictureH));
    EXPECT_EQ(view.DestRect(Rect(0, 0, 100, 100), 0), c.expected);
}

// Worked cases: 200 x 100 shrinks by half to 100 x 50 with top (100 - 50) / 2 = 25. 50 x 40
// doubles to 100 x 80 with top 10. Stretch-only leaves a larger picture overflowing at 200 x 100.
// A 105-wide picture gives (100 - 105) / 2 = -2.5, which rounds down to -3, so the right edge is
// 102. A random pixel on a picture larger than the cell falls back to the corner.
INSTANTIATE_TEST_SUITE_P(
    Cases, DestRectTest,
    ::testing::Values(
        DestCase{"WideShrunkAndCentred", 200, 100, fxShrinkOnly, fxCentered, Rect(0, 25, 100, 75)},
        DestCase{"SmallKeptAndCentred", 50, 40, fxShrinkOnly, fxCentered, Rect(25, 30, 75, 70)},
        DestCase{"SmallStretchedAndCentred", 50, 40, fxShrinkStretch, fxCentered, Rect(0, 10, 100, 90)},
        DestCase{"SmallStretchOnly", 50, 40, fxStretchOnly, fxTopLeft, Rect(0, 0, 100, 80)},
        DestCase{"LargeUnderStretchOnlyKeepsItsSize", 200, 100, fxStretchOnly, fxTopLeft,
                 Rect(0, 0, 200, 100)},
        DestCase{"OddNegativeSpaceRoundsDown", 105, 100, fxNone, fxCentered, Rect(-3, 0, 102, 100)},
        DestCase{"TopRight", 50, 40, fxNone, fxTopRight, Rect(50, 0, 100, 40)},
        DestCase{"BottomLeft", 50, 40, fxNone, fxBottomLeft, Rect(0, 60, 50, 100)},
        DestCase{"BottomRight", 50, 40, fxNone, fxBottomRight, Rect(50, 60, 100, 100)},
        DestCase{"RandomPixelOfALargePictureIsTheCorner", 120, 130, fxNone, fxRandomPixel,
                 Rect(0, 0, 120, 130)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ViewFixture, DestRectOfAnEmptyOrMissingItemIsEmpty)
{
    // Item 0 exists but holds no picture, and item 1 does not exist; both yield an empty
    // rectangle.
    EXPECT_EQ(view.DestRect(Rect(0, 0, 50, 50), 0), TRect{});
    EXPECT_EQ(view.DestRect(Rect(0, 0, 50, 50), 1), TRect{});
}

// The random modes are sampled 50 times each. Every placement must keep the 30 x 20 size and fit
// inside the offset cell (10, 10, 110, 110).
TEST_F(ViewFixture, RandomPlacementsStayInsideTheCell)
{
    Show(30, 20);
    for (auto position : {fxRandomPixel, fxRandomCorner}) {
        view.SetPosition(position);
        for (int k = 0; k < 50; ++k) {
            const TRect r = view.DestRect(Rect(10, 10, 110, 110), 0);
            ASSERT_EQ(r.Width(), 30);
            ASSERT_EQ(r.Height(), 20);
            ASSERT_GE(r.Left, 10);
            ASSERT_LE(r.Right, 110);
            ASSERT_GE(r.Top, 10);
            ASSERT_LE(r.Bottom, 110);
        }
    }
}

// A 200 x 100 picture shrunk into 100 square covers rows 25 to 74. Rows 24 and 75 just outside
// stay background, and the render fires exactly one pair of events.
TEST_F(ViewFixture, PictureIsDrawnIntoItsPlaceOnTheBackground)
{
    Preview(100, fxShrinkOnly);
    Show(200, 100);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(At(50, 50), kRed);
    EXPECT_EQ(At(0, 25), kRed);
    EXPECT_EQ(At(99, 74), kRed);
    EXPECT_EQ(At(50, 24), kBack);
    EXPECT_EQ(At(50, 75), kBack);
}

// Both an empty TPicture and nullptr clear the view back to its background and leave PictureLoaded
// false.
TEST_F(ViewFixture, AssigningAnEmptyPictureClearsTheView)
{
    Preview(60, fxShrinkOnly);
    Show(10, 10);
    ASSERT_EQ(At(30, 30), kRed);
    const TPicture empty;
    view.SetPicture(&empty);
    EXPECT_FALSE(view.PictureLoaded());
    EXPECT_EQ(At(30, 30), kBack);
    Show(10, 10);
    view.SetPicture(nullptr);
    EXPECT_EQ(At(30, 30), kBack);
}

TEST_F(ViewFixture, PictureReadOnAnEmptyListAddsAnItem)
{
    // Picture() on an emptied list creates an item and returns item 0 itself.
    view.PictureList()->Clear();
    ASSERT_EQ(view.PictureList()->Count(), 0);
    TPicture *picture = view.Picture();
    EXPECT_EQ(view.PictureList()->Count(), 1);
    EXPECT_EQ(picture, view.PictureList()->Pictures(0));
}

TEST_F(ViewFixture, ClampsAndIgnoredValues)
{
    // StretchPercent is clamped to 1 to 100 and TransSpeed to 1 to 10. A negative radius or
    // overlap is ignored, so the earlier value stays.
    view.SetStretchPercent(0);
    EXPECT_EQ(view.StretchPercent(), 1);
    view.SetStretchPercent(150);
    EXPECT_EQ(view.StretchPercent(), 100);
    view.SetTransSpeed(0);
    EXPECT_EQ(view.TransSpeed(), 1);
    view.SetTransSpeed(11);
    EXPECT_EQ(view.TransSpeed(), 10);
    view.SetStretchRadius(2.5F);
    view.SetStretchRadius(-1.0F);
    EXPECT_EQ(view.StretchRadius(), 2.5F);
    view.SetFrameOverlap(3);
    view.SetFrameOverlap(-1);
    EXPECT_EQ(view.FrameOverlap(), 3);
}

TEST_F(ViewFixture, StretchPercentScalesTheBox)
{
    // 50 x 50 stretches to fill 100, then 50 percent scales the box to 50 x 50, centred at 25.
    Preview(100, fxShrinkStretch);
    Show(50, 50);
    view.SetStretchPercent(50);
    EXPECT_EQ(view.DestRect(Rect(0, 0, 100, 100), 0), Rect(25, 25, 75, 75));
}

// While no picture is loaded, property changes render nothing. After Show, SetPosition and
// SetStretchFilter each render once, taking starts from 1 to 3.
TEST_F(ViewFixture, PropertyChangesWithoutAPictureRenderNothing)
{
    view.SetPosition(fxCentered);
    view.SetStretch(fxShrinkStretch);
    view.SetKeepAspect(false);
    EXPECT_EQ(starts, 0);
    Show(10, 10);
    EXPECT_EQ(starts, 1);
    view.SetPosition(fxTopLeft);
    view.SetStretchFilter(filtTriangle);
    view.SetTransSpeed(3);            // no re-render
    view.SetTransEffect(fxtWipeLeft); // no re-render
    view.SetProcessMessages(true);    // no re-render
    EXPECT_EQ(starts, 3);
}

TEST_F(ViewFixture, UpdateBracketRendersOnceWithOnePairOfEvents)
{
    Show(10, 10);
    starts = stops = 0;
    // Brackets nest: the inner EndUpdate renders nothing, and only the outermost one renders,
    // once, with every change made inside.
    view.BeginUpdate();
    view.SetPosition(fxCentered);
    view.SetStretch(fxShrinkStretch);
    view.SetColor(kBack);
    view.Picture()->Bitmap().AssignImage(Solid(20, 10));
    view.BeginUpdate();
    view.SetStretchPercent(50);
    view.EndUpdate();
    EXPECT_EQ(starts, 0);
    view.EndUpdate();
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(At(52, 52), kRed); // 50 % of 105 is 52: a 52 x 26 picture at (26, 39)
    EXPECT_EQ(At(10, 10), kBack);
}

TEST_F(ViewFixture, ColorSetsTheGradientsFirstColour)
{
    // SetColor writes gradient colour 0 and repaints at once.
    view.SetColor(kRed);
    EXPECT_EQ(view.Gradient()->Colors()->GetColor(0), kRed);
    EXPECT_EQ(At(3, 3), kRed);
    // With the gradient emptied, Color() reports the button face, and SetColor then gives the
    // gradient exactly one colour.
    view.Gradient()->Colors()->Clear();
    EXPECT_EQ(view.Color(), clBtnFace);
    view.SetColor(kBack);
    EXPECT_EQ(view.Gradient()->Colors()->Count(), 1);
    EXPECT_EQ(At(3, 3), kBack);
}

TEST_F(ViewFixture, GridRule)
{
    Show(10, 10);
    starts = 0;
    // Setting rows to its current value renders nothing, and 0 is rejected. Any real change
    // resizes the list to rows times cols, and new items start with no graphic.
    view.SetPictureRows(1);
    view.SetPictureRows(0);
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(view.PictureRows(), 1);
    view.SetPictureRows(2);
    EXPECT_EQ(starts, 1);
    ASSERT_EQ(view.PictureList()->Count(), 2);
    EXPECT_EQ(view.PictureList()->Pictures(1)->Graphic(), nullptr);
    view.SetPictureCols(2);
    EXPECT_EQ(view.PictureList()->Count(), 4);
    view.SetPictureRows(1);
    EXPECT_EQ(view.PictureList()->Count(), 2);
}

TEST_F(ViewFixture, TwoByTwoGridDrawsOnePictureInTheTopLeftCell)
{
    // A 100 x 80 view split 2 x 2 gives 50 x 40 cells. With aspect off, the 7 x 3 picture fills
    // cell (0, 0, 50, 40), while the other three cells have empty items and stay background.
    view.BeginUpdate();
    view.SetColor(kBack);
    view.SetBounds(0, 0, 100, 80);
    view.SetStretch(fxShrinkStretch);
    view.SetKeepAspect(false);
    view.SetPictureRows(2);
    view.SetPictureCols(2);
    view.EndUpdate();
    Show(7, 3);
    EXPECT_EQ(At(0, 0), kRed);
    EXPECT_EQ(At(49, 39), kRed);
    EXPECT_EQ(At(50, 10), kBack);
    EXPECT_EQ(At(10, 40), kBack);
    EXPECT_EQ(At(75, 60), kBack);
}

TEST_F(ViewFixture, FrameOverlapSetsThePictureInset)
{
    // Picture column x has red 10 x; 20 x 20 in a 20 x 20 view, frame width 4.
    QImage ramp(20, 20, QImage::Format_RGB32);
    // Column x of the ramp has red 10 * x, so a shown pixel's red value tells which source column
    // it came from.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ramp.setPixel(x, y, qRgb(10 * x, 0, 0));
    view.BeginUpdate();
    view.SetBounds(0, 0, 20, 20);
    view.Frame()->SetEnabled(true);
    view.Frame()->SetFrameWidth(4);
    view.SetFrameOverlap(1);
    view.EndUpdate();
    view.Picture()->Bitmap().AssignImage(ramp);
    // Inset 3: the picture fills (3, 3, 17, 17) scaled 20 -> 14; pixel 4 is its second column,
    // taken from source column (2 * 1 + 1) * 20 / 28 = 2. The band covers 0 ... 3.
    EXPECT_EQ(At(3, 10), RGBColor(128, 128, 128));
    EXPECT_EQ(At(4, 10), RGBColor(20, 0, 0));
    EXPECT_EQ(At(16, 10), RGBColor(128, 128, 128));
    view.SetFrameOverlap(10); // acts as 4: no inset, no scaling
    // With no inset, view column 4 shows source column 4, which has red 40.
    EXPECT_EQ(At(4, 10), RGBColor(40, 0, 0));
    EXPECT_EQ(At(3, 10), RGBColor(128, 128, 128));
}

TEST_F(ViewFixture, ResamplingFilterDrawsThePicture)
{
    // A Lanczos resample of 300 x 300 into the 60 square preview fills it edge to edge. The
    // stretch target bitmap is sized to at least the drawn width.
    Preview(60, fxShrinkStretch);
    view.SetStretchFilter(filtLanczos);
    Show(300, 300);
    EXPECT_EQ(At(30, 30), kRed);
    EXPECT_EQ(At(0, 0), kRed);
    EXPECT_EQ(At(59, 59), kRed);
    EXPECT_GE(view.Impl().StretchTargetBitmap.Width(), 60);
}

TEST_F(ViewFixture, ResamplerErrorFallsBackToPlainDrawing)
{
    Preview(60, fxShrinkStretch);
    view.SetStretchFilter(filtTriangle);
    // A NaN radius passes the negative-value check. The render still draws the picture and fires
    // one start.
    view.SetStretchRadius(std::numeric_limits<float>::quiet_NaN()); // the resampler refuses it
    Show(30, 30);
    EXPECT_EQ(At(30, 30), kRed);
    EXPECT_EQ(starts, 1);
}

TEST_F(ViewFixture, TransitionEffectShowsTheNewPictureAtOnce)
{
    Preview(40, fxShrinkStretch);
    // With a dissolve set, the whole transition has ended by the time Show returns. The current
    // and previous bitmaps match the view's size and the work bitmap's format.
    view.SetTransEffect(fxtDissolve);
    Show(5, 5);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(view.TransInProgress());
    EXPECT_EQ(At(20, 20), kRed);
    EXPECT_EQ(view.Impl().CurrBitmap.Width(), 40);
    EXPECT_EQ(view.Impl().PrevBitmap.Height(), 40);
    EXPECT_EQ(view.Impl().CurrBitmap.PixelFormat(), Work().PixelFormat());
    // An effect value past the last effect still shows the new picture and fires a start.
    view.SetTransEffect(static_cast<TFXTransition>(250)); // beyond the last effect
    view.Picture()->Bitmap().AssignImage(Solid(5, 5, Qt::green));
    EXPECT_EQ(At(20, 20), RGBColor(0, 255, 0));
    EXPECT_EQ(starts, 2);
}

TEST_F(ViewFixture, ResizeIsRefusedWhileATransitionRuns)
{
    Show(5, 5);
    bool accepted = true;
    // A resize asked for from inside the stop handler, while the transition is still running,
    // returns false and leaves the width at 105.
    view.OnTransitionStop = [&](TObject *) { accepted = view.SetBounds(0, 0, 50, 50); };
    view.Picture()->Bitmap().AssignImage(Solid(6, 6));
    EXPECT_FALSE(accepted);
    EXPECT_EQ(view.Width(), 105);
    // Outside a transition a resize succeeds and resizes the work bitmap. A zero size is refused.
    EXPECT_TRUE(view.SetBounds(0, 0, 50, 40));
    EXPECT_EQ(Work().Width(), 50);
    EXPECT_EQ(Work().Height(), 40);
    EXPECT_FALSE(view.SetBounds(0, 0, 0, 0));
}

TEST_F(ViewFixture, PictureAssignedFromTheStopHandlerWaitsForTheNextChange)
{
    Preview(30, fxShrinkStretch);
    bool once = true;
    // The handler changes the picture's bitmap during the transition. That change is kept but not
    // drawn until the next property change renders.
    view.OnTransitionStop = [&](TObject *) {
        if (!once)
            return;
        once = false;
        view.Picture()->Bitmap().AssignImage(Solid(4, 4, Qt::green));
    };
    Show(4, 4);
    EXPECT_EQ(At(15, 15), kRed);
    EXPECT_EQ(view.Picture()->Bitmap().Canvas().Pixel(0, 0), RGBColor(0, 255, 0));
    view.SetPosition(fxTopLeft);
    EXPECT_EQ(At(15, 15), RGBColor(0, 255, 0));
}

TEST_F(ViewFixture, AutoSizeTakesThePicturesSize)
{
    // With AutoSize on, the view and its work bitmap take the picture's 33 x 22 size.
    view.SetAutoSize(true);
    Show(33, 22);
    EXPECT_EQ(view.Width(), 33);
    EXPECT_EQ(view.Height(), 22);
    EXPECT_EQ(Work().Width(), 33);
    EXPECT_EQ(At(32, 21), kRed);
}

TEST_F(ViewFixture, SaveToFileWrites24BitsFromA16BitView)
{
    // The work bitmap is forced to 16 bits before the preview setup renders into it.
    Work().SetPixelFormat(TPixelFormat::pf16bit);
    Preview(20, fxShrinkStretch);
    Show(4, 4);
    QTemporaryDir dir;
    const QString path = dir.filePath("view.bmp");
    view.BeginUpdate();
    view.SetColor(RGBColor(0, 255, 0)); // rendered by the save, which closes the bracket
    view.SaveToFile(path.toStdString());
    // Saving leaves the work bitmap at 16 bits and writes a separate 24-bit image.
    EXPECT_EQ(Work().PixelFormat(), TPixelFormat::pf16bit);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // 54 bytes is the BMP file and info header size. Offset 28 is the header's bits-per-pixel
    // field, which must read 24.
    ASSERT_GT(bytes.size(), 54);
    EXPECT_EQ(static_cast<unsigned char>(bytes[28]), 24);
    const QImage saved(path);
    EXPECT_EQ(saved.size(), QSize(20, 20));
    EXPECT_EQ(saved.pixel(10, 10), qRgb(255, 0, 0));
    // An unwritable path surfaces as std::runtime_error.
    EXPECT_THROW(view.SaveToFile("/nonexistent-folder/view.bmp"), std::runtime_error);
}

TEST_F(ViewFixture, PaintingCopiesTheWorkBitmap)
{
    Preview(30, fxShrinkStretch);
    Show(3, 3);
    // grab paints the widget, so its pixels must equal the work bitmap's, and the Drawing flag is
    // clear again after painting.
    const QImage shown = view.grab().toImage();
    ASSERT_EQ(shown.size(), QSize(30, 30));
    EXPECT_EQ(shown.pixel(15, 15), qRgb(255, 0, 0));
    EXPECT_FALSE(view.Drawing());
}

TEST_F(ViewFixture, LayoutResizeRendersForTheNewSize)
{
    Preview(40, fxShrinkStretch);
    Show(4, 4);
    // The view is shown so the resize takes effect and is re-rendered for 70 x 50.
    view.show();
    view.resize(70, 50);
    EXPECT_EQ(view.Width(), 70);
    EXPECT_EQ(Work().Width(), 70);
    EXPECT_EQ(Work().Height(), 50);
    EXPECT_EQ(At(35, 25), kRed); // 50 x 50 centred: (10, 0, 60, 50)
    EXPECT_EQ(At(5, 25), kBack);
}

TEST_F(ViewFixture, AppendingAnItemRendersOnce)
{
    Show(5, 5);
    starts = 0;
    // Appending a list item renders once, even though the new item is empty.
    view.PictureList()->Add();
    EXPECT_EQ(starts, 1);
}

} // namespace

namespace {

// Assigning a view's own gradient or picture list back to it keeps every colour and picture.
TEST_F(ViewFixture, OwnCollectionsAssignedBackKeepTheirItems)
{
    Preview(60, fxShrinkOnly);
    view.Gradient()->Colors()->AddColor(kRed);
    const int colours = view.Gradient()->Colors()->Count();
    ASSERT_GE(colours, 2);
    // Passing a view its own gradient must not clear it, so the colour count and the last colour
    // survive.
    view.SetGradient(view.Gradient());
    ASSERT_EQ(view.Gradient()->Colors()->Count(), colours);
    EXPECT_EQ(view.Gradient()->Colors()->GetColor(colours - 1), kRed);

    Show(10, 10);
    view.PictureList()->Add();
    // The same holds for the picture list: both items survive, the picture stays loaded and it is
    // still drawn.
    view.SetPictureList(view.PictureList());
    ASSERT_EQ(view.PictureList()->Count(), 2);
    EXPECT_TRUE(view.PictureLoaded());
    EXPECT_EQ(At(30, 30), kRed);
}

} // namespace
