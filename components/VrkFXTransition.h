// The picture view's transition effects: fxtNone (0) shows a new picture at once, the other 202
// values name an effect; a byte value above fxtJawsOpen behaves like an effect without frames.
#pragma once

#include <cstdint>

namespace platform {
class TBitmap;
struct TRect;
}  // namespace platform

enum TFXTransition : std::uint8_t {
  fxtNone, fxtDissolve, fxtHStripe, fxtVStripe, fxtCrossHatch, fxtPixelate,
  fxtWipeLeft, fxtWipeRight, fxtWipeTop, fxtWipeBottom, fxtSlideFromLeft, fxtSlideFromRight,
  fxtSlideFromTop, fxtSlideFromBottom, fxtSlideToLeft, fxtSlideToRight, fxtSlideToTop, fxtSlideToBottom,
  fxtPushToLeft, fxtPushToRight, fxtPushToTop, fxtPushToBottom, fxtPeelFromLeft, fxtPeelFromRight,
  fxtPeelFromTop, fxtPeelFromBottom, fxtWipeOutSides, fxtWipeOutTop, fxtWipeInSides, fxtWipeInTop,
  fxtDoorsOpenHorz, fxtDoorsOpenVert, fxtDoorsCloseHorz, fxtDoorsCloseVert, fxtSlideOutHorz, fxtSlideOutVert,
  fxtSlideInHorz, fxtSlideInVert, fxtPushOutHorz, fxtPushOutVert, fxtPushInHorz, fxtPushInVert,
  fxtCornerWipeIn, fxtCornerWipeOut, fxtCornerSlideIn, fxtCornerSlideOut, fxtCornerFromCtr, fxtCornerToCtr,
  fxtBlindsLeft, fxtBlindsRight, fxtBlindsUp, fxtBlindsDown, fxtGateWipeHorz, fxtGateWipeVert,
  fxtGateSlideHorz, fxtGateSlideVert, fxtGateSlideOutHorz, fxtGateSlideOutVert, fxtGatePushHorz, fxtGatePushVert,
  fxtCheckLeft, fxtCheckRight, fxtCheckUp, fxtCheckDown, fxtHorzInterlace, fxtVertInterlace,
  fxtWipeFromTL, fxtWipeFromTR, fxtWipeFromBL, fxtWipeFromBR, fxtWipeToTL, fxtWipeToTR,
  fxtWipeToBL, fxtWipeToBR, fxtSlideFromTL, fxtSlideFromTR, fxtSlideFromBL, fxtSlideFromBR,
  fxtSlideToTL, fxtSlideToTR, fxtSlideToBL, fxtSlideToBR, fxtImplodeShrink, fxtImpShrinkTL,
  fxtImpShrinkTR, fxtImpShrinkBL, fxtImpShrinkBR, fxtImplodeWipe, fxtImplodeCircle, fxtImplodeDiamond,
  fxtImplodeStar, fxtExplodeStretch, fxtExpStretchTL, fxtExpStretchTR, fxtExpStretchBL, fxtExpStretchBR,
  fxtExplodeWipe, fxtExplodeCircle, fxtExplodeDiamond, fxtExplodeStar, fxtRadar, fxtRadarRev,
  fxtPinwheel, fxtPinwheelRev, fxtPuzzle, fxtRollOnLeft, fxtRollOnRight, fxtRollOnTop,
  fxtRollOnBottom, fxtScrapeOnLeft, fxtScrapeOnRight, fxtScrapeOnTop, fxtScrapeOnBottom, fxtScrapeOffLeft,
  fxtScrapeOffRight, fxtScrapeOffTop, fxtScrapeOffBottom, fxtRotateFromLeft, fxtRotateFromRight, fxtRotateFromTop,
  fxtRotateFromBottom, fxtRotateToLeft, fxtRotateToRight, fxtRotateToTop, fxtRotateToBottom, fxtRotateInHorz,
  fxtRotateInVert, fxtRotateOutHorz, fxtRotateOutVert, fxtRotSidesInHorz, fxtRotSidesInVert, fxtRotSidesOutHorz,
  fxtRotSidesOutVert, fxtUnfoldLeft, fxtUnfoldRight, fxtUnfoldTop, fxtUnfoldBottom, fxtFoldLeft,
  fxtFoldRight, fxtFoldTop, fxtFoldBottom, fxtUnfoldHorz, fxtUnfoldVert, fxtFoldHorz,
  fxtFoldVert, fxtWipeOppHorz, fxtWipeOppVert, fxtSlideInOppHorz, fxtSlideInOppVert, fxtSlideOutOppHorz,
  fxtSlideOutOppVert, fxtPushOppHorz, fxtPushOppVert, fxtSlatsCloseLeft, fxtSlatsCloseRight, fxtSlatsCloseTop,
  fxtSlatsCloseBottom, fxtSlatsOpenLeft, fxtSlatsOpenRight, fxtSlatsOpenTop, fxtSlatsOpenBottom, fxtSlatsWipeLeft,
  fxtSlatsWipeRight, fxtSlatsWipeTop, fxtSlatsWipeBottom, fxtSlatsPushLeft, fxtSlatsPushRight, fxtSlatsPushTop,
  fxtSlatsPushBottom, fxtCloseBlindsLeft, fxtCloseBlindsRight, fxtCloseBlindsTop, fxtCloseBlindsBottom, fxtOpenBlindsLeft,
  fxtOpenBlindsRight, fxtOpenBlindsTop, fxtOpenBlindsBottom, fxtPushBlindsLeft, fxtPushBlindsRight, fxtPushBlindsTop,
  fxtPushBlindsBottom, fxtStepWipeLeft, fxtStepWipeRight, fxtStepWipeTop, fxtStepWipeBottom, fxtInvStepWipeLeft,
  fxtInvStepWipeRight, fxtInvStepWipeTop, fxtInvStepWipeBottom, fxtHorzStepsClose, fxtInvHorzStepsClose, fxtVertStepsClose,
  fxtInvVertStepsClose, fxtSnakeLeft, fxtSnakeRight, fxtSnakeTop, fxtSnakeBottom, fxtHorzRandomLines,
  fxtVertRandomLines, fxtMesh, fxtHoles, fxtJawsClose, fxtJawsOpen,
};

// The copy record of the sliding effects: each frame moves the old picture, brings in the new
// one and reveals a strip of it, as the one flag that the caller sets chooses. Owns nothing.
struct TEdgeBlitter {
  platform::TBitmap* NewBitmap = nullptr;
  platform::TBitmap* WorkBitmap = nullptr;
  platform::TBitmap* OldBitmap = nullptr;
  bool Wipe = false;
  bool SlideIn = false;
  bool SlideOut = false;
  bool Push = false;

  void SetFlags(bool wipe, bool slideIn, bool slideOut, bool push);
  void SetBitmaps(platform::TBitmap* work, platform::TBitmap* newBitmap, platform::TBitmap* oldBitmap);
  // Slide-out and push copy old's oldSource to oldDest; slide-in and push copy new's newSource
  // to newDest; wipe and slide-out reveal new's strip in place. All into the work bitmap.
  void Blit(const platform::TRect& oldDest, const platform::TRect& oldSource, const platform::TRect& newDest,
            const platform::TRect& newSource, const platform::TRect& strip) const;
};
