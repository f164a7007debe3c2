/*
 * Renders a grid of pictures into an off-screen work bitmap and paints the widget straight from
 * that bitmap. Each render fills the gradient background, places every loaded picture in its cell
 * by the stretch and position settings, optionally resamples it, and draws the frame over it. With
 * a transition effect set, the new picture goes to a second bitmap and an effect routine copies it
 * into the work bitmap frame by frame, paced by the tick clock. Changes pass through
 * PictureChanged, which BeginUpdate/EndUpdate defer. Resizes that arrive during a transition wait
 * until the rendering finishes.
 */
#include "components/VrkFXImage.h"

#include <algorithm>
#include <climits>
#include <ctime>

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <boost/random/uniform_int_distribution.hpp>

#include "components/VrkFXImageImpl.h"
#include "platform/core/clock.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/resampler.h"

using namespace platform;

namespace {

// Clears a flag when the scope ends, also when an exception leaves it.
class FlagGuard {
public:
    // Raises the flag for exactly the lifetime of the guard; copying is deleted so that no second
    // guard can clear the same flag early.
    explicit FlagGuard(bool &flag) : flag_(flag) { flag_ = true; }
    ~FlagGuard() { flag_ = false; }
    FlagGuard(const FlagGuard &) = delete;
    FlagGuard &operator=(const FlagGuard &) = delete;

private:
    bool &flag_;
};

} // namespace

// The random source used by the random positions is seeded with the current time, so the
// placements differ from run to run.
TVrkFXImage::TVrkFXImage(QWidget *parent)
    : QWidget(parent),
      gradient_(std::make_unique<TVrkGradient>(this)),
      frame_(std::make_unique<TVrkFrame>(this)),
      pictureList_(std::make_unique<TVrkFXPictureList>(this)),
      impl_(std::make_unique<TVrkFXImageImpl>(static_cast<unsigned>(std::time(nullptr))))
{
    // The view covers its whole area and answers background erasing itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // The work bitmap follows the screen's colour depth; InitBitmap copies this format to the
    // current and previous bitmaps so that all three can be copied into one another.
    impl_->WorkBitmap.SetPixelFormat(PixelFormatForDepth(ScreenColorDepth()));
    impl_->WorkBitmap.IgnorePalette = true;
    // Frame, gradient and picture list all report changes through this one handler, so any of them
    // re-renders through PictureChanged.
    const auto changed = [this](TObject *sender) { PictureChanged(sender); };
    frame_->SetOnChange(changed);
    gradient_->SetOnChange(changed);
    // One background colour and one picture slot by default, so that Color and Picture find entry
    // 0.
    gradient_->Colors()->AddColor(clBtnFace);
    pictureList_->Add();
    pictureList_->OnChange = changed;
    // Each SetBounds goes through CanResize, which resizes and refills the work bitmap; the first
    // call changes only the height and keeps the stored width.
    SetBounds(x(), y(), width_, 105);
    SetBounds(x(), y(), 105, 105);
}

TVrkFXImage::~TVrkFXImage() = default;

TColor TVrkFXImage::Color() const
{
    // The view's colour is the gradient's first colour, or clBtnFace while the gradient has none.
    const TVrkGradientColorList *colors = gradient_->Colors();
    return colors->Count() > 0 ? colors->GetColor(0) : clBtnFace;
}

void TVrkFXImage::SetColor(TColor color)
{
    if (color == Color())
        return;
    TVrkGradientColorList *colors = gradient_->Colors();
    if (colors->Count() == 0)
        colors->AddColor(color);
    else
        colors->SetColor(0, color);
}

TPicture *TVrkFXImage::Picture()
{
    // Adds a slot when the list is empty, so index 0 exists before it is read.
    if (pictureList_->Count() == 0)
        pictureList_->Add();
    return pictureList_->Pictures(0);
}

void TVrkFXImage::SetPicture(const TPicture *picture)
{
    if (pictureList_->Count() == 0)
        pictureList_->Add();
    // The slot's picture takes a copy through Assign; the caller keeps its own picture.
    pictureList_->Pictures(0)->Assign(picture);
}

