// The picture view's mask effects: patterns, pixelate, puzzle, shapes and radar. Each composes
// its frames in WorkBitmap through black-and-white masks and raster operations, shows them with
// Flip and leaves the final picture to DoTransition.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QPoint>
#include <boost/random/linear_congruential.hpp>
#include <boost/random/uniform_int_distribution.hpp>

#include "components/VrkFXImage.h"
#include "components/VrkFXImageImpl.h"
#include "components/VrkFXMaskBitmaps.h"
#include "components/VrkFXPuzzleOutline.h"
#include "platform/core/clock.h"
#include "platform/graphics/canvas.h"

using namespace platform;

namespace {

constexpr TCopyMode kDestAndNotSource = 0x00220326;
constexpr TCopyMode kDestAndPattern = 0x00A000C9;
constexpr TCopyMode kDestOrSourceWherePatternBlack = 0x00AE0B06;

// Unit-level companions of the effects, created on first use and freed when the program ends.
std::shared_ptr<TBitmap> PatternBitmap;
TBrush PatternBrush;
std::unique_ptr<TPuzzleOutline> PuzzleMetafile;
std::unique_ptr<TBitmap> PuzzleMaskBitmap;
// The outline drawn black on white at the size of the latest puzzle, drawn again only when the
// size or the pixel format changes: every puzzle starts its mask from it and lays it over every
// frame in place of playing the drawing back.
std::unique_ptr<TBitmap> PuzzleOutlineBitmap;
// Stars and jaws: white wherever the mask has been white so far in the running effect. Kept
// between effects, so that one of the same size reuses its memory.
std::unique_ptr<TBitmap> EverWhiteBitmap;
// Seeded once when the program starts.
boost::minstd_rand PuzzleRandom(static_cast<unsigned>(std::time(nullptr)));
std::vector<std::uint32_t> PixelateOrder;

// The unit-level bitmap, created on first use, with work's pixel format and size; true when it
// already had them.
bool Prepare(std::unique_ptr<TBitmap> &bitmap, const TBitmap &work)
{
    if (!bitmap)
        bitmap = std::make_unique<TBitmap>();
    const bool same = bitmap->PixelFormat() == work.PixelFormat() && bitmap->Width() == work.Width()
                      && bitmap->Height() == work.Height() && !bitmap->Image().isNull();
    bitmap->SetPixelFormat(work.PixelFormat());
    bitmap->IgnorePalette = true;
    bitmap->SetSize(work.Width(), work.Height());
    return same;
}

// Draws source onto dest's canvas at (0, 0) with the given copy mode, which the canvas keeps.
void DrawWith(TBitmap &dest, TCopyMode mode, const TBitmap &source)
{
    dest.Canvas().CopyMode = mode;
    dest.Canvas().Draw(0, 0, source);
}

// The mask composition of the puzzle, shape and radar effects, with the mask (white where the
// new picture shows) already in work: old loses every pixel the mask has ever had white, then
// work becomes (mask AND new) OR old. Old's copy mode is 0x00220326 throughout.
void ComposeThroughMask(TBitmap &work, const TBitmap &fresh, TBitmap &old)
{
    old.Canvas().Draw(0, 0, work);
    DrawWith(work, SRCAND, fresh);
    DrawWith(work, SRCPAINT, old);
}

void SetPenAndBrush(TCanvas &canvas, TColor color)
{
    canvas.Pen = TPen{};
    canvas.Pen.Color = color;
    canvas.Brush = TBrush{color, TBrushStyle::bsSolid, nullptr};
}

// One pattern effect: frame k keeps the old picture where the tiled mask name + k is white and
// shows the new one where it is black.
class TMaskedTransition {
public:
    TMaskedTransition(std::string name, TBitmap &work, const TBitmap &fresh)
        : name_(std::move(name)), work_(work), new_(fresh), copyMode_(work.Canvas().CopyMode)
    {
        if (!PatternBitmap)
            PatternBitmap = std::make_shared<TBitmap>();
    }
    ~TMaskedTransition() { work_.Canvas().CopyMode = copyMode_; }
    TMaskedTransition(const TMaskedTransition &) = delete;
    TMaskedTransition &operator=(const TMaskedTransition &) = delete;

