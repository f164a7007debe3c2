// The picture view's edge, split, corner, strip, fold and roll effects, and the copy record of
// the sliding ones.
#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include <boost/random/uniform_int_distribution.hpp>

#include "components/VrkFXImage.h"
#include "components/VrkFXImageImpl.h"
#include "platform/graphics/canvas.h"

using namespace platform;

namespace {

// Scratch bitmaps of the roll and rotate-sides effects: made by the first such effect, kept
// for the life of the process and resized before each use.
TBitmap &UnitBitmap(std::unique_ptr<TBitmap> &bitmap)
{
    // Creates the bitmap on the first call only; later calls return the same object, so every roll
    // or rotate-sides effect reuses it and must set what it needs before drawing.
    if (!bitmap)
        bitmap = std::make_unique<TBitmap>();
    return *bitmap;
}
// Holds the mirrored new picture of the roll and roll-on-scrape effects during one transition;
// empty until TransRoll first runs.
std::unique_ptr<TBitmap> RollBitmap;
// The first half of the rotate-sides picture, copied unscaled.
std::unique_ptr<TBitmap> SideBitmapA;
// The part of the rotate-sides picture beyond the centre line, scaled to the same size as
// SideBitmapA.
std::unique_ptr<TBitmap> SideBitmapB;

// The flag of a sliding effect, from the position of its value in its group of four.
enum class Motion { Wipe, SlideIn, SlideOut, Push };
// The order of the groups in most sliding routines.
constexpr Motion kMotions[] = {Motion::Wipe, Motion::SlideIn, Motion::SlideOut, Motion::Push};

// Points the record at the view's own bitmaps: the new picture is CurrBitmap, the old one
// PrevBitmap, and all output goes to WorkBitmap. The record holds raw pointers, so it must not
// outlive impl. Exactly one flag comes out true, the one equal to motion.
TEdgeBlitter MakeBlitter(TVrkFXImageImpl &impl, Motion motion)
{
    TEdgeBlitter blitter;
    blitter.SetBitmaps(&impl.WorkBitmap, &impl.CurrBitmap, &impl.PrevBitmap);
    blitter.SetFlags(motion == Motion::Wipe, motion == Motion::SlideIn, motion == Motion::SlideOut,
                     motion == Motion::Push);
    return blitter;
}

// The value's group of four consecutive values, counted from first: 0, 1, 2 or 3.
int GroupOf(int value, int first) { return (value - first) / 4; }

// Linear search of a short list, used to test an effect value against a handful of enum values
// given as names or as plain numbers.
bool OneOf(int value, std::initializer_list<int> values)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

// Copies source's rectangle from into work's rectangle to, scaling when the sizes differ.
void CopyInto(TBitmap &work, const TBitmap &source, const TRect &from, const TRect &to)
{
    // work and source may be the same bitmap: the corner, slide-to and scrape effects shift the
    // work picture within itself this way.
    work.Canvas().CopyRect(to, source, from);
}

// Draws the whole of source scaled into work's rectangle to (mirrored when to is reversed).
void StretchInto(TBitmap &work, const TBitmap &source, const TRect &to)
{
    // The rotate, fold, implode and explode effects pass a narrowing or widening rectangle here
    // each frame; the whole source is always drawn, so the picture is squeezed rather than cut.
    work.Canvas().StretchDraw(to, source);
}

} // namespace

// Plain assignment with no check that only one flag is set; MakeBlitter sets exactly one. With two
// set, Blit would perform every copy that either flag asks for.
void TEdgeBlitter::SetFlags(bool wipe, bool slideIn, bool slideOut, bool push)
{
    Wipe = wipe;
    SlideIn = slideIn;
    SlideOut = slideOut;
    Push = push;
}

// Stores the pointers without taking ownership; Blit dereferences the work bitmap always and the
// old or new one as its flags need, so they must stay alive while the record is used.
void TEdgeBlitter::SetBitmaps(TBitmap *work, TBitmap *newBitmap, TBitmap *oldBitmap)
{
    WorkBitmap = work;
    NewBitmap = newBitmap;
    OldBitmap = oldBitmap;
}

// Only the copies the flags ask for run, always in the order old, new, strip. The strip is read
// from the new picture at the same place it is written, so wipe and slide-out show the new picture
// where it lies, while slide-in and push move it.
void TEdgeBlitter::Blit(const TRect &oldDest, const TRect &oldSource, const TRect &newDest,
                        const TRect &newSource, const TRect &strip) const
{
    // The work canvas is the destination of every copy; the source rectangles index into the old
    // or new bitmap.
    TCanvas &work = WorkBitmap->Canvas();
    if (SlideOut || Push)
        work.CopyRect(oldDest, *OldBitmap, oldSource);
    if (SlideIn || Push)
        work.CopyRect(newDest, *NewBitmap, newSource);
    if (Wipe || SlideOut)
        work.CopyRect(strip, *NewBitmap, strip);
}

// Each frame gets position p, from 0 towards size, and its advance delta, so p0 = p - delta is the
// previous frame's position.
void TVrkFXImage::TransEdge(int size)
{
    // Negative widths or heights become 0, so the rectangles below never reach below 0 through W
    // or H; the size is read once, before the first frame.
    const int v = transEffect_, W = std::max(0, width_), H = std::max(0, height_);
    // Values 6 to 21 fall in four groups of four: 6–9 wipe, 10–13 slide in, 14–17 slide out, 18–21
    // push. For example fxtSlideToRight (15) gives (15 - 6) / 4 = 2, slide out.
    const TEdgeBlitter blitter = MakeBlitter(*impl_, kMotions[GroupOf(v, fxtWipeLeft)]);
    KeepOldPicture();
    RestartTransitionClock();
    Sweep(size * transSpeed_ * 0.25, size, [&](int p, int delta) {
        const int p0 = p - delta;
        // Moving right: fxtWipeLeft (6), fxtSlideFromLeft (10), fxtSlideToRight (15) and
        // fxtPushToRight (19). With W 100, p 30, delta 10: old's 0–70 moves to 30–100, new's
        // 70–100 to 0–30, and the strip 20–30 is the part uncovered since the previous frame.
        if (OneOf(v, {6, 10, 15, 19})) // towards the right
            blitter.Blit(Rect(p, 0, W, H), Rect(0, 0, W - p, H), Rect(0, 0, p, H), Rect(W - p, 0, W, H),
                         Rect(p0, 0, p, H));
        else if (OneOf(v, {7, 11, 14, 18})) // towards the left
            blitter.Blit(Rect(0, 0, W - p, H), Rect(p, 0, W, H), Rect(W - p, 0, W, H), Rect(0, 0, p, H),
                         Rect(W - p, 0, W - p0, H));
        else if (OneOf(v, {8, 12, 17, 21})) // downwards
            blitter.Blit(Rect(0, p, W, H), Rect(0, 0, W, H - p), Rect(0, 0, W, p), Rect(0, H - p, W, H),
                         Rect(0, p0, W, p));
        else // upwards
            blitter.Blit(Rect(0, 0, W, H - p), Rect(0, p, W, H), Rect(0, H - p, W, H), Rect(0, 0, W, p),
                         Rect(0, H - p, W, H - p0));
    });
}

