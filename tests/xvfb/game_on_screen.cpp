/*
 * Turns screenshot pixels into places a test can click. The client rectangle derived from the
 * status label anchors the title search, while the item search takes an open menu's rectangle from
 * its caller. Both menu searches flatten dark pixels onto one axis and let Runs split them.
 * Results are in screen pixels.
 */
#include "game_on_screen.h"

#include <vector>

namespace {

// Client pixels of the status label, its colour, and the client area's size.
constexpr int kLabelX = 24, kLabelY = 240, kLabelWidth = 273, kLabelHeight = 25;
constexpr Rgb kLabelBackground{69, 69, 69};
constexpr int kClientWidth = 324, kClientHeight = 275;

}  // namespace

std::optional<Rect> FindClientByStatusLabel(const Picture& screen, int scale) {
  auto isLabel = [&](int x, int y) { return screen.at(x, y) == kLabelBackground; };
  const int width = kLabelWidth * scale, height = kLabelHeight * scale;
  auto edge = [&](int x, int y) {
    for (int down = 0; down < height; ++down)
      if (!isLabel(x, y + down)) return false;
    return !isLabel(x, y + height) && (y == 0 || !isLabel(x, y - 1));
  };
  // Starting at 1 and stopping short of the far edges keeps the neighbour reads inside the
  // picture.
  for (int y = 1; y + height < screen.height; ++y) {
    for (int x = 1; x + width < screen.width; ++x) {
      // At scale 2, a label at 148,580 puts the client at 100,100.
      if (isLabel(x, y) && !isLabel(x - 1, y) && !isLabel(x + width, y) && edge(x, y) &&
          edge(x + width - 1, y))
        return Rect{x - kLabelX * scale, y - kLabelY * scale, kClientWidth * scale,
                    kClientHeight * scale};
    }
  }
  return std::nullopt;
}

std::optional<std::pair<int, int>> MenuTitleCentre(const Picture& screen, Rect client,
                                                   int menuBarHeight, int top, int scale) {
  std::vector<bool> dark(static_cast<size_t>(client.width), false);
  for (int y = client.y - menuBarHeight + 2; y < client.y - 2; ++y)
    for (int col = 0; col < client.width; ++col)
      dark[col] = dark[col] || IsDark(screen.at(client.x + col, y));
  // Gaps up to 8 scaled pixels stay within one title; wider ones separate titles.
  const auto titles = Runs(dark, 8 * scale);
  if (static_cast<int>(titles.size()) <= top) return std::nullopt;
  return std::pair{client.x + (titles[top].first + titles[top].second) / 2,
                   client.y - menuBarHeight / 2};
}

std::optional<std::pair<int, int>> MenuItemCentre(const Picture& screen, Rect menu, int item,
                                                  int scale) {
  std::vector<bool> rows(static_cast<size_t>(menu.height), false);
  // The inset keeps the menu's border out: a dark side line would mark every row and merge all
  // items.
  for (int y = 3 * scale; y < menu.height - 3 * scale; ++y)
    for (int col = 4 * scale; col < menu.width - 4 * scale; ++col)
      rows[y] = rows[y] || IsDark(screen.at(menu.x + col, menu.y + y));
  const auto items = Runs(rows, 3 * scale);
  if (static_cast<int>(items.size()) <= item) return std::nullopt;
  return std::pair{menu.x + menu.width / 3, menu.y + (items[item].first + items[item].second) / 2};
}