void TVrkFXImage::RenderIfLoaded()
{
    // For settings that only place or scale pictures: with nothing loaded the background stays as
    // it is.
    if (PictureLoaded())
        PictureChanged(this);
}

void TVrkFXImage::SetPosition(TVrkFXImagePosition value)
{
    if (value == position_)
        return;
    position_ = value;
    RenderIfLoaded();
}

void TVrkFXImage::SetStretch(TVrkFXImageStretch value)
{
    if (value == stretch_)
        return;
    stretch_ = value;
    RenderIfLoaded();
}

void TVrkFXImage::SetStretchPercent(int value)
{
    if (value == stretchPercent_)
        return;
    // The value is clamped only after the comparison, so 0 is stored as 1 and 250 as 100.
    stretchPercent_ = std::clamp(value, 1, 100);
    RenderIfLoaded();
}

void TVrkFXImage::SetStretchFilter(TVrkFXStretchFilter value)
{
    if (value == stretchFilter_)
        return;
    stretchFilter_ = value;
    RenderIfLoaded();
}

void TVrkFXImage::SetStretchRadius(float value)
{
    // A negative radius is ignored and the old one kept.
    if (value == stretchRadius_ || value < 0.0F)
        return;
    stretchRadius_ = value;
    RenderIfLoaded();
}

void TVrkFXImage::SetTransSpeed(int value)
{
    if (value == transSpeed_)
        return;
    // Clamped to 1..10; nothing is rendered, because no drawing outside an effect reads this
    // value.
    transSpeed_ = std::clamp(value, 1, 10);
}

void TVrkFXImage::SetFrameOverlap(int value)
{
    // Negative overlaps are ignored; a valid one re-renders even with nothing loaded, which
    // refills the background.
    if (value == frameOverlap_ || value < 0)
        return;
    frameOverlap_ = value;
    PictureChanged(this);
}

void TVrkFXImage::SetOption(int index, bool value)
{
    // Index 0 is AutoSize, 1 is KeepAspect, 2 is ProcessMessages; any other index does nothing.
    switch (index) {
    case 0:
        autoSize_ = value;
        break;
    case 1:
        keepAspect_ = value;
        break;
    case 2:
        // Flip reads this flag during an effect, so changing it needs no render.
        processMessages_ = value;
        return; // read by the effects only
    default:
        return;
    }
    RenderIfLoaded();
}

void TVrkFXImage::SetPictureGrid(int index, int value)
{
    // Index 0 sets the rows, 1 the columns; the reference is bound before the range check, but any
    // other index returns before it is written.
    int &field = index == 0 ? pictureRows_ : pictureCols_;
    if (index < 0 || index > 1 || value == field || value < 1)
        return;
    field = value;
    // The product is taken in 64 bits so that large rows times columns cannot overflow int; for
    // example, going from 2 x 3 to 1 x 3 deletes the last three of six slots.
    const long long cells = static_cast<long long>(pictureRows_) * pictureCols_;
    // Adding and deleting slots each report a change; the open update holds them back, so the grid
    // renders once, at EndUpdate.
    BeginUpdate();
    while (pictureList_->Count() > cells)
        pictureList_->Delete(pictureList_->Count() - 1);
    while (pictureList_->Count() < cells)
        pictureList_->Add();
    EndUpdate();
}

bool TVrkFXImage::SetBounds(int left, int top, int width, int height)
{
    // When CanResize refuses, for example during a transition, neither the stored size nor the
    // geometry changes.
    if (!CanResize(width, height))
        return false;
    width_ = width;
    height_ = height;
    // The stored size keeps the requested values, but the widget never gets a negative geometry.
    setGeometry(left, top, std::max(0, width), std::max(0, height));
    return true;
}

void TVrkFXImage::EndUpdate()
{
    // The count is floored at zero, so an unmatched EndUpdate renders at once and leaves no
    // negative count behind.
    if (--updateCount_ <= 0) {
        updateCount_ = 0;
        PictureChanged(this);
    }
}

void TVrkFXImage::SaveToFile(const std::string &fileName)
{
    // Open updates are collapsed to one and closed, so the file holds the current rendering and
    // not a stale one.
    if (updateCount_ > 0) {
        updateCount_ = 1;
        EndUpdate();
    }
    // The file gets 24 bits per pixel from a converted copy; the work bitmap keeps its format.
    impl_->WorkBitmap.SaveToFile(fileName);
}

