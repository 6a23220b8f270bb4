#include "x_connection.h"

#include <stdexcept>

namespace {

// Xlib's default handler ends the process on any protocol error, which would
// also skip the clean-up. A window may vanish between two requests; every
// request whose failure matters here is checked by its result instead.
int IgnoreProtocolError(Display*, XErrorEvent*) { return 0; }

}  // namespace

XConnection::XConnection(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
  if (!display_) throw std::runtime_error("cannot connect to the X server " + display);
  XSetErrorHandler(IgnoreProtocolError);
}

XConnection::~XConnection() { XCloseDisplay(display_); }
