/*
 * Finds windows on an X display by title, reads their place, pixels, stacking and properties, and
 * drives them with synthetic input and client messages. Searches walk the window tree down from
 * the root, while the pixel checks turn window coordinates into root coordinates before they
 * compare or grab. No state is kept between calls beyond what the server holds. Failed requests
 * show up as zero or null results, which needs an error handler that returns, as the one
 * XConnection installs does; Xlib's default one would end the process first.
 */
#include "x_window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Lets unique_ptr release what Xlib allocated, on early returns too. A null pointer never reaches
// the deleter.
struct XFreeDeleter {
  void operator()(void* data) const { XFree(data); }
};
// XDestroyImage frees the pixel data along with the structure, which XFree alone would not.
struct XImageDeleter {
  void operator()(XImage* image) const { XDestroyImage(image); }
};

// Reads at most 1024 units of 32 bits, so a text beyond 4096 bytes is cut there. A property that
// is not set still counts as Success, but leaves no data.
std::optional<std::string> TextProperty(Display* display, Window window, const char* name) {
  const Atom property = XInternAtom(display, name, False);
  Atom type;
  int format;
  unsigned long length, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, property, 0, 1024, False, AnyPropertyType, &type, &format,
                         &length, &after, &data) != Success) {
    return std::nullopt;
  }
  std::unique_ptr<unsigned char, XFreeDeleter> owned(data);
  // Only format 8 holds bytes; for the other formats `length` would count wider items and the cast
  // below would misread them.
  if (!data || format != 8) return std::nullopt;
  return std::string(reinterpret_cast<char*>(data), length);
}

// Qt writes the title to both properties; either one is enough.
bool HasTitle(Display* display, Window window, std::string_view title) {
  // An absent property is an empty optional, which equals no title, not even an empty one.
  return TextProperty(display, window, "_NET_WM_NAME") == title ||
         TextProperty(display, window, "WM_NAME") == title;
}

// IsViewable asks more than being mapped: the ancestors must be mapped too. A window that has
// vanished counts as not on screen.
bool IsOnScreen(Display* display, Window window) {
  XWindowAttributes attributes;
  return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// One 8-bit channel of a true-colour pixel.
std::uint8_t Channel(unsigned long pixel, unsigned long mask) {
  // With mask 0xff00, pixel 0x123456 gives 0x3400, shifted by the mask's 8 trailing zeros to 0x34.
  // The mask must have 8 adjacent bits, or the cast would drop some.
  return static_cast<std::uint8_t>((pixel & mask) >> std::countr_zero(mask));
}

}  // namespace

namespace {

// The children come in stacking order, bottom first, which Uncovered relies on. A window without
// children and one that has vanished both give an empty list.
std::vector<Window> ChildrenOf(Display* display, Window window) {
  Window root, parent, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return {};
  std::unique_ptr<Window, XFreeDeleter> owned(children);
  return {children, children + count};
}

// A window manager puts each top-level window into a frame of its own, so
// the windows are looked for a few levels down as well. A frame may carry
// its window's title (mutter's frames are drawn by a client of their own,
// which names each frame as the window it holds): the window is the one
// inside.
void CollectViewable(Display* display, Window parent, std::string_view title, int depth,
                     std::vector<Window>& found) {
  for (const Window child : ChildrenOf(display, parent)) {
    // Skipping the whole subtree loses nothing, since no window below an unviewable one can be
    // viewable.
    if (!IsOnScreen(display, child)) continue;
    // The count before the descent tells whether a match lay inside. For a frame and its client
    // both titled "A", the client raises the count from 0 to 1, so the frame is passed over.
    const size_t inside = found.size();
    if (depth > 1) CollectViewable(display, child, title, depth - 1, found);
    if (found.size() == inside && HasTitle(display, child, title)) found.push_back(child);
  }
}

}  // namespace