void TVrkFXImage::PictureChanged(TObject *)
{
    // Calls raised while rendering, such as those from the autosize SetBounds below, are dropped,
    // as are calls while updates are open; EndUpdate renders later.
    if (rendering_ || updateCount_ > 0)
        return;
    {
        FlagGuard rendering(rendering_);
        cancel_ = false;
        const bool loaded = PictureLoaded();
        // Autosize only applies to a single-cell grid, taking the size of slot 0's picture.
        if (autoSize_ && pictureRows_ == 1 && pictureCols_ == 1 && loaded)
            SetBounds(x(), y(), Picture()->Width(), Picture()->Height());
        if (!loaded) {
            FillBackground(&impl_->WorkBitmap);
            update();
        } else if (transEffect_ != fxtNone) {
            InitBitmap(&impl_->CurrBitmap);
            InitBitmap(&impl_->PrevBitmap);
            LoadBitmap(&impl_->CurrBitmap);
            DoTransition();
        } else {
            // Direct path: the work bitmap is redrawn in one go; the in-progress flag makes
            // resizes wait, and the start and stop events fire as for an effect.
            FlagGuard inProgress(transInProgress_);
            DoTransitionStart();
            LoadBitmap(&impl_->WorkBitmap);
            update();
            DoTransitionStop();
        }
    }
    // A resize refused during the rendering is applied here, after both guards have cleared their
    // flags, so CanResize can accept it.
    if (resizePending_) {
        resizePending_ = false;
        if (CanResize(QWidget::width(), QWidget::height())) {
            width_ = QWidget::width();
            height_ = QWidget::height();
            update(); // the newly exposed area shows the rendering for the new size
        }
    }
}

void TVrkFXImage::LoadBitmap(TBitmap *bitmap)
{
    // Slots lay out row by row: slot i sits in column i % cols, row i / cols; empty slots leave
    // the background showing.
    FillBackground(bitmap);
    TCanvas &canvas = bitmap->Canvas();
    const long long W = renderWidth_, H = renderHeight_;
    for (int i = 0; i < pictureList_->Count(); ++i) {
        TGraphic *graphic = pictureList_->Pictures(i)->Graphic();
        if (graphic == nullptr)
            continue;
        graphic->PaletteModified = false;
        const int c = i % pictureCols_, r = i / pictureCols_;
        // Cell edges are computed in 64 bits as W * c / cols, so cells tile without gaps; with a
        // width of 100 and three columns the cells span 0-33, 33-66 and 66-100.
        const TRect cell =
            Rect(static_cast<int>(W * c / pictureCols_), static_cast<int>(H * r / pictureRows_),
                 static_cast<int>(W * (c + 1) / pictureCols_), static_cast<int>(H * (r + 1) / pictureRows_));
        const TRect dest = DestRect(cell, i);
        TRect picture = dest;
        if (frame_->Enabled()) {
            const int width = frame_->FrameWidth();
            // The picture is inset by the frame width less the overlap, the overlap clamped to
            // 0..width; with a frame of 8 and an overlap of 3 the picture sits 5 pixels in, and
            // the frame, painted over dest, covers 3 pixels of it.
            const int inset = width - std::max(0, std::min(frameOverlap_, width));
            picture = Rect(dest.Left + inset, dest.Top + inset, dest.Right - inset, dest.Bottom - inset);
        }
        bool drawn = false;
        if (stretchFilter_ != filtOriginal) {
            try {
                // The graphic is first drawn at its own size into the source bitmap, keeping the
                // pixel format when it is itself a bitmap.
                TBitmap &source = impl_->StretchSourceBitmap;
                TBitmap &target = impl_->StretchTargetBitmap;
                if (const auto *pixels = dynamic_cast<const TBitmap *>(graphic))
                    source.SetPixelFormat(pixels->PixelFormat());
                source.SetSize(graphic->Width(), graphic->Height());
                source.Canvas().CopyMode = SRCCOPY;
                source.Canvas().Draw(0, 0, *graphic);
                const int pw = picture.Width(), ph = picture.Height();
                // The target bitmap only ever grows, so one buffer serves every cell; the
                // resampler fills its top-left pw x ph, which alone is copied out.
                target.SetSize(std::max(target.Width(), pw), std::max(target.Height(), ph));
                platform::Stretch(pw, ph, static_cast<TResampleFilter>(stretchFilter_), stretchRadius_,
                                  source, target);
                canvas.CopyRect(picture, target, Rect(0, 0, pw, ph));
                drawn = true;
            } catch (const std::exception &) {
                // Any std::exception from the filtered path falls back to the plain stretch
                // drawing below.
                drawn = false; // falls back to the plain stretch drawing below
            }
        }
        if (!drawn)
            canvas.StretchDraw(picture, *graphic);
        if (frame_->Enabled())
            frame_->Paint(&canvas, dest);
    }
}