void TVrkFXImage::TransSplit(int half)
{
    // a is the centre line the caller passes, and also the distance each half travels.
    const int v = transEffect_, W = std::max(0, width_), H = std::max(0, height_), a = half;
    // Wipe; doors open and close; slide out and in; push.
    const Motion motion = v <= 29   ? Motion::Wipe
                          : v <= 31 ? Motion::SlideOut
                          : v <= 35 ? Motion::SlideIn
                          : v <= 37 ? Motion::SlideOut
                                    : Motion::Push;
    // The motion comes from the value's range: 26–29 wipe, 30–31 slide out, 32–35 slide in, 36–37
    // slide out, 38 on push; the layout is chosen separately below.
    const TEdgeBlitter blitter = MakeBlitter(*impl_, motion);
    KeepOldPicture();
    Sweep(a * transSpeed_ * 0.25, a, [&](int p, int delta) {
        const int p0 = p - delta;
        // The same four layouts repeat every four values. For example fxtDoorsCloseHorz (32) gives
        // (32 - 26) % 4 = 2, in from the left and right edges, with slide-in motion.
        switch ((v - fxtWipeOutSides) % 4) {
        case 0: // out from the vertical centre line
            // Left half, moving left: with a 50, p 10, delta 4, old's 10–50 goes to 0–40, new's
            // 0–10 to 40–50, and the strip revealed is 40–46.
            blitter.Blit(Rect(0, 0, a - p, H), Rect(p, 0, a, H), Rect(a - p, 0, a, H), Rect(0, 0, p, H),
                         Rect(a - p, 0, a - p0, H));
            // The right half mirrors the left about a and moves right, so the two halves part at
            // the centre line.
            blitter.Blit(Rect(a + p, 0, W, H), Rect(a, 0, W - p, H), Rect(a, 0, a + p, H),
                         Rect(W - p, 0, W, H), Rect(a + p0, 0, a + p, H));
            break;
        case 1: // out from the horizontal centre line
            blitter.Blit(Rect(0, 0, W, a - p), Rect(0, p, W, a), Rect(0, a - p, W, a), Rect(0, 0, W, p),
                         Rect(0, a - p, W, a - p0));
            blitter.Blit(Rect(0, a + p, W, H), Rect(0, a, W, H - p), Rect(0, a, W, a + p),
                         Rect(0, H - p, W, H), Rect(0, a + p0, W, a + p));
            break;
        case 2: // in from the left and right edges
            // Cases 2 and 3 run cases 0 and 1 backwards: each half moves towards the centre line
            // and the new picture enters from the outer edges.
            blitter.Blit(Rect(p, 0, a, H), Rect(0, 0, a - p, H), Rect(0, 0, p, H), Rect(a - p, 0, a, H),
                         Rect(p0, 0, p, H));
            blitter.Blit(Rect(a, 0, W - p, H), Rect(a + p, 0, W, H), Rect(W - p, 0, W, H),
                         Rect(a, 0, a + p, H), Rect(W - p, 0, W - p0, H));
            break;
        default: // in from the top and bottom edges
            blitter.Blit(Rect(0, p, W, a), Rect(0, 0, W, a - p), Rect(0, 0, W, p), Rect(0, a - p, W, a),
                         Rect(0, p0, W, p));
            blitter.Blit(Rect(0, a, W, H - p), Rect(0, a + p, W, H), Rect(0, H - p, W, H),
                         Rect(0, a, W, a + p), Rect(0, H - p, W, H - p0));
            break;
        }
    });
}

void TVrkFXImage::TransSplitOpposites(int half, int length)
{
    const int v = transEffect_, W = std::max(0, width_), H = std::max(0, height_), a = half;
    // Pairs of values share a motion: 145–146 wipe, 147–148 slide in, 149–150 slide out, 151–152
    // push; the even offset in each pair is the horizontal one.
    const TEdgeBlitter blitter = MakeBlitter(*impl_, kMotions[(v - fxtWipeOppHorz) / 2]);
    const bool horizontal = (v - fxtWipeOppHorz) % 2 == 0;
    KeepOldPicture();
    if (cancel_)
        return; // this loop tests the flag before its first frame
    // The bands travel length, while a only places the boundary between them.
    Sweep(length * transSpeed_ * 0.25, length, [&](int p, int delta) {
        const int p0 = p - delta;
        // Each band reveals only the strip between p0 and p on its leading side, so the bands
        // cover the picture together only once p has reached length.
        if (horizontal) { // the top band moves right, the bottom band left
            blitter.Blit(Rect(p, 0, W, a), Rect(0, 0, W - p, a), Rect(0, 0, p, a), Rect(W - p, 0, W, a),
                         Rect(p0, 0, p, a));
            blitter.Blit(Rect(0, a, W - p, H), Rect(p, a, W, H), Rect(W - p, a, W, H), Rect(0, a, p, H),
                         Rect(W - p, a, W - p0, H));
        } else { // the left band moves down, the right band up
            blitter.Blit(Rect(0, p, a, H), Rect(0, 0, a, H - p), Rect(0, 0, a, p), Rect(0, H - p, a, H),
                         Rect(0, p0, a, p));
            blitter.Blit(Rect(a, 0, W, H - p), Rect(a, p, W, H), Rect(a, H - p, W, H), Rect(a, 0, W, p),
                         Rect(a, H - p, W, H - p0));
        }
    });
}

void TVrkFXImage::TransBlinds(int slat)
{
    const int v = transEffect_, W = std::max(0, width_), H = std::max(0, height_), s = slat;
    // Values up to fxtBlindsDown (48–51) are plain wipes with direction v - 48; the rest start at
    // fxtCloseBlindsLeft (169) in groups of four that skip wipe: 169–172 slide in, 173–176 slide
    // out, 177–180 push. For example fxtOpenBlindsTop (175): motion index (175 - 169) / 4 + 1 = 2,
    // slide out; direction (175 - 169) % 4 = 2, upwards.
    const Motion motion = v <= fxtBlindsDown ? Motion::Wipe : kMotions[GroupOf(v, fxtCloseBlindsLeft) + 1];
    const int direction = v <= fxtBlindsDown ? v - fxtBlindsLeft : (v - fxtCloseBlindsLeft) % 4;
    const TEdgeBlitter blitter = MakeBlitter(*impl_, motion);
    KeepOldPicture();
    // Each of the 12 slats is swept over its own width s; the strip passed is the slat's whole
    // revealed part, not just the advance, so the frame's delta is unused.
    Sweep(s * transSpeed_ * 0.25, s, [&](int p, int) {
        // cancel_ is tested before each slat, so a cancel can stop a frame part way through its
        // slats.
        for (int i = 0; i < 12 && !cancel_; ++i) {
            // Slat i spans l = i * s to r = (i + 1) * s; with s 25, slat 3 covers 75–100.
            const int l = i * s, r = (i + 1) * s;
            switch (direction) {
            case 0: // leftwards, vertical slats
                blitter.Blit(Rect(l, 0, r - p, H), Rect(l + p, 0, r, H), Rect(r - p, 0, r, H),
                             Rect(l, 0, l + p, H), Rect(r - p, 0, r, H));
                break;
            case 1: // rightwards
                blitter.Blit(Rect(l + p, 0, r, H), Rect(l, 0, r - p, H), Rect(l, 0, l + p, H),
                             Rect(r - p, 0, r, H), Rect(l, 0, l + p, H));
                break;
            case 2: // upwards, horizontal slats
                blitter.Blit(Rect(0, l, W, r - p), Rect(0, l + p, W, r), Rect(0, r - p, W, r),
                             Rect(0, l, W, l + p), Rect(0, r - p, W, r));
                break;
            default: // downwards
                blitter.Blit(Rect(0, l + p, W, r), Rect(0, l, W, r - p), Rect(0, l, W, l + p),
                             Rect(0, r - p, W, r), Rect(0, l, W, l + p));
                break;
            }
        }
    });
}

