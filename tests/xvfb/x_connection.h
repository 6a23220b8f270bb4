#pragma once

#include <X11/Xlib.h>

#include <string>

// A connection to an X server, closed when the scope ends.
class XConnection {
 public:
  explicit XConnection(const std::string& display);
  ~XConnection();
  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;

  Display* get() const { return display_; }

 private:
  Display* display_;
};