TRect TVrkFXImage::DestRect(const TRect &cell, int index)
{
    // An out-of-range index or an empty slot gives an empty rectangle.
    if (index < 0 || index >= pictureList_->Count())
        return {};
    const TGraphic *graphic = pictureList_->Pictures(index)->Graphic();
    if (graphic == nullptr)
        return {};
    const QSize size = PictureSize(cell.Width(), cell.Height(), graphic->Width(), graphic->Height());
    const long long w = size.width(), h = size.height();
    const long long cw = cell.Width(), ch = cell.Height();
    // The free space is negative when the picture is larger than its cell, and then the positions
    // move the picture left or up past the cell edge.
    const long long fx = cw - w, fy = ch - h;
    TVrkFXImagePosition position = position_;
    // Each call draws again, so with a random position every render of every cell moves the
    // picture.
    if (position == fxRandomCorner) {
        // Any of the four corners or the centre, each as likely.
        boost::random::uniform_int_distribution<int> pick(fxTopLeft, fxCentered);
        position = static_cast<TVrkFXImagePosition>(pick(impl_->Random));
    }
    long long x = cell.Left, y = cell.Top;
    switch (position) {
    case fxTopLeft:
        break;
    case fxTopRight:
        x += fx;
        break;
    case fxBottomLeft:
        y += fy;
        break;
    case fxBottomRight:
        x += fx;
        y += fy;
        break;
    case fxCentered:
        // An arithmetic shift rounds an odd negative space towards minus infinity (-5 gives -3).
        x += fx >> 1;
        y += fy >> 1;
        break;
    case fxRandomPixel:
        // Only an axis with room gets a random offset; an axis where the picture fills or exceeds
        // the cell stays at the cell's left or top.
        if (w < cw)
            x += boost::random::uniform_int_distribution<long long>(0, fx)(impl_->Random);
        if (h < ch)
            y += boost::random::uniform_int_distribution<long long>(0, fy)(impl_->Random);
        break;
    case fxRandomCorner:
        break;
    }
    return Rect(static_cast<int>(x), static_cast<int>(y), static_cast<int>(x + w), static_cast<int>(y + h));
}

QSize TVrkFXImage::PictureSize(int cellWidth, int cellHeight, int width, int height) const
{
    return PictureSize(stretch_, stretchPercent_, keepAspect_, cellWidth, cellHeight, width, height);
}

// fxNone keeps the picture's own size; the other modes aim at StretchPercent of the cell.
QSize TVrkFXImage::PictureSize(TVrkFXImageStretch stretch, int stretchPercent, bool keepAspect, int cellWidth,
                               int cellHeight, int width, int height)
{
    long long w = width, h = height;
    const long long cw = cellWidth, ch = cellHeight;
    if (stretch != fxNone) {
        long long tw = stretchPercent * cw / 100, th = stretchPercent * ch / 100;
        // Keeping the aspect shrinks whichever target side would distort: for a 200 x 100 cell at
        // 100 percent and a 400 x 100 picture, 100 * 400 > 100 * 200, so the height becomes 200 *
        // 100 / 400 = 50, giving 200 x 50.
        if (keepAspect) {
            // A zero picture width or target width gives a zero target height and avoids a
            // division by zero.
            if (w == 0 || tw == 0)
                th = 0;
            else if (th * w > h * tw)
                th = tw * h / w;
            else
                tw = h == 0 ? 0 : th * w / h;
        }
        // ShrinkOnly applies the target when the picture is larger in either dimension,
        // StretchOnly when it is smaller in either, and ShrinkStretch always.
        const bool larger = w > tw || h > th, smaller = w < tw || h < th;
        if ((stretch == fxShrinkOnly && larger) || (stretch == fxStretchOnly && smaller)
            || stretch == fxShrinkStretch) {
            w = tw;
            h = th;
        }
    }
    return {static_cast<int>(w), static_cast<int>(h)};
}

