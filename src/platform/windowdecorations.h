#pragma once

#include <QtGlobal>
#include <Qt>
#include <array>

class QWindow;

// What a top-level window asks of an X window manager for its frame: the
// functions the user may apply to it and the decorations its frame shows,
// as the five 32-bit values of the window's _MOTIF_WM_HINTS property.
//
// Qt's X11 plugin writes that property for a title bar without buttons with
// the functions part only, and window managers that read the decorations part
// then draw every button. This layer writes the whole request itself. It acts
// only on the X11 platform ("xcb"); elsewhere (offscreen included) it does
// nothing.
namespace WindowDecorations {

// The meaning of the five values, in their order.
enum Field { Flags, Functions, Decorations, InputMode, Status, FieldCount };

// Bits of the Flags value: which of the other values are meant.
enum : quint32 { HasFunctions = 1u << 0, HasDecorations = 1u << 1 };

// Bits of the Functions value.
enum : quint32 {
    FunctionAll = 1u << 0,
    FunctionResize = 1u << 1,
    FunctionMove = 1u << 2,
    FunctionMinimize = 1u << 3,
    FunctionMaximize = 1u << 4,
    FunctionClose = 1u << 5,
};

// Bits of the Decorations value.
enum : quint32 {
    DecorationAll = 1u << 0,
    DecorationBorder = 1u << 1,
    DecorationResizeHandle = 1u << 2,
    DecorationTitle = 1u << 3,
    DecorationMenu = 1u << 4,
    DecorationMinimize = 1u << 5,
    DecorationMaximize = 1u << 6,
};

using Hints = std::array<quint32, FieldCount>;

// The hints for a window with these flags: the window can always be moved;
// it can be resized, and shows resize handles, only when `resizable`; each
// title-bar button and its function only when its flag asks for it (the
// window menu likewise). A frameless window asks for no decorations.
Hints hintsFor(Qt::WindowFlags flags, bool resizable);

// Writes hintsFor(window->flags(), resizable) to the native window, when the
// platform is X11 and the native window exists. Call it after Qt has created
// or changed the native window (Qt writes its own hints then) and before the
// window is shown. Returns whether the property was written.
bool apply(QWindow *window, bool resizable);

} // namespace WindowDecorations
