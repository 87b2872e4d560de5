/*
 * Builds the five-value _MOTIF_WM_HINTS request for a window from its Qt flags and writes it to
 * the native X11 window. hintsFor turns the flags and the resizable choice into the Flags,
 * Functions and Decorations values and leaves InputMode and Status at zero. apply checks for a
 * native window and the xcb platform, interns the property's atom over the application's xcb
 * connection, and replaces the property with those values in one checked request. apply returns
 * false at each step that fails, and without X11 support it is only a plain false.
 */
#include "platform/windowdecorations.h"

#include <QGuiApplication>
#include <QWindow>

#if defined(QM_HAVE_XCB) && QT_CONFIG(xcb)
#include <cstdlib>
#include <xcb/xcb.h>
#define QM_WINDOW_DECORATIONS_X11 1
#endif

namespace WindowDecorations {

Hints hintsFor(Qt::WindowFlags flags, bool resizable)
{
    // Value-initialised, so InputMode and Status stay zero; Flags marks only Functions and
    // Decorations as meant.
    Hints hints{};
    hints[Flags] = HasFunctions | HasDecorations;

    quint32 functions = FunctionMove;
    if (resizable)
        functions |= FunctionResize;
    if (flags.testFlag(Qt::WindowMinimizeButtonHint))
        functions |= FunctionMinimize;
    if (flags.testFlag(Qt::WindowMaximizeButtonHint))
        functions |= FunctionMaximize;
    if (flags.testFlag(Qt::WindowCloseButtonHint))
        functions |= FunctionClose;
    hints[Functions] = functions;

    quint32 decorations = 0;
    const bool customized = flags.testFlag(Qt::CustomizeWindowHint);
    // Without CustomizeWindowHint the window is treated as titled; with it, only WindowTitleHint
    // gives a title. For example, CustomizeWindowHint alone gives decorations 0, while the
    // functions still allow moving.
    const bool titled = !customized || flags.testFlag(Qt::WindowTitleHint);
    // The Decorations value has no close bit, so a close button is asked for only through
    // FunctionClose above.
    if (!flags.testFlag(Qt::FramelessWindowHint) && titled) {
        decorations = DecorationBorder | DecorationTitle;
        if (resizable)
            decorations |= DecorationResizeHandle;
        if (flags.testFlag(Qt::WindowSystemMenuHint))
            decorations |= DecorationMenu;
        if (flags.testFlag(Qt::WindowMinimizeButtonHint))
            decorations |= DecorationMinimize;
        if (flags.testFlag(Qt::WindowMaximizeButtonHint))
            decorations |= DecorationMaximize;
    }
    hints[Decorations] = decorations;
    return hints;
}

bool apply(QWindow *window, bool resizable)
{
    if (!window || !window->handle())
        return false;
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
#ifdef QM_WINDOW_DECORATIONS_X11
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;

    static const char name[] = "_MOTIF_WM_HINTS";
    // The 0 lets the server create the atom when it does not exist yet; sizeof minus 1 leaves out
    // the array's terminating NUL.
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, sizeof name - 1, name);
    // Waits for the server's reply; xcb allocates it with malloc, so it is released with free.
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply)
        return false;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    if (atom == XCB_ATOM_NONE)
        return false;

    const Hints hints = hintsFor(window->flags(), resizable);
    // The property's type is the atom itself, as window managers expect.
    const xcb_void_cookie_t change = xcb_change_property_checked(
        connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), atom, atom, 32,
        quint32(hints.size()), hints.data());
    // The checked request and this check make the write synchronous, so an error such as a bad
    // window id is seen here and not later on the event queue.
    xcb_generic_error_t *error = xcb_request_check(connection, change);
    if (error) {
        std::free(error);
        return false;
    }
    return true;
#else
    Q_UNUSED(resizable);
    return false;
#endif
}

} // namespace WindowDecorations