void TVrkFXImage::FillBackground(TBitmap *bitmap)
{
    if (bitmap == nullptr)
        return;
    // The gradient covers the whole bitmap, whatever was drawn there before.
    gradient_->Paint(&bitmap->Canvas(), Rect(0, 0, bitmap->Width(), bitmap->Height()));
}

void TVrkFXImage::InitBitmap(TBitmap *bitmap)
{
    bitmap->SetPixelFormat(impl_->WorkBitmap.PixelFormat());
    bitmap->IgnorePalette = true;
    bitmap->SetSize(renderWidth_, renderHeight_);
}

// Copies one area of the new picture onto the same area of the work bitmap, the step by which
// effects reveal the new picture.
void TVrkFXImage::DupCurrToWork(const TRect &rect)
{
    impl_->WorkBitmap.Canvas().CopyRect(rect, impl_->CurrBitmap, rect);
}

bool TVrkFXImage::PictureLoaded() const
{
    // Loaded means that at least one slot holds a graphic with a positive width and height.
    for (int i = 0; i < pictureList_->Count(); ++i) {
        const TGraphic *graphic = pictureList_->Pictures(i)->Graphic();
        if (graphic != nullptr && graphic->Width() > 0 && graphic->Height() > 0)
            return true;
    }
    return false;
}

void TVrkFXImage::DoTransition()
{
    // The in-progress flag covers the whole effect, so any resize waits until it ends.
    FlagGuard inProgress(transInProgress_);
    DoTransitionStart();
    try {
        repaint(); // the old picture is on screen before the first frame
        transStartTime_ = lastFrameTime_ = TimeGetTime();
        RunEffect();
        // Unless cancelled, the full new picture is copied in at the end, so the result does not
        // depend on the effect's last frame; a cancelled effect leaves the work bitmap as it
        // stopped.
        if (!cancel_) {
            TCanvas &work = impl_->WorkBitmap.Canvas();
            const TCopyMode mode = work.CopyMode;
            work.CopyMode = SRCCOPY;
            work.Draw(0, 0, impl_->CurrBitmap);
            work.CopyMode = mode;
            repaint();
        }
    } catch (...) {
        // The stop event fires before the exception is passed on, so every start event is paired
        // with a stop event.
        DoTransitionStop();
        throw;
    }
    DoTransitionStop();
}