void TVrkFXImage::TransGate(int band, int length)
{
    const int v = transEffect_, W = std::max(0, width_), H = std::max(0, height_), b = band;
    // Values 52–59 in pairs: 52–53 wipe, 54–55 slide in, 56–57 slide out, 58–59 push; even offsets
    // move bands of rows sideways, odd ones bands of columns up and down.
    const TEdgeBlitter blitter = MakeBlitter(*impl_, kMotions[(v - fxtGateWipeHorz) / 2]);
    const bool horizontal = (v - fxtGateWipeHorz) % 2 == 0;
    KeepOldPicture();
    Sweep(length * transSpeed_ * 0.25, length, [&](int p, int delta) {
        const int p0 = p - delta;
        // The even bands first, then the odd ones, which move the other way.
        for (int start : {0, 1}) {
            // Band k spans k * b to (k + 1) * b, 12 bands in all; with b 20, band 5 is 100–120.
            // Even bands move right or down, odd ones left or up, so neighbours pass each other.
            for (int k = start; k < 12 && !cancel_; k += 2) {
                const int t = k * b, u = (k + 1) * b;
                if (horizontal && start == 0)
                    blitter.Blit(Rect(p, t, W, u), Rect(0, t, W - p, u), Rect(0, t, p, u),
                                 Rect(W - p, t, W, u), Rect(p0, t, p, u));
                else if (horizontal)
                    blitter.Blit(Rect(0, t, W - p, u), Rect(p, t, W, u), Rect(W - p, t, W, u),
                                 Rect(0, t, p, u), Rect(W - p, t, W - p0, u));
                else if (start == 0)
                    blitter.Blit(Rect(t, p, u, H), Rect(t, 0, u, H - p), Rect(t, 0, u, p),
                                 Rect(t, H - p, u, H), Rect(t, p0, u, p));
                else
                    blitter.Blit(Rect(t, 0, u, H - p), Rect(t, p, u, H), Rect(t, H - p, u, H),
                                 Rect(t, 0, u, p), Rect(t, H - p, u, H - p0));
            }
        }
    });
}

void TVrkFXImage::TransBars(int length, int across)
{
    const int v = transEffect_, W = std::max(0, width_), H = std::max(0, height_), L = length, A = across;
    static constexpr Motion kBarMotions[] = {Motion::SlideIn, Motion::SlideOut, Motion::Wipe, Motion::Push};
    // Values 153–168 in groups of four, whose motion comes from this table and not from kMotions:
    // 153–156 slide in, 157–160 slide out, 161–164 wipe, 165–168 push.
    const TEdgeBlitter blitter = MakeBlitter(*impl_, kBarMotions[GroupOf(v, fxtSlatsCloseLeft)]);
    const bool horizontal = (v - fxtSlatsCloseLeft) % 4 < 2; // bands of rows, moving sideways
    // Values outside the list move left or up; for example fxtSlatsWipeLeft (161) is not listed,
    // so its bands move left.
    const bool forwards = OneOf(v, {153, 158, 162, 166, 155, 160, 164, 168}); // right or down
    KeepOldPicture();
    // After a cancel every remaining band still gets one frame and is revealed whole, so the new
    // picture is complete when the routine returns.
    for (int i = 0; i < 8; ++i) {
        // Band i spans A * i / 8 to A * (i + 1) / 8, so the eight bands tile 0 to A with no gap
        // even when A is not a multiple of 8: with A 100 the edges are 0, 12, 25, 37, 50, 62, 75,
        // 87, 100.
        const int t = A * i / 8, u = A * (i + 1) / 8;
        // Each band has its own sweep, so the clock restarts before each; the factor 1.0, against
        // 0.25 in the other sweeps, gives four times the rate for the same length.
        RestartTransitionClock();
        Sweep(L * transSpeed_ * 1.0, L, [&](int p, int) {
            if (horizontal && forwards)
                blitter.Blit(Rect(p, t, W, u), Rect(0, t, W - p, u), Rect(0, t, p, u), Rect(W - p, t, W, u),
                             Rect(0, t, p, u));
            else if (horizontal)
                blitter.Blit(Rect(0, t, W - p, u), Rect(p, t, W, u), Rect(W - p, t, W, u), Rect(0, t, p, u),
                             Rect(W - p, t, W, u));
            else if (forwards)
                blitter.Blit(Rect(t, p, u, H), Rect(t, 0, u, H - p), Rect(t, 0, u, p), Rect(t, H - p, u, H),
                             Rect(t, 0, u, p));
            else
                blitter.Blit(Rect(t, 0, u, H - p), Rect(t, p, u, H), Rect(t, H - p, u, H), Rect(t, 0, u, p),
                             Rect(t, H - p, u, H));
        });
        // Whatever position the band's last sweep frame reached, the band is then shown whole
        // before the next one starts.
        DupCurrToWork(horizontal ? Rect(0, t, W, u) : Rect(t, 0, u, H));
        Flip();
    }
}

namespace {

// The corner effects drive the horizontal position x by the clock and derive the vertical one
// as y = x * H / W; frame(x, y, dx, dy) composes. A control without width ends after its first
// frame instead of dividing by 0.
void CornerLoop(TVrkFXImage &view, long long W, long long H, double rate, int endX, int endY,
                const std::function<void(int x, int y, int dx, int dy)> &frame)
{
    // Everything starts at 0, so the first frame draws with no advance; later frames get the
    // advance since the frame before.
    int x = 0, y = 0, dx = 0, dy = 0;
    for (;;) {
        frame(x, y, dx, dy);
        view.Flip();
        // The test follows the frame and Flip, so even a cancelled or zero-width control shows one
        // frame.
        if (W <= 0 || view.Cancelled())
            return;
        const int nx = view.PacedPosition(rate);
        // Computed in long long so that nx * H cannot overflow int, then clamped to INT_MAX. With
        // W 200, H 100 and nx 40, ny is 20.
        const int ny = static_cast<int>(std::min<long long>(nx * H / W, INT_MAX));
        dx = nx - x;
        dy = ny - y;
        x = nx;
        y = ny;
        // Reaching either end stops the loop; that last position returns without a frame of its
        // own.
        if (x >= endX || y >= endY)
            return;
    }
}

} // namespace

