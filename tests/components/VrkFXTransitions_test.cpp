// The picture view's transitions: the engine (events, pacing, cancel, odd values and sizes) and
// the geometry of the effects, frame by frame under a clock that moves only between frames.
#include <cstdint>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QImage>
#include <gtest/gtest.h>

#include "components/VrkFXImage.h"
#include "components/VrkFXImageImpl.h"
#include "platform/graphics/canvas.h"
#include "tests/support/coded_picture.h"
#include "tests/support/frame_clock.h"
#include "tests/support/manual_clock.h"
#include "tests/support/paint_counter.h"

using namespace platform;

namespace {

// The tick reading that every FrameClock here starts from. Elapsed times are always taken as Now()
// - kStart, so the frame standing at 400 ms is the one whose clock reads 1400.
constexpr std::uint64_t kStart = 1000;

// A view of the given size showing the old picture; Run changes to the new one through an
// effect while the clock gives every frame the next of frameTimes.
struct TransitionRig {
    // The control under test. Its Impl() exposes the work bitmap that the frames are drawn into,
    // and every pixel check in this file reads that bitmap.
    TVrkFXImage view;
    // Moves on by the next entry of the frame-time list at each frame and passes the new reading
    // to OnFrame, so a test sees each frame while it is on show. With the default {10} the n-th
    // frame stands at 10 n ms, and the elapsed values in the geometry table rely on that.
    FrameClock clock;
    // Installs the clock for as long as the rig lives. It is declared after clock, so the clock
    // exists before it is installed. Members are destroyed in reverse order, so the override ends
    // before the clock itself goes away.
    ScopedClock scoped{clock};
    // Holds one entry per start or stop event, marked '+' or '-' for whether TransInProgress() was
    // true inside the handler. Run clears it, so it only ever holds the events of the latest
    // transition.
    std::vector<std::string> events;