void TVrkFXImage::RunEffect()
{
    // Negative stored sizes count as zero, so the distances handed to the routines are never
    // negative.
    const int W = std::max(0, width_), H = std::max(0, height_);
    switch (transEffect_) {
    case fxtDissolve:
        TransBitmask("BRUSH");
        break;
    case fxtHStripe:
        TransBitmask("HSTRIPE");
        break;
    case fxtVStripe:
        TransBitmask("VSTRIPE");
        break;
    case fxtCrossHatch:
        TransBitmask("CROSS");
        break;
    case fxtMesh:
        TransBitmask("MESH");
        break;
    case fxtHoles:
        TransBitmask("HOLES");
        break;
    case fxtPixelate:
        TransPixelate();
        break;
    case fxtWipeLeft:
    case fxtWipeRight:
    case fxtSlideFromLeft:
    case fxtSlideFromRight:
    case fxtSlideToLeft:
    case fxtSlideToRight:
    case fxtPushToLeft:
    case fxtPushToRight:
        TransEdge(W);
        break;
    case fxtWipeTop:
    case fxtWipeBottom:
    case fxtSlideFromTop:
    case fxtSlideFromBottom:
    case fxtSlideToTop:
    case fxtSlideToBottom:
    case fxtPushToTop:
    case fxtPushToBottom:
        TransEdge(H);
        break;
    case fxtPeelFromLeft:
    case fxtPeelFromRight:
    case fxtScrapeOffLeft:
    case fxtScrapeOffRight:
        TransPeel(W);
        break;
    case fxtPeelFromTop:
    case fxtPeelFromBottom:
    case fxtScrapeOffTop:
    case fxtScrapeOffBottom:
        TransPeel(H);
        break;
    case fxtWipeOutSides:
    case fxtWipeInSides:
    case fxtDoorsOpenHorz:
    case fxtDoorsCloseHorz:
    case fxtSlideOutHorz:
    case fxtSlideInHorz:
    case fxtPushOutHorz:
    case fxtPushInHorz:
        TransSplit(W / 2);
        break;
    case fxtWipeOutTop:
    case fxtWipeInTop:
    case fxtDoorsOpenVert:
    case fxtDoorsCloseVert:
    case fxtSlideOutVert:
    case fxtSlideInVert:
    case fxtPushOutVert:
    case fxtPushInVert:
        TransSplit(H / 2);
        break;
    case fxtCornerWipeIn:
    case fxtCornerWipeOut:
    case fxtCornerSlideOut:
    case fxtImplodeShrink:
    case fxtImplodeWipe:
        TransAllCorners(true);
        break;
    case fxtCornerSlideIn:
    case fxtCornerFromCtr:
    case fxtCornerToCtr:
    case fxtExplodeStretch:
    case fxtExplodeWipe:
        TransAllCorners(false);
        break;
    case fxtBlindsLeft:
    case fxtBlindsRight:
    case fxtCloseBlindsLeft:
    case fxtCloseBlindsRight:
    case fxtOpenBlindsLeft:
    case fxtOpenBlindsRight:
    case fxtPushBlindsLeft:
    case fxtPushBlindsRight:
        // The band size is a twelfth of the width plus one, so it stays at least 1 even for a zero
        // width; a width of 100 gives bands of 9.
        TransBlinds(W / 12 + 1);
        break;
    case fxtBlindsUp:
    case fxtBlindsDown:
    case fxtCloseBlindsTop:
    case fxtCloseBlindsBottom:
    case fxtOpenBlindsTop:
    case fxtOpenBlindsBottom:
    case fxtPushBlindsTop:
    case fxtPushBlindsBottom:
        TransBlinds(H / 12 + 1);
        break;
    case fxtGateWipeHorz:
    case fxtGateSlideHorz:
    case fxtGateSlideOutHorz:
    case fxtGatePushHorz:
        TransGate(H / 12 + 1, W);
        break;
    case fxtGateWipeVert:
    case fxtGateSlideVert:
    case fxtGateSlideOutVert:
    case fxtGatePushVert:
        TransGate(W / 12 + 1, H);
        break;
    case fxtCheckLeft:
    case fxtCheckRight:
        TransCheckerboard(W / 8 + 1, H / 8 + 1, W / 8 + 1);
        break;
    case fxtCheckUp:
    case fxtCheckDown:
        TransCheckerboard(W / 8 + 1, H / 8 + 1, H / 8 + 1);
        break;
    case fxtHorzInterlace:
        TransInterlace(W, H);
        break;
    case fxtVertInterlace:
        TransInterlace(H, W);
        break;
    case fxtWipeFromTL:
    case fxtWipeFromTR:
    case fxtWipeFromBL:
    case fxtWipeFromBR:
    case fxtWipeToTL:
    case fxtWipeToTR:
    case fxtWipeToBL:
    case fxtWipeToBR:
    case fxtSlideFromTL:
    case fxtSlideFromTR:
    case fxtSlideFromBL:
    case fxtSlideFromBR:
    case fxtSlideToTL:
    case fxtSlideToTR:
    case fxtSlideToBL:
    case fxtSlideToBR:
    case fxtExpStretchTL:
    case fxtExpStretchTR:
    case fxtExpStretchBL:
    case fxtExpStretchBR:
        TransCorners(false);
        break;
    case fxtImpShrinkTL:
    case fxtImpShrinkTR:
    case fxtImpShrinkBL:
    case fxtImpShrinkBR:
        TransCorners(true);
        break;
    case fxtImplodeCircle:
    case fxtImplodeDiamond:
    case fxtImplodeStar:
    case fxtExplodeCircle:
    case fxtExplodeDiamond:
    case fxtExplodeStar:
    case fxtJawsClose:
    case fxtJawsOpen:
        TransMask();
        break;
    case fxtRadar:
    case fxtRadarRev:
    case fxtPinwheel:
    case fxtPinwheelRev:
        TransRadar();
        break;
    case fxtPuzzle:
        TransPuzzle();
        break;
    case fxtRollOnLeft:
    case fxtRollOnRight:
    case fxtScrapeOnLeft:
    case fxtScrapeOnRight:
        TransRoll(W);
        break;
    case fxtRollOnTop:
    case fxtRollOnBottom:
    case fxtScrapeOnTop:
    case fxtScrapeOnBottom:
        TransRoll(H);
        break;
    case fxtRotateFromLeft:
    case fxtRotateFromRight:
    case fxtRotateToLeft:
    case fxtRotateToRight:
    case fxtRotateInHorz:
    case fxtRotateOutHorz:
    case fxtUnfoldLeft:
    case fxtUnfoldRight:
    case fxtFoldLeft:
    case fxtFoldRight:
    case fxtUnfoldHorz:
    case fxtFoldHorz:
        TransRotate(W);
        break;
    case fxtRotateFromTop:
    case fxtRotateFromBottom:
    case fxtRotateToTop:
    case fxtRotateToBottom:
    case fxtRotateInVert:
    case fxtRotateOutVert:
    case fxtUnfoldTop:
    case fxtUnfoldBottom:
    case fxtFoldTop:
    case fxtFoldBottom:
    case fxtUnfoldVert:
    case fxtFoldVert:
        TransRotate(H);
        break;
    case fxtRotSidesInHorz:
    case fxtRotSidesOutHorz:
        TransRotateSides(W);
        break;
    case fxtRotSidesInVert:
    case fxtRotSidesOutVert:
        TransRotateSides(H);
        break;
    case fxtWipeOppHorz:
    case fxtSlideInOppHorz:
    case fxtSlideOutOppHorz:
    case fxtPushOppHorz:
        TransSplitOpposites(H / 2, W);
        break;
    case fxtWipeOppVert:
    case fxtSlideInOppVert:
    case fxtSlideOutOppVert:
    case fxtPushOppVert:
        TransSplitOpposites(W / 2, H);
        break;
    case fxtSlatsCloseLeft:
    case fxtSlatsCloseRight:
    case fxtSlatsOpenLeft:
    case fxtSlatsOpenRight:
    case fxtSlatsWipeLeft:
    case fxtSlatsWipeRight:
    case fxtSlatsPushLeft:
    case fxtSlatsPushRight:
        TransBars(W, H);
        break;
    case fxtSlatsCloseTop:
    case fxtSlatsCloseBottom:
    case fxtSlatsOpenTop:
    case fxtSlatsOpenBottom:
    case fxtSlatsWipeTop:
    case fxtSlatsWipeBottom:
    case fxtSlatsPushTop:
    case fxtSlatsPushBottom:
        TransBars(H, W);
        break;
    case fxtStepWipeLeft:
    case fxtStepWipeRight:
    case fxtInvStepWipeLeft:
    case fxtInvStepWipeRight:
    case fxtHorzStepsClose:
    case fxtInvHorzStepsClose:
        TransSteps(W, H);
        break;
    case fxtStepWipeTop:
    case fxtStepWipeBottom:
    case fxtInvStepWipeTop:
    case fxtInvStepWipeBottom:
    case fxtVertStepsClose:
    case fxtInvVertStepsClose:
        TransSteps(H, W);
        break;
    case fxtSnakeLeft:
    case fxtSnakeRight:
    case fxtSnakeTop:
    case fxtSnakeBottom:
        TransSnake();
        break;
    case fxtHorzRandomLines:
        TransLines(H);
        break;
    case fxtVertRandomLines:
        TransLines(W);
        break;
    default:
        break; // fxtNone and every value above fxtJawsOpen
    }
}