void TVrkFXImage::TransAllCorners(bool copyOld)
{
    // cx and cy are the centre, rounded down; they are also the ends passed to CornerLoop, so
    // every effect here runs over half the control.
    const int v = transEffect_, W = std::max(0, width_), H = std::max(0, height_), cx = W / 2, cy = H / 2;
    TBitmap &work = impl_->WorkBitmap;
    const TBitmap &fresh = impl_->CurrBitmap;
    const TBitmap &old = impl_->PrevBitmap;
    if (copyOld)
        KeepOldPicture();
    // The rate scales with the diagonal while x only has to reach cx: for a 400 by 300 control the
    // diagonal is 500, the rate 62.5 times transSpeed_, the end 200.
    const double diagonal = std::sqrt(static_cast<double>(W) * W + static_cast<double>(H) * H);
    // A frame closing in from all edges.
    const auto implodeWipe = [&](int x, int y) {
        // Top and bottom bands of height y, then left and right bands of width x between them, so
        // the four never overlap and the part left untouched is (x, y) to (W - x, H - y).
        DupCurrToWork(Rect(0, 0, W, y));
        DupCurrToWork(Rect(0, H - y, W, H));
        DupCurrToWork(Rect(0, y, x, H - y));
        DupCurrToWork(Rect(W - x, y, W, H - y));
    };
    // A cross growing from the centre.
    const auto cross = [&](int x, int y) {
        // A vertical band 2x wide and a horizontal band 2y high, both centred; the middle, where
        // they cross, is copied twice.
        DupCurrToWork(Rect(cx - x, 0, cx + x, H));
        DupCurrToWork(Rect(0, cy - y, W, cy + y));
    };
    CornerLoop(*this, W, H, diagonal * transSpeed_ * 0.125, cx, cy, [&](int x, int y, int dx, int dy) {
        switch (v) {
        // Four x by y rectangles, one in each corner, grow towards the centre.
        case fxtCornerWipeIn:
            DupCurrToWork(Rect(0, 0, x, y));
            DupCurrToWork(Rect(W - x, 0, W, y));
            DupCurrToWork(Rect(0, H - y, x, H));
            DupCurrToWork(Rect(W - x, H - y, W, H));
            break;
        case fxtCornerWipeOut:
            cross(x, y);
            break;
        case fxtCornerSlideIn:
            // Each quadrant of the new picture slides in from its corner: the x by y part next to
            // the centre is shown at the corner. With cx 100 and x 30, new's columns 70–100 go to
            // 0–30.
            CopyInto(work, fresh, Rect(cx - x, cy - y, cx, cy), Rect(0, 0, x, y));
            CopyInto(work, fresh, Rect(cx, cy - y, cx + x, cy), Rect(W - x, 0, W, y));
            CopyInto(work, fresh, Rect(cx - x, cy, cx, cy + y), Rect(0, H - y, x, H));
            CopyInto(work, fresh, Rect(cx, cy, cx + x, cy + y), Rect(W - x, H - y, W, H));
            break;
        case fxtCornerSlideOut: {
            // w by h is what remains of each old quadrant; each frame moves it outwards by the
            // advance dx, dy within the work bitmap, and cross then fills the freed middle with
            // the new picture. With cx 100, x 30, dx 10, the top-left quadrant's 10–80 moves to
            // 0–70.
            const int w = cx - x, h = cy - y;
            CopyInto(work, work, Bounds(dx, dy, w, h), Bounds(0, 0, w, h));
            CopyInto(work, work, Bounds(cx + x - dx, dy, w, h), Bounds(cx + x, 0, w, h));
            CopyInto(work, work, Bounds(dx, cy + y - dy, w, h), Bounds(0, cy + y, w, h));
            CopyInto(work, work, Bounds(cx + x - dx, cy + y - dy, w, h), Bounds(cx + x, cy + y, w, h));
            cross(x, y);
            break;
        }
        case fxtCornerFromCtr:
            // The reverse of the corner slide-in: the new picture's corners appear next to the
            // centre and grow outwards.
            CopyInto(work, fresh, Rect(0, 0, x, y), Rect(cx - x, cy - y, cx, cy));
            CopyInto(work, fresh, Rect(W - x, 0, W, y), Rect(cx, cy - y, cx + x, cy));
            CopyInto(work, fresh, Rect(0, H - y, x, H), Rect(cx - x, cy, cx, cy + y));
            CopyInto(work, fresh, Rect(W - x, H - y, W, H), Rect(cx, cy, cx + x, cy + y));
            break;
        case fxtCornerToCtr:
            // Each old quadrant, as shifted by earlier frames, moves by dx, dy towards the centre
            // and shrinks; implodeWipe then fills the edges it leaves.
            CopyInto(work, work, Rect(x - dx, y - dy, cx - dx, cy - dy), Rect(x, y, cx, cy));
            CopyInto(work, work, Rect(cx + dx, y - dy, W + dx - x, cy - dy), Rect(cx, y, W - x, cy));
            CopyInto(work, work, Rect(x - dx, cy + dy, cx - dx, H + dy - y), Rect(x, cy, cx, H - y));
            CopyInto(work, work, Rect(cx + dx, cy + dy, W + dx - x, H + dy - y), Rect(cx, cy, W - x, H - y));
            implodeWipe(x, y);
            break;
        case fxtImplodeShrink:
            // The whole old picture is squeezed into the shrinking centre rectangle; implodeWipe
            // then covers the parts of its previous, larger copy that lie outside it.
            StretchInto(work, old, Rect(x, y, W - x, H - y));
            implodeWipe(x, y);
            break;
        case fxtImplodeWipe:
            implodeWipe(x, y);
            break;
        case fxtExplodeStretch:
            // The whole new picture is stretched into a centred rectangle that grows towards the
            // control's size.
            StretchInto(work, fresh, Rect(cx - x, cy - y, cx + x, cy + y));
            break;
        default:
            // Every value without its own case, fxtExplodeWipe among them, reveals a growing
            // centred rectangle of the new picture.
            DupCurrToWork(Rect(cx - x, cy - y, cx + x, cy + y));
            break; // fxtExplodeWipe
        }
    });
}

void TVrkFXImage::TransCorners(bool copyOld)
{
    const int v = transEffect_, W = std::max(0, width_), H = std::max(0, height_);
    TBitmap &work = impl_->WorkBitmap;
    const TBitmap &fresh = impl_->CurrBitmap;
    const TBitmap &old = impl_->PrevBitmap;
    if (copyOld)
        KeepOldPicture();
    // Here the ends are the full W and H and the rate is the diagonal times transSpeed_ / 6, so
    // these effects travel the whole control.
    const double diagonal = std::sqrt(static_cast<double>(W) * W + static_cast<double>(H) * H);
    // The wipes to a corner reveal two bands and leave the old picture in the corner rectangle.
    const auto wipeTo = [&](int corner, int x, int y) {
        // corner is 0 to 3 for top left, top right, bottom left, bottom right, as v - fxtWipeToTL
        // gives. Each case reveals a full-height band of width x and a band of height y across the
        // rest, leaving an old rectangle (W - x) by (H - y) in the named corner.
        switch (corner) {
        case 0:
            DupCurrToWork(Rect(W - x, 0, W, H));
            DupCurrToWork(Rect(0, H - y, W - x, H));
            break; // top left
        case 1:
            DupCurrToWork(Rect(0, 0, x, H));
            DupCurrToWork(Rect(x, H - y, W, H));
            break; // top right
        case 2:
            DupCurrToWork(Rect(W - x, 0, W, H));
            DupCurrToWork(Rect(0, 0, W - x, y));
            break; // bottom left
        default:
            DupCurrToWork(Rect(x, 0, W, y));
            DupCurrToWork(Rect(0, 0, x, H));
            break; // bottom right
        }
    };
    CornerLoop(*this, W, H, diagonal * transSpeed_ / 6.0, W, H, [&](int x, int y, int dx, int dy) {
        switch (v) {
        case fxtWipeFromTL:
            DupCurrToWork(Rect(0, 0, x, y));
            break;
        case fxtWipeFromTR:
            DupCurrToWork(Rect(W - x, 0, W, y));
            break;
        case fxtWipeFromBL:
            DupCurrToWork(Rect(0, H - y, x, H));
            break;
        case fxtWipeFromBR:
            DupCurrToWork(Rect(W - x, H - y, W, H));
            break;
        case fxtWipeToTL:
        case fxtWipeToTR:
        case fxtWipeToBL:
        case fxtWipeToBR:
            wipeTo(v - fxtWipeToTL, x, y);
            break;
        case fxtSlideFromTL:
            // The new picture's bottom-right x by y part appears in the top-left corner and grows,
            // so the picture enters from that corner.
            CopyInto(work, fresh, Rect(W - x, H - y, W, H), Rect(0, 0, x, y));
            break;
        case fxtSlideFromTR:
            CopyInto(work, fresh, Rect(0, H - y, x, H), Rect(W - x, 0, W, y));
            break;
        case fxtSlideFromBL:
            CopyInto(work, fresh, Rect(W - x, 0, W, y), Rect(0, H - y, x, H));
            break;
        case fxtSlideFromBR:
            CopyInto(work, fresh, Rect(0, 0, x, y), Rect(W - x, H - y, W, H));
            break;
        case fxtSlideToTL:
            // The old picture, as shifted by earlier frames, moves up and left by dx, dy;
            // wipeTo(0) then reveals the bands it leaves.
            CopyInto(work, work, Rect(dx, dy, W + dx - x, H + dy - y), Rect(0, 0, W - x, H - y));
            wipeTo(0, x, y);
            break;
        case fxtSlideToTR:
            CopyInto(work, work, Rect(x - dx, dy, W - dx, H + dy - y), Rect(x, 0, W, H - y));
            wipeTo(1, x, y);
            break;
        case fxtSlideToBL:
            CopyInto(work, work, Rect(dx, y - dy, W + dx - x, H - dy), Rect(0, y, W - x, H));
            wipeTo(2, x, y);
            break;
        case fxtSlideToBR:
            CopyInto(work, work, Rect(x - dx, y - dy, W - dx, H - dy), Rect(x, y, W, H));
            wipeTo(3, x, y);
            break;
        case fxtImpShrinkTL:
            // The whole old picture is squeezed into the shrinking corner rectangle, then wipeTo
            // covers its previous, larger copy.
            StretchInto(work, old, Rect(0, 0, W - x, H - y));
            wipeTo(0, x, y);
            break;
        case fxtImpShrinkTR:
            StretchInto(work, old, Rect(x, 0, W, H - y));
            wipeTo(1, x, y);
            break;
        case fxtImpShrinkBL:
            StretchInto(work, old, Rect(0, y, W - x, H));
            wipeTo(2, x, y);
            break;
        case fxtImpShrinkBR:
            StretchInto(work, old, Rect(x, y, W, H));
            wipeTo(3, x, y);
            break;
        case fxtExpStretchTL:
            // The whole new picture is stretched into a rectangle growing from the named corner.
            StretchInto(work, fresh, Rect(0, 0, x, y));
            break;
        case fxtExpStretchTR:
            StretchInto(work, fresh, Rect(W - x, 0, W, y));
            break;
        case fxtExpStretchBL:
            StretchInto(work, fresh, Rect(0, H - y, x, H));
            break;
        default:
            StretchInto(work, fresh, Rect(W - x, H - y, W, H));
            break; // fxtExpStretchBR
        }
    });
}

