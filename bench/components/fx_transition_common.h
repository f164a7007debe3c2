// Shared by the transition benchmarks: the effects' names, which effects have frames of their
// own, two distinct pictures and a view that runs one effect under a clock of frame steps.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include <QImage>
#include <QPainter>

#include "components/VrkFXImage.h"
#include "components/VrkFXImageImpl.h"
#include "tests/support/frame_clock.h"
#include "tests/support/manual_clock.h"

namespace fxbench {

inline const char *const kNames[] = {
    "None",
    "Dissolve",
    "HStripe",
    "VStripe",
    "CrossHatch",
    "Pixelate",
    "WipeLeft",
    "WipeRight",
    "WipeTop",
    "WipeBottom",
    "SlideFromLeft",
    "SlideFromRight",
    "SlideFromTop",
    "SlideFromBottom",
    "SlideToLeft",
    "SlideToRight",
    "SlideToTop",
    "SlideToBottom",
    "PushToLeft",
    "PushToRight",
    "PushToTop",
    "PushToBottom",
    "PeelFromLeft",
    "PeelFromRight",
    "PeelFromTop",
    "PeelFromBottom",
    "WipeOutSides",
    "WipeOutTop",
    "WipeInSides",
    "WipeInTop",
    "DoorsOpenHorz",
    "DoorsOpenVert",
    "DoorsCloseHorz",
    "DoorsCloseVert",
    "SlideOutHorz",
    "SlideOutVert",
    "SlideInHorz",
    "SlideInVert",
    "PushOutHorz",
    "PushOutVert",
    "PushInHorz",
    "PushInVert",
    "CornerWipeIn",
    "CornerWipeOut",
    "CornerSlideIn",
    "CornerSlideOut",
    "CornerFromCtr",
    "CornerToCtr",
    "BlindsLeft",
    "BlindsRight",
    "BlindsUp",
    "BlindsDown",
    "GateWipeHorz",
    "GateWipeVert",
    "GateSlideHorz",
    "GateSlideVert",
    "GateSlideOutHorz",
    "GateSlideOutVert",
    "GatePushHorz",
    "GatePushVert",
    "CheckLeft",
    "CheckRight",
    "CheckUp",
    "CheckDown",
    "HorzInterlace",
    "VertInterlace",
    "WipeFromTL",
    "WipeFromTR",
    "WipeFromBL",
    "WipeFromBR",
    "WipeToTL",
    "WipeToTR",
    "WipeToBL",
    "WipeToBR",
    "SlideFromTL",
    "SlideFromTR",
    "SlideFromBL",
    "SlideFromBR",
    "SlideToTL",
    "SlideToTR",
    "SlideToBL",
    "SlideToBR",
    "ImplodeShrink",
    "ImpShrinkTL",
    "ImpShrinkTR",
    "ImpShrinkBL",
    "ImpShrinkBR",
    "ImplodeWipe",
    "ImplodeCircle",
    "ImplodeDiamond",
    "ImplodeStar",
    "ExplodeStretch",
    "ExpStretchTL",
    "ExpStretchTR",
    "ExpStretchBL",
    "ExpStretchBR",
    "ExplodeWipe",
    "ExplodeCircle",
    "ExplodeDiamond",
    "ExplodeStar",
    "Radar",
    "RadarRev",
    "Pinwheel",
    "PinwheelRev",
    "Puzzle",
    "RollOnLeft",
    "RollOnRight",
    "RollOnTop",
    "RollOnBottom",
    "ScrapeOnLeft",
    "ScrapeOnRight",
    "ScrapeOnTop",
    "ScrapeOnBottom",
    "ScrapeOffLeft",
    "ScrapeOffRight",
    "ScrapeOffTop",
    "ScrapeOffBottom",
    "RotateFromLeft",
    "RotateFromRight",
    "RotateFromTop",
    "RotateFromBottom",
    "RotateToLeft",
    "RotateToRight",
    "RotateToTop",
    "RotateToBottom",
    "RotateInHorz",
    "RotateInVert",
    "RotateOutHorz",
    "RotateOutVert",
    "RotSidesInHorz",
    "RotSidesInVert",
    "RotSidesOutHorz",
    "RotSidesOutVert",
    "UnfoldLeft",
    "UnfoldRight",
    "UnfoldTop",
    "UnfoldBottom",
    "FoldLeft",
    "FoldRight",
    "FoldTop",
    "FoldBottom",
    "UnfoldHorz",
    "UnfoldVert",
    "FoldHorz",
    "FoldVert",
    "WipeOppHorz",
    "WipeOppVert",
    "SlideInOppHorz",
    "SlideInOppVert",
    "SlideOutOppHorz",
    "SlideOutOppVert",
    "PushOppHorz",
    "PushOppVert",
    "SlatsCloseLeft",
    "SlatsCloseRight",
    "SlatsCloseTop",
    "SlatsCloseBottom",
    "SlatsOpenLeft",
    "SlatsOpenRight",
    "SlatsOpenTop",
    "SlatsOpenBottom",
    "SlatsWipeLeft",
    "SlatsWipeRight",
    "SlatsWipeTop",
    "SlatsWipeBottom",
    "SlatsPushLeft",
    "SlatsPushRight",
    "SlatsPushTop",
    "SlatsPushBottom",
    "CloseBlindsLeft",
    "CloseBlindsRight",
    "CloseBlindsTop",
    "CloseBlindsBottom",
    "OpenBlindsLeft",
    "OpenBlindsRight",
    "OpenBlindsTop",
    "OpenBlindsBottom",
    "PushBlindsLeft",
    "PushBlindsRight",
    "PushBlindsTop",
    "PushBlindsBottom",
    "StepWipeLeft",
    "StepWipeRight",
    "StepWipeTop",
    "StepWipeBottom",
    "InvStepWipeLeft",
    "InvStepWipeRight",
    "InvStepWipeTop",
    "InvStepWipeBottom",
    "HorzStepsClose",
    "InvHorzStepsClose",
    "VertStepsClose",
    "InvVertStepsClose",
    "SnakeLeft",
    "SnakeRight",
    "SnakeTop",
    "SnakeBottom",
    "HorzRandomLines",
    "VertRandomLines",
    "Mesh",
    "Holes",
    "JawsClose",
    "JawsOpen",
};

// Every value from fxtDissolve to fxtJawsOpen composes frames of its own.
inline bool HasFrames(int value) { return value > 0 && value <= 202; }

inline std::vector<int> EffectsWithFrames()
{
    std::vector<int> values;
    for (int v = 1; v <= 202; ++v)
        if (HasFrames(v))
            values.push_back(v);
    return values;
}

// Two pictures that are easy to tell apart, each with a marked top-left corner so that mirrors
// and moves show: a blue grid and an orange disc.
inline QImage Picture(int w, int h, bool second)
{
    QImage image(w, h, QImage::Format_RGB32);
    QPainter painter(&image);
    if (!second) {
        image.fill(QColor(30, 60, 160));
        painter.setPen(QPen(QColor(120, 200, 255), 2));
        for (int x = 0; x < w; x += w / 8 + 1)
            painter.drawLine(x, 0, x, h);
        for (int y = 0; y < h; y += h / 6 + 1)
            painter.drawLine(0, y, w, y);
        painter.fillRect(0, 0, w / 4, h / 4, QColor(255, 255, 255));
    } else {
        image.fill(QColor(250, 160, 40));
        painter.setBrush(QColor(200, 30, 30));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPoint(w / 2, h / 2), w / 3, h / 3);
        painter.fillRect(0, 0, w / 4, h / 4, QColor(20, 20, 20));
        painter.fillRect(w - w / 8, h - h / 8, w / 8, h / 8, QColor(255, 255, 255));
    }
    return image;
}