void TVrkFXImage::Flip()
{
    // Each frame is painted at once; pumping events is optional, and the 1 ms sleep gives up the
    // processor between frames.
    repaint();
    if (processMessages_)
        QCoreApplication::processEvents();
    ::Sleep(1);
}

// The tick count is cut to 32 bits; PacedPosition subtracts in unsigned arithmetic, so the elapsed
// time stays right when the counter wraps.
std::uint32_t TVrkFXImage::TimeGetTime() { return static_cast<std::uint32_t>(GetTickCount()); }

void TVrkFXImage::RestartTransitionClock() { transStartTime_ = lastFrameTime_ = TimeGetTime(); }

int TVrkFXImage::PacedPosition(double rate)
{
    lastFrameTime_ = TimeGetTime();
    const std::uint32_t elapsed = lastFrameTime_ - transStartTime_;
    // The rate is in units per second: a rate of 200 with 750 ms elapsed gives position 150.
    const double position = static_cast<double>(elapsed) * rate * 0.001;
    // A position beyond any control's size ends every loop; keep it inside int.
    return position >= INT_MAX ? INT_MAX : static_cast<int>(position);
}

void TVrkFXImage::Sweep(double rate, int end, const std::function<void(int p, int delta)> &frame)
{
    // The first frame is drawn at position 0 with delta 0; after that delta is the distance since
    // the last frame, and can be 0 when frames come fast.
    int p = 0, delta = 0;
    for (;;) {
        frame(p, delta);
        Flip();
        const int next = PacedPosition(rate);
        delta = next - p;
        p = next;
        // The loop stops without drawing the frame at or past end; DoTransition's final copy
        // finishes the picture.
        if (p >= end || cancel_)
            return;
    }
}

