// A control that shows one picture, or a grid of pictures, scaled and placed on a gradient
// background, optionally framed, and changes pictures at once or through a transition effect.
// Every change renders into an off-screen work bitmap; painting only copies from it.
// User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QWidget>

#include "components/VrkFXPicList.h"
#include "components/VrkFXTransition.h"
#include "components/VrkFrame.h"
#include "components/VrkGradientUtil.h"
#include "platform/graphics/picture.h"

struct TVrkFXImageImpl;

enum TVrkFXImagePosition : std::uint8_t {
    fxTopLeft,
    fxTopRight,
    fxBottomLeft,
    fxBottomRight,
    fxCentered,
    fxRandomCorner,
    fxRandomPixel,
};

enum TVrkFXImageStretch : std::uint8_t {
    fxNone,          // natural size
    fxShrinkOnly,    // scaled down to the box when larger
    fxStretchOnly,   // scaled up to the box when smaller
    fxShrinkStretch, // always scaled to the box
};

enum TVrkFXStretchFilter : std::uint8_t {
    filtBox,
    filtTriangle,
    filtHermite,
    filtBell,
    filtSpline,
    filtLanczos,
    filtMitchell,
    filtOriginal, // plain nearest-pixel stretch drawing
};

class TVrkFXImage : public QWidget, public platform::TObject {
public:
    explicit TVrkFXImage(QWidget *parent = nullptr);
    ~TVrkFXImage() override;
    std::string ClassName() const override { return "TVrkFXImage"; }

    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value) { SetOption(0, value); }
    // The gradient's first colour (clBtnFace when it has none).
    platform::TColor Color() const;
    void SetColor(platform::TColor color);
    bool Drawing() const { return drawing_; }
    TVrkGradient *Gradient() const { return gradient_.get(); }
    void SetGradient(const TVrkGradient *gradient) { gradient_->Assign(gradient); }
    bool KeepAspect() const { return keepAspect_; }
    void SetKeepAspect(bool value) { SetOption(1, value); }
    // Item 0's picture (an item is added when the list is empty). To show a picture, give its
    // bitmap new pixels: Picture()->Bitmap().AssignImage(image).
    platform::TPicture *Picture();
    // Copies picture into item 0's picture; an empty or absent picture clears the view.
    void SetPicture(const platform::TPicture *picture);
    TVrkFXImagePosition Position() const { return position_; }
    void SetPosition(TVrkFXImagePosition value);
    bool ProcessMessages() const { return processMessages_; }
    void SetProcessMessages(bool value) { SetOption(2, value); }
    TVrkFXImageStretch Stretch() const { return stretch_; }
    void SetStretch(TVrkFXImageStretch value);
    int StretchPercent() const { return stretchPercent_; }
    void SetStretchPercent(int value); // stored clamped to 1 ... 100
    TVrkFXStretchFilter StretchFilter() const { return stretchFilter_; }
    void SetStretchFilter(TVrkFXStretchFilter value);
    float StretchRadius() const { return stretchRadius_; }
    void SetStretchRadius(float value); // negative values are ignored
    TFXTransition TransEffect() const { return transEffect_; }
    void SetTransEffect(TFXTransition value) { transEffect_ = value; }
    bool TransInProgress() const { return transInProgress_; }
    int TransSpeed() const { return transSpeed_; }
    void SetTransSpeed(int value); // stored clamped to 1 ... 10
    TVrkFrame *Frame() const { return frame_.get(); }
    void SetFrame(const TVrkFrame *frame) { frame_->Assign(frame); }
    int FrameOverlap() const { return frameOverlap_; }
    void SetFrameOverlap(int value); // negative values are ignored
    TVrkFXPictureList *PictureList() const { return pictureList_.get(); }
    void SetPictureList(const TVrkFXPictureList *list) { pictureList_->Assign(list); }
    int PictureRows() const { return pictureRows_; }
    void SetPictureRows(int value) { SetPictureGrid(0, value); }
    int PictureCols() const { return pictureCols_; }
    void SetPictureCols(int value) { SetPictureGrid(1, value); }
    platform::TNotifyEvent OnTransitionStart; // a rendering of pictures begins
    platform::TNotifyEvent OnTransitionStop;  // it has ended

    // The size the view renders for; it follows the widget's size except while a transition
    // refuses a resize.
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Moves and sizes the view through CanResize; false when the resize was refused.
    bool SetBounds(int left, int top, int width, int height);

    // Re-render requests are dropped while brackets are open; closing the last renders once.
    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();
    // Ends a running effect at its next check.
    void Cancel() { cancel_ = true; }
    // Writes what the view shows as a 24-bit BMP file; throws std::runtime_error on failure.
    void SaveToFile(const std::string &fileName);

    // The re-render; the change handler of the gradient, the frame and the picture list.
    void PictureChanged(platform::TObject *sender);
    // Renders the background and every picture into bitmap.
    void LoadBitmap(platform::TBitmap *bitmap);
    // Where picture index goes inside cell; empty when the item has no picture.
    platform::TRect DestRect(const platform::TRect &cell, int index);
    // The size DestRect gives a picture of width x height pixels in a cell of cellWidth x
    // cellHeight: Stretch, StretchPercent and KeepAspect applied.
    QSize PictureSize(int cellWidth, int cellHeight, int width, int height) const;
    // The same for a view of the given settings; callable from any thread.
    static QSize PictureSize(TVrkFXImageStretch stretch, int stretchPercent, bool keepAspect, int cellWidth,
                             int cellHeight, int width, int height);
    void FillBackground(platform::TBitmap *bitmap);
    // Gives bitmap the work bitmap's pixel format and the view's size.
    void InitBitmap(platform::TBitmap *bitmap);
    // Copies rect of CurrBitmap to the same place in WorkBitmap.
    void DupCurrToWork(const platform::TRect &rect);
    bool PictureLoaded() const;
    // Moves the view from the old rendering to CurrBitmap through the effect TransEffect names,
    // firing the transition events. An effect that throws still clears TransInProgress and fires
    // the stop event; the exception then goes on to the caller.
    virtual void DoTransition();
    // Shows WorkBitmap on screen, lets pending events run when ProcessMessages is set, then
    // sleeps 1 ms with the replaceable clock. Every effect calls it once per frame.
    void Flip();
    void DoTransitionStart();
    void DoTransitionStop();

    // The effects' millisecond clock, in unsigned 32 bits as the pacing computes (it wraps after
    // about 49.7 days; the pacing's unsigned differences stay right across the wrap).
    static std::uint32_t TimeGetTime();
    // Reading of the clock at the start of the running effect, and after its latest frame.
    std::uint32_t TransitionStartTime() const { return transStartTime_; }
    std::uint32_t LastFrameTime() const { return lastFrameTime_; }
    // Takes the transition start time again, for effects that restart it after their setup.
    void RestartTransitionClock();
    // The pacing of the clock-driven effects: reads the clock, stores it as the last frame time
    // and answers truncate(elapsed * rate * 0.001), elapsed being (reading - start time) as an
    // unsigned 32-bit difference; rate in pixels per second.
    int PacedPosition(double rate);
    // The common frame loop: position p and delta start at 0; frame(p, delta) composes, Flip
    // shows it, PacedPosition(rate) gives the next p; ends once p >= end or on cancel. The last
    // position is never drawn: DoTransition completes the picture.
    void Sweep(double rate, int end, const std::function<void(int p, int delta)> &frame);
    // Keeps the old picture: draws WorkBitmap onto PrevBitmap at (0, 0).
    void KeepOldPicture();
    bool Cancelled() const { return cancel_; }

    // The effect routines, run by DoTransition with the arguments of its dispatch; each reads
    // TransEffect again to pick its variant. Mask effects:
    void TransBitmask(const std::string &name);
    void TransPixelate();
    void TransPuzzle();
    void TransMask();
    void TransRadar();
    // Edge, split and corner effects:
    void TransEdge(int size);
    void TransSplit(int half);
    void TransSplitOpposites(int half, int length);
    void TransAllCorners(bool copyOld);
    void TransCorners(bool copyOld);
    void TransBlinds(int slat);
    void TransGate(int band, int length);
    void TransBars(int length, int across);
    // Strip, fold and roll effects:
    void TransCheckerboard(int cellWidth, int cellHeight, int cell);
    void TransInterlace(int length, int count);
    void TransSteps(int length, int across);
    void TransSnake();
    void TransLines(int size);
    void TransPeel(int size);
    void TransRoll(int size);
    void TransRotate(int size);
    void TransRotateSides(int size);
    void SetOption(int index, bool value);
    void SetPictureGrid(int index, int value);
    bool CanResize(int newWidth, int newHeight);

    // The work bitmaps and the generator, for the transition effects.
    TVrkFXImageImpl &Impl() const { return *impl_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void RenderIfLoaded();
    // Runs the routine that TransEffect names; values without one run nothing.
    void RunEffect();

    bool autoSize_ = false;
    bool drawing_ = false;
    bool keepAspect_ = true;
    TVrkFXImagePosition position_ = fxTopLeft;
    bool processMessages_ = false;
    TVrkFXImageStretch stretch_ = fxNone;
    int stretchPercent_ = 100;
    TVrkFXStretchFilter stretchFilter_ = filtOriginal;
    float stretchRadius_ = 0.0F;
    TFXTransition transEffect_ = fxtNone;
    bool transInProgress_ = false;
    int transSpeed_ = 5;
    int frameOverlap_ = 0;
    int pictureRows_ = 1;
    int pictureCols_ = 1;

    std::unique_ptr<TVrkGradient> gradient_;
    std::unique_ptr<TVrkFrame> frame_;
    std::unique_ptr<TVrkFXPictureList> pictureList_;
    bool cancel_ = false;
    bool rendering_ = false;
    std::uint32_t transStartTime_ = 0;
    std::uint32_t lastFrameTime_ = 0;
    int updateCount_ = 0;
    std::unique_ptr<TVrkFXImageImpl> impl_;

    int width_ = 0;
    int height_ = 0;
    // The size being accepted by CanResize, which the rendering already uses.
    int renderWidth_ = 0;
    int renderHeight_ = 0;
    // A widget resize refused during a transition, applied once it has ended.
    bool resizePending_ = false;
};