void TVrkFXImage::TransCheckerboard(int cellWidth, int cellHeight, int cell)
{
    const int v = transEffect_, cw = cellWidth, ch = cellHeight;
    // The strips travel two cells, so the first half of the time fills one colour of the board
    // and the second half the other. Each strip of a frame joins the previous one exactly: the
    // leftwards and upwards strips end at the cell edge minus the previous position.
    Sweep(cell * transSpeed_ * 0.5, 2 * cell, [&](int p, int delta) {
        // A frame without advance would draw zero-width strips, so it is skipped.
        if (delta <= 0)
            return;
        for (int i = -1; i <= 8 && !cancel_; ++i) {
            // In C++ -1 % 2 is -1, so row -1 starts at column -2, row 0 at -1, row 1 at 0, row 2
            // at -1: each row steps two cells, neighbouring rows are offset by one, and cells
            // partly off the top or left edge are included.
            for (int k = i % 2 - 1; k <= 8 && !cancel_; k += 2) {
                switch (v) {
                case fxtCheckLeft:
                    // Worked case, cw 40, column 0: at p 10, delta 10 the strip is 30–40; at p 25,
                    // delta 15 it is 15–30, joining the previous one exactly.
                    DupCurrToWork(Bounds((k + 1) * cw - p, i * ch, delta, ch));
                    break;
                case fxtCheckRight:
                    // Rightwards strips start at the previous position: column 0 at p 10, delta 10
                    // gives 0–10, then at p 25, delta 15 gives 10–25.
                    DupCurrToWork(Bounds(k * cw + p - delta, i * ch, delta, ch));
                    break;
                case fxtCheckUp:
                    DupCurrToWork(Bounds(k * cw, (i + 1) * ch - p, cw, delta));
                    break;
                default:
                    DupCurrToWork(Bounds(k * cw, i * ch + p - delta, cw, delta));
                    break; // fxtCheckDown
                }
            }
        }
    });
}

void TVrkFXImage::TransInterlace(int length, int count)
{
    const bool rows = transEffect_ == fxtHorzInterlace;
    const int W = std::max(0, width_), H = std::max(0, height_);
    // Even lines grow from the left (top), odd ones from the right (bottom).
    Sweep(length * transSpeed_ * 0.25, length, [&](int p, int delta) {
        if (delta <= 0)
            return;
        const int p0 = p - delta;
        // Lines are one pixel thick and count is their number; the loop steps by two, so each pass
        // handles an even line and the odd one after it.
        for (int i = 0; i < count && !cancel_; i += 2) {
            if (rows) {
                // Even rows get the new strip p0 to p from the left; the odd row below gets the
                // strip W - p to W - p0 from the right.
                DupCurrToWork(Rect(p0, i, p, i + 1));
                // An odd count leaves the final even row without a partner, so the odd row is
                // drawn only when it exists.
                if (i + 1 < count)
                    DupCurrToWork(Rect(W - p, i + 1, W - p0, i + 2));
            } else {
                DupCurrToWork(Rect(i, p0, i + 1, p));
                DupCurrToWork(Rect(i + 1, H - p, i + 2, H - p0));
            }
        }
    });
}

void TVrkFXImage::TransSteps(int length, int across)
{
    // s = L / 12 is the lag between successive steps: step j trails step j - 1 by s. With L 120, s
    // is 10.
    const int v = transEffect_, L = length, A = across, s = L / 12;
    const bool closing = v >= fxtHorzStepsClose;
    // In closing effects each band is wiped from both ends, by steps j and 11 - j, whose widths
    // add to 2p - 11s, so the bands close about when p reaches L (with L 120, s 10, at p 115); the
    // one-sided effects need up to 2L, as step 11 lags by 11s.
    const int end = closing ? L : 2 * L;
    int first = 0, last = 1; // the steps drawn: first <= j < last
    int p = 0;
    for (;;) {
        for (int j = first; j < last; ++j) {
            // q is step j's own distance, p minus its lag: with s 10 and p 35, step 3 is at 5.
            const int q = p - j * s;
            // Band j spans d to e of the 12 bands across A; b to f is its mirror from the far
            // side, band 11 - j. With A 120 and j 0: d 0, e 10, b 110, f 120.
            const int d = A * j / 12, e = A * (j + 1) / 12, b = A - e, f = A - d; // f: the far end e'
            switch (v) {
            case fxtStepWipeLeft:
                DupCurrToWork(Rect(0, d, q, e));
                break;
            case fxtStepWipeRight:
                DupCurrToWork(Rect(L - q, d, L, e));
                break;
            case fxtStepWipeTop:
                DupCurrToWork(Rect(d, 0, e, q));
                break;
            case fxtStepWipeBottom:
                DupCurrToWork(Rect(d, L - q, e, L));
                break;
            case fxtInvStepWipeLeft:
                DupCurrToWork(Rect(0, b, q, f));
                break;
            case fxtInvStepWipeRight:
                DupCurrToWork(Rect(L - q, b, L, f));
                break;
            case fxtInvStepWipeTop:
                DupCurrToWork(Rect(b, 0, f, q));
                break;
            case fxtInvStepWipeBottom:
                DupCurrToWork(Rect(b, L - q, f, L));
                break;
            case fxtHorzStepsClose:
                DupCurrToWork(Rect(0, d, q, e));
                DupCurrToWork(Rect(L - q, b, L, f));
                break;
            case fxtInvHorzStepsClose:
                DupCurrToWork(Rect(L - q, d, L, e));
                DupCurrToWork(Rect(0, b, q, f));
                break;
            case fxtVertStepsClose:
                DupCurrToWork(Rect(d, 0, e, q));
                DupCurrToWork(Rect(b, L - q, f, L));
                break;
            default:
                DupCurrToWork(Rect(d, L - q, e, L));
                DupCurrToWork(Rect(b, 0, f, q));
                break; // fxtInvVertStepsClose
            }
        }
        Flip();
        // Below 12 pixels there is no lag between the steps to divide by: the effect ends here.
        if (cancel_ || s == 0)
            return;
        // This routine never restarts the clock itself, so p counts from wherever it was last
        // restarted.
        p = PacedPosition(L * transSpeed_ * 0.25);
        if (p >= end)
            return;
        // At most one step starts and one retires per frame.
        if (last < p / s && last <= 12)
            ++last;
        // Step j retires once p passes L + j * s, where it is complete, and is no longer redrawn;
        // with L 120 and s 10, step 0 retires when p reaches 130.
        if (p > L && first < (p - L) / s)
            ++first;
    }
}

