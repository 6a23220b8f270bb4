#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <string_view>

#include "picture.h"

// What the test does to a top-level window, as a user at a desktop with no
// window manager would.

// A mapped top-level window with exactly this title.
std::optional<Window> FindViewableWindow(Display* display, std::string_view title);

// The window's place and size on the screen.
Rect ScreenGeometry(Display* display, Window window);

// The pixels of `area` of the window, or of all of it; throws when they
// cannot be read (it is not mapped).
Picture GrabArea(Display* display, Window window, Rect area);
Picture Grab(Display* display, Window window);

void GiveFocus(Display* display, Window window);
bool HasFocus(Display* display, Window window);

// Presses and releases a key through the XTest extension, as a keyboard would.
void PressKey(Display* display, KeySym key);

// True when the window has asked to be closed by WM_DELETE_WINDOW.
bool AcceptsDeleteWindow(Display* display, Window window);

// What a window manager sends when the user clicks the close box.
void RequestClose(Display* display, Window window);
