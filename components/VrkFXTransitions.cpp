// The picture view's edge, split, corner, strip, fold and roll effects, and the copy record of
// the sliding ones.
#include "components/VrkFXImage.h"
#include "components/VrkFXImageImpl.h"
#include "platform/graphics/canvas.h"

using namespace platform;

void TEdgeBlitter::SetFlags(bool wipe, bool slideIn, bool slideOut, bool push) {
  Wipe = wipe;
  SlideIn = slideIn;
  SlideOut = slideOut;
  Push = push;
}

void TEdgeBlitter::SetBitmaps(TBitmap* work, TBitmap* newBitmap, TBitmap* oldBitmap) {
  WorkBitmap = work;
  NewBitmap = newBitmap;
  OldBitmap = oldBitmap;
}

void TEdgeBlitter::Blit(const TRect& oldDest, const TRect& oldSource, const TRect& newDest, const TRect& newSource,
                        const TRect& strip) const {
  TCanvas& work = WorkBitmap->Canvas();
  if (SlideOut || Push) work.CopyRect(oldDest, *OldBitmap, oldSource);
  if (SlideIn || Push) work.CopyRect(newDest, *NewBitmap, newSource);
  if (Wipe || SlideOut) work.CopyRect(strip, *NewBitmap, strip);
}

void TVrkFXImage::TransEdge(int) {}
void TVrkFXImage::TransSplit(int) {}
void TVrkFXImage::TransSplitOpposites(int, int) {}
void TVrkFXImage::TransAllCorners(bool) {}
void TVrkFXImage::TransCorners(bool) {}
void TVrkFXImage::TransBlinds(int) {}
void TVrkFXImage::TransGate(int, int) {}
void TVrkFXImage::TransBars(int, int) {}
void TVrkFXImage::TransCheckerboard(int, int, int) {}
void TVrkFXImage::TransInterlace(int, int) {}
void TVrkFXImage::TransSteps(int, int) {}
void TVrkFXImage::TransSnake() {}
void TVrkFXImage::TransLines(int) {}
void TVrkFXImage::TransPeel(int) {}
void TVrkFXImage::TransRoll(int) {}
void TVrkFXImage::TransRotate(int) {}
void TVrkFXImage::TransRotateSides(int) {}