std::vector<Window> ViewableWindows(Display* display, std::string_view title) {
  std::vector<Window> found;
  // Depth 3 covers the root's children, their children and one level more.
  CollectViewable(display, DefaultRootWindow(display), title, 3, found);
  return found;
}

// With several matches this takes the first in tree order, the one lowest in the stack, not the
// topmost.
std::optional<Window> FindViewableWindow(Display* display, std::string_view title) {
  const std::vector<Window> found = ViewableWindows(display, title);
  if (found.empty()) return std::nullopt;
  return found.front();
}

// Climbs until the parent is the root, so under a window manager that adds frames the result is
// the frame. If a query fails on the way, the last window reached is returned.
Window TopLevelAncestor(Display* display, Window window) {
  for (;;) {
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return window;
    if (children) XFree(children);
    if (parent == root) return window;
    window = parent;
  }
}

// Position comes from translating the window's origin to the root, because attributes.x and y are
// relative to the parent, which may be a frame. Width and height leave out the border.
Rect ScreenGeometry(Display* display, Window window) {
  XWindowAttributes attributes;
  int x, y;
  Window child;
  if (!XGetWindowAttributes(display, window, &attributes) ||
      !XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child)) {
    throw std::runtime_error("the window's geometry cannot be read");
  }
  return {x, y, attributes.width, attributes.height};
}

// `area` is in the window's own coordinates, and the pixels are stored row by row from the top.
// XGetImage fails when the window is not viewable or the area reaches off the screen.
Picture GrabArea(Display* display, Window window, Rect area) {
  std::unique_ptr<XImage, XImageDeleter> image(
      XGetImage(display, window, area.x, area.y, static_cast<unsigned>(area.width),
                static_cast<unsigned>(area.height), AllPlanes, ZPixmap));
  if (!image) throw std::runtime_error("the window's pixels cannot be read");
  for (const unsigned long mask : {image->red_mask, image->green_mask, image->blue_mask}) {
    // Channel returns 8 bits; a 16-bit screen with 5 or 6 bits per channel would otherwise yield
    // values on another scale.
    if (std::popcount(mask) != 8) throw std::runtime_error("the screen is not 8 bits per channel");
  }
  Picture picture{area.width, area.height, {}};
  picture.pixels.reserve(static_cast<size_t>(area.width * area.height));
  // Pixels of 32 bits in this machine's byte order, as on Xvfb, are read in
  // place: XGetPixel for each would take longer than the grab.
  const bool direct =
      image->bits_per_pixel == 32 &&
      (image->byte_order == LSBFirst) == (std::endian::native == std::endian::little);
  for (int y = 0; y < area.height; ++y) {
    // Rows may be padded, so each one starts at a multiple of bytes_per_line, not of the width.
    const char* row = image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line;
    for (int x = 0; x < area.width; ++x) {
      std::uint32_t word = 0;
      if (direct) std::memcpy(&word, row + static_cast<std::ptrdiff_t>(x) * 4, sizeof word);
      const unsigned long pixel = direct ? word : XGetPixel(image.get(), x, y);
      picture.pixels.push_back({Channel(pixel, image->red_mask), Channel(pixel, image->green_mask),
                                Channel(pixel, image->blue_mask)});
    }
  }
  return picture;
}

Picture Grab(Display* display, Window window) {
  const Rect geometry = ScreenGeometry(display, window);
  return GrabArea(display, window, {0, 0, geometry.width, geometry.height});
}

// Compares the window's own pixels with the root's at the same place. The two can differ when a
// compositor has not drawn the window yet or when another window covers it.
bool ShownOnScreen(Display* display, Window window, Rect area) {
  // A compositor may round a colour by a level or two as it draws.
  constexpr int kTolerance = 4;
  try {
    const Rect at = ScreenGeometry(display, window);
    const Picture own = GrabArea(display, window, area);
    const Picture shown = GrabArea(display, DefaultRootWindow(display),
                                   {at.x + area.x, at.y + area.y, area.width, area.height});
    // Both grabs have the size of `area`, so one end iterator is enough. A channel of 100 matches
    // 104 but not 105.
    return std::equal(own.pixels.begin(), own.pixels.end(), shown.pixels.begin(), [](Rgb a, Rgb b) {
      return std::abs(a.red - b.red) <= kTolerance && std::abs(a.green - b.green) <= kTolerance &&
             std::abs(a.blue - b.blue) <= kTolerance;
    });
  } catch (const std::runtime_error&) {
    return false;  // not mapped, or partly off the screen
  }
}