    // The defaults give 10 ms frames counted from tick 1000. Tests that need uneven pacing pass
    // lists such as {7, 13, 3, 17} or {10, 40}, whose entries are used for successive frames.
    explicit TransitionRig(int w, int h, std::vector<unsigned> frameTimes = {10},
                           std::uint64_t start = kStart)
        : clock(std::move(frameTimes), start)
    {
        // Fixes the work bitmap's pixel format before anything is drawn into it, so pixels read
        // back through Canvas().Pixel or Image() can be compared with the coded colours that OldAt
        // and NewAt give.
        view.Impl().WorkBitmap.SetPixelFormat(TPixelFormat::pf32bit);
        // The same seed in every rig makes the random-line order repeatable, so a frame count or a
        // lattice count can be asserted exactly.
        view.Impl().Random.seed(13); // the same random lines in every run
        // The size is set before the first picture is shown, so that picture already covers w x h.
        // The size tests pass widths or heights of 0 or below through unchanged.
        view.SetBounds(0, 0, w, h);
        // Puts the old picture on screen. The event handlers are attached only after this show, so
        // the first picture adds nothing to events.
        ShowCoded(view, kOldBlue);
        view.OnTransitionStart = [this](TObject *) {
            // The entry reads "start+" when the progress flag is already set at the start event.
            // Every test that expects {"start+", "stop+"} depends on this ordering.
            events.push_back(view.TransInProgress() ? "start+" : "start-");
        };
        view.OnTransitionStop = [this](TObject *) {
            // "stop+" means the stop event runs before the flag is cleared. Tests then check that
            // TransInProgress() is false once Run has returned.
            events.push_back(view.TransInProgress() ? "stop+" : "stop-");
        };
    }
    // The transition runs inside ShowCoded: an exception from an effect leaves Run, and both
    // events happen before it returns. So the effect and speed must be set first, and callers can
    // inspect the result right after Run.
    void Run(TFXTransition effect, int speed = 5)
    {
        events.clear();
        view.SetTransEffect(effect);
        view.SetTransSpeed(speed);
        // Showing the new picture starts the change from whatever is on screen at that moment.
        // After a cancel, that is the partly changed frame.
        ShowCoded(view, kNewBlue);
    }
    // Reads the work bitmap through its canvas, which holds the picture left when the transition
    // ended. Tests compare it with NewAt or OldAt at the same coordinates.
    TColor At(int x, int y) { return view.Impl().WorkBitmap.Canvas().Pixel(x, y); }
};

// The values of the edge, split, corner, strip, fold and roll effects: 6 to 198 but the mask
// effects among them.
std::vector<int> EdgeToRollEffects()
{
    // The loop covers 6 to 198 inclusive, 193 values. It skips the 3 values 88 to 90 and the 8
    // values 97 to 104, leaving 182 effects.
    std::vector<int> values;
    for (int value = 6; value <= 198; ++value) {
        // Both ranges are inclusive at each end; only the values outside them are kept.
        const bool mask = (value >= 88 && value <= 90) || (value >= 97 && value <= 104);
        if (!mask)
            values.push_back(value);
    }
    return values;
}

// Drops the alpha channel and rebuilds a TColor, so a frame pixel compares equal to NewAt or OldAt
// whatever alpha the image stores.
TColor PixelOf(const QImage &image, int x, int y)
{
    const QRgb rgb = image.pixel(x, y);
    return RGBColor(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

TEST(TransitionEngine, PacingCountsAcrossAWrapOfTheClock)
{
    ManualClock manual; // starts at 1000; only sleeps move it
    // All cases share this one clock, which only moves forward. Each case reaches its start time
    // by sleeping, never by resetting the clock.
    ScopedClock scoped(manual);
    // Each case gives the reading at which pacing restarts (up to 64 bits), the milliseconds slept
    // after it, the rate in pixels per second, and the position PacedPosition must return.
    struct Case {
        std::uint64_t start;
        unsigned elapsed;
        double rate;
        int position;
    } cases[] = {
        {1000, 400, 250.0, 100},          // 400 ms at 250 px/s
        {0xFFFFFF00ULL, 400, 250.0, 100}, // the 32-bit reading wraps in between
        {0x1FFFFFFF0ULL, 33, 1000.0, 33}, // readings above 32 bits are taken modulo 2^32
        {1000, 399, 250.0, 99},           // truncated, not rounded
    };
    for (const Case &c : cases) {
        // A fresh view per case, so no start time or last frame time carries over from the
        // previous case.
        TVrkFXImage view;
        // Sleeps the distance to c.start taken modulo 2^32, so only the low 32 bits are matched
        // when the target lies behind the clock. After case 2 the clock reads 0x100000090, so case
        // 3 sleeps 0xFFFFFF60 to land exactly on 0x1FFFFFFF0. Case 4 sleeps 983 from 0x200000011,
        // reaching a reading whose low 32 bits are 1000.
        manual.Sleep(static_cast<unsigned>((c.start - manual.TickCount()) & 0xFFFFFFFFULL));
        // Takes the current reading as the start of pacing. The check that follows expects it
        // stored as its low 32 bits.
        view.RestartTransitionClock();
        EXPECT_EQ(view.TransitionStartTime(), static_cast<std::uint32_t>(c.start));
        manual.Sleep(c.elapsed);
        // The position is elapsed x rate / 1000, truncated. 400 x 250 / 1000 = 100, and 399 x 250
        // / 1000 = 99.75 gives 99. In the wrap case the 32-bit readings 0xFFFFFF00 and 0x90 still
        // differ by 400, because the subtraction wraps as well.
        EXPECT_EQ(view.PacedPosition(c.rate), c.position) << std::hex << c.start;
        // PacedPosition also records the reading it used as the last frame time, kept to 32 bits
        // like the start.
        EXPECT_EQ(view.LastFrameTime(), static_cast<std::uint32_t>(c.start + c.elapsed));
    }
}

TEST(TransitionEngine, FlipSleepsOnTheReplaceableClock)
{
    TransitionRig rig(20, 10);
    // Two flips with the default 10 ms frames must count two frames and move the installed clock
    // to 1020. That shows the frame wait goes through the replaceable clock; a wait on any other
    // clock would leave both values unchanged.
    rig.view.Flip();
    rig.view.Flip();
    EXPECT_EQ(rig.clock.Frames(), 2);
    EXPECT_EQ(rig.clock.Now(), kStart + 20);
}

TEST(TransitionEngine, AnEffectThatThrowsStillEndsTheTransition)
{
    // A clock that fails on reading makes the effect fail inside the transition.
    struct BrokenClock : Clock {
        // Every reading throws, so the exception leaves the wipe the first time it asks for the
        // time, in the middle of the transition.
        std::uint64_t TickCount() override { throw std::runtime_error("clock"); }
        // Sleeping does nothing, so a frame wait neither moves time nor fails; only the reading
        // fails.
        void Sleep(unsigned) override {}
    };
    TransitionRig rig(20, 10);
    BrokenClock broken;
    {
        // The broken clock is installed for this block alone, which bounds the failure to the one
        // Run inside it.
        ScopedClock failing(broken);
        // The exception must come out of Run rather than be swallowed by the view.
        EXPECT_THROW(rig.Run(fxtWipeLeft), std::runtime_error);
    }
    // Even on the failure path both events fire exactly once, and the stop event still sees the
    // flag set, giving the same pair as a normal end.
    EXPECT_EQ(rig.events, (std::vector<std::string>{"start+", "stop+"}));
    EXPECT_FALSE(rig.view.TransInProgress());
    // fxtNone changes the picture without frames, which shows the view was not left stuck in a
    // transition after the exception.
    rig.Run(fxtNone); // the view renders again afterwards
    EXPECT_EQ(rig.At(5, 5), NewAt(5, 5));
}

TEST(TransitionEngine, ValuesAboveTheLastEffectShowTheNewPictureAtOnce)
{
    // These values lie beyond every effect the table covers. Each one must skip the frames and go
    // straight to the new picture.
    for (int value : {203, 230, 255}) {
        TransitionRig rig(30, 20);
        rig.Run(static_cast<TFXTransition>(value));
        // No frame may pass. Yet the bottom-right pixel must be new, and both events must still
        // fire with the flag set.
        EXPECT_EQ(rig.clock.Frames(), 0) << value;
        EXPECT_EQ(rig.At(29, 19), NewAt(29, 19)) << value;
        EXPECT_EQ(rig.events, (std::vector<std::string>{"start+", "stop+"})) << value;
        EXPECT_FALSE(rig.view.TransInProgress());
    }
}

// Columns 0 .. n - 1 of a row that show the new picture, counted from the left; -1 when the
// new columns do not form one run from the left edge (a gap or a stray strip).
int NewPrefix(const QImage &image, int y)
{
    // n counts the leading new columns. It stays 0 when column 0 is already old.
    int n = 0;
    // Walks right while each pixel equals the new picture in place. On a 400-wide row wiped
    // through column 99 it stops at n = 100.
    while (n < image.width() && PixelOf(image, n, y) == NewAt(n, y))
        ++n;
    // Every column from n on must still show the old picture. A new pixel past the run, or one
    // that matches neither picture, makes the row -1, so a gap or a stray strip fails the frame
    // check.
    for (int x = n; x < image.width(); ++x)
        if (PixelOf(image, x, y) != OldAt(x, y))
            return -1;
    return n;
}

TEST(TransitionEngine, WipeLeftIsPacedByTheClockAtEverySpeed)
{
    // The speed passed to SetTransSpeed and the time the wipe takes over 400 px at that speed.
    struct Case {
        int speed;
        unsigned duration; // 4 / speed seconds
    } cases[] = {{1, 4000}, {5, 800}, {10, 400}};
    for (const Case &c : cases) {
        // Uneven frames: the strips must still join without gaps.
        TransitionRig rig(400, 20, {7, 13, 3, 17});
        // Counts the frames seen while the wipe is on show.
        int frames = 0;
        // Cleared by the first frame whose wiped width differs from the paced width. Each such
        // frame also adds its own failure message.
        bool exact = true;
        rig.clock.OnFrame = [&](std::uint64_t now) {
            // The reading passed in is the one the frame stands at, so this is the elapsed time of
            // the frame on show.
            const std::uint64_t elapsed = now - kStart;
            // At speed 5 and 400 ms this gives 400 x 400 x 5 / 4000 = 200 columns. The integer
            // division truncates, as PacedPosition does, so a frame must match to the column.
            const int expected = static_cast<int>(elapsed * 400 * c.speed / 4000); // size x speed x 0.25 px/s
            // Row 5 of the frame on show. -1 there also fails the comparison, so a gap counts as a
            // wrong width.
            const int shown = NewPrefix(rig.view.Impl().WorkBitmap.Image(), 5);
            if (shown != expected) {
                exact = false;
                ADD_FAILURE() << "speed " << c.speed << " at " << elapsed << " ms: " << shown
                              << " new columns, not " << expected;
            }
            EXPECT_LT(shown, 400) << "the right-most column comes only with the final picture";
            ++frames;
        };
        // The speed from the case reaches SetTransSpeed through Run.
        rig.Run(fxtWipeLeft, c.speed);
        EXPECT_TRUE(exact);
        // The frame loop ends with the first reading that reaches the full width.
        EXPECT_GE(rig.clock.Now() - kStart, c.duration) << c.speed;
        // The upper bound adds the longest frame, 17 ms, so the wipe cannot end a whole long frame
        // after its duration. At speed 10 it must end between 400 and 416 ms after the start.
        EXPECT_LT(rig.clock.Now() - kStart, c.duration + 17) << c.speed;
        // No frame lasts longer than 17 ms, so a paced run needs more than duration / 17 frames:
        // over 235 at speed 1, 47 at speed 5 and 23 at speed 10.
        EXPECT_GT(frames, static_cast<int>(c.duration / 17)) << c.speed;
        // The right-most column, never seen in a frame, must be present once the final picture is
        // drawn.
        EXPECT_EQ(rig.At(399, 19), NewAt(399, 19));
    }
}

TEST(TransitionEngine, EventsComeAroundTheFramesWithTheProgressFlagSet)
{
    TransitionRig rig(100, 40);
    // Replaces the rig's events for this test, because the rig's handlers are overwritten below.
    std::vector<std::string> seen;
    // Replaces the rig's start handler. It also checks that the sender is the view itself and that
    // nothing of the new picture has been drawn yet.
    rig.view.OnTransitionStart = [&](TObject *sender) {
        EXPECT_EQ(sender, &rig.view);
        seen.push_back(rig.view.TransInProgress() ? "start+" : "start-");
        EXPECT_EQ(rig.At(99, 39), OldAt(99, 39)) << "the old picture is on screen at the start";
    };
    // Runs of frames collapse into a single "frame" entry, so the expected list only says that
    // frames came between the two events, however many there were.
    rig.clock.OnFrame = [&](std::uint64_t) {
        if (seen.back() != "frame")
            seen.push_back("frame");
    };
    // Replaces the rig's stop handler. The final picture must already be complete when the stop
    // event fires.
    rig.view.OnTransitionStop = [&](TObject *sender) {
        EXPECT_EQ(sender, &rig.view);
        seen.push_back(rig.view.TransInProgress() ? "stop+" : "stop-");
        EXPECT_EQ(rig.At(99, 39), NewAt(99, 39)) << "the final picture is on screen at the stop";
    };
    // With the push the bottom-right pixel changes during the frames, so the checks in the start
    // and stop handlers can tell apart the old picture and the final one.
    rig.Run(fxtPushToLeft);
    EXPECT_EQ(seen, (std::vector<std::string>{"start+", "frame", "stop+"}));
    // The flag is cleared only after the stop handler has returned.
    EXPECT_FALSE(rig.view.TransInProgress());
}

TEST(TransitionEngine, CancelKeepsThePartlyChangedPicture)
{
    // At 200 x 20 and speed 5 the wipe runs at 250 px/s, so the frame at 400 ms shows columns 0 to
    // 99 new.
    TransitionRig rig(200, 20);
    rig.clock.OnFrame = [&](std::uint64_t now) {
        // With 10 ms frames this is the 40th frame. Cancel is called while that frame is on show.
        if (now - kStart == 400)
            rig.view.Cancel(); // as a handler run by ProcessMessages would
    };
    rig.Run(fxtWipeLeft);
    EXPECT_EQ(rig.events, (std::vector<std::string>{"start+", "stop+"}));
    EXPECT_FALSE(rig.view.TransInProgress());
    // One more 10 ms frame passes before the effect notices the cancel; after that the loop ends
    // without any further frame.
    EXPECT_EQ(rig.clock.Now() - kStart, 410u) << "the effect ends at its next test";
    // 400 ms x 250 px/s leaves 100 new columns. Cancel must not paint the final picture over the
    // remaining 100 old ones.
    EXPECT_EQ(NewPrefix(rig.view.Impl().WorkBitmap.Image(), 10), 100) << "the frame at 400 ms stays";
    // The next change starts from that picture.
    std::optional<QImage> first;
    rig.clock.OnFrame = [&](std::uint64_t) {
        // The copy is taken because the work bitmap keeps changing after this frame.
        if (!first)
            first = rig.view.Impl().WorkBitmap.Image().copy();
    };
    // The effect is set before the bitmap changes, because assigning the image starts the next
    // transition straight away.
    rig.view.SetTransEffect(fxtWipeRight);
    // A third coded picture, told apart at the end by its pixel (0, 0).
    rig.view.Picture()->Bitmap().AssignImage(Coded(200, 20, 120));
    ASSERT_TRUE(first.has_value());
    // The right wipe starts from what the cancel left on screen, not from a whole new picture:
    // column 99 is still new and column 100 is still old.
    EXPECT_EQ(PixelOf(*first, 99, 10), NewAt(99, 10));
    EXPECT_EQ(PixelOf(*first, 100, 10), OldAt(100, 10));
    // The second transition ends on the picture just assigned, not on the one the cancel
    // interrupted.
    EXPECT_EQ(rig.At(0, 0), RGBColor(0, 0, 120));
}

TEST(TransitionEngine, CancelledSlatsStillEndOnTheWholeNewPicture)
{
    // At 120 x 80 the slats run in bands, one after another.
    TransitionRig rig(120, 80);
    int frames = 0;
    rig.clock.OnFrame = [&](std::uint64_t now) {
        ++frames;
        // The cancel falls during the first band, at the fifth 10 ms frame.
        if (now - kStart == 50)
            rig.view.Cancel();
    };
    // Run returns only after every band has been shown, even though the cancel came early.
    rig.Run(fxtSlatsWipeLeft);
    EXPECT_EQ(rig.events, (std::vector<std::string>{"start+", "stop+"}));
    // Band 0 ran 6 frames and was shown whole; each of the other seven got one frame at
    // position 0 and one whole.
    EXPECT_EQ(frames, 6 + 1 + 7 * 2);
    // The samples take the top row, the bottom row and rows on both sides of row 10, in the left,
    // middle and right columns. All of them must be new, so no band is left showing the old
    // picture.
    for (int y : {0, 9, 10, 45, 79})
        for (int x : {0, 60, 119})
            EXPECT_EQ(rig.At(x, y), NewAt(x, y)) << x << ", " << y;
}

TEST(TransitionEngine, CancelFromTheStartHandlerEndsEachLoopAtItsFirstTest)
{
    struct Case {
        // Each case gives the effect, the number of frames expected when the cancel comes before
        // any frame, and whether the new picture ends up whole anyway.
        TFXTransition effect;
        int frames;
        bool complete; // the new picture is whole all the same
    } cases[] = {
        {fxtWipeLeft, 1, false},        // tests after its frame
        {fxtWipeOppHorz, 0, false},     // tests before its first frame
        {fxtHorzRandomLines, 0, false}, // likewise
        {fxtSnakeLeft, 1, false},
        {fxtSlatsWipeLeft, 16, true}, // every band: one frame at 0, then shown whole
    };
    for (const Case &c : cases) {
        TransitionRig rig(80, 40);
        // The cancel is issued from inside the start event, before the first frame is drawn.
        rig.view.OnTransitionStart = [&](TObject *) { rig.view.Cancel(); };
        rig.Run(c.effect);
        // Effects that test after drawing show 1 frame; those that test first show 0. The slats
        // draw 16 frames on 80 x 40: one at position 0 and one whole for each band.
        EXPECT_EQ(rig.clock.Frames(), c.frames) << static_cast<int>(c.effect);
        // The centre pixel, (40, 20), keeps the old picture wherever the cancel stops the effect.
        // Only the slats complete the change.
        EXPECT_EQ(rig.At(40, 20), c.complete ? NewAt(40, 20) : OldAt(40, 20)) << static_cast<int>(c.effect);
        EXPECT_FALSE(rig.view.TransInProgress());
    }
}

TEST(TransitionEngine, AResizeRefusedDuringATransitionIsPaintedOnceApplied)
{
    TransitionRig rig(60, 40);
    // The view handles pending messages between frames, as a live control would.
    rig.view.SetProcessMessages(true);
    // The view is shown so that the resize and the later paint events reach a real, visible
    // control.
    rig.view.show();
    rig.clock.OnFrame = [&](std::uint64_t now) {
        // The 10th frame. The view grows to 90 x 50 while the wipe is still running.
        if (now - kStart == 100)
            rig.view.resize(90, 50); // the layout grows the view mid-effect
    };
    rig.Run(fxtWipeLeft);
    // No later frame callback should refer to the resize once Run has returned.
    rig.clock.OnFrame = nullptr;
    // Once Run has returned, both the control and its work bitmap have taken the new width of 90.
    EXPECT_EQ(rig.view.Width(), 90);
    EXPECT_EQ(rig.view.Impl().WorkBitmap.Width(), 90);
    // (59, 39) lies inside the old 60 x 40 area, which ends on the finished new picture.
    EXPECT_EQ(rig.At(59, 39), NewAt(59, 39));
    // (80, 45) lies outside the first 60 x 40 size in both directions. ColorToRGB turns the system
    // colour into the plain RGB value that a pixel read returns.
    EXPECT_EQ(rig.At(80, 45), ColorToRGB(clBtnFace)) << "the background fills the new area";
    PaintCounter counter;
    // The filter is installed only now, so it counts paints delivered after Run returns, not those
    // made during the effect.
    rig.view.installEventFilter(&counter);
    QCoreApplication::processEvents();
    // Handling the queued events must include at least one paint, so the area the resize exposed
    // reaches the screen.
    EXPECT_GT(counter.paints, 0) << "the newly exposed area is painted";
}

// A flat part behind the right and bottom rolls shows only the new picture, whatever the frame
// times: along one line the frame reads old, then roll (new, mirrored), then new in place.
TEST(TransitionEngine, RollsLeaveNoMirroredStripsBehindWithUnevenFrames)
{
    // Two rolls across or down and one scrape, each checked along a single line through every
    // frame.
    for (TFXTransition effect : {fxtRollOnRight, fxtRollOnBottom, fxtScrapeOnRight}) {
        // Each list alternates a short frame and a long one, so the rolled strip moves by uneven
        // steps.
        for (const std::vector<unsigned> &times :
             {std::vector<unsigned>{10, 40}, std::vector<unsigned>{5, 60}}) {
            // 400 x 400 gives long lines and many frames, so a strip left behind by one step shows
            // up on a later frame.
            TransitionRig rig(400, 400, times);
            // The right roll and the scrape are scanned along row 10; the bottom roll is scanned
            // down column 10.
            const bool across = effect != fxtRollOnBottom;
            // Counts step-backs over every frame. Any count above 0 fails the case and names the
            // frame times used.
            int bad = 0;
            rig.clock.OnFrame = [&](std::uint64_t) {
                const QImage &image = rig.view.Impl().WorkBitmap.Image();
                int stage = 0; // 0 old, 1 roll, 2 flat new; a step back is a stray strip
                for (int i = 0; i < 400; ++i) {
                    // Along row 10 x runs from 0 to 399; down column 10 y does.
                    const int x = across ? i : 10, y = across ? 10 : i;
                    const TColor c = PixelOf(image, x, y);
                    // The kind is 2 when the pixel is exactly the new picture in place. It is 1
                    // when the pixel carries the new picture's blue but not its own colour, which
                    // is the mirrored roll. It is 0 for anything else, which is the old picture.
                    const int kind = c == NewAt(x, y) ? 2 : BlueOf(c) == kNewBlue ? 1 : 0;
                    // The roll may hit its own source pixel once where the mirror crosses; let that pass.
                    if (kind == 2 && stage == 1 && i + 1 < 400) {
                        const int nx = across ? i + 1 : 10, ny = across ? 10 : i + 1;
                        // The pass is granted only when the next pixel is not new in place. A
                        // single coincident pixel inside the roll is skipped, while a real run of
                        // flat new pixels still counts.
                        if (PixelOf(image, nx, ny) != NewAt(nx, ny))
                            continue;
                    }
                    // A kind lower than the highest seen so far along the line is a step back. Old
                    // or mirrored pixels after flat new ones are what a stray strip looks like.
                    if (kind < stage)
                        ++bad;
                    stage = std::max(stage, kind);
                }
            };
            rig.Run(effect);
            EXPECT_EQ(bad, 0) << static_cast<int>(effect) << " with frames of " << times[0] << "/" << times[1]
                              << " ms";
        }
    }
}

TEST(TransitionEngine, RandomLinesShowEveryLineOnceAndTheLastWithTheFinalPicture)
{
    for (TFXTransition effect : {fxtHorzRandomLines, fxtVertRandomLines}) {
        TransitionRig rig(90, 60);
        // Horizontal lines are rows, 60 of them; vertical lines are columns, 90 of them.
        const bool rows = effect == fxtHorzRandomLines;
        const int size = rows ? 60 : 90;
        // shownBefore carries the previous frame's line count, so each frame is judged by the
        // lines it added.
        int shownBefore = 0, frames = 0;
        bool oneLinePerFrame = true;
        rig.clock.OnFrame = [&](std::uint64_t) {
            const QImage &image = rig.view.Impl().WorkBitmap.Image();
            int shown = 0;
            // One sample per line, at column 5 for rows or at row 5 for columns. Each line is
            // taken to appear whole, which the geometry cases check separately.
            for (int i = 0; i < size; ++i)
                shown += PixelOf(image, rows ? 5 : i, rows ? i : 5) == NewAt(rows ? 5 : i, rows ? i : 5);
            // Each frame must add between 1 and 6 lines. A frame that adds none, takes lines away,
            // or adds more than six clears the flag.
            const int added = shown - shownBefore;
            if (added < 1 || added > 6)
                oneLinePerFrame = false;
            shownBefore = shown;
            ++frames;
        };
        rig.Run(effect);
        EXPECT_TRUE(oneLinePerFrame) << static_cast<int>(effect);
        // At most six lines a frame means at least size / 6 frames. Allowing one fewer gives at
        // least 9 frames for rows and 14 for columns.
        EXPECT_GE(frames, size / 6 - 1);
        // The last frame seen still lacks between 1 and 6 lines, and those lines come only with
        // the final picture.
        EXPECT_GE(shownBefore, size - 6) << "one line is left for the final picture";
        EXPECT_LT(shownBefore, size);
        // The far corner confirms that the final picture is whole.
        EXPECT_EQ(rig.At(89, 59), NewAt(89, 59));
    }
}

// Controls without width or height (or a negative one), and one too small for the steps' lag: nothing divides
// by 0, every effect ends, both events fire.
TEST(TransitionEngine, EveryEffectEndsOnAControlWithoutWidthOrHeight)
{
    struct Size {
        int w, h;
    } sizes[] = {{0, 50}, {50, 0}, {-5, 40}, {8, 8}};
    for (const Size &size : sizes) {
        // 4 sizes x 182 values makes 728 transitions, each with a fresh rig.
        for (int value : EdgeToRollEffects()) {
            TransitionRig rig(size.w, size.h);
            rig.Run(static_cast<TFXTransition>(value));
            // Both events fire with the flag set, even when there is nothing to draw.
            EXPECT_EQ(rig.events, (std::vector<std::string>{"start+", "stop+"})) << value;
            // A degenerate size must not leave an effect crawling through thousands of frames.
            EXPECT_LT(rig.clock.Frames(), 2000) << value;
        }
    }
    for (TFXTransition effect : {fxtWipeFromTL, fxtCornerWipeIn, fxtStepWipeLeft, fxtHorzStepsClose}) {
        // With no width but 50 rows, these four must end after exactly one frame.
        TransitionRig rig(0, 50);
        rig.Run(effect);
        EXPECT_EQ(rig.clock.Frames(), 1) << static_cast<int>(effect) << ": ends after its first frame";
    }
    // At 11 x 11, below the 12 pixels the steps need for their lag, these two finish after one
    // frame and still leave the whole new picture.
    for (TFXTransition effect : {fxtStepWipeLeft, fxtVertStepsClose}) {
        TransitionRig rig(11, 11);
        rig.Run(effect);
        EXPECT_EQ(rig.clock.Frames(), 1) << static_cast<int>(effect) << ": no lag below 12 pixels";
        EXPECT_EQ(rig.At(10, 10), NewAt(10, 10));
    }
}

// Every value of the edge, split, corner, strip, fold and roll effects runs frames of its own
// from the old picture and ends on the new one.
TEST(TransitionEngine, EveryEffectValueRunsFrames)
{
    for (int value : EdgeToRollEffects()) {
        // 48 x 36 is small enough to run all 182 effects, with the centre at (24, 18).
        TransitionRig rig(48, 36);
        std::optional<QImage> first;
        // Only the first frame is kept; later frames are not looked at.
        rig.clock.OnFrame = [&](std::uint64_t) {
            if (!first)
                first = rig.view.Impl().WorkBitmap.Image().copy();
        };
        rig.Run(static_cast<TFXTransition>(value));
        ASSERT_TRUE(first.has_value()) << value;
        // More than three frames, so each effect actually animates rather than jumping to the end.
        EXPECT_GT(rig.clock.Frames(), 3) << value;
        // The random lines show their first line in the first frame; the clocked effects nothing.
        const bool lines = value == fxtHorzRandomLines || value == fxtVertRandomLines;
        if (!lines) {
            // For the clocked effects the first frame must still show the old picture at the
            // centre.
            EXPECT_EQ(PixelOf(*first, 24, 18), OldAt(24, 18)) << value << ": the first frame changes nothing";
        }
        EXPECT_EQ(rig.At(24, 18), NewAt(24, 18)) << value;
    }
}

// One pixel of a frame and the picture pixel it must show: 'N' new or 'O' old at (sx, sy), or
// 'S' the same picture, in place, as the frame shows at (sx, sy).
struct Expect {
    // The frame pixel under test.
    int x, y;
    // 'N' or 'O' compares with that picture at (sx, sy). 'S' compares with the picture the frame
    // shows at (sx, sy), taken in place at (x, y).
    char from;
    // For SlideFromLeft at 400 ms, frame pixel (0, 10) shows new (100, 10): 100 px of the new
    // picture have slid in, so its right half is on show.
    int sx, sy;
};

// A frame on show at elapsed ms after the start (every frame lasts 10 ms, TransSpeed 5) and the
// pixels it must show; a moment without pixels is not looked at.
struct Moment {
    // The value must be a multiple of the 10 ms frame time, or no frame stands at that moment and
    // the count of moments looked at falls short.
    unsigned elapsed = 0;
    // An empty list marks an unused moment, which is the default for the later moment.
    std::vector<Expect> pixels;
};

// Sample points x0 + i * dx (i < nx) by y0 + j * dy (j < ny) at which the new pixels of every
// frame are counted; nx = 0 counts nothing.
struct Lattice {
    // {0, 1, 16, 0, 1, 16} takes every pixel of a 16 x 16 control. {20, 40, 8, 15, 30, 8} takes x
    // = 20, 60, ..., 300 and y = 15, 45, ..., 225, the 64 centres of 40 x 30 cells on 320 x 240.
    // {0, 8, 26, 0, 8, 19} takes points 8 apart, up to x = 200 and y = 144, inside 207 x 151.
    int x0 = 0, dx = 0, nx = 0, y0 = 0, dy = 0, ny = 0;
};

struct GeometryCase {
    // Used both as the test-name suffix and by PrintTo, so it must be unique within the table.
    const char *name;
    TFXTransition effect;
    // The rig's size. Most cases use 200 x 100, so the rates in the table's comments hold.
    int w, h;
    // The first moment. For WipeLeft, 400 ms at 250 px/s puts columns 0 to 99 on the new picture,
    // so the case expects (99, 50) new and (100, 50) old.
    unsigned elapsed;
    std::vector<Expect> pixels;
    // A second moment later in the same run. CheckRight looks again at 600 ms and StepWipeLeft at
    // 1200 ms, after the first check at 400 ms.
    Moment later{};
    // The default, with nx = 0, counts nothing.
    Lattice lattice{};
    // Puzzle expects 5, 10, ..., 60 and then 64 twice; Pixelate expects 6, 12, ..., 492.
    std::vector<int> newPerFrame{}; // the count at the lattice, frame by frame
};

// gtest prints a test parameter through a PrintTo overload found beside its type, so failures name
// the case instead of dumping its bytes.
void PrintTo(const GeometryCase &c, std::ostream *os) { *os << c.name; }

// n counts growing by step from step: step, 2 step, ... n step.
std::vector<int> Steps(int step, int n)
{
    // Steps(6, 3) gives {6, 12, 18}; Steps(6, 82) ends at 492.
    std::vector<int> counts;
    for (int i = 1; i <= n; ++i)
        counts.push_back(step * i);
    return counts;
}

int CountNew(const QImage &frame, const Lattice &l)
{
    // Counts the lattice points where the frame shows the new picture in place. With nx or ny of 0
    // it returns 0.
    int n = 0;
    for (int j = 0; j < l.ny; ++j)
        for (int i = 0; i < l.nx; ++i) {
            // Points are not clipped, so every lattice in the table stays inside its control's
            // size.
            const int x = l.x0 + i * l.dx, y = l.y0 + j * l.dy;
            n += PixelOf(frame, x, y) == NewAt(x, y) ? 1 : 0;
        }
    return n;
}

void ExpectPixels(const QImage &frame, const Moment &m)
{
    for (const Expect &e : m.pixels) {
        // 'N' and 'O' take that picture's pixel at (sx, sy). Any other letter starts out as old,
        // and only 'S' replaces it.
        TColor want = e.from == 'N' ? NewAt(e.sx, e.sy) : OldAt(e.sx, e.sy);
        if (e.from == 'S')
            want = BlueOf(PixelOf(frame, e.sx, e.sy)) == kNewBlue ? NewAt(e.x, e.y) : OldAt(e.x, e.y);
        // The message names the moment, the pixel and the source, so one failing pixel can be
        // found in the table.
        EXPECT_EQ(PixelOf(frame, e.x, e.y), want)
            << "at " << m.elapsed << " ms pixel (" << e.x << ", " << e.y << ") should show " << e.from << "("
            << e.sx << ", " << e.sy << ")";
    }
}

class EffectGeometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(EffectGeometry, FrameShowsTheRightPicturePixels)
{
    const GeometryCase &c = GetParam();
    // The rig uses the case's size with the default 10 ms frames and speed 5, the conditions the
    // table's rates assume.
    TransitionRig rig(c.w, c.h);
    // The first moment is built from the case's own fields, so both moments go through the same
    // check.
    const Moment first{c.elapsed, c.pixels};
    int looked = 0;
    std::vector<int> counts;
    rig.clock.OnFrame = [&](std::uint64_t now) {
        const QImage &frame = rig.view.Impl().WorkBitmap.Image();
        // Each moment is checked only at the frame whose elapsed time equals it exactly; a moment
        // with no pixels is skipped.
        for (const Moment *m : {&first, &c.later})
            if (!m->pixels.empty() && now - kStart == m->elapsed) {
                ExpectPixels(frame, *m);
                ++looked;
            }
        // Lattice counts are taken on every frame, including the frames that no moment looks at.
        if (c.lattice.nx > 0)
            counts.push_back(CountNew(frame, c.lattice));
    };
    rig.Run(c.effect);
    // Each non-empty moment must have been checked. A moment whose elapsed time is not a frame
    // time would leave the count short.
    EXPECT_EQ(looked, int(!c.pixels.empty()) + int(!c.later.pixels.empty()))
        << "a moment had no frame on show";
    // With no lattice the counts stay empty and equal the default empty newPerFrame, so this
    // comparison only constrains the pattern cases.
    EXPECT_EQ(counts, c.newPerFrame) << "new pixels at the lattice, frame by frame";
    // The bottom-right pixel must be new once the transition has ended.
    EXPECT_EQ(rig.At(c.w - 1, c.h - 1), NewAt(c.w - 1, c.h - 1)) << "the transition ends on the new picture";
}

// Positions worked out from the rates: an edge sweep over W = 200 runs 250 px/s (100 px at
// 400 ms), over H = 100 125 px/s; corners 139.75 px/s (x 55, y 27 at 400 ms) and 186.34 px/s
// (x 74, y 37). Scaled copies sample source pixel centres: halving maps pixel 0 to source 1.
const GeometryCase kGeometry[] = {
    {"WipeLeft", fxtWipeLeft, 200, 100, 400, {{99, 50, 'N', 99, 50}, {100, 50, 'O', 100, 50}}},
    {"WipeTop", fxtWipeTop, 200, 100, 400, {{10, 49, 'N', 10, 49}, {10, 50, 'O', 10, 50}}},
    {"SlideFromLeft",
     fxtSlideFromLeft,
     200,
     100,
     400,
     {{0, 10, 'N', 100, 10}, {99, 10, 'N', 199, 10}, {100, 10, 'O', 100, 10}}},
    {"SlideToLeft",
     fxtSlideToLeft,
     200,
     100,
     400,
     {{0, 10, 'O', 100, 10}, {99, 10, 'O', 199, 10}, {100, 10, 'N', 100, 10}}},
    {"PushToRight",
     fxtPushToRight,
     200,
     100,
     400,
     {{100, 10, 'O', 0, 10}, {0, 10, 'N', 100, 10}, {99, 10, 'N', 199, 10}}},
    {"PushToTop", fxtPushToTop, 200, 100, 400, {{10, 0, 'O', 10, 50}, {10, 50, 'N', 10, 0}}},
    {"WipeOutSides",
     fxtWipeOutSides,
     200,
     100,
     400,
     {{50, 10, 'N', 50, 10}, {49, 10, 'O', 49, 10}, {149, 10, 'N', 149, 10}, {150, 10, 'O', 150, 10}}},
    {"WipeOutTop",
     fxtWipeOutTop,
     200,
     100,
     400,
     {{10, 25, 'N', 10, 25}, {10, 24, 'O', 10, 24}, {10, 74, 'N', 10, 74}, {10, 75, 'O', 10, 75}}},
    {"DoorsOpenHorz",
     fxtDoorsOpenHorz,
     200,
     100,
     400,
     {{0, 10, 'O', 50, 10},
      {49, 10, 'O', 99, 10},
      {50, 10, 'N', 50, 10},
      {100, 10, 'N', 100, 10},
      {150, 10, 'O', 100, 10},
      {199, 10, 'O', 149, 10}}},
    {"DoorsCloseHorz",
     fxtDoorsCloseHorz,
     200,
     100,
     400,
     {{0, 10, 'N', 50, 10},
      {49, 10, 'N', 99, 10},
      {50, 10, 'O', 50, 10},
      {150, 10, 'N', 100, 10},
      {199, 10, 'N', 149, 10},
      {149, 10, 'O', 149, 10}}},
    {"WipeOppHorz",
     fxtWipeOppHorz,
     200,
     100,
     400,
     {{99, 10, 'N', 99, 10}, {100, 10, 'O', 100, 10}, {100, 60, 'N', 100, 60}, {99, 60, 'O', 99, 60}}},
    {"PushOppHorz",
     fxtPushOppHorz,
     200,
     100,
     400,
     {{100, 10, 'O', 0, 10}, {0, 10, 'N', 100, 10}, {0, 60, 'O', 100, 60}, {100, 60, 'N', 0, 60}}},
    {"SlideInOppVert",
     fxtSlideInOppVert,
     200,
     100,
     400,
     {{10, 0, 'N', 10, 50}, {10, 50, 'O', 10, 50}, {150, 50, 'N', 150, 0}, {150, 49, 'O', 150, 49}}},
    {"BlindsLeft",
     fxtBlindsLeft,
     200,
     100,
     400, // slats of 17, p = 8
     {{9, 10, 'N', 9, 10},
      {8, 10, 'O', 8, 10},
      {26, 10, 'N', 26, 10},
      {25, 10, 'O', 25, 10},
      {196, 10, 'N', 196, 10},
      {195, 10, 'O', 195, 10}}},
    {"PushBlindsBottom",
     fxtPushBlindsBottom,
     200,
     100,
     400, // slats of 9, p = 4
     {{10, 4, 'O', 10, 0}, {10, 8, 'O', 10, 4}, {10, 0, 'N', 10, 5}, {10, 3, 'N', 10, 8}}},
    {"GateWipeHorz",
     fxtGateWipeHorz,
     200,
     100,
     400, // bands of 9 rows
     {{99, 5, 'N', 99, 5}, {100, 5, 'O', 100, 5}, {100, 12, 'N', 100, 12}, {99, 12, 'O', 99, 12}}},
    {"GatePushVert",
     fxtGatePushVert,
     200,
     100,
     400, // bands of 17 columns
     {{5, 50, 'O', 5, 0}, {5, 0, 'N', 5, 50}, {20, 0, 'O', 20, 50}, {20, 50, 'N', 20, 0}}},
    // Bands of 1000 px/s: band 0 is done at 200 ms, band 1 starts at 210 ms.
    {"SlatsWipeLeft",
     fxtSlatsWipeLeft,
     200,
     100,
     300,
     {{0, 5, 'N', 0, 5}, {110, 20, 'N', 110, 20}, {109, 20, 'O', 109, 20}, {199, 30, 'O', 199, 30}}},
    {"SlatsPushTop",
     fxtSlatsPushTop,
     200,
     100,
     300,
     {{10, 10, 'N', 10, 10}, {30, 0, 'O', 30, 45}, {30, 55, 'N', 30, 0}, {60, 0, 'O', 60, 0}}},
    {"CornerWipeIn",
     fxtCornerWipeIn,
     200,
     100,
     400,
     {{54, 26, 'N', 54, 26},
      {55, 26, 'O', 55, 26},
      {54, 27, 'O', 54, 27},
      {145, 0, 'N', 145, 0},
      {144, 0, 'O', 144, 0},
      {0, 73, 'N', 0, 73},
      {0, 72, 'O', 0, 72}}},
    {"CornerWipeOut",
     fxtCornerWipeOut,
     200,
     100,
     400,
     {{45, 0, 'N', 45, 0}, {44, 0, 'O', 44, 0}, {0, 23, 'N', 0, 23}, {0, 22, 'O', 0, 22}}},
    {"CornerSlideIn",
     fxtCornerSlideIn,
     200,
     100,
     400,
     {{0, 0, 'N', 45, 23}, {54, 26, 'N', 99, 49}, {55, 0, 'O', 55, 0}}},
    {"CornerSlideOut",
     fxtCornerSlideOut,
     200,
     100,
     400,
     {{0, 0, 'O', 55, 27}, {155, 0, 'O', 100, 27}, {100, 10, 'N', 100, 10}}},
    {"CornerFromCtr",
     fxtCornerFromCtr,
     200,
     100,
     400,
     {{45, 23, 'N', 0, 0}, {99, 49, 'N', 54, 26}, {44, 23, 'O', 44, 23}}},
    {"CornerToCtr",
     fxtCornerToCtr,
     200,
     100,
     400,
     {{55, 27, 'O', 0, 0}, {99, 49, 'O', 44, 22}, {54, 50, 'N', 54, 50}}},
    {"ImplodeShrink",
     fxtImplodeShrink,
     200,
     100,
     400,
     {{55, 27, 'O', 1, 1}, {144, 72, 'O', 198, 98}, {54, 50, 'N', 54, 50}}},
    {"ImplodeWipe",
     fxtImplodeWipe,
     200,
     100,
     400,
     {{10, 26, 'N', 10, 26}, {100, 27, 'O', 100, 27}, {54, 50, 'N', 54, 50}, {55, 50, 'O', 55, 50}}},
    {"ExplodeStretch",
     fxtExplodeStretch,
     200,
     100,
     400,
     {{45, 23, 'N', 0, 0}, {100, 50, 'N', 100, 50}, {44, 23, 'O', 44, 23}}},
    {"ExplodeWipe",
     fxtExplodeWipe,
     200,
     100,
     400,
     {{45, 23, 'N', 45, 23}, {44, 23, 'O', 44, 23}, {154, 76, 'N', 154, 76}, {155, 76, 'O', 155, 76}}},
    {"WipeFromTL",
     fxtWipeFromTL,
     200,
     100,
     400,
     {{73, 36, 'N', 73, 36}, {74, 36, 'O', 74, 36}, {73, 37, 'O', 73, 37}}},
    {"WipeFromBR", fxtWipeFromBR, 200, 100, 400, {{126, 63, 'N', 126, 63}, {125, 63, 'O', 125, 63}}},
    {"WipeToTL",
     fxtWipeToTL,
     200,
     100,
     400,
     {{126, 0, 'N', 126, 0}, {125, 62, 'O', 125, 62}, {0, 63, 'N', 0, 63}}},
    {"WipeToBR",
     fxtWipeToBR,
     200,
     100,
     400,
     {{73, 99, 'N', 73, 99}, {74, 37, 'O', 74, 37}, {199, 36, 'N', 199, 36}}},
    {"SlideFromTL",
     fxtSlideFromTL,
     200,
     100,
     400,
     {{0, 0, 'N', 126, 63}, {73, 36, 'N', 199, 99}, {74, 0, 'O', 74, 0}}},
    {"SlideFromBR", fxtSlideFromBR, 200, 100, 400, {{126, 63, 'N', 0, 0}, {125, 63, 'O', 125, 63}}},
    {"SlideToTL", fxtSlideToTL, 200, 100, 400, {{0, 0, 'O', 74, 37}, {126, 0, 'N', 126, 0}}},
    {"SlideToBR",
     fxtSlideToBR,
     200,
     100,
     400,
     {{74, 37, 'O', 0, 0}, {199, 99, 'O', 125, 62}, {73, 99, 'N', 73, 99}}},
    {"ImpShrinkBR", fxtImpShrinkBR, 200, 100, 400, {{74, 37, 'O', 0, 0}, {73, 50, 'N', 73, 50}}},
    {"ExpStretchTL",
     fxtExpStretchTL,
     200,
     100,
     400,
     {{0, 0, 'N', 1, 1}, {73, 36, 'N', 198, 98}, {74, 0, 'O', 74, 0}}},
    // 160 x 160: cells of 21, p = 21 at half time; the left and up strips fill their cells to
    // the last column and row.
    {"CheckRight",
     fxtCheckRight,
     160,
     160,
     400,
     {{21, 0, 'N', 21, 0},
      {41, 20, 'N', 41, 20},
      {20, 0, 'O', 20, 0},
      {0, 21, 'N', 0, 21},
      {21, 21, 'O', 21, 21}},
     {600, {{51, 0, 'N', 51, 0}, {52, 0, 'O', 52, 0}}}},
    {"CheckLeftHalf",
     fxtCheckLeft,
     160,
     160,
     400,
     {{21, 0, 'N', 21, 0},
      {41, 0, 'N', 41, 0},
      {20, 0, 'O', 20, 0},
      {0, 21, 'N', 0, 21},
      {21, 21, 'O', 21, 21}}},
    {"CheckUpHalf",
     fxtCheckUp,
     160,
     160,
     400,
     {{21, 0, 'N', 21, 0}, {21, 20, 'N', 21, 20}, {20, 20, 'O', 20, 20}, {0, 41, 'N', 0, 41}}},
    {"CheckDownHalf",
     fxtCheckDown,
     160,
     160,
     400,
     {{21, 0, 'N', 21, 0}, {21, 20, 'N', 21, 20}, {20, 20, 'O', 20, 20}}},
    {"HorzInterlace",
     fxtHorzInterlace,
     200,
     100,
     400,
     {{99, 0, 'N', 99, 0}, {100, 0, 'O', 100, 0}, {100, 1, 'N', 100, 1}, {99, 1, 'O', 99, 1}}},
    {"VertInterlace",
     fxtVertInterlace,
     200,
     100,
     400,
     {{0, 49, 'N', 0, 49}, {0, 50, 'O', 0, 50}, {1, 50, 'N', 1, 50}, {1, 49, 'O', 1, 49}}},
    // Steps of 16 px lag; six steps drawn at p = 100.
    {"StepWipeLeft",
     fxtStepWipeLeft,
     200,
     100,
     400,
     {{99, 0, 'N', 99, 0},
      {100, 0, 'O', 100, 0},
      {19, 45, 'N', 19, 45},
      {20, 45, 'O', 20, 45},
      {0, 55, 'O', 0, 55}},
     {1200, {{199, 45, 'N', 199, 45}, {123, 99, 'N', 123, 99}, {124, 99, 'O', 124, 99}}}},
    {"HorzStepsClose",
     fxtHorzStepsClose,
     200,
     100,
     400,
     {{99, 0, 'N', 99, 0}, {100, 0, 'O', 100, 0}, {100, 99, 'N', 100, 99}, {99, 99, 'O', 99, 99}}},
    // Bands of 1000 px/s; band 0 is done after 100 ms, band 1 starts at 110 ms.
    {"SnakeLeft",
     fxtSnakeLeft,
     200,
     100,
     50,
     {{0, 50, 'N', 0, 50}, {0, 49, 'O', 0, 49}},
     {150, {{0, 0, 'N', 0, 0}, {30, 39, 'N', 30, 39}, {30, 40, 'O', 30, 40}, {60, 99, 'O', 60, 99}}}},
    {"SnakeBottom",
     fxtSnakeBottom,
     200,
     100,
     50,
     {{99, 90, 'N', 99, 90}, {100, 90, 'O', 100, 90}},
     {150, {{120, 80, 'N', 120, 80}, {119, 80, 'O', 119, 80}}}},
    {"PeelFromLeft",
     fxtPeelFromLeft,
     200,
     100,
     200,
     {{50, 10, 'O', 49, 10}, {99, 10, 'O', 0, 10}, {49, 10, 'N', 49, 10}, {100, 10, 'O', 100, 10}}},
    {"ScrapeOffBottom",
     fxtScrapeOffBottom,
     200,
     100,
     400,
     {{10, 0, 'O', 10, 99}, {10, 49, 'O', 10, 50}, {10, 50, 'N', 10, 0}, {10, 99, 'N', 10, 49}}},
    {"RollOnLeft",
     fxtRollOnLeft,
     200,
     100,
     200,
     {{0, 10, 'N', 99, 10}, {49, 10, 'N', 50, 10}, {50, 10, 'O', 50, 10}},
     {600,
      {{100, 10, 'N', 199, 10},
       {149, 10, 'N', 150, 10},
       {99, 10, 'N', 99, 10},
       {0, 10, 'N', 0, 10},
       {150, 10, 'O', 150, 10}}}},
    {"RollOnRight",
     fxtRollOnRight,
     200,
     100,
     200,
     {{150, 10, 'N', 149, 10}, {199, 10, 'N', 100, 10}, {149, 10, 'O', 149, 10}},
     {600,
      {{106, 10, 'N', 106, 10}, {150, 10, 'N', 150, 10}, {199, 10, 'N', 199, 10}, {49, 10, 'O', 49, 10}}}},
    {"RotateFromLeft",
     fxtRotateFromLeft,
     200,
     100,
     400,
     {{0, 10, 'N', 1, 10}, {99, 10, 'N', 199, 10}, {100, 10, 'O', 100, 10}}},
    {"RotateToRight", fxtRotateToRight, 200, 100, 400, {{100, 10, 'O', 1, 10}, {99, 10, 'N', 99, 10}}},
    {"RotateInHorz",
     fxtRotateInHorz,
     200,
     100,
     400,
     {{50, 10, 'N', 1, 10}, {149, 10, 'N', 199, 10}, {49, 10, 'O', 49, 10}}},
    {"RotateOutVert",
     fxtRotateOutVert,
     200,
     100,
     400,
     {{10, 25, 'O', 10, 1}, {10, 24, 'N', 10, 24}, {10, 75, 'N', 10, 75}}},
    {"UnfoldLeft", fxtUnfoldLeft, 200, 100, 400, {{100, 10, 'O', 0, 10}, {99, 10, 'N', 199, 10}}},
    {"UnfoldVert",
     fxtUnfoldVert,
     200,
     100,
     400,
     {{10, 0, 'O', 10, 25}, {10, 75, 'O', 10, 50}, {10, 25, 'N', 10, 1}}},
    {"FoldHorz",
     fxtFoldHorz,
     200,
     100,
     400,
     {{0, 10, 'N', 50, 10}, {150, 10, 'N', 100, 10}, {50, 10, 'O', 1, 10}, {149, 10, 'O', 199, 10}}},
    {"FoldBottom", fxtFoldBottom, 200, 100, 400, {{10, 0, 'N', 10, 50}, {10, 50, 'O', 10, 1}}},
    // The second side starts at the centre column.
    {"RotSidesInHorz",
     fxtRotSidesInHorz,
     200,
     100,
     400,
     {{0, 10, 'N', 1, 10},
      {49, 10, 'N', 99, 10},
      {150, 10, 'N', 101, 10},
      {199, 10, 'N', 199, 10},
      {100, 10, 'O', 100, 10}}},
    {"RotSidesOutHorz",
     fxtRotSidesOutHorz,
     200,
     100,
     400,
     {{0, 10, 'O', 1, 10},
      {49, 10, 'O', 99, 10},
      {150, 10, 'O', 101, 10},
      {50, 10, 'N', 50, 10},
      {149, 10, 'N', 149, 10}}},
    {"RotSidesInVert",
     fxtRotSidesInVert,
     200,
     100,
     400,
     {{10, 0, 'N', 10, 1}, {10, 75, 'N', 10, 51}, {10, 50, 'O', 10, 50}}},
    // Edges, the other directions of each motion.
    {"WipeRight", fxtWipeRight, 200, 100, 400, {{100, 50, 'N', 100, 50}, {99, 50, 'O', 99, 50}}},
    {"WipeBottom", fxtWipeBottom, 200, 100, 400, {{10, 50, 'N', 10, 50}, {10, 49, 'O', 10, 49}}},
    {"SlideFromRight",
     fxtSlideFromRight,
     200,
     100,
     400,
     {{100, 10, 'N', 0, 10}, {199, 10, 'N', 99, 10}, {99, 10, 'O', 99, 10}}},
    {"SlideFromTop",
     fxtSlideFromTop,
     200,
     100,
     400,
     {{10, 0, 'N', 10, 50}, {10, 49, 'N', 10, 99}, {10, 50, 'O', 10, 50}}},
    {"SlideFromBottom",
     fxtSlideFromBottom,
     200,
     100,
     400,
     {{10, 50, 'N', 10, 0}, {10, 99, 'N', 10, 49}, {10, 49, 'O', 10, 49}}},
    {"SlideToRight",
     fxtSlideToRight,
     200,
     100,
     400,
     {{100, 10, 'O', 0, 10}, {199, 10, 'O', 99, 10}, {99, 10, 'N', 99, 10}, {0, 10, 'N', 0, 10}}},
    {"SlideToTop",
     fxtSlideToTop,
     200,
     100,
     400,
     {{10, 0, 'O', 10, 50}, {10, 49, 'O', 10, 99}, {10, 50, 'N', 10, 50}, {10, 99, 'N', 10, 99}}},
    {"SlideToBottom",
     fxtSlideToBottom,
     200,
     100,
     400,
     {{10, 50, 'O', 10, 0}, {10, 99, 'O', 10, 49}, {10, 49, 'N', 10, 49}}},
    {"PushToLeft",
     fxtPushToLeft,
     200,
     100,
     400,
     {{0, 10, 'O', 100, 10}, {99, 10, 'O', 199, 10}, {100, 10, 'N', 0, 10}, {199, 10, 'N', 99, 10}}},
    {"PushToBottom", fxtPushToBottom, 200, 100, 400, {{10, 50, 'O', 10, 0}, {10, 0, 'N', 10, 50}}},
    // Peels at 200 ms: p = 50 across, 25 down; the flap shows the old picture mirrored.
    {"PeelFromRight",
     fxtPeelFromRight,
     200,
     100,
     200,
     {{100, 10, 'O', 199, 10}, {149, 10, 'O', 150, 10}, {150, 10, 'N', 150, 10}, {99, 10, 'O', 99, 10}}},
    {"PeelFromTop",
     fxtPeelFromTop,
     200,
     100,
     200,
     {{10, 25, 'O', 10, 24}, {10, 49, 'O', 10, 0}, {10, 24, 'N', 10, 24}, {10, 50, 'O', 10, 50}}},
    {"PeelFromBottom",
     fxtPeelFromBottom,
     200,
     100,
     200,
     {{10, 50, 'O', 10, 99}, {10, 74, 'O', 10, 75}, {10, 75, 'N', 10, 75}, {10, 49, 'O', 10, 49}}},
    {"ScrapeOffLeft",
     fxtScrapeOffLeft,
     200,
     100,
     200,
     {{50, 10, 'O', 49, 10},
      {99, 10, 'O', 0, 10},
      {0, 10, 'N', 150, 10},
      {49, 10, 'N', 199, 10},
      {100, 10, 'O', 100, 10}}},
    {"ScrapeOffRight",
     fxtScrapeOffRight,
     200,
     100,
     200,
     {{100, 10, 'O', 199, 10}, {149, 10, 'O', 150, 10}, {150, 10, 'N', 0, 10}, {199, 10, 'N', 49, 10}}},
    {"ScrapeOffTop",
     fxtScrapeOffTop,
     200,
     100,
     200,
     {{10, 25, 'O', 10, 24}, {10, 49, 'O', 10, 0}, {10, 0, 'N', 10, 75}, {10, 24, 'N', 10, 99}}},
    // Splits: a = 100 across (p = 50 at 400 ms), a = 50 down (p = 25).
    {"WipeInSides",
     fxtWipeInSides,
     200,
     100,
     400,
     {{49, 10, 'N', 49, 10}, {50, 10, 'O', 50, 10}, {150, 10, 'N', 150, 10}, {149, 10, 'O', 149, 10}}},
    {"WipeInTop",
     fxtWipeInTop,
     200,
     100,
     400,
     {{10, 24, 'N', 10, 24}, {10, 25, 'O', 10, 25}, {10, 75, 'N', 10, 75}, {10, 74, 'O', 10, 74}}},
    {"DoorsOpenVert",
     fxtDoorsOpenVert,
     200,
     100,
     400,
     {{10, 0, 'O', 10, 25},
      {10, 24, 'O', 10, 49},
      {10, 25, 'N', 10, 25},
      {10, 74, 'N', 10, 74},
      {10, 75, 'O', 10, 50},
      {10, 99, 'O', 10, 74}}},
    {"DoorsCloseVert",
     fxtDoorsCloseVert,
     200,
     100,
     400,
     {{10, 0, 'N', 10, 25},
      {10, 24, 'N', 10, 49},
      {10, 25, 'O', 10, 25},
      {10, 75, 'N', 10, 50},
      {10, 99, 'N', 10, 74},
      {10, 74, 'O', 10, 74}}},
    {"SlideOutHorz",
     fxtSlideOutHorz,
     200,
     100,
     400,
     {{50, 10, 'N', 0, 10},
      {99, 10, 'N', 49, 10},
      {100, 10, 'N', 150, 10},
      {149, 10, 'N', 199, 10},
      {49, 10, 'O', 49, 10},
      {150, 10, 'O', 150, 10}}},
    {"SlideOutVert",
     fxtSlideOutVert,
     200,
     100,
     400,
     {{10, 25, 'N', 10, 0},
      {10, 49, 'N', 10, 24},
      {10, 50, 'N', 10, 75},
      {10, 74, 'N', 10, 99},
      {10, 24, 'O', 10, 24},
      {10, 75, 'O', 10, 75}}},
    {"SlideInHorz",
     fxtSlideInHorz,
     200,
     100,
     400,
     {{50, 10, 'O', 0, 10},
      {99, 10, 'O', 49, 10},
      {100, 10, 'O', 150, 10},
      {149, 10, 'O', 199, 10},
      {49, 10, 'N', 49, 10},
      {150, 10, 'N', 150, 10}}},
    {"SlideInVert",
     fxtSlideInVert,
     200,
     100,
     400,
     {{10, 25, 'O', 10, 0},
      {10, 49, 'O', 10, 24},
      {10, 50, 'O', 10, 75},
      {10, 74, 'O', 10, 99},
      {10, 24, 'N', 10, 24},
      {10, 75, 'N', 10, 75}}},
    {"PushOutHorz",
     fxtPushOutHorz,
     200,
     100,
     400,
     {{0, 10, 'O', 50, 10},
      {49, 10, 'O', 99, 10},
      {50, 10, 'N', 0, 10},
      {149, 10, 'N', 199, 10},
      {150, 10, 'O', 100, 10},
      {199, 10, 'O', 149, 10}}},
    {"PushOutVert",
     fxtPushOutVert,
     200,
     100,
     400,
     {{10, 0, 'O', 10, 25}, {10, 25, 'N', 10, 0}, {10, 74, 'N', 10, 99}, {10, 75, 'O', 10, 50}}},
    {"PushInHorz",
     fxtPushInHorz,
     200,
     100,
     400,
     {{0, 10, 'N', 50, 10},
      {49, 10, 'N', 99, 10},
      {50, 10, 'O', 0, 10},
      {149, 10, 'O', 199, 10},
      {150, 10, 'N', 100, 10},
      {199, 10, 'N', 149, 10}}},
    {"PushInVert",
     fxtPushInVert,
     200,
     100,
     400,
     {{10, 0, 'N', 10, 25}, {10, 25, 'O', 10, 0}, {10, 74, 'O', 10, 99}, {10, 75, 'N', 10, 50}}},
    // Blinds: slats of 17 across (p = 8 at 400 ms), of 9 down (p = 4).
    {"BlindsRight",
     fxtBlindsRight,
     200,
     100,
     400,
     {{7, 10, 'N', 7, 10},
      {8, 10, 'O', 8, 10},
      {17, 10, 'N', 17, 10},
      {16, 10, 'O', 16, 10},
      {24, 10, 'N', 24, 10},
      {25, 10, 'O', 25, 10}}},
    {"BlindsUp",
     fxtBlindsUp,
     200,
     100,
     400,
     {{10, 5, 'N', 10, 5}, {10, 4, 'O', 10, 4}, {10, 14, 'N', 10, 14}, {10, 13, 'O', 10, 13}}},
    {"BlindsDown",
     fxtBlindsDown,
     200,
     100,
     400,
     {{10, 3, 'N', 10, 3}, {10, 4, 'O', 10, 4}, {10, 9, 'N', 10, 9}, {10, 8, 'O', 10, 8}}},
    {"CloseBlindsLeft",
     fxtCloseBlindsLeft,
     200,
     100,
     400,
     {{9, 10, 'N', 0, 10}, {16, 10, 'N', 7, 10}, {8, 10, 'O', 8, 10}, {26, 10, 'N', 17, 10}}},
    {"CloseBlindsRight",
     fxtCloseBlindsRight,
     200,
     100,
     400,
     {{0, 10, 'N', 9, 10}, {7, 10, 'N', 16, 10}, {8, 10, 'O', 8, 10}, {17, 10, 'N', 26, 10}}},
    {"CloseBlindsTop",
     fxtCloseBlindsTop,
     200,
     100,
     400,
     {{10, 5, 'N', 10, 0}, {10, 8, 'N', 10, 3}, {10, 4, 'O', 10, 4}}},
    {"CloseBlindsBottom",
     fxtCloseBlindsBottom,
     200,
     100,
     400,
     {{10, 0, 'N', 10, 5}, {10, 3, 'N', 10, 8}, {10, 4, 'O', 10, 4}}},
    {"OpenBlindsLeft",
     fxtOpenBlindsLeft,
     200,
     100,
     400,
     {{0, 10, 'O', 8, 10}, {8, 10, 'O', 16, 10}, {9, 10, 'N', 9, 10}, {16, 10, 'N', 16, 10}}},
    {"OpenBlindsRight",
     fxtOpenBlindsRight,
     200,
     100,
     400,
     {{8, 10, 'O', 0, 10}, {16, 10, 'O', 8, 10}, {7, 10, 'N', 7, 10}, {0, 10, 'N', 0, 10}}},
    {"OpenBlindsTop",
     fxtOpenBlindsTop,
     200,
     100,
     400,
     {{10, 0, 'O', 10, 4}, {10, 4, 'O', 10, 8}, {10, 5, 'N', 10, 5}}},
    {"OpenBlindsBottom",
     fxtOpenBlindsBottom,
     200,
     100,
     400,
     {{10, 4, 'O', 10, 0}, {10, 8, 'O', 10, 4}, {10, 3, 'N', 10, 3}}},
    {"PushBlindsLeft",
     fxtPushBlindsLeft,
     200,
     100,
     400,
     {{0, 10, 'O', 8, 10}, {8, 10, 'O', 16, 10}, {9, 10, 'N', 0, 10}, {16, 10, 'N', 7, 10}}},
    {"PushBlindsRight",
     fxtPushBlindsRight,
     200,
     100,
     400,
     {{8, 10, 'O', 0, 10}, {16, 10, 'O', 8, 10}, {0, 10, 'N', 9, 10}, {7, 10, 'N', 16, 10}}},
    {"PushBlindsTop",
     fxtPushBlindsTop,
     200,
     100,
     400,
     {{10, 0, 'O', 10, 4}, {10, 4, 'O', 10, 8}, {10, 5, 'N', 10, 0}, {10, 8, 'N', 10, 3}}},
    // Gates: bands of 9 rows (p = 100 at 400 ms) or 17 columns (p = 50).
    {"GateWipeVert",
     fxtGateWipeVert,
     200,
     100,
     400,
     {{5, 49, 'N', 5, 49}, {5, 50, 'O', 5, 50}, {20, 50, 'N', 20, 50}, {20, 49, 'O', 20, 49}}},
    {"GateSlideHorz",
     fxtGateSlideHorz,
     200,
     100,
     400,
     {{0, 5, 'N', 100, 5},
      {99, 5, 'N', 199, 5},
      {100, 5, 'O', 100, 5},
      {100, 12, 'N', 0, 12},
      {99, 12, 'O', 99, 12}}},
    {"GateSlideVert",
     fxtGateSlideVert,
     200,
     100,
     400,
     {{5, 0, 'N', 5, 50}, {5, 50, 'O', 5, 50}, {20, 50, 'N', 20, 0}, {20, 49, 'O', 20, 49}}},
    {"GateSlideOutHorz",
     fxtGateSlideOutHorz,
     200,
     100,
     400,
     {{100, 5, 'O', 0, 5}, {99, 5, 'N', 99, 5}, {0, 12, 'O', 100, 12}, {100, 12, 'N', 100, 12}}},
    {"GateSlideOutVert",
     fxtGateSlideOutVert,
     200,
     100,
     400,
     {{5, 50, 'O', 5, 0}, {5, 49, 'N', 5, 49}, {20, 0, 'O', 20, 50}, {20, 50, 'N', 20, 50}}},
    {"GatePushHorz",
     fxtGatePushHorz,
     200,
     100,
     400,
     {{100, 5, 'O', 0, 5}, {0, 5, 'N', 100, 5}, {0, 12, 'O', 100, 12}, {100, 12, 'N', 0, 12}}},
    // One corner: x 74, y 37 at 400 ms.
    {"WipeFromTR",
     fxtWipeFromTR,
     200,
     100,
     400,
     {{126, 36, 'N', 126, 36},
      {125, 36, 'O', 125, 36},
      {126, 37, 'O', 126, 37},
      {199, 0, 'N', 199, 0},
      {0, 0, 'O', 0, 0}}},
    {"WipeFromBL",
     fxtWipeFromBL,
     200,
     100,
     400,
     {{73, 63, 'N', 73, 63}, {74, 63, 'O', 74, 63}, {73, 62, 'O', 73, 62}}},
    {"WipeToTR",
     fxtWipeToTR,
     200,
     100,
     400,
     {{73, 0, 'N', 73, 0}, {74, 62, 'O', 74, 62}, {199, 0, 'O', 199, 0}, {199, 63, 'N', 199, 63}}},
    {"WipeToBL",
     fxtWipeToBL,
     200,
     100,
     400,
     {{126, 99, 'N', 126, 99}, {125, 99, 'O', 125, 99}, {0, 36, 'N', 0, 36}, {0, 37, 'O', 0, 37}}},
    {"SlideFromTR",
     fxtSlideFromTR,
     200,
     100,
     400,
     {{126, 0, 'N', 0, 63}, {199, 36, 'N', 73, 99}, {125, 0, 'O', 125, 0}, {126, 37, 'O', 126, 37}}},
    {"SlideFromBL",
     fxtSlideFromBL,
     200,
     100,
     400,
     {{0, 63, 'N', 126, 0}, {73, 99, 'N', 199, 36}, {74, 99, 'O', 74, 99}}},
    {"SlideToTR",
     fxtSlideToTR,
     200,
     100,
     400,
     {{74, 0, 'O', 0, 37}, {199, 62, 'O', 125, 99}, {73, 0, 'N', 73, 0}, {199, 63, 'N', 199, 63}}},
    {"SlideToBL",
     fxtSlideToBL,
     200,
     100,
     400,
     {{0, 37, 'O', 74, 0}, {125, 99, 'O', 199, 62}, {126, 99, 'N', 126, 99}, {0, 36, 'N', 0, 36}}},
    {"ImpShrinkTL",
     fxtImpShrinkTL,
     200,
     100,
     400,
     {{0, 0, 'O', 0, 0}, {125, 62, 'O', 199, 99}, {126, 0, 'N', 126, 0}, {0, 63, 'N', 0, 63}}},
    {"ImpShrinkTR",
     fxtImpShrinkTR,
     200,
     100,
     400,
     {{74, 0, 'O', 0, 0}, {199, 62, 'O', 199, 99}, {73, 0, 'N', 73, 0}, {199, 63, 'N', 199, 63}}},
    {"ImpShrinkBL",
     fxtImpShrinkBL,
     200,
     100,
     400,
     {{0, 37, 'O', 0, 0}, {125, 99, 'O', 199, 99}, {126, 99, 'N', 126, 99}, {0, 36, 'N', 0, 36}}},
    {"ExpStretchTR",
     fxtExpStretchTR,
     200,
     100,
     400,
     {{126, 0, 'N', 1, 1}, {199, 36, 'N', 198, 98}, {125, 0, 'O', 125, 0}}},
    {"ExpStretchBL",
     fxtExpStretchBL,
     200,
     100,
     400,
     {{0, 63, 'N', 1, 1}, {73, 99, 'N', 198, 98}, {74, 99, 'O', 74, 99}}},
    {"ExpStretchBR",
     fxtExpStretchBR,
     200,
     100,
     400,
     {{126, 63, 'N', 1, 1}, {199, 99, 'N', 198, 98}, {125, 99, 'O', 125, 99}}},
    // Rolls at 200 ms, still coming in: p = 50 across, 25 down; the roll is the new picture
    // mirrored. The scrapes push the old picture ahead of it.
    {"RollOnTop",
     fxtRollOnTop,
     200,
     100,
     200,
     {{10, 0, 'N', 10, 49}, {10, 24, 'N', 10, 25}, {10, 25, 'O', 10, 25}, {10, 99, 'O', 10, 99}}},
    {"RollOnBottom",
     fxtRollOnBottom,
     200,
     100,
     200,
     {{10, 75, 'N', 10, 74}, {10, 99, 'N', 10, 50}, {10, 74, 'O', 10, 74}}},
    {"ScrapeOnLeft",
     fxtScrapeOnLeft,
     200,
     100,
     200,
     {{0, 10, 'N', 99, 10}, {49, 10, 'N', 50, 10}, {50, 10, 'O', 0, 10}, {199, 10, 'O', 149, 10}}},
    {"ScrapeOnRight",
     fxtScrapeOnRight,
     200,
     100,
     200,
     {{0, 10, 'O', 50, 10}, {149, 10, 'O', 199, 10}, {150, 10, 'N', 149, 10}, {199, 10, 'N', 100, 10}}},
    {"ScrapeOnTop",
     fxtScrapeOnTop,
     200,
     100,
     200,
     {{10, 0, 'N', 10, 49}, {10, 24, 'N', 10, 25}, {10, 25, 'O', 10, 0}, {10, 99, 'O', 10, 74}}},
    {"ScrapeOnBottom",
     fxtScrapeOnBottom,
     200,
     100,
     200,
     {{10, 0, 'O', 10, 25}, {10, 74, 'O', 10, 99}, {10, 75, 'N', 10, 74}, {10, 99, 'N', 10, 50}}},
    // Rotations at 400 ms: p = 100 across (d = 50), 50 down (d = 25).
    {"RotateFromRight",
     fxtRotateFromRight,
     200,
     100,
     400,
     {{100, 10, 'N', 1, 10}, {199, 10, 'N', 199, 10}, {99, 10, 'O', 99, 10}}},
    {"RotateFromTop",
     fxtRotateFromTop,
     200,
     100,
     400,
     {{10, 0, 'N', 10, 1}, {10, 49, 'N', 10, 99}, {10, 50, 'O', 10, 50}}},
    {"RotateFromBottom",
     fxtRotateFromBottom,
     200,
     100,
     400,
     {{10, 50, 'N', 10, 1}, {10, 99, 'N', 10, 99}, {10, 49, 'O', 10, 49}}},
    {"RotateToLeft",
     fxtRotateToLeft,
     200,
     100,
     400,
     {{0, 10, 'O', 1, 10}, {99, 10, 'O', 199, 10}, {100, 10, 'N', 100, 10}, {199, 10, 'N', 199, 10}}},
    {"RotateToTop",
     fxtRotateToTop,
     200,
     100,
     400,
     {{10, 0, 'O', 10, 1}, {10, 49, 'O', 10, 99}, {10, 50, 'N', 10, 50}, {10, 99, 'N', 10, 99}}},
    {"RotateToBottom",
     fxtRotateToBottom,
     200,
     100,
     400,
     {{10, 50, 'O', 10, 1}, {10, 99, 'O', 10, 99}, {10, 49, 'N', 10, 49}, {10, 0, 'N', 10, 0}}},
    {"RotateInVert",
     fxtRotateInVert,
     200,
     100,
     400,
     {{10, 25, 'N', 10, 1}, {10, 74, 'N', 10, 99}, {10, 24, 'O', 10, 24}, {10, 75, 'O', 10, 75}}},
    {"RotateOutHorz",
     fxtRotateOutHorz,
     200,
     100,
     400,
     {{50, 10, 'O', 1, 10}, {149, 10, 'O', 199, 10}, {49, 10, 'N', 49, 10}, {150, 10, 'N', 150, 10}}},
    {"UnfoldRight",
     fxtUnfoldRight,
     200,
     100,
     400,
     {{0, 10, 'O', 100, 10}, {99, 10, 'O', 199, 10}, {100, 10, 'N', 1, 10}, {199, 10, 'N', 199, 10}}},
    {"UnfoldTop",
     fxtUnfoldTop,
     200,
     100,
     400,
     {{10, 50, 'O', 10, 0}, {10, 99, 'O', 10, 49}, {10, 0, 'N', 10, 1}, {10, 49, 'N', 10, 99}}},
    {"UnfoldBottom",
     fxtUnfoldBottom,
     200,
     100,
     400,
     {{10, 0, 'O', 10, 50}, {10, 49, 'O', 10, 99}, {10, 50, 'N', 10, 1}, {10, 99, 'N', 10, 99}}},
    {"FoldLeft",
     fxtFoldLeft,
     200,
     100,
     400,
     {{100, 10, 'N', 0, 10}, {199, 10, 'N', 99, 10}, {0, 10, 'O', 1, 10}, {99, 10, 'O', 199, 10}}},
    {"FoldRight",
     fxtFoldRight,
     200,
     100,
     400,
     {{0, 10, 'N', 100, 10}, {99, 10, 'N', 199, 10}, {100, 10, 'O', 1, 10}, {199, 10, 'O', 199, 10}}},
    {"FoldTop",
     fxtFoldTop,
     200,
     100,
     400,
     {{10, 50, 'N', 10, 0}, {10, 99, 'N', 10, 49}, {10, 0, 'O', 10, 1}, {10, 49, 'O', 10, 99}}},
    {"UnfoldHorz",
     fxtUnfoldHorz,
     200,
     100,
     400,
     {{0, 10, 'O', 50, 10},
      {49, 10, 'O', 99, 10},
      {150, 10, 'O', 100, 10},
      {199, 10, 'O', 149, 10},
      {50, 10, 'N', 1, 10},
      {149, 10, 'N', 199, 10}}},
    {"FoldVert",
     fxtFoldVert,
     200,
     100,
     400,
     {{10, 0, 'N', 10, 25},
      {10, 24, 'N', 10, 49},
      {10, 75, 'N', 10, 50},
      {10, 99, 'N', 10, 74},
      {10, 25, 'O', 10, 1},
      {10, 74, 'O', 10, 99}}},
    {"RotSidesOutVert",
     fxtRotSidesOutVert,
     200,
     100,
     400,
     {{10, 0, 'O', 10, 1},
      {10, 24, 'O', 10, 49},
      {10, 75, 'O', 10, 51},
      {10, 25, 'N', 10, 25},
      {10, 74, 'N', 10, 74}}},
    // Opposite halves: p = 100 across, 50 down.
    {"WipeOppVert",
     fxtWipeOppVert,
     200,
     100,
     400,
     {{10, 49, 'N', 10, 49}, {10, 50, 'O', 10, 50}, {150, 50, 'N', 150, 50}, {150, 49, 'O', 150, 49}}},
    {"SlideInOppHorz",
     fxtSlideInOppHorz,
     200,
     100,
     400,
     {{0, 10, 'N', 100, 10},
      {99, 10, 'N', 199, 10},
      {100, 10, 'O', 100, 10},
      {100, 60, 'N', 0, 60},
      {99, 60, 'O', 99, 60}}},
    {"SlideOutOppHorz",
     fxtSlideOutOppHorz,
     200,
     100,
     400,
     {{100, 10, 'O', 0, 10}, {99, 10, 'N', 99, 10}, {0, 60, 'O', 100, 60}, {100, 60, 'N', 100, 60}}},
    {"SlideOutOppVert",
     fxtSlideOutOppVert,
     200,
     100,
     400,
     {{10, 50, 'O', 10, 0}, {10, 49, 'N', 10, 49}, {150, 0, 'O', 150, 50}, {150, 50, 'N', 150, 50}}},
    {"PushOppVert",
     fxtPushOppVert,
     200,
     100,
     400,
     {{10, 50, 'O', 10, 0}, {10, 0, 'N', 10, 50}, {150, 0, 'O', 150, 50}, {150, 50, 'N', 150, 0}}},
    // Slats at 300 ms: band 0 whole, band 1 (rows 12 to 24, or columns 25 to 49) at p = 90
    // across or 45 down, the other bands old.
    {"SlatsCloseLeft",
     fxtSlatsCloseLeft,
     200,
     100,
     300,
     {{0, 20, 'N', 110, 20},
      {89, 20, 'N', 199, 20},
      {90, 20, 'O', 90, 20},
      {10, 5, 'N', 10, 5},
      {10, 30, 'O', 10, 30}}},
    {"SlatsCloseRight",
     fxtSlatsCloseRight,
     200,
     100,
     300,
     {{110, 20, 'N', 0, 20},
      {199, 20, 'N', 89, 20},
      {109, 20, 'O', 109, 20},
      {10, 5, 'N', 10, 5},
      {10, 30, 'O', 10, 30}}},
    {"SlatsCloseTop",
     fxtSlatsCloseTop,
     200,
     100,
     300,
     {{30, 0, 'N', 30, 55},
      {30, 44, 'N', 30, 99},
      {30, 45, 'O', 30, 45},
      {10, 50, 'N', 10, 50},
      {60, 10, 'O', 60, 10}}},
    {"SlatsCloseBottom",
     fxtSlatsCloseBottom,
     200,
     100,
     300,
     {{30, 55, 'N', 30, 0},
      {30, 99, 'N', 30, 44},
      {30, 54, 'O', 30, 54},
      {10, 50, 'N', 10, 50},
      {60, 10, 'O', 60, 10}}},
    {"SlatsOpenLeft",
     fxtSlatsOpenLeft,
     200,
     100,
     300,
     {{0, 20, 'O', 90, 20},
      {109, 20, 'O', 199, 20},
      {110, 20, 'N', 110, 20},
      {10, 5, 'N', 10, 5},
      {10, 30, 'O', 10, 30}}},
    {"SlatsOpenRight",
     fxtSlatsOpenRight,
     200,
     100,
     300,
     {{90, 20, 'O', 0, 20},
      {199, 20, 'O', 109, 20},
      {89, 20, 'N', 89, 20},
      {10, 5, 'N', 10, 5},
      {10, 30, 'O', 10, 30}}},
    {"SlatsOpenTop",
     fxtSlatsOpenTop,
     200,
     100,
     300,
     {{30, 0, 'O', 30, 45},
      {30, 54, 'O', 30, 99},
      {30, 55, 'N', 30, 55},
      {10, 50, 'N', 10, 50},
      {60, 10, 'O', 60, 10}}},
    {"SlatsOpenBottom",
     fxtSlatsOpenBottom,
     200,
     100,
     300,
     {{30, 45, 'O', 30, 0},
      {30, 99, 'O', 30, 54},
      {30, 44, 'N', 30, 44},
      {10, 50, 'N', 10, 50},
      {60, 10, 'O', 60, 10}}},
    {"SlatsWipeRight",
     fxtSlatsWipeRight,
     200,
     100,
     300,
     {{89, 20, 'N', 89, 20}, {90, 20, 'O', 90, 20}, {10, 5, 'N', 10, 5}, {10, 30, 'O', 10, 30}}},
    {"SlatsWipeTop",
     fxtSlatsWipeTop,
     200,
     100,
     300,
     {{30, 55, 'N', 30, 55}, {30, 54, 'O', 30, 54}, {10, 50, 'N', 10, 50}, {60, 10, 'O', 60, 10}}},
    {"SlatsWipeBottom",
     fxtSlatsWipeBottom,
     200,
     100,
     300,
     {{30, 44, 'N', 30, 44}, {30, 45, 'O', 30, 45}, {10, 50, 'N', 10, 50}, {60, 10, 'O', 60, 10}}},
    {"SlatsPushLeft",
     fxtSlatsPushLeft,
     200,
     100,
     300,
     {{0, 20, 'O', 90, 20},
      {109, 20, 'O', 199, 20},
      {110, 20, 'N', 0, 20},
      {199, 20, 'N', 89, 20},
      {10, 5, 'N', 10, 5},
      {10, 30, 'O', 10, 30}}},
    {"SlatsPushRight",
     fxtSlatsPushRight,
     200,
     100,
     300,
     {{90, 20, 'O', 0, 20}, {199, 20, 'O', 109, 20}, {0, 20, 'N', 110, 20}, {89, 20, 'N', 199, 20}}},
    {"SlatsPushBottom",
     fxtSlatsPushBottom,
     200,
     100,
     300,
     {{30, 45, 'O', 30, 0},
      {30, 99, 'O', 30, 54},
      {30, 0, 'N', 30, 55},
      {30, 44, 'N', 30, 99},
      {10, 50, 'N', 10, 50},
      {60, 10, 'O', 60, 10}}},
    // Steps at 400 ms, six drawn: across, lag 16 and p = 100 (step 5 at 20, rows 41 to 49);
    // down, lag 8 and p = 50 (step 5 at 10, columns 83 to 99). The mirrored ones count from the
    // far side: step 0 covers rows 92 to 99 or columns 184 to 199.
    {"StepWipeRight",
     fxtStepWipeRight,
     200,
     100,
     400,
     {{100, 0, 'N', 100, 0},
      {99, 0, 'O', 99, 0},
      {180, 45, 'N', 180, 45},
      {179, 45, 'O', 179, 45},
      {199, 55, 'O', 199, 55}}},
    {"StepWipeTop",
     fxtStepWipeTop,
     200,
     100,
     400,
     {{10, 49, 'N', 10, 49},
      {10, 50, 'O', 10, 50},
      {90, 9, 'N', 90, 9},
      {90, 10, 'O', 90, 10},
      {105, 0, 'O', 105, 0}}},
    {"StepWipeBottom",
     fxtStepWipeBottom,
     200,
     100,
     400,
     {{10, 50, 'N', 10, 50},
      {10, 49, 'O', 10, 49},
      {90, 90, 'N', 90, 90},
      {90, 89, 'O', 90, 89},
      {105, 99, 'O', 105, 99}}},
    {"InvStepWipeLeft",
     fxtInvStepWipeLeft,
     200,
     100,
     400,
     {{99, 99, 'N', 99, 99},
      {100, 99, 'O', 100, 99},
      {19, 55, 'N', 19, 55},
      {20, 55, 'O', 20, 55},
      {0, 45, 'O', 0, 45}}},
    {"InvStepWipeRight",
     fxtInvStepWipeRight,
     200,
     100,
     400,
     {{100, 99, 'N', 100, 99},
      {99, 99, 'O', 99, 99},
      {180, 55, 'N', 180, 55},
      {179, 55, 'O', 179, 55},
      {199, 45, 'O', 199, 45}}},
    {"InvStepWipeTop",
     fxtInvStepWipeTop,
     200,
     100,
     400,
     {{190, 49, 'N', 190, 49},
      {190, 50, 'O', 190, 50},
      {110, 9, 'N', 110, 9},
      {110, 10, 'O', 110, 10},
      {90, 0, 'O', 90, 0}}},
    {"InvStepWipeBottom",
     fxtInvStepWipeBottom,
     200,
     100,
     400,
     {{190, 50, 'N', 190, 50},
      {190, 49, 'O', 190, 49},
      {110, 90, 'N', 110, 90},
      {110, 89, 'O', 110, 89},
      {90, 99, 'O', 90, 99}}},
    {"InvHorzStepsClose",
     fxtInvHorzStepsClose,
     200,
     100,
     400,
     {{100, 0, 'N', 100, 0}, {99, 0, 'O', 99, 0}, {99, 99, 'N', 99, 99}, {100, 99, 'O', 100, 99}}},
    {"VertStepsClose",
     fxtVertStepsClose,
     200,
     100,
     400,
     {{10, 49, 'N', 10, 49}, {10, 50, 'O', 10, 50}, {190, 50, 'N', 190, 50}, {190, 49, 'O', 190, 49}}},
    {"InvVertStepsClose",
     fxtInvVertStepsClose,
     200,
     100,
     400,
     {{10, 50, 'N', 10, 50}, {10, 49, 'O', 10, 49}, {190, 49, 'N', 190, 49}, {190, 50, 'O', 190, 50}}},
    // Snakes: band 0 at 50 ms, band 1 at 150 ms (down the height at 1000 px/s, across the width at
    // 2000 px/s).
    {"SnakeRight",
     fxtSnakeRight,
     200,
     100,
     50,
     {{180, 49, 'N', 180, 49}, {180, 50, 'O', 180, 50}, {170, 10, 'O', 170, 10}},
     {150,
      {{160, 60, 'N', 160, 60}, {160, 59, 'O', 160, 59}, {180, 99, 'N', 180, 99}, {180, 0, 'N', 180, 0}}}},
    {"SnakeTop",
     fxtSnakeTop,
     200,
     100,
     50,
     {{100, 5, 'N', 100, 5}, {99, 5, 'O', 99, 5}},
     {150, {{79, 20, 'N', 79, 20}, {80, 20, 'O', 80, 20}, {0, 5, 'N', 0, 5}}}},
    // Random lines: whichever lines are shown, each one shows across the whole control.
    {"HorzRandomLines",
     fxtHorzRandomLines,
     200,
     100,
     150,
     {{199, 0, 'S', 0, 0},
      {100, 13, 'S', 0, 13},
      {199, 27, 'S', 0, 27},
      {100, 41, 'S', 0, 41},
      {199, 55, 'S', 0, 55},
      {100, 69, 'S', 0, 69},
      {199, 83, 'S', 0, 83},
      {100, 97, 'S', 0, 97}}},
    {"VertRandomLines",
     fxtVertRandomLines,
     200,
     100,
     150,
     {{0, 99, 'S', 0, 0},
      {25, 50, 'S', 25, 0},
      {50, 99, 'S', 50, 0},
      {75, 50, 'S', 75, 0},
      {100, 99, 'S', 100, 0},
      {125, 50, 'S', 125, 0},
      {150, 99, 'S', 150, 0},
      {199, 50, 'S', 199, 0}}},
    // Patterns on 16 x 16 (four tiles), frames every 41 ms: the new pixels of every frame, four
    // times the black pixels of the masks so far.
    {"Dissolve", fxtDissolve, 16, 16, 0, {}, {}, {0, 1, 16, 0, 1, 16}, {16, 32, 64, 128, 160, 192, 224, 240}},
    {"HStripe", fxtHStripe, 16, 16, 0, {}, {}, {0, 1, 16, 0, 1, 16}, {32, 64, 96, 128, 160, 192, 224, 256}},
    {"VStripe", fxtVStripe, 16, 16, 0, {}, {}, {0, 1, 16, 0, 1, 16}, {32, 64, 96, 128, 160, 192, 224, 256}},
    {"CrossHatch",
     fxtCrossHatch,
     16,
     16,
     0,
     {},
     {},
     {0, 1, 16, 0, 1, 16},
     {60, 88, 112, 136, 156, 176, 192, 240}},
    {"Mesh", fxtMesh, 16, 16, 0, {}, {}, {0, 1, 16, 0, 1, 16}, {56, 88, 112, 136, 160, 176, 192, 216}},
    {"Holes", fxtHoles, 16, 16, 0, {}, {}, {0, 1, 16, 0, 1, 16}, {56, 72, 88, 112, 144, 184, 232, 248}},
    // 207 x 151: 26 x 19 cells, each with its top-left pixel on the control; six a frame for 82
    // frames.
    {"Pixelate", fxtPixelate, 207, 151, 0, {}, {}, {0, 8, 26, 0, 8, 19}, Steps(6, 82)},
    // 320 x 240: five pieces a frame, counted at the 64 cell centres, all filled by the end.
    {"Puzzle",
     fxtPuzzle,
     320,
     240,
     0,
     {},
     {},
     {20, 40, 8, 15, 30, 8},
     {5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 64, 64}},
    // Shapes on 200 x 100: centre (101, 51), 69.88 px/s, r = 27 at 400 ms and 104 at 1500 ms.
    // Circles end at 113, diamonds at 160, stars at 101, jaws at 51.
    {"ImplodeCircle",
     fxtImplodeCircle,
     200,
     100,
     400,
     {{184, 51, 'O', 184, 51}, {190, 51, 'N', 190, 51}, {18, 51, 'O', 18, 51}, {12, 51, 'N', 12, 51}}},
    {"ImplodeDiamond",
     fxtImplodeDiamond,
     200,
     100,
     400,
     {{180, 0, 'O', 180, 0}, {186, 0, 'N', 186, 0}, {22, 0, 'O', 22, 0}, {16, 0, 'N', 16, 0}}},
    {"ImplodeStar",
     fxtImplodeStar,
     200,
     100,
     400,
     {{180, 0, 'O', 180, 0}, {187, 0, 'N', 187, 0}, {22, 0, 'O', 22, 0}, {15, 0, 'N', 15, 0}}},
    {"ExplodeCircle",
     fxtExplodeCircle,
     200,
     100,
     400,
     {{125, 51, 'N', 125, 51}, {131, 51, 'O', 131, 51}, {101, 27, 'N', 101, 27}, {101, 21, 'O', 101, 21}}},
    {"ExplodeDiamond",
     fxtExplodeDiamond,
     200,
     100,
     400,
     {{125, 51, 'N', 125, 51}, {131, 51, 'O', 131, 51}},
     {1500, {{151, 0, 'N', 151, 0}, {157, 0, 'O', 157, 0}, {51, 0, 'N', 51, 0}, {45, 0, 'O', 45, 0}}}},
    {"ExplodeStar",
     fxtExplodeStar,
     200,
     100,
     400,
     {{125, 27, 'N', 125, 27},
      {131, 21, 'O', 131, 21},
      {77, 75, 'N', 77, 75},
      {71, 81, 'O', 71, 81},
      {20, 51, 'N', 20, 51},
      {20, 40, 'O', 20, 40}}},
    {"JawsClose",
     fxtJawsClose,
     200,
     100,
     400,
     {{101, 9, 'N', 101, 9},
      {101, 17, 'O', 101, 17},
      {22, 51, 'N', 22, 51},
      {32, 51, 'O', 32, 51},
      {178, 51, 'N', 178, 51},
      {168, 51, 'O', 168, 51}}},
    {"JawsOpen",
     fxtJawsOpen,
     200,
     100,
     400,
     {{124, 51, 'N', 124, 51},
      {133, 51, 'O', 133, 51},
      {28, 51, 'N', 28, 51},
      {19, 51, 'O', 19, 51},
      {101, 41, 'N', 101, 41},
      {101, 32, 'O', 101, 32}}},
    // Sweeps on 200 x 100 about (101, 51), one step a frame: radars 10 degrees (90 at 80 ms),
    // pinwheels 2.5 degrees (45 at 170 ms), counter-clockwise from -45 degrees or clockwise.
    {"Radar",
     fxtRadar,
     200,
     100,
     80,
     {{161, 51, 'N', 161, 51}, {101, 95, 'O', 101, 95}, {41, 51, 'O', 41, 51}, {101, 8, 'O', 101, 8}}},
    {"RadarRev",
     fxtRadarRev,
     200,
     100,
     80,
     {{101, 95, 'N', 101, 95}, {161, 51, 'O', 161, 51}, {41, 51, 'O', 41, 51}, {101, 8, 'O', 101, 8}}},
    {"Pinwheel",
     fxtPinwheel,
     200,
     100,
     170,
     {{137, 66, 'N', 137, 66}, {137, 36, 'O', 137, 36}, {116, 15, 'N', 116, 15}, {86, 15, 'O', 86, 15}}},
    {"PinwheelRev",
     fxtPinwheelRev,
     200,
     100,
     170,
     {{137, 66, 'O', 137, 66}, {137, 36, 'N', 137, 36}, {116, 15, 'O', 116, 15}, {86, 15, 'N', 86, 15}}},
};

// Every table entry becomes a test named by its case, for example
// Effects/EffectGeometry.FrameShowsTheRightPicturePixels/WipeLeft. gtest requires these names to
// be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Effects, EffectGeometry, ::testing::ValuesIn(kGeometry),
                         [](const ::testing::TestParamInfo<GeometryCase> &info) {
                             // Copies the name out of the parameter, because gtest keeps the
                             // returned string after the parameter info is gone.
                             return std::string(info.param.name);
                         });

} // namespace