// A frame clock that also notes, on the steady clock, when it was last read: the reading before
// an effect's first frame is where the effect's own timing starts.
struct ReadingClock : FrameClock {
    using FrameClock::FrameClock;
    std::uint64_t TickCount() override
    {
        lastRead = std::chrono::steady_clock::now();
        return FrameClock::TickCount();
    }
    std::chrono::steady_clock::time_point lastRead;
};

// A view of the given size showing the first picture, and a clock whose every frame lasts
// frameMs, installed while an effect runs; Run changes to the second picture through an effect.
struct Stage {
    ReadingClock clock;
    TVrkFXImage view;
    QImage first, second;
    std::uint64_t started = 0;

    Stage(int w, int h, unsigned frameMs)
        : clock({frameMs}), first(Picture(w, h, false)), second(Picture(w, h, true))
    {
        view.SetBounds(0, 0, w, h);
        view.Picture()->Bitmap().AssignImage(first);
        view.OnTransitionStart = [this](platform::TObject *) { started = clock.Now(); };
    }
    // Runs value from the first picture to the second; answers how long it lasted on the clock.
    std::uint64_t Run(int value)
    {
        const ScopedClock scoped(clock);
        view.SetTransEffect(fxtNone);
        view.Picture()->Bitmap().AssignImage(first);
        view.SetTransEffect(static_cast<TFXTransition>(value));
        view.Picture()->Bitmap().AssignImage(second);
        return clock.Now() - started;
    }
};

} // namespace fxbench
