/*
 * Sets the _MOTIF_WM_HINTS property on a widget's X11 window through Qt's X11 native interface and
 * xcb. Nothing is done without an xcb connection or when the atom cannot be had. The atom is
 * looked up on every call. The five 32-bit words replace any earlier value and are flushed at
 * once, so the window manager sees them without waiting for Qt's next request.
 */
#include "platform/widgets/window_decoration.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The Motif window manager hints, as window managers read them from _MOTIF_WM_HINTS.
enum : std::uint32_t {
    // The first two values go in the flags word and say which of the following words the window
    // manager reads; equal bit values, such as kHintsDecorations and kDecorationBorder, belong to
    // different words.
    kHintsFunctions = 1u << 0,
    kHintsDecorations = 1u << 1,
    kFunctionMove = 1u << 2,
    kDecorationBorder = 1u << 1,
    kDecorationTitle = 1u << 3,
};

xcb_atom_t Atom(xcb_connection_t *connection, const char *name)
{
    // With only_if_exists 0 the server creates the atom when it does not exist yet.
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    // A failed request gives a null reply, which becomes XCB_ATOM_NONE; the reply is malloc'ed by
    // xcb, hence free.
    const xcb_atom_t atom = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

} // namespace

void WindowDecoration::TitleBarOnly(QWidget &window)
{
    // The off-screen platform answers to the X11 interface too, without a connection.
    auto *x11 = qGuiApp != nullptr && QGuiApplication::platformName() == QLatin1String("xcb")
                    ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                    : nullptr;
    // The connection is null also without a QGuiApplication or on a platform other than xcb, and
    // the call then does nothing.
    xcb_connection_t *connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr)
        return;
    const xcb_atom_t hintsAtom = Atom(connection, "_MOTIF_WM_HINTS");
    if (hintsAtom == XCB_ATOM_NONE)
        return;
    // flags, functions, decorations, input mode, status
    const std::uint32_t hints[5] = {kHintsFunctions | kHintsDecorations, kFunctionMove,
                                    kDecorationBorder | kDecorationTitle, 0, 0};
    // winId creates the native window when there is none yet; the property's type is the hints
    // atom itself, in 32-bit format with five items.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()),
                        hintsAtom, hintsAtom, 32, 5, hints);
    xcb_flush(connection);
}
