#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "picture.h"

// What the test does to a top-level window, as a user at a desktop with no
// window manager would.

// A mapped top-level window with exactly this title, framed by a window
// manager or not.
std::optional<Window> FindViewableWindow(Display* display, std::string_view title);
// Every one of them.
std::vector<Window> ViewableWindows(Display* display, std::string_view title);
// Mapped windows that no window manager handles: open menus, and a window
// manager's own.
std::vector<Window> PopupWindows(Display* display);

// The root window's child that holds the window: a window manager's frame,
// or the window itself.
Window TopLevelAncestor(Display* display, Window window);

// The window's place and size on the screen.
Rect ScreenGeometry(Display* display, Window window);

// The pixels of `area` of the window, or of all of it; throws when they
// cannot be read (it is not mapped).
Picture GrabArea(Display* display, Window window, Rect area);
Picture Grab(Display* display, Window window);

// Whether the screen shows `area` of the window as the window paints it: a
// compositing window manager shows a new window only once it has drawn it
// (mutter fades it in), and gives no click to it before then.
bool ShownOnScreen(Display* display, Window window, Rect area);

// Whether no other window stands over `area` of the window: where one does
// (a window closing, slowly on a busy machine), the window's pixels read
// there are that window's.
bool Uncovered(Display* display, Window window, Rect area);

// Whether the pointer rests over the window (or a window inside it), with no
// other window between: where a click would reach it.
bool PointerOver(Display* display, Window window);

void GiveFocus(Display* display, Window window);
bool HasFocus(Display* display, Window window);

// Presses and releases a key through the XTest extension, as a keyboard would.
void PressKey(Display* display, KeySym key);

// Moves the pointer, and clicks the left button, through XTest, in screen
// pixels. The button is held down for `hold`, as a hand holds it, or
// released at once.
void MovePointer(Display* display, int x, int y);
void Click(Display* display, int x, int y,
           std::chrono::milliseconds hold = std::chrono::milliseconds(0));
// Presses the left button at one point, moves the pointer to another in a
// few steps, as a hand does, and lets go there.
void Drag(Display* display, int fromX, int fromY, int toX, int toY);

// True when the window has asked to be closed by WM_DELETE_WINDOW.
bool AcceptsDeleteWindow(Display* display, Window window);

// What a window manager sends when the user clicks the close box.
void RequestClose(Display* display, Window window);

// The 32-bit items of a window property (a CARDINAL list, the Motif hints),
// or of an ATOM list by their names; empty when the window has none.
std::vector<long> LongsProperty(Display* display, Window window, const char* name);
std::vector<std::string> AtomNamesProperty(Display* display, Window window, const char* name);

// What a window manager's title bar asks for: maximized, by _NET_WM_STATE.
void RequestMaximized(Display* display, Window window);
// Full screen, as `wmctrl -b add,fullscreen` or a window manager's key asks.
void RequestFullScreen(Display* display, Window window);

// Every mapped child of the root window, managed or not.
std::vector<Window> TopLevelWindows(Display* display);
