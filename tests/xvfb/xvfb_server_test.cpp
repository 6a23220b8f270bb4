// The harness's own X servers: several at once, each reached by its own
// clients. Each server is told apart by its screen's width.

// GoogleTest first: Xlib's macros (None, Bool) would break its headers.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <array>
#include <memory>

#include "x_connection.h"
#include "xvfb_server.h"

namespace {

TEST(XvfbServer, ServersRunningAtOnceAreEachReachedByTheirOwnClients) {
  constexpr std::array kWidths{640, 800};
  std::array<std::unique_ptr<XvfbServer>, kWidths.size()> servers;
  for (size_t i = 0; i < kWidths.size(); ++i) {
    servers[i] = std::make_unique<XvfbServer>(kWidths[i], 480, 24);
  }
  // Connected only once all are up: a later server that took an earlier
  // one's number over would answer here in its place.
  for (size_t i = 0; i < kWidths.size(); ++i) {
    const XConnection x(servers[i]->display());
    EXPECT_EQ(DisplayWidth(x.get(), 0), kWidths[i]) << "on " << servers[i]->display();
  }
}

}  // namespace