// Judges by stacking and geometry alone, without reading pixels. Unlike ShownOnScreen, it throws
// when the window's geometry cannot be read.
bool Uncovered(Display* display, Window window, Rect area) {
  const Rect at = ScreenGeometry(display, window);
  const int left = at.x + area.x, top = at.y + area.y;
  const Window own = TopLevelAncestor(display, window);
  // The root's children come bottom first.
  const std::vector<Window> stack = ChildrenOf(display, DefaultRootWindow(display));
  // Only the root's children are stacked against each other here, so the window is represented by
  // its top-level ancestor.
  const auto above = std::find(stack.begin(), stack.end(), own);
  if (above == stack.end()) return false;
  return std::none_of(above + 1, stack.end(), [&](Window other) {
    XWindowAttributes a;
    // Windows that are gone, unviewable or input-only hide no pixels.
    if (!XGetWindowAttributes(display, other, &a) || a.map_state != IsViewable ||
        a.c_class == InputOnly)
      return false;
    // Edges that merely touch do not overlap: an area from 100, 50 wide, is clear of a window at
    // 150. The position is the border's outer corner, hence two borders added to the size.
    return a.x < left + area.width && left < a.x + a.width + 2 * a.border_width &&
           a.y < top + area.height && top < a.y + a.height + 2 * a.border_width;
  });
}

// Follows the pointer from the root into the child that contains it, level by level. It is also
// true when the pointer is over a descendant of `window`, as the path passes through it.
bool PointerOver(Display* display, Window window) {
  Window under = DefaultRootWindow(display);
  for (;;) {
    Window root, child;
    int rootX, rootY, x, y;
    unsigned int buttons;
    if (!XQueryPointer(display, under, &root, &child, &rootX, &rootY, &x, &y, &buttons))
      return false;
    if (child == 0) return false;
    if (child == window) return true;
    under = child;
  }
}

// The server refuses focus to a window that is not viewable, and that error is not reported here;
// HasFocus shows the outcome.
void GiveFocus(Display* display, Window window) {
  XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
  XSync(display, False);
}

// Needs an exact match: focus on a child of `window` does not count.
bool HasFocus(Display* display, Window window) {
  Window focus;
  int revert;
  XGetInputFocus(display, &focus, &revert);
  return focus == window;
}

void PressKey(Display* display, KeySym key) {
  int event, error, major, minor;
  if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
    throw std::runtime_error("the X server has no XTest extension");
  }
  const KeyCode code = XKeysymToKeycode(display, key);
  if (code == 0) throw std::runtime_error(std::string("no key produces ") + XKeysymToString(key));
  // The key goes wherever the focus is, with no modifier pressed along with it.
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  XSync(display, False);
}

// A window without the protocols property gives false, like one that does not list this protocol.
bool AcceptsDeleteWindow(Display* display, Window window) {
  const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  Atom* protocols = nullptr;
  int count = 0;
  if (!XGetWMProtocols(display, window, &protocols, &count)) return false;
  std::unique_ptr<Atom, XFreeDeleter> owned(protocols);
  for (int i = 0; i < count; ++i) {
    if (protocols[i] == deleteWindow) return true;
  }
  return false;
}

// With an empty event mask the server delivers the event to the client that created the window, so
// the window manager is not involved. The client decides whether to close.
void RequestClose(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
}

// Coordinates are the root's; -1 stands for the screen the pointer is on.
void MovePointer(Display* display, int x, int y) {
  XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
  XSync(display, False);
}