    void Frame()
    {
        LoadMaskBitmap(*PatternBitmap, name_ + std::to_string(frame_++));
        PatternBrush.Bitmap = PatternBitmap;
        TCanvas &canvas = work_.Canvas();
        canvas.Brush = PatternBrush;
        // Black where the pattern is black, then the new picture into exactly those places.
        DrawWith(work_, kDestAndPattern, work_);
        DrawWith(work_, kDestOrSourceWherePatternBlack, new_);
        canvas.Brush.Bitmap.reset();
        PatternBrush.Bitmap.reset();
    }

private:
    std::string name_;
    TBitmap &work_;
    const TBitmap &new_;
    TCopyMode copyMode_;
    std::uint32_t frame_ = 0;
};

// The pattern effects' hold after a frame: waits until hold milliseconds have passed since the
// reading taken after Flip. Only a reading below that start, a wrap of the 32-bit clock, ends
// the wait early. The wait sleeps on the replaceable clock; when the view processes messages it
// does so on every pass, a millisecond apart.
void Hold(const TVrkFXImage &view, std::uint32_t hold)
{
    const std::uint32_t start = TVrkFXImage::TimeGetTime();
    for (;;) {
        const std::uint32_t now = TVrkFXImage::TimeGetTime();
        if (now < start || now - start >= hold)
            return;
        if (view.ProcessMessages())
            QCoreApplication::processEvents();
        ::Sleep(view.ProcessMessages() ? 1 : hold - (now - start));
    }
}

// One puzzle effect: pieces of the jigsaw outline are filled black on the mask bitmap in random
// order; every frame shows the new picture in the filled pieces and the old one elsewhere.
class TPuzzleTransition {
public:
    TPuzzleTransition(TBitmap &work, const TBitmap &fresh, TBitmap &old, int piecesPerFrame)
        : work_(work),
          new_(fresh),
          old_(old),
          order_(64),
          workMode_(work.Canvas().CopyMode),
          oldMode_(old.Canvas().CopyMode),
          piecesPerFrame_(piecesPerFrame)
    {
        if (!PuzzleMetafile)
            PuzzleMetafile = std::make_unique<TPuzzleOutline>();
        DrawWith(old_, SRCCOPY, work_);
        old_.Canvas().CopyMode = kDestAndNotSource;
        if (!Prepare(PuzzleOutlineBitmap, work)) {
            const TRect all = Rect(0, 0, work.Width(), work.Height());
            TCanvas &outline = PuzzleOutlineBitmap->Canvas();
            SetPenAndBrush(outline, clWhite);
            outline.FillRect(all);
            outline.StretchDraw(all, *PuzzleMetafile);
        }
        // The mask starts as the white bitmap with the outline on it.
        Prepare(PuzzleMaskBitmap, work);
        DrawWith(*PuzzleMaskBitmap, SRCCOPY, *PuzzleOutlineBitmap);
        SetPenAndBrush(PuzzleMaskBitmap->Canvas(), clBlack);
        std::iota(order_.begin(), order_.end(), 0u);
    }
    ~TPuzzleTransition()
    {
        work_.Canvas().CopyMode = workMode_;
        old_.Canvas().CopyMode = oldMode_;
    }
    TPuzzleTransition(const TPuzzleTransition &) = delete;
    TPuzzleTransition &operator=(const TPuzzleTransition &) = delete;

    void Frame()
    {
        for (int k = 0; k < piecesPerFrame_ && left_ > 0; ++k) {
            const int j = --left_;
            if (j > 0) {
                boost::random::uniform_int_distribution<int> pick(0, j);
                std::swap(order_[static_cast<std::size_t>(pick(PuzzleRandom))],
                          order_[static_cast<std::size_t>(j)]);
            }
            const auto piece = static_cast<int>(order_[static_cast<std::size_t>(j)]);
            FillPiece(piece % 8, piece / 8);
        }
        // Filled pieces white, everything else and the outline black.
        DrawWith(work_, NOTSRCCOPY, *PuzzleMaskBitmap);
        DrawWith(work_, SRCAND, *PuzzleOutlineBitmap);
        ComposeThroughMask(work_, new_, old_);
    }

private:
    // Fills the piece of cell (column, row) black on the mask, from the cell's centre (or the
    // nearest pixel of the cell off the outline). Cells too small for the outline are filled as
    // plain rectangles.
    void FillPiece(int column, int row)
    {
        TBitmap &mask = *PuzzleMaskBitmap;
        TCanvas &canvas = mask.Canvas();
        const int w = mask.Width(), h = mask.Height();
        const TRect cell =
            Rect(static_cast<int>(1LL * column * w / 8), static_cast<int>(1LL * row * h / 8),
                 static_cast<int>((column + 1LL) * w / 8), static_cast<int>((row + 1LL) * h / 8));
        if (!TPuzzleOutline::Drawn(w, h)) {
            canvas.FillRect(cell);
            return;
        }
        QPoint seed = TPuzzleOutline::CellCentre(column, row, w, h);
        if (canvas.Pixel(seed.x(), seed.y()) == clBlack) {
            long long best = -1;
            for (int y = cell.Top; y < cell.Bottom; ++y)
                for (int x = cell.Left; x < cell.Right; ++x) {
                    const long long d =
                        1LL * (x - seed.x()) * (x - seed.x()) + 1LL * (y - seed.y()) * (y - seed.y());
                    if (canvas.Pixel(x, y) != clBlack && (best < 0 || d < best)) {
                        best = d;
                        seed = QPoint(x, y);
                    }
                }
            if (best < 0)
                return; // all outline: nothing to fill
        }
        // A piece reaches at most a third of a cell beyond its cell; the fill need look no further.
        canvas.SetClipRect(Rect(cell.Left - cell.Width() / 2, cell.Top - cell.Height() / 2,
                                cell.Right + cell.Width() / 2, cell.Bottom + cell.Height() / 2));
        canvas.FloodFill(seed.x(), seed.y(), clBlack, TFillStyle::fsBorder);
        canvas.ResetClip();
    }

