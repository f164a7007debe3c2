// The picture view's transitions: the engine (events, pacing, cancel, odd values and sizes) and
// the geometry of the effects, frame by frame under a clock that moves only between frames.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <QImage>
#include <gtest/gtest.h>

#include "components/VrkFXImage.h"
#include "components/VrkFXImageImpl.h"
#include "platform/graphics/canvas.h"
#include "tests/support/frame_clock.h"
#include "tests/support/manual_clock.h"

using namespace platform;

namespace {

constexpr std::uint64_t kStart = 1000;
constexpr int kOldBlue = 60;
constexpr int kNewBlue = 200;

// Every pixel tells which picture and which of its pixels it came from: red and green are the
// column and the row, blue marks the picture.
QImage Coded(int w, int h, int blue) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(x % 256, y % 256, blue));
  return image;
}

TColor NewAt(int x, int y) { return RGBColor(x % 256, y % 256, kNewBlue); }

// A view of the given size showing the old picture; Run changes to the new one through an
// effect while the clock gives every frame the next of frameTimes.
struct TransitionRig {
  TVrkFXImage view;
  FrameClock clock;
  ScopedClock scoped{clock};
  std::vector<std::string> events;

  explicit TransitionRig(int w, int h, std::vector<unsigned> frameTimes = {10}, std::uint64_t start = kStart)
      : clock(std::move(frameTimes), start) {
    view.Impl().WorkBitmap.SetPixelFormat(TPixelFormat::pf32bit);
    view.SetBounds(0, 0, w, h);
    view.Picture()->Bitmap().AssignImage(Coded(std::max(w, 1), std::max(h, 1), kOldBlue));
    view.OnTransitionStart = [this](TObject*) { events.push_back(view.TransInProgress() ? "start+" : "start-"); };
    view.OnTransitionStop = [this](TObject*) { events.push_back(view.TransInProgress() ? "stop+" : "stop-"); };
  }
  void Run(TFXTransition effect, int speed = 5) {
    events.clear();
    view.SetTransEffect(effect);
    view.SetTransSpeed(speed);
    const int w = std::max(view.Width(), 1), h = std::max(view.Height(), 1);
    view.Picture()->Bitmap().AssignImage(Coded(w, h, kNewBlue));
  }
  TColor At(int x, int y) { return view.Impl().WorkBitmap.Canvas().Pixel(x, y); }
};

TEST(TransitionEngine, PacingCountsAcrossAWrapOfTheClock) {
  ManualClock manual;  // starts at 1000; only sleeps move it
  ScopedClock scoped(manual);
  struct Case {
    std::uint64_t start;
    unsigned elapsed;
    double rate;
    int position;
  } cases[] = {
      {1000, 400, 250.0, 100},                  // 400 ms at 250 px/s
      {0xFFFFFF00ULL, 400, 250.0, 100},         // the 32-bit reading wraps in between
      {0x1FFFFFFF0ULL, 33, 1000.0, 33},         // readings above 32 bits are taken modulo 2^32
      {1000, 399, 250.0, 99},                   // truncated, not rounded
  };
  for (const Case& c : cases) {
    TVrkFXImage view;
    manual.Sleep(static_cast<unsigned>((c.start - manual.TickCount()) & 0xFFFFFFFFULL));
    view.RestartTransitionClock();
    EXPECT_EQ(view.TransitionStartTime(), static_cast<std::uint32_t>(c.start));
    manual.Sleep(c.elapsed);
    EXPECT_EQ(view.PacedPosition(c.rate), c.position) << std::hex << c.start;
    EXPECT_EQ(view.LastFrameTime(), static_cast<std::uint32_t>(c.start + c.elapsed));
  }
}

TEST(TransitionEngine, FlipSleepsOnTheReplaceableClock) {
  TransitionRig rig(20, 10);
  rig.view.Flip();
  rig.view.Flip();
  EXPECT_EQ(rig.clock.Frames(), 2);
  EXPECT_EQ(rig.clock.Now(), kStart + 20);
}

TEST(TransitionEngine, AnEffectThatThrowsStillEndsTheTransition) {
  // A clock that fails on reading makes the effect fail inside the transition.
  struct BrokenClock : Clock {
    std::uint64_t TickCount() override { throw std::runtime_error("clock"); }
    void Sleep(unsigned) override {}
  };
  TransitionRig rig(20, 10);
  BrokenClock broken;
  {
    ScopedClock failing(broken);
    EXPECT_THROW(rig.Run(fxtWipeLeft), std::runtime_error);
  }
  EXPECT_EQ(rig.events, (std::vector<std::string>{"start+", "stop+"}));
  EXPECT_FALSE(rig.view.TransInProgress());
  rig.Run(fxtNone);  // the view renders again afterwards
  EXPECT_EQ(rig.At(5, 5), NewAt(5, 5));
}

TEST(TransitionEngine, ValuesAboveTheLastEffectShowTheNewPictureAtOnce) {
  for (int value : {203, 230, 255}) {
    TransitionRig rig(30, 20);
    rig.Run(static_cast<TFXTransition>(value));
    EXPECT_EQ(rig.clock.Frames(), 0) << value;
    EXPECT_EQ(rig.At(29, 19), NewAt(29, 19)) << value;
    EXPECT_EQ(rig.events, (std::vector<std::string>{"start+", "stop+"})) << value;
    EXPECT_FALSE(rig.view.TransInProgress());
  }
}

}  // namespace
