#pragma once

#include <cstdint>
#include <string>

namespace forms {

// The desktop's own colours, named by the role they play; the Qt side
// resolves them from the current palette when it paints.
enum class SystemColor { None, WindowText, WindowBackground, ButtonFace, WindowFrame };

struct Color {
  std::uint8_t r = 0, g = 0, b = 0;
  SystemColor system = SystemColor::None;

  static constexpr Color Rgb(int red, int green, int blue) {
    return {static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
            static_cast<std::uint8_t>(blue), SystemColor::None};
  }
  static constexpr Color System(SystemColor role) { return {0, 0, 0, role}; }
  friend bool operator==(const Color&, const Color&) = default;
};

// Sized in pixels, or in points where pointSize is set. A stretch below 100
// (percent) narrows the letters, for a stand-in face wider than the one a
// text was laid out for.
struct Font {
  std::string family;
  double pixelSize = 12;
  bool bold = false;
  double pointSize = 0;
  int stretch = 100;
};

enum class Alignment { Left, Center };
enum class BackStyle { Transparent, Opaque };

// A box in the pixels of the surface that holds it.
struct Box {
  int left = 0, top = 0, width = 0, height = 0;

  friend bool operator==(const Box&, const Box&) = default;
};

}  // namespace forms