void TVrkFXImage::TransSnake()
{
    const int v = transEffect_, W = std::max(0, width_), H = std::max(0, height_);
    const bool vertical = v == fxtSnakeLeft || v == fxtSnakeRight;
    // length is the distance each band is swept: the height for the column bands of left and
    // right, the width for the row bands of top and bottom.
    const int length = vertical ? H : W;
    // Eight times the usual rate, as eight bands are swept one after another over the same length.
    const double rate = length * transSpeed_ * 0.25 * 8;
    int band = 0, p = 0;
    RestartTransitionClock();
    for (;;) {
        // Band i of 8, counted from the starting side; the first band is swept against the
        // direction of the next one.
        const int i = band;
        // With fxtSnakeLeft, band 0 grows up from the bottom and band 1 down from the top; right
        // and bottom swap the parity.
        const bool fromEnd = v == fxtSnakeRight || v == fxtSnakeBottom ? i % 2 == 1 : i % 2 == 0;
        const int size = vertical ? W : H;
        const bool reversed = v == fxtSnakeRight || v == fxtSnakeBottom;
        // The reversed values count bands from the right or bottom: with size 80, band 0 is 70–80.
        const int t = reversed ? size * (7 - i) / 8 : size * i / 8;
        const int u = reversed ? size * (8 - i) / 8 : size * (i + 1) / 8;
        if (vertical)
            DupCurrToWork(fromEnd ? Rect(t, H - p, u, H) : Rect(t, 0, u, p));
        else
            DupCurrToWork(fromEnd ? Rect(W - p, t, W, u) : Rect(0, t, p, u));
        Flip();
        // A sweep of length 0 never exceeds its length: such a control ends after its first frame.
        if (cancel_ || band == 8 || length <= 0)
            return;
        p = PacedPosition(rate);
        // Once p passes length the band is done; the next starts at 0 with its own clock.
        if (p > length) {
            ++band;
            p = 0;
            RestartTransitionClock();
        }
    }
}

void TVrkFXImage::TransLines(int size)
{
    const bool rows = transEffect_ == fxtHorzRandomLines;
    const int W = std::max(0, width_), H = std::max(0, height_);
    // Cut 0 to size into lines 1 to 6 pixels wide; the last one may reach beyond the edge.
    std::vector<std::pair<int, int>> lines; // start, width
    // boost's uniform_int_distribution includes both bounds, so widths are 1 to 6.
    boost::random::uniform_int_distribution<int> width(1, 6);
    // Example, size 10: widths 4, 3, 5 give lines at 0, 4 and 7, the last reaching 12.
    for (int start = 0; start < size;) {
        const int w = width(impl_->Random);
        lines.emplace_back(start, w);
        start += w;
    }
    // Every frame shows one line not shown before; the one left at index 0 comes with the final
    // picture.
    const int n = static_cast<int>(lines.size());
    // A partial Fisher–Yates shuffle: before frame f the lines not yet shown are at indices 0 to m
    // = n - f, so each pick is new, and the swap moves it past that range. With a single line no
    // frame is drawn here.
    for (int f = 1; f < n && !cancel_; ++f) {
        const int m = n - f;
        // At m 1 the pick is fixed at 0, so the line then at index 1 is the one left for the final
        // picture; at larger m the range 0 to m includes m itself.
        const int index = m == 1 ? 0 : boost::random::uniform_int_distribution<int>(0, m)(impl_->Random);
        const auto [start, w] = lines[index];
        DupCurrToWork(rows ? Rect(0, start, W, start + w) : Rect(start, 0, start + w, H));
        std::swap(lines[index], lines[m]);
        Flip();
    }
}

void TVrkFXImage::TransPeel(int size)
{
    const int v = transEffect_, W = std::max(0, width_), H = std::max(0, height_);
    TBitmap &work = impl_->WorkBitmap;
    const TBitmap &fresh = impl_->CurrBitmap;
    TBitmap &old = impl_->PrevBitmap;
    const bool sideways = OneOf(v, {fxtPeelFromLeft, fxtPeelFromRight, fxtScrapeOffLeft, fxtScrapeOffRight});
    // Old gets the back side of the old picture: mirrored left to right, or top to bottom.
    {
        // The copy mode is saved, forced to a plain copy for the mirror, and restored, so the
        // canvas keeps its mode afterwards.
        TCanvas &canvas = old.Canvas();
        const TCopyMode mode = canvas.CopyMode;
        canvas.CopyMode = SRCCOPY;
        // A rectangle running from W - 1 back to -1 mirrors left to right; the source is the work
        // bitmap as it stands, and PrevBitmap's contents are replaced by the mirror.
        canvas.StretchDraw(sideways ? Rect(W - 1, 0, -1, H) : Rect(0, H - 1, W, -1), work);
        canvas.CopyMode = mode;
    }
    RestartTransitionClock();
    // The flap, the folded-back part of the old picture, lies between p and 2p from the edge.
    Sweep(size * transSpeed_ * 0.25, size, [&](int p, int delta) {
        const int p0 = p - delta;
        switch (v) {
        case fxtPeelFromLeft:
        case fxtScrapeOffLeft:
            // In the mirror, old's rightmost p columns are the back of the old picture's leftmost
            // p; they go to p–2p, beside the revealed part. With W 100 and p 20: old's 80–100 goes
            // to 20–40.
            CopyInto(work, old, Rect(W - p, 0, W, H), Rect(p, 0, 2 * p, H));
            break;
        case fxtPeelFromRight:
        case fxtScrapeOffRight:
            CopyInto(work, old, Rect(0, 0, p, H), Rect(W - 2 * p, 0, W - p, H));
            break;
        case fxtPeelFromTop:
        case fxtScrapeOffTop:
            CopyInto(work, old, Rect(0, H - p, W, H), Rect(0, p, W, 2 * p));
            break;
        default:
            CopyInto(work, old, Rect(0, 0, W, p), Rect(0, H - 2 * p, W, H - p));
            break;
        }
        // The peels reveal just the advance strip of the new picture in place, as the part up to
        // p0 was revealed before.
        switch (v) {
        case fxtPeelFromLeft:
            DupCurrToWork(Rect(p0, 0, p, H));
            break;
        case fxtPeelFromRight:
            DupCurrToWork(Rect(W - p, 0, W - p0, H));
            break;
        case fxtPeelFromTop:
            DupCurrToWork(Rect(0, p0, W, p));
            break;
        case fxtPeelFromBottom:
            DupCurrToWork(Rect(0, H - p, W, H - p0));
            break;
        // The scrapes slide the new picture in under the flap.
        case fxtScrapeOffLeft:
            // The scrapes redraw the whole leading p of the new picture each frame, taken from its
            // far side, so it slides in rather than being uncovered.
            CopyInto(work, fresh, Rect(W - p, 0, W, H), Rect(0, 0, p, H));
            break;
        case fxtScrapeOffRight:
            CopyInto(work, fresh, Rect(0, 0, p, H), Rect(W - p, 0, W, H));
            break;
        case fxtScrapeOffTop:
            CopyInto(work, fresh, Rect(0, H - p, W, H), Rect(0, 0, W, p));
            break;
        default:
            CopyInto(work, fresh, Rect(0, 0, W, p), Rect(0, H - p, W, H));
            break; // fxtScrapeOffBottom
        }
    });
}