    TBitmap &work_;
    const TBitmap &new_;
    TBitmap &old_;
    std::vector<std::uint32_t> order_;
    TCopyMode workMode_;
    TCopyMode oldMode_;
    int piecesPerFrame_;
    int left_ = 64;
};

// One shape effect: a circle, diamond, star or jaws shape of size r shows the new picture
// (explode) or keeps the old one (implode) as it grows or shrinks.
class TShapeMaskTransition {
public:
    TShapeMaskTransition(TBitmap &work, const TBitmap &fresh, TBitmap &old, TFXTransition effect,
                         double speed)
        : work_(work),
          new_(fresh),
          old_(old),
          workMode_(work.Canvas().CopyMode),
          oldMode_(old.Canvas().CopyMode),
          cx_(work.Width() / 2 + 1),
          cy_(work.Height() / 2 + 1),
          effect_(effect),
          speed_(speed),
          // A view without width has no shape to speak of; its aspect is taken as 0.
          aspect_(work.Width() > 0 ? static_cast<double>(work.Height()) / work.Width() : 0.0),
          pivots_(effect == fxtExplodeStar || effect == fxtImplodeStar || effect == fxtJawsClose
                  || effect == fxtJawsOpen)
    {
        DrawWith(old_, SRCCOPY, work_);
        old_.Canvas().CopyMode = kDestAndNotSource;
        if (pivots_) {
            Prepare(EverWhiteBitmap, work);
            SetPenAndBrush(EverWhiteBitmap->Canvas(), clBlack);
            EverWhiteBitmap->Canvas().FillRect(Rect(0, 0, work.Width(), work.Height()));
        }
        const double radius = std::sqrt(1.0 * cx_ * cx_ + 1.0 * cy_ * cy_);
        switch (effect) {
        case fxtExplodeCircle:
        case fxtImplodeCircle:
            finalSize_ = static_cast<int>(radius);
            break;
        case fxtExplodeDiamond:
        case fxtImplodeDiamond:
            finalSize_ = static_cast<int>(std::sqrt(2.0) * radius);
            break;
        case fxtExplodeStar:
        case fxtImplodeStar:
            finalSize_ = std::max(cx_, cy_);
            break;
        default: {
            finalSize_ = std::min(cx_, cy_);
            const int W = work.Width(), H = work.Height();
            points_[0] = QPoint(0, 0);
            points_[2] = QPoint(W, 0);
            points_[4] = QPoint(W, H);
            points_[6] = QPoint(0, H);
            points_[8] = points_[0];
            break;
        }
        }
        if (effect == fxtImplodeCircle || effect == fxtImplodeDiamond || effect == fxtImplodeStar
            || effect == fxtJawsClose)
            std::swap(background_, shape_);
    }
    ~TShapeMaskTransition()
    {
        work_.Canvas().CopyMode = workMode_;
        old_.Canvas().CopyMode = oldMode_;
    }
    TShapeMaskTransition(const TShapeMaskTransition &) = delete;
    TShapeMaskTransition &operator=(const TShapeMaskTransition &) = delete;

    int FinalSize() const { return finalSize_; }
    double Speed() const { return speed_; }

