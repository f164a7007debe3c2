// Frame composition time of every mask transition at 640 x 480 and 1920 x 1080: the time from
// one frame's Flip to the next, without Flip's 1 ms sleep or the pattern effects' hold (a
// stand-in clock answers them at once). Targets: 4 ms and 8 ms per frame (median). An effect's
// name as argument runs that effect alone.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

#include <QApplication>

#include "components/VrkFXImage.h"
#include "components/VrkFXImageImpl.h"
#include "platform/core/clock.h"

namespace {

using Steady = std::chrono::steady_clock;

// The processor time of this thread in milliseconds: on a machine shared with other work it
// shows what the frames cost without the waits for a processor.
double ThreadMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Time moves 16 ms a frame; every pause returns at once and the gaps before Flip's are taken,
// in wall-clock and in processor time.
class TimingClock : public Clock {
 public:
  std::uint64_t TickCount() override { return now_; }
  void Sleep(unsigned ms) override {
    const Steady::time_point reached = Steady::now();
    const double cpu = ThreadMs();
    if (ms == 1) {
      frames.push_back(std::chrono::duration<double, std::milli>(reached - since).count());
      cpuFrames.push_back(cpu - cpuSince);
      now_ += 16;
    } else {
      now_ += ms;
    }
    Start();
  }
  void Start() {
    since = Steady::now();
    cpuSince = ThreadMs();
  }
  std::vector<double> frames, cpuFrames;
  Steady::time_point since;
  double cpuSince = 0.0;

 private:
  std::uint64_t now_ = 1000;
};

QImage Picture(int w, int h, int seed) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb((x + seed) % 256, (y * seed) % 256, (x ^ y) % 256));
  return image;
}

constexpr std::pair<TFXTransition, const char*> kEffects[] = {
    {fxtDissolve, "fxtDissolve"},       {fxtHStripe, "fxtHStripe"},
    {fxtVStripe, "fxtVStripe"},         {fxtCrossHatch, "fxtCrossHatch"},
    {fxtMesh, "fxtMesh"},               {fxtHoles, "fxtHoles"},
    {fxtPixelate, "fxtPixelate"},       {fxtPuzzle, "fxtPuzzle"},
    {fxtImplodeCircle, "fxtImplodeCircle"}, {fxtImplodeDiamond, "fxtImplodeDiamond"},
    {fxtImplodeStar, "fxtImplodeStar"}, {fxtExplodeCircle, "fxtExplodeCircle"},
    {fxtExplodeDiamond, "fxtExplodeDiamond"}, {fxtExplodeStar, "fxtExplodeStar"},
    {fxtJawsClose, "fxtJawsClose"},     {fxtJawsOpen, "fxtJawsOpen"},
    {fxtRadar, "fxtRadar"},             {fxtRadarRev, "fxtRadarRev"},
    {fxtPinwheel, "fxtPinwheel"},       {fxtPinwheelRev, "fxtPinwheelRev"},
};

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  TimingClock clock;
  SetClock(&clock);
  for (const auto& [w, h, target] : {std::tuple{640, 480, 4.0}, std::tuple{1920, 1080, 8.0}}) {
    const QImage pictures[2] = {Picture(w, h, 3), Picture(w, h, 7)};
    std::printf("%dx%d, 32 bits per pixel, speed 5, target %.0f ms per frame\n", w, h, target);
    std::printf("  %-18s %6s %9s %9s %12s\n", "effect", "frames", "median", "max", "cpu median");
    for (const auto& [effect, name] : kEffects) {
      if (argc > 1 && std::strcmp(argv[1], name) != 0) continue;  // one effect by name
      TVrkFXImage view;
      view.Impl().WorkBitmap.SetPixelFormat(platform::TPixelFormat::pf32bit);
      view.SetBounds(0, 0, w, h);
      view.Picture()->Bitmap().AssignImage(pictures[0]);
      view.SetTransEffect(effect);
      std::vector<double> all, cpu;
      // Three runs, so that a frame-counted effect with few frames still gives a steady median.
      for (int run = 0; run < 3; ++run) {
        clock.frames.clear();
        clock.cpuFrames.clear();
        clock.Start();
        view.Picture()->Bitmap().AssignImage(pictures[(run + 1) % 2]);
        // The first frame also carries the new picture's rendering and the effect's setup.
        all.insert(all.end(), clock.frames.begin() + (clock.frames.empty() ? 0 : 1), clock.frames.end());
        cpu.insert(cpu.end(), clock.cpuFrames.begin() + (clock.cpuFrames.empty() ? 0 : 1), clock.cpuFrames.end());
      }
      std::sort(all.begin(), all.end());
      std::sort(cpu.begin(), cpu.end());
      const double median = all.empty() ? 0.0 : all[all.size() / 2];
      std::printf("  %-18s %6zu %7.2f ms %7.2f ms %9.2f ms%s\n", name, all.size() / 3, median,
                  all.empty() ? 0.0 : all.back(), cpu.empty() ? 0.0 : cpu[cpu.size() / 2], median > target ? "  OVER" : "");
    }
  }
  SetClock(nullptr);
  return 0;
}
