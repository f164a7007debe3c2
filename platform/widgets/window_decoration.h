// Asks the window manager for a window frame with a title bar and nothing else.
#pragma once

class QWidget;

class WindowDecoration {
public:
    // Under X11 the window's Motif hints ask for a border and a title only, and for no function
    // but moving: no system menu, no minimise, maximise or close button. Qt's own flags cannot
    // say so (it always offers resizing, and closing when it names any function). Elsewhere, as
    // off screen, nothing happens. Call it after the window flags are final.
    static void TitleBarOnly(QWidget &window);
};