void TVrkFXImage::TransRoll(int size)
{
    const int v = transEffect_, W = std::max(0, width_), H = std::max(0, height_);
    TBitmap &work = impl_->WorkBitmap;
    TBitmap &roll = UnitBitmap(RollBitmap);
    const bool sideways = OneOf(v, {fxtRollOnLeft, fxtRollOnRight, fxtScrapeOnLeft, fxtScrapeOnRight});
    // The roll shows the new picture's back side.
    InitBitmap(&roll);
    roll.Canvas().CopyMode = SRCCOPY;
    // Mirrored as in TransPeel, but the new picture, into the shared roll bitmap.
    roll.Canvas().StretchDraw(sideways ? Rect(W - 1, 0, -1, H) : Rect(0, H - 1, W, -1), impl_->CurrBitmap);
    RestartTransitionClock();
    // edge: 0 left, 1 right, 2 top, 3 bottom, the side the roll comes from.
    const int edge = OneOf(v, {fxtRollOnLeft, fxtScrapeOnLeft})     ? 0
                     : OneOf(v, {fxtRollOnRight, fxtScrapeOnRight}) ? 1
                     : OneOf(v, {fxtRollOnTop, fxtScrapeOnTop})     ? 2
                                                                    : 3;
    // The values from fxtScrapeOnLeft (109) on also shift the old picture ahead of the roll.
    const bool scrape = v >= fxtScrapeOnLeft;
    // The roll lies between its back edge b and its front edge p; behind b the new picture lies
    // flat. The right and bottom rolls draw up to the previous back edge; the flat part they
    // leave is revealed up to where the previous frame's roll ended, whatever the frame times.
    int p = 0, delta = 0, b = -(size / 2);
    // For the right and bottom edges, flatEnd is where the flat part revealed so far begins; that
    // part spans flatEnd to the far edge, so it starts at W or H.
    int flatEnd = edge == 1 ? W : H;
    for (;;) {
        if (scrape) { // push the rest of the old picture away first
            switch (edge) {
            case 0:
                // Shifts the old picture within the work bitmap by this frame's delta, keeping it
                // just beyond the roll's front edge p.
                CopyInto(work, work, Rect(p - delta, 0, W - delta, H), Rect(p, 0, W, H));
                break;
            case 1:
                CopyInto(work, work, Rect(delta, 0, W + delta - p, H), Rect(0, 0, W - p, H));
                break;
            case 2:
                CopyInto(work, work, Rect(0, p - delta, W, H - delta), Rect(0, p, W, H));
                break;
            default:
                CopyInto(work, work, Rect(0, delta, W, H + delta - p), Rect(0, 0, W, H - p));
                break;
            }
        }
        if (b < 0) { // the roll is still coming in
            switch (edge) {
            case 0:
                // While coming in, the roll is p wide and shows the mirror columns W - 2p to W -
                // p.
                CopyInto(work, roll, Rect(W - 2 * p, 0, W - p, H), Rect(0, 0, p, H));
                break;
            case 1:
                CopyInto(work, roll, Rect(p, 0, 2 * p, H), Rect(W - p, 0, W, H));
                break;
            case 2:
                CopyInto(work, roll, Rect(0, H - 2 * p, W, H - p), Rect(0, 0, W, p));
                break;
            default:
                CopyInto(work, roll, Rect(0, p, W, 2 * p), Rect(0, H - p, W, H));
                break;
            }
        } else {
            switch (edge) {
            case 0:
                // Left edge: the mirror part 0 to p - b covers b to p, and the flat new picture is
                // revealed from b - 2 delta to b.
                CopyInto(work, roll, Rect(0, 0, p - b, H), Rect(b, 0, p, H));
                DupCurrToWork(Rect(b - 2 * delta, 0, b, H));
                break;
            case 1: {
                const int back = W - b + 2 * delta;
                // The roll runs from W - p to back; with W 100, b 20, delta 5, back is 90.
                CopyInto(work, roll, Rect(p, 0, W, H), Rect(W - p, 0, back, H));
                DupCurrToWork(Rect(back, 0, flatEnd, H));
                flatEnd = back;
                break;
            }
            case 2:
                CopyInto(work, roll, Rect(0, 0, W, p - b), Rect(0, b, W, p));
                DupCurrToWork(Rect(0, b - 2 * delta, W, b));
                break;
            default: {
                const int back = H - b + 2 * delta;
                CopyInto(work, roll, Rect(0, p, W, H), Rect(0, H - p, W, back));
                DupCurrToWork(Rect(0, back, W, flatEnd));
                flatEnd = back;
                break;
            }
            }
        }
        Flip();
        // p is paced from the clock restarted before the loop; delta is its advance and drives the
        // next frame's scrape shift and reveal strips.
        const int next = PacedPosition(size * transSpeed_ * 0.25);
        delta = next - p;
        p = next;
        // A frame in which b crosses 0 still advances it by delta only; the doubling starts on the
        // next frame.
        b += b < 0 ? delta : 2 * delta;
        // The roll ends when its back edge has travelled the full size; a cancel also returns
        // here, after at least one Flip.
        if (b >= size || cancel_)
            return;
    }
}

