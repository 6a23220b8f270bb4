#pragma once

// The vegetables the player can cut, in menu order: the one table every
// count of them derives from. A vegetable's number is its place here; it
// indexes the data model's arrays, the menu items mnuObjectSelect and the
// best scores.

#include <array>
#include <cstdint>

namespace game {

struct Vegetable {
  const char* name;         // the caption of its menu item, which the best-score list reads
  std::int16_t goalX;       // x of its goal line on the board
  std::int16_t idealWidth;  // the slice width that scores best, in board pixels
  // The first and last of the shapes ShapeChr that draw it; its shapes
  // follow those of the vegetable before it.
  std::uint8_t firstShape;
  std::uint8_t lastShape;
};

inline constexpr std::array kVegetables = {
    Vegetable{"長葱", 200, 4, 0, 2},
    Vegetable{"大根", 230, 2, 3, 6},
    Vegetable{"ピーマン", 135, 7, 7, 11},
};

inline constexpr int kVegetableCount = static_cast<int>(kVegetables.size());
inline constexpr int kShapeCount = kVegetables.back().lastShape + 1;

consteval bool ShapesFollowOneAnother() {
  int next = 0;
  for (const Vegetable& vegetable : kVegetables) {
    if (vegetable.firstShape != next || vegetable.lastShape < vegetable.firstShape) return false;
    next = vegetable.lastShape + 1;
  }
  return true;
}
static_assert(ShapesFollowOneAnother(), "a vegetable's shapes follow those of the one before it");

}  // namespace game
