#pragma once

class QWidget;

namespace forms {

// Qt's own title bar on Wayland offers maximize and minimize on every window,
// whatever its flags say, and asks the compositor at once. A window of fixed
// size cannot take the size the compositor gives a maximized one (the
// compositor ends the connection when the window keeps its own), and a
// minimized window has no way back where the desktop has no task bar (a
// modal box would block the program for good). On Wayland this keeps such
// requests harmless: a fixed window takes the maximized size for the moment
// and asks for its own back, and a minimized window is shown again. On X11
// a window manager may make a fixed window full screen all the same (xfwm4
// and openbox when asked, kwin_x11 unoffered): it is asked back to its normal
// state, and its own size, at once. Call it before the window is first shown.
void GuardTitleBarStates(QWidget& window);

}  // namespace forms
