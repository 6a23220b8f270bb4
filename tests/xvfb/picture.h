#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

struct Rgb {
  std::uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const Rgb&) const = default;
};

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

// A window's pixels, row by row from the top-left corner.
struct Picture {
  int width = 0, height = 0;
  std::vector<Rgb> pixels;

  const Rgb& at(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};

// The smallest rectangle inside `area` that holds every pixel of `colour`
// there; nothing when the colour does not occur.
std::optional<Rect> BoundingBox(const Picture& picture, Rect area, Rgb colour);

// The pixels of `area`, row by row.
std::vector<Rgb> PixelsOf(const Picture& picture, Rect area);

// Dark enough to be text on the light faces of menus and bars.
bool IsDark(Rgb colour);

// Runs of indexes where `dark` holds, merged across gaps up to `gap`: the
// titles of a menu bar, the items of a menu.
std::vector<std::pair<int, int>> Runs(const std::vector<bool>& dark, int gap);
