/*
 * Searches and copies rectangles of a picture pixel by pixel, and groups dark indexes into runs; a
 * rectangle must lie within the picture, since nothing here clips it.
 */
#include "picture.h"

#include <algorithm>

std::optional<Rect> BoundingBox(const Picture& picture, Rect area, Rgb colour) {
  // The edges start inside out, so an area without the colour leaves right below left.
  int left = area.x + area.width, top = area.y + area.height, right = area.x - 1,
      bottom = area.y - 1;
  for (int y = area.y; y < area.y + area.height; ++y) {
    for (int x = area.x; x < area.x + area.width; ++x) {
      if (picture.at(x, y) != colour) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < left) return std::nullopt;
  return Rect{left, top, right - left + 1, bottom - top + 1};
}

std::vector<Rgb> PixelsOf(const Picture& picture, Rect area) {
  std::vector<Rgb> pixels;
  for (int y = area.y; y < area.y + area.height; ++y) {
    for (int x = area.x; x < area.x + area.width; ++x) pixels.push_back(picture.at(x, y));
  }
  return pixels;
}

bool IsDark(Rgb colour) { return colour.red + colour.green + colour.blue < 200; }

std::vector<std::pair<int, int>> Runs(const std::vector<bool>& dark, int gap) {
  std::vector<std::pair<int, int>> runs;
  for (int i = 0; i < static_cast<int>(dark.size()); ++i) {
    if (!dark[i]) continue;
    // The distance between dark indexes counts, not the light ones between them: with gap 2, dark
    // 3, 5 and 9 give (3,5) and (9,9).
    if (!runs.empty() && i - runs.back().second <= gap) {
      runs.back().second = i;
    } else {
      runs.emplace_back(i, i);
    }
  }
  return runs;
}
