#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <string_view>

#include "measured_process.h"
#include "tests/xvfb/picture.h"

// Watching and driving a program's window from outside, on an X server.

// The status label in the client area, the same in the game and the floor;
// the client area fills the window below its menu bar.
inline constexpr Rect kStatusLabel{24, 240, 273, 25};
inline constexpr int kClientHeight = 275;
inline constexpr Rgb kLabelBackground{69, 69, 69};
inline constexpr Rgb kLabelText{255, 255, 255};

// The board's inside in the client area.
inline constexpr int kBoardInsideX = 25, kBoardInsideY = 113;

// A rectangle of the client area in window coordinates.
Rect InWindow(Display* display, Window window, Rect inClient);

struct FirstFrame {
  Window window;
  std::chrono::steady_clock::time_point shown;
};

// Polls until a window titled `title` is mapped and its status label shows
// the dark background with white text on it. Throws when the program ends
// first or `timeout` passes.
FirstFrame WaitForFirstFrame(Display* display, std::string_view title, MeasuredProcess& program,
                             std::chrono::milliseconds timeout);

// Gives the window the focus and waits until it has it.
void FocusWindow(Display* display, Window window);

// The pointer over a point of the board's inside.
void MoveOverBoard(Display* display, Window window, double x, double y);

// The left button where the pointer is, through the XTest extension; the
// pointer moves with MovePointer of the tests' X helpers.
void ClickLeft(Display* display);