    void Frame(int r)
    {
        TCanvas &canvas = work_.Canvas();
        SetPenAndBrush(canvas, background_);
        canvas.FillRect(Rect(0, 0, work_.Width(), work_.Height()));
        SetPenAndBrush(canvas, shape_);
        DrawShape(canvas, r);
        if (!pivots_) {
            ComposeThroughMask(work_, new_, old_);
            return;
        }
        // The edges of stars and jaws turn about fixed points (the tips, the corners), so a pixel
        // of one frame's outline near such a point can lie outside the next frame's shape. Old is
        // black there for good, so the new picture shows through every pixel the mask has ever
        // had white, not only this frame's.
        old_.Canvas().Draw(0, 0, work_);
        DrawWith(*EverWhiteBitmap, SRCPAINT, work_);
        DrawWith(work_, SRCCOPY, new_);
        DrawWith(work_, SRCAND, *EverWhiteBitmap);
        DrawWith(work_, SRCPAINT, old_);
    }

private:
    void DrawShape(TCanvas &canvas, int r)
    {
        const bool implode =
            effect_ == fxtImplodeCircle || effect_ == fxtImplodeDiamond || effect_ == fxtImplodeStar;
        const int S = finalSize_, cx = cx_, cy = cy_;
        // The last frame may run past the final size; an imploding shape then has size 0.
        const int rho = implode ? std::max(0, S - r) : r;
        switch (effect_) {
        case fxtExplodeCircle:
        case fxtImplodeCircle:
            canvas.Ellipse(Rect(cx - rho, cy - rho, cx + rho, cy + rho));
            break;
        case fxtExplodeDiamond:
        case fxtImplodeDiamond: {
            const std::array<QPoint, 5> diamond{QPoint(cx, cy - rho), QPoint(cx - rho, cy),
                                                QPoint(cx, cy + rho), QPoint(cx + rho, cy),
                                                QPoint(cx, cy - rho)};
            canvas.Polygon(diamond);
            break;
        }
        case fxtExplodeStar:
        case fxtImplodeStar: {
            const std::array<QPoint, 9> star{
                QPoint(cx, cy - S),         QPoint(cx - rho, cy - rho), QPoint(cx - S, cy),
                QPoint(cx - rho, cy + rho), QPoint(cx, cy + S),         QPoint(cx + rho, cy + rho),
                QPoint(cx + S, cy),         QPoint(cx + rho, cy - rho), QPoint(cx, cy - S)};
            canvas.Polygon(star);
            break;
        }
        case fxtJawsClose: {
            const int W = work_.Width(), H = work_.Height();
            points_[1] = QPoint(cx, static_cast<int>(r * aspect_));
            points_[3] = QPoint(W - r, cy);
            points_[5] = QPoint(cx, static_cast<int>(H - r * aspect_));
            points_[7] = QPoint(r, cy);
            canvas.Polygon(points_);
            break;
        }
        default: // fxtJawsOpen
            points_[1] = QPoint(cx, static_cast<int>(S - r * aspect_));
            points_[3] = QPoint(cx + r, cy);
            points_[5] = QPoint(cx, static_cast<int>(r * aspect_ + cy));
            points_[7] = QPoint(S - r, cy);
            canvas.Polygon(points_);
            break;
        }
    }

    TBitmap &work_;
    const TBitmap &new_;
    TBitmap &old_;
    std::array<QPoint, 9> points_{};
    TColor background_ = clBlack;
    TColor shape_ = clWhite;
    TCopyMode workMode_;
    TCopyMode oldMode_;
    int cx_;
    int cy_;
    int finalSize_ = 0;
    TFXTransition effect_;
    double speed_;
    double aspect_;
    bool pivots_;
};

} // namespace

void TVrkFXImage::TransBitmask(const std::string &name)
{
    TMaskedTransition effect(name, impl_->WorkBitmap, impl_->CurrBitmap);
    const auto hold = static_cast<std::uint32_t>(std::max(25, (475 - 45 * transSpeed_) / 8));
    for (int k = 0; k < 8 && !cancel_; ++k) {
        effect.Frame();
        Flip();
        Hold(*this, hold);
    }
}

