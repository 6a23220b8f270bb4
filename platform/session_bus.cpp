#include "platform/session_bus.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

namespace {

using namespace std::chrono_literals;

// A bus answers the first words of a connection in well under a
// millisecond; one that has not after this is taken for stopped.
constexpr auto kPatience = 500ms;

// Where libdbus would look for the bus: the first unix socket of the
// address (percent-escaped bytes decoded), or the session's usual socket.
// Nothing for an address this does not know (tcp, launchd): it is left to
// libdbus as it is.
struct Socket {
  std::string path;
  bool abstract = false;
};

std::string Unescaped(std::string_view value) {
  std::string bytes;
  for (std::size_t i = 0; i < value.size(); ++i) {
    unsigned char byte = 0;
    if (value[i] == '%' && i + 2 < value.size() &&
        std::from_chars(value.data() + i + 1, value.data() + i + 3, byte, 16).ptr ==
            value.data() + i + 3) {
      bytes += static_cast<char>(byte);
      i += 2;
    } else {
      bytes += value[i];
    }
  }
  return bytes;
}

std::optional<Socket> SocketOf(std::string_view address) {
  address = address.substr(0, address.find(';'));
  if (!address.starts_with("unix:")) return std::nullopt;
  address.remove_prefix(5);
  while (!address.empty()) {
    const std::string_view pair = address.substr(0, address.find(','));
    for (const std::string_view key : {"path=", "abstract="}) {
      if (pair.starts_with(key)) {
        return Socket{Unescaped(pair.substr(key.size())), key == "abstract="};
      }
    }
    address.remove_prefix(std::min(address.size(), pair.size() + 1));
  }
  return std::nullopt;
}

std::optional<Socket> SessionBusSocket() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) {
    return SocketOf(address);
  }
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0') return std::nullopt;
  const std::string usual = std::string(runtime) + "/bus";
  if (::access(usual.c_str(), F_OK) != 0) return std::nullopt;
  return Socket{usual, false};
}

// Whether the bus's daemon answers the first words of a connection (an
// authentication it may refuse: any answer will do) within the patience.
// One that is not there at all answers too, in its way: libdbus fails at
// once there.
bool Answers(const Socket& bus) {
  sockaddr_un name{};
  name.sun_family = AF_UNIX;
  const std::size_t offset = bus.abstract ? 1 : 0;
  if (bus.path.size() + offset >= sizeof name.sun_path) return true;
  std::memcpy(name.sun_path + offset, bus.path.data(), bus.path.size());
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                             bus.path.size() + (bus.abstract ? 0 : 1));
  const int connection = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (connection < 0) return true;
  bool answered = true;
  if (::connect(connection, reinterpret_cast<const sockaddr*>(&name), length) == 0) {
    std::string uid;
    for (const char digit : std::to_string(::getuid())) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(digit));
      uid += hex;
    }
    const std::string greeting = std::string(1, '\0') + "AUTH EXTERNAL " + uid + "\r\n";
    pollfd reply{connection, POLLIN, 0};
    answered = ::send(connection, greeting.data(), greeting.size(), MSG_NOSIGNAL) < 0 ||
               ::poll(&reply, 1, static_cast<int>(kPatience.count())) != 0;
  } else if (errno == EAGAIN) {
    answered = false;  // its queue of connections is full: nobody takes them
  }
  ::close(connection);
  return answered;
}

// The accessibility bus's address as its launcher leaves it on the X
// server's root window.
std::optional<std::string> AccessibilityBusOnTheDisplay() {
  if (std::getenv("DISPLAY") == nullptr) return std::nullopt;
  xcb_connection_t* x = xcb_connect(nullptr, nullptr);
  std::optional<std::string> address;
  if (xcb_connection_has_error(x) == 0) {
    constexpr std::string_view kName = "AT_SPI_BUS";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(x, xcb_intern_atom(x, 1, kName.size(), kName.data()), nullptr);
    if (atom != nullptr && atom->atom != XCB_ATOM_NONE) {
      const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
      xcb_get_property_reply_t* property = xcb_get_property_reply(
          x, xcb_get_property(x, 0, root, atom->atom, XCB_ATOM_STRING, 0, 1024), nullptr);
      if (property != nullptr && xcb_get_property_value_length(property) > 0) {
        address.emplace(static_cast<const char*>(xcb_get_property_value(property)),
                        static_cast<std::size_t>(xcb_get_property_value_length(property)));
      }
      std::free(property);
    }
    std::free(atom);
  }
  xcb_disconnect(x);
  return address;
}

// Where the accessibility bus is to be found without the session bus: the
// address its launcher leaves on the X server, then the socket it makes in
// the session's runtime folder (GLib's: the cache folder where there is
// none), named for the display.
std::vector<std::string> AccessibilityBusAddresses() {
  std::vector<std::string> addresses;
  if (std::optional<std::string> onTheDisplay = AccessibilityBusOnTheDisplay()) {
    addresses.push_back(*std::move(onTheDisplay));
  }
  std::string folder;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    folder = runtime;
  } else if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache) {
    folder = cache;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    folder = std::string(home) + "/.cache";
  }
  if (folder.empty()) return addresses;
  std::string socket = "unix:path=" + folder + "/at-spi/bus";
  if (const char* display = std::getenv("DISPLAY"); display && std::strchr(display, ':')) {
    const std::string_view number = std::strrchr(display, ':') + 1;
    socket += '_';
    socket.append(number.substr(0, number.find('.')));
  }
  addresses.push_back(socket);
  return addresses;
}

}  // namespace

void AvoidASessionBusThatDoesNotAnswer() {
  const std::optional<Socket> bus = SessionBusSocket();
  if (!bus || Answers(*bus)) return;
  // An address libdbus knows it cannot use: it gives up at once.
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  if (std::getenv("AT_SPI_BUS_ADDRESS") != nullptr) return;
  for (const std::string& address : AccessibilityBusAddresses()) {
    const std::optional<Socket> socket = SocketOf(address);
    if (socket && ::access(socket->path.c_str(), F_OK) == 0 && Answers(*socket)) {
      ::setenv("AT_SPI_BUS_ADDRESS", address.c_str(), 1);
      return;
    }
  }
}

}  // namespace platform
