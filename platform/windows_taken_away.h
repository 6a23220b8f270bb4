#pragma once

namespace platform {

// A top-level window that another client of the X server destroys (a
// "close window" tool, a window manager cleaning up) is closed as by its
// close box: the main window's loss ends the program instead of leaving it
// running with no window. Installed once; elsewhere than on X it does
// nothing.
void CloseWindowsTakenAway();

}  // namespace platform