void TVrkFXImage::TransPixelate()
{
    const int cols = std::max(0, width_) / 8 + 1, rows = std::max(0, height_) / 8 + 1;
    const int n = cols * rows;
    if (PixelateOrder.size() < static_cast<std::size_t>(n))
        PixelateOrder.resize(static_cast<std::size_t>(n));
    std::iota(PixelateOrder.begin(), PixelateOrder.begin() + n, 0u);
    // At least one cell per frame: a view with fewer cells than frames shows one cell a frame.
    const int k = std::max(1, n / (125 - 10 * transSpeed_));
    const int frames = n / k;
    int left = n;
    for (int frame = 0; frame < frames && !cancel_; ++frame) {
        for (int j = 0; j < k && left > 0 && !cancel_; ++j) {
            const int i =
                left == 1 ? 0 : boost::random::uniform_int_distribution<int>(0, left - 1)(impl_->Random);
            --left;
            std::swap(PixelateOrder[static_cast<std::size_t>(i)],
                      PixelateOrder[static_cast<std::size_t>(left)]);
            const auto c = static_cast<int>(PixelateOrder[static_cast<std::size_t>(left)]);
            DupCurrToWork(Bounds((c % cols) * 8, (c / cols) * 8, 8, 8));
        }
        Flip();
    }
}

void TVrkFXImage::TransPuzzle()
{
    TPuzzleTransition effect(impl_->WorkBitmap, impl_->CurrBitmap, impl_->PrevBitmap, transSpeed_);
    for (int sum = 0; sum < 64 + transSpeed_ && !cancel_; sum += transSpeed_) {
        effect.Frame();
        Flip();
    }
}

void TVrkFXImage::TransMask()
{
    const double diagonal = std::sqrt(1.0 * width_ * width_ + 1.0 * height_ * height_);
    TShapeMaskTransition effect(impl_->WorkBitmap, impl_->CurrBitmap, impl_->PrevBitmap, transEffect_,
                                diagonal * transSpeed_ * 0.0625);
    RestartTransitionClock();
    int r = 0;
    for (;;) {
        effect.Frame(r);
        if (r >= effect.FinalSize() || cancel_)
            break;
        Flip();
        r = PacedPosition(effect.Speed());
    }
}

void TVrkFXImage::TransRadar()
{
    const int cx = std::max(0, width_) / 2 + 1, cy = std::max(0, height_) / 2 + 1;
    const int R = static_cast<int>(std::sqrt(1.0 * cx * cx + 1.0 * cy * cy));
    const TRect square = Rect(cx - R, cy - R, cx + R, cy + R);
    const bool pinwheel = transEffect_ == fxtPinwheel || transEffect_ == fxtPinwheelRev;
    const bool reverse = transEffect_ == fxtRadarRev || transEffect_ == fxtPinwheelRev;
    const double step = pinwheel ? (transSpeed_ + 5) / 4.0 : transSpeed_ + 5;
    const double end = pinwheel ? 90.0 : 360.0;
    const double pi = 2.0 * std::asin(1.0);
    const auto point = [&](double degrees) {
        const double theta = degrees * pi / 180.0;
        return QPoint(static_cast<int>(cx + R * std::cos(theta)), static_cast<int>(cy - R * std::sin(theta)));
    };
    // The corners of the square at -45, 45, 135 and 225 degrees.
    const auto corner = [&](int degrees) {
        switch ((degrees + 360) % 360) {
        case 45:
            return QPoint(cx + R, cy - R);
        case 135:
            return QPoint(cx - R, cy - R);
        case 225:
            return QPoint(cx - R, cy + R);
        default:
            return QPoint(cx + R, cy + R);
        }
    };
    TBitmap &work = impl_->WorkBitmap;
    TBitmap &old = impl_->PrevBitmap;
    KeepOldPicture();
    SetPenAndBrush(old.Canvas(), clBlack);
    SetPenAndBrush(work.Canvas(), clBlack);
    work.Canvas().FillRect(Rect(0, 0, work.Width(), work.Height()));
    SetPenAndBrush(work.Canvas(), clWhite);
    const TCopyMode workMode = work.Canvas().CopyMode;
    for (double alpha = step; alpha < end && !cancel_; alpha += step) {
        for (TCanvas *canvas : {&work.Canvas(), &old.Canvas()}) {
            for (int offset : pinwheel ? std::vector<int>{270, 180, 90, 0} : std::vector<int>{0}) {
                if (reverse)
                    canvas->Pie(square, point(315.0 - alpha + offset), corner(-45 + offset));
                else
                    canvas->Pie(square, corner(-45 + offset), point(-45.0 + alpha + offset));
            }
        }
        DrawWith(work, SRCAND, impl_->CurrBitmap);
        DrawWith(work, SRCPAINT, old);
        Flip();
    }
    work.Canvas().CopyMode = workMode;
}