void TVrkFXImage::TransRotate(int size)
{
    const int v = transEffect_, W = std::max(0, width_), H = std::max(0, height_), h = size / 2;
    TBitmap &work = impl_->WorkBitmap;
    const TBitmap &fresh = impl_->CurrBitmap;
    const TBitmap &old = impl_->PrevBitmap;
    KeepOldPicture();
    RestartTransitionClock();
    // A turn about an axis, imitated by squeezing a picture into a narrowing or widening rectangle.
    const auto rotateIn = [&](int from, int p, int d) {
        switch (from) {
        case fxtRotateFromLeft:
            StretchInto(work, fresh, Rect(0, 0, p, H));
            break;
        case fxtRotateFromRight:
            StretchInto(work, fresh, Rect(W - p, 0, W, H));
            break;
        case fxtRotateFromTop:
            StretchInto(work, fresh, Rect(0, 0, W, p));
            break;
        case fxtRotateFromBottom:
            StretchInto(work, fresh, Rect(0, H - p, W, H));
            break;
        case fxtRotateInHorz:
            StretchInto(work, fresh, Rect(h - d, 0, h + d, H));
            break;
        default:
            StretchInto(work, fresh, Rect(0, h - d, W, h + d));
            break; // fxtRotateInVert
        }
    };
    Sweep(size * transSpeed_ * 0.25, size, [&](int p, int delta) {
        // d = p / 2 is half the progress, for the effects that grow or shrink about the centre h.
        // With size 200 and p 60: d 30, centred span 70–130.
        const int p0 = p - delta, d = p / 2;
        switch (v) {
        case fxtRotateFromLeft:
        case fxtRotateFromRight:
        case fxtRotateFromTop:
        case fxtRotateFromBottom:
        case fxtRotateInHorz:
        case fxtRotateInVert:
            rotateIn(v, p, d);
            break;
        case fxtRotateToLeft:
            // The old picture narrows to W - p while the strip it leaves, W - p to W - p0, is
            // revealed. With W 100, p 30, delta 10: old into 0–70, strip 70–80.
            StretchInto(work, old, Rect(0, 0, W - p, H));
            DupCurrToWork(Rect(W - p, 0, W - p0, H));
            break;
        case fxtRotateToRight:
            StretchInto(work, old, Rect(p, 0, W, H));
            DupCurrToWork(Rect(p0, 0, p, H));
            break;
        case fxtRotateToTop:
            StretchInto(work, old, Rect(0, 0, W, H - p));
            DupCurrToWork(Rect(0, H - p, W, H - p0));
            break;
        case fxtRotateToBottom:
            StretchInto(work, old, Rect(0, p, W, H));
            DupCurrToWork(Rect(0, p0, W, p));
            break;
        case fxtRotateOutHorz:
            // Squeezed towards the centre by d from both sides; the two side bands of width d show
            // the new picture.
            StretchInto(work, old, Rect(d, 0, W - d, H));
            DupCurrToWork(Rect(0, 0, d, H));
            DupCurrToWork(Rect(W - d, 0, W, H));
            break;
        case fxtRotateOutVert:
            StretchInto(work, old, Rect(0, d, W, H - d));
            DupCurrToWork(Rect(0, 0, W, d));
            DupCurrToWork(Rect(0, H - d, W, H));
            break;
        // Unfold: the old picture slides away while the new one widens behind it.
        case fxtUnfoldLeft:
            // The old picture's left part slides right by p, uncovering 0 to p, into which the
            // whole new picture is stretched.
            CopyInto(work, old, Rect(0, 0, W - p, H), Rect(p, 0, W, H));
            rotateIn(fxtRotateFromLeft, p, d);
            break;
        case fxtUnfoldRight:
            CopyInto(work, old, Rect(p, 0, W, H), Rect(0, 0, W - p, H));
            rotateIn(fxtRotateFromRight, p, d);
            break;
        case fxtUnfoldTop:
            CopyInto(work, old, Rect(0, 0, W, H - p), Rect(0, p, W, H));
            rotateIn(fxtRotateFromTop, p, d);
            break;
        case fxtUnfoldBottom:
            CopyInto(work, old, Rect(0, p, W, H), Rect(0, 0, W, H - p));
            rotateIn(fxtRotateFromBottom, p, d);
            break;
        case fxtUnfoldHorz:
            // The two old halves part at the centre h: the left half's d to h moves to 0 to h - d,
            // the right half's h to W - d moves to h + d to W.
            CopyInto(work, old, Rect(d, 0, h, H), Rect(0, 0, h - d, H));
            CopyInto(work, old, Rect(h, 0, W - d, H), Rect(h + d, 0, W, H));
            rotateIn(fxtRotateInHorz, p, d);
            break;
        case fxtUnfoldVert:
            CopyInto(work, old, Rect(0, d, W, h), Rect(0, 0, W, h - d));
            CopyInto(work, old, Rect(0, h, W, H - d), Rect(0, h + d, W, H));
            rotateIn(fxtRotateInVert, p, d);
            break;
        // Fold: the new picture slides in while the old one narrows.
        case fxtFoldLeft:
            CopyInto(work, fresh, Rect(0, 0, p, H), Rect(W - p, 0, W, H));
            StretchInto(work, old, Rect(0, 0, W - p, H));
            break;
        case fxtFoldRight:
            CopyInto(work, fresh, Rect(W - p, 0, W, H), Rect(0, 0, p, H));
            StretchInto(work, old, Rect(p, 0, W, H));
            break;
        case fxtFoldTop:
            CopyInto(work, fresh, Rect(0, 0, W, p), Rect(0, H - p, W, H));
            StretchInto(work, old, Rect(0, 0, W, H - p));
            break;
        case fxtFoldBottom:
            CopyInto(work, fresh, Rect(0, H - p, W, H), Rect(0, 0, W, p));
            StretchInto(work, old, Rect(0, p, W, H));
            break;
        case fxtFoldHorz:
            // The new picture's centre columns slide in at both outer edges while the old picture
            // narrows between them. With W and size 200, p 60: old into 30–170, new's 70–100 to
            // 0–30 and 100–130 to 170–200.
            CopyInto(work, fresh, Rect(h - d, 0, h, H), Rect(0, 0, d, H));
            CopyInto(work, fresh, Rect(h, 0, h + d, H), Rect(W - d, 0, W, H));
            StretchInto(work, old, Rect(d, 0, W - d, H));
            break;
        default: // fxtFoldVert
            CopyInto(work, fresh, Rect(0, h - d, W, h), Rect(0, 0, W, d));
            CopyInto(work, fresh, Rect(0, h, W, h + d), Rect(0, H - d, W, H));
            StretchInto(work, old, Rect(0, d, W, H - d));
            break;
        }
    });
}

void TVrkFXImage::TransRotateSides(int size)
{
    const int v = transEffect_, W = std::max(0, width_), H = std::max(0, height_), h = size / 2;
    TBitmap &work = impl_->WorkBitmap;
    const bool horizontal = v == fxtRotSidesInHorz || v == fxtRotSidesOutHorz;
    const bool turnIn = v == fxtRotSidesInHorz || v == fxtRotSidesInVert;
    // Turning in uses the new picture; turning out uses the work bitmap's current contents.
    const TBitmap &source = turnIn ? impl_->CurrBitmap : work;
    TBitmap &a = UnitBitmap(SideBitmapA);
    TBitmap &b = UnitBitmap(SideBitmapB);
    // Each side is h by H for the horizontal effects and W by h for the vertical ones.
    const int sideW = horizontal ? h : W, sideH = horizontal ? H : h;
    for (TBitmap *side : {&a, &b}) {
        // Both sides take the work bitmap's pixel format and are resized on every run, as they
        // outlive any one transition.
        side->SetPixelFormat(work.PixelFormat());
        side->IgnorePalette = true;
        side->SetSize(sideW, sideH);
        side->Canvas().CopyMode = SRCCOPY;
    }
    // The first side unscaled; the second is the whole rest beyond the centre line, scaled to
    // the side's size (on odd sizes one pixel wider than the first).
    a.Canvas().CopyRect(Rect(0, 0, sideW, sideH), source, Rect(0, 0, sideW, sideH));
    b.Canvas().CopyRect(Rect(0, 0, sideW, sideH), source, horizontal ? Rect(h, 0, W, H) : Rect(0, h, W, H));
    RestartTransitionClock();
    // q = p / 2: the turning-in sides each grow to it, the turning-out ones shrink from h by it.
    // With size 200 and p 80: q 40, so turning in, a covers 0–40 and b W - 40 to W.
    Sweep(size * transSpeed_ * 0.25, size, [&](int p, int) {
        const int q = p / 2;
        switch (v) {
        case fxtRotSidesInHorz:
            StretchInto(work, a, Rect(0, 0, q, H));
            StretchInto(work, b, Rect(W - q, 0, W, H));
            break;
        case fxtRotSidesInVert:
            StretchInto(work, a, Rect(0, 0, W, q));
            StretchInto(work, b, Rect(0, H - q, W, H));
            break;
        case fxtRotSidesOutHorz:
            StretchInto(work, a, Rect(0, 0, h - q, H));
            StretchInto(work, b, Rect(h + q, 0, W, H));
            // The gap between the shrinking sides shows the new picture.
            DupCurrToWork(Rect(h - q, 0, h + q, H));
            break;
        default: // fxtRotSidesOutVert
            StretchInto(work, a, Rect(0, 0, W, h - q));
            StretchInto(work, b, Rect(0, h + q, W, H));
            DupCurrToWork(Rect(0, h - q, W, h + q));
            break;
        }
    });
}