void TVrkFXImage::KeepOldPicture()
{
    // Saves the picture now on screen into the previous bitmap, with SRCCOPY for the copy and the
    // canvas's copy mode put back afterwards.
    TCanvas &old = impl_->PrevBitmap.Canvas();
    const TCopyMode mode = old.CopyMode;
    old.CopyMode = SRCCOPY;
    old.Draw(0, 0, impl_->WorkBitmap);
    old.CopyMode = mode;
}

void TVrkFXImage::DoTransitionStart()
{
    if (OnTransitionStart)
        OnTransitionStart(this);
}

void TVrkFXImage::DoTransitionStop()
{
    if (OnTransitionStop)
        OnTransitionStop(this);
}

bool TVrkFXImage::CanResize(int newWidth, int newHeight)
{
    // During a transition the resize is refused, and resizeEvent then marks it pending.
    if (transInProgress_)
        return false;
    if (newWidth <= 0 && newHeight <= 0)
        return false;
    // The same size is accepted without redrawing anything.
    if (newWidth == width_ && newHeight == height_)
        return true;
    renderWidth_ = newWidth;
    renderHeight_ = newHeight;
    TBitmap &work = impl_->WorkBitmap;
    // Only positive dimensions reach the work bitmap: a width of 0 with a height of 50 changes
    // only the height.
    if (newWidth > 0)
        work.SetWidth(newWidth);
    if (newHeight > 0)
        work.SetHeight(newHeight);
    // The new size is rendered straight into the work bitmap, not through PictureChanged, so no
    // transition runs for a resize.
    if (PictureLoaded())
        LoadBitmap(&work);
    else
        FillBackground(&work);
    return true;
}

void TVrkFXImage::paintEvent(QPaintEvent *event)
{
    const bool drawing = drawing_;
    drawing_ = true;
    // Open updates are closed before painting, so the paint shows the current rendering.
    while (updateCount_ > 0)
        EndUpdate();
    const QRect area = event->rect();
    QPainter painter(this);
    // Only the exposed area is copied from the work bitmap; the previous drawing flag is put back
    // so that nested paints keep it.
    painter.drawImage(area.topLeft(), impl_->WorkBitmap.Image(), area);
    drawing_ = drawing;
}

void TVrkFXImage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QSize size = event->size();
    // A size that matches the stored one, as after SetBounds, needs no work.
    if (size.width() == width_ && size.height() == height_)
        return;
    if (CanResize(size.width(), size.height())) {
        width_ = size.width();
        height_ = size.height();
    } else {
        // A refused resize is picked up at the end of the next PictureChanged.
        resizePending_ = true;
    }
}