void Click(Display* display, int x, int y, std::chrono::milliseconds hold) {
  MovePointer(display, x, y);
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  if (hold.count() > 0) {
    // Sends the press out before the wait; left in Xlib's buffer, it would reach the server
    // together with the release.
    XSync(display, False);
    std::this_thread::sleep_for(hold);
  }
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XSync(display, False);
}

// Moves in ten steps 30 ms apart with the button held, so the client sees a gradual motion and not
// one jump.
void Drag(Display* display, int fromX, int fromY, int toX, int toY) {
  constexpr int kSteps = 10;
  MovePointer(display, fromX, fromY);
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XSync(display, False);
  for (int step = 1; step <= kSteps; ++step) {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // Multiplying before dividing keeps the last step exact: from 0 to 25 the steps give 2, 5, 7
    // and so on, ending on 25.
    MovePointer(display, fromX + (toX - fromX) * step / kSteps,
                fromY + (toY - fromY) * step / kSteps);
  }
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XSync(display, False);
}

// Override-redirect windows are left alone by window managers, so they stay direct children of the
// root and need no deeper search.
std::vector<Window> PopupWindows(Display* display) {
  std::vector<Window> popups;
  for (const Window top : ChildrenOf(display, DefaultRootWindow(display))) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, top, &attributes) && attributes.map_state == IsViewable &&
        attributes.override_redirect)
      popups.push_back(top);
  }
  return popups;
}

std::vector<long> LongsProperty(Display* display, Window window, const char* name) {
  Atom type;
  int format;
  unsigned long length, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False,
                         AnyPropertyType, &type, &format, &length, &after, &data) != Success) {
    return {};
  }
  std::unique_ptr<unsigned char, XFreeDeleter> owned(data);
  if (!data || format != 32) return {};
  // Xlib hands 32-bit items over as longs.
  const auto* items = reinterpret_cast<const long*>(data);
  // `length` counts items, not bytes, so it fits pointer arithmetic on longs whatever their size.
  return {items, items + length};
}

std::vector<std::string> AtomNamesProperty(Display* display, Window window, const char* name) {
  std::vector<std::string> names;
  for (const long atom : LongsProperty(display, window, name)) {
    std::unique_ptr<char, XFreeDeleter> text(XGetAtomName(display, static_cast<Atom>(atom)));
    // An atom the server does not know has no name and is left out, so the result may be shorter
    // than the property.
    if (text) names.emplace_back(text.get());
  }
  return names;
}

namespace {

// Asks the window manager, through the root window, to add one or two states in a single message.
// It only flushes: the change comes later, if at all, so callers must wait for it.
void RequestStates(Display* display, Window window, const char* first, const char* second) {
  constexpr long kAdd = 1;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = kAdd;
  event.xclient.data.l[1] = static_cast<long>(XInternAtom(display, first, False));
  event.xclient.data.l[2] = second ? static_cast<long>(XInternAtom(display, second, False)) : 0;
  event.xclient.data.l[3] = 1;  // from an application
  // These masks select the client that redirects the root's children, which is the window manager.
  XSendEvent(display, DefaultRootWindow(display), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(display);
}

}  // namespace

void RequestMaximized(Display* display, Window window) {
  // Both directions travel in one message, so the manager can apply them as one change.
  RequestStates(display, window, "_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_WM_STATE_MAXIMIZED_VERT");
}

void RequestFullScreen(Display* display, Window window) {
  RequestStates(display, window, "_NET_WM_STATE_FULLSCREEN", nullptr);
}

// Under a window manager that adds frames these are the frames, not the clients inside; viewable
// popups are included.
std::vector<Window> TopLevelWindows(Display* display) {
  std::vector<Window> windows;
  for (const Window top : ChildrenOf(display, DefaultRootWindow(display))) {
    if (IsOnScreen(display, top)) windows.push_back(top);
  }
  return windows;
}
