// Draws the two knife cursors of the board and writes them as Windows cursor
// files (4 bits per pixel with an AND mask): make_cursors DIR writes
// DIR/包丁1.cur (knife up) and DIR/包丁2.cur (knife pressed down).

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <utility>
#include <vector>

namespace {

constexpr int kSide = 32;
constexpr int kSamplesPerSide = 4;

// The palette indexes of the cursors. Index 0 is black: with the AND bit set
// it leaves the screen as it is.
enum Ink : std::uint8_t {
  None,
  Outline,
  Steel,
  Spine,
  Edge,
  Bolster,
  Wood,
  WoodShade,
  Rivet,
  InkCount
};

constexpr std::array<std::array<std::uint8_t, 3>, InkCount> kPalette{{
    {0, 0, 0},        // None
    {24, 24, 36},     // Outline
    {150, 158, 172},  // Steel
    {104, 112, 128},  // Spine
    {238, 242, 252},  // Edge
    {56, 56, 64},     // Bolster
    {136, 84, 40},    // Wood
    {92, 54, 24},     // WoodShade
    {222, 212, 190},  // Rivet
}};

using Picture = std::array<std::array<Ink, kSide>, kSide>;  // [y][x]

// The knife in its own coordinates: u runs from the tip (0) along the knife to
// the end of the handle, v across it towards the cutting edge.
constexpr double kBladeEnd = 17, kBolsterEnd = 19, kHandleEnd = 28;
constexpr double kSpineV = -1.2, kHeelWidth = 5.0;

double EdgeV(double u) { return kHeelWidth * std::sqrt(std::min(u, 10.0) / 10.0); }

Ink InkOfBlade(double v, double edge) {
  if (v >= edge - 1.3) return Edge;
  if (v < -0.4) return Spine;
  return Steel;
}

Ink InkOfHandle(double u, double v) {
  constexpr double kMiddle = 0.8, kRivetRadius = 0.8;
  for (const double rivetU : {22.0, 26.0}) {
    if (std::hypot(u - rivetU, v - kMiddle) < kRivetRadius) return Rivet;
  }
  return v > 1.9 ? WoodShade : Wood;
}

Ink InkAt(double u, double v) {
  if (u < 0 || u > kHandleEnd) return None;
  if (u <= kBladeEnd) {
    const double edge = EdgeV(u);
    return v >= kSpineV && v <= edge ? InkOfBlade(v, edge) : None;
  }
  if (u <= kBolsterEnd) return v >= -1.8 && v <= 3.4 ? Bolster : None;
  return v >= -1.2 && v <= 2.8 ? InkOfHandle(u, v) : None;
}

// Where the knife lies: its tip, and its angle from upright, the handle
// leaning to the right and the edge facing down to the right.
struct Pose {
  double tipX, tipY;
  double degrees;
};

// The ink that covers most of a pixel, or None when the knife covers less than
// half of it.
Ink InkOfPixel(const Pose& pose, int x, int y) {
  const double angle = pose.degrees * std::numbers::pi / 180;
  const double alongX = std::sin(angle), alongY = -std::cos(angle);
  const double acrossX = std::cos(angle), acrossY = std::sin(angle);
  std::array<int, InkCount> votes{};
  for (int sy = 0; sy < kSamplesPerSide; ++sy) {
    for (int sx = 0; sx < kSamplesPerSide; ++sx) {
      const double dx = x + (sx + 0.5) / kSamplesPerSide - pose.tipX;
      const double dy = y + (sy + 0.5) / kSamplesPerSide - pose.tipY;
      ++votes[InkAt(dx * alongX + dy * alongY, dx * acrossX + dy * acrossY)];
    }
  }
  constexpr int kHalf = kSamplesPerSide * kSamplesPerSide / 2;
  if (votes[None] > kHalf) return None;
  votes[None] = 0;
  return static_cast<Ink>(std::max_element(votes.begin(), votes.end()) - votes.begin());
}

bool IsKnife(const Picture& picture, int x, int y) {
  return x >= 0 && x < kSide && y >= 0 && y < kSide && picture[y][x] != None;
}

bool TouchesKnife(const Picture& picture, int x, int y) {
  return IsKnife(picture, x - 1, y) || IsKnife(picture, x + 1, y) || IsKnife(picture, x, y - 1) ||
         IsKnife(picture, x, y + 1);
}

// The dark outline keeps the light edge readable on a white background.
Picture DrawKnife(const Pose& pose) {
  Picture picture{};
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) picture[y][x] = InkOfPixel(pose, x, y);
  }
  const Picture inside = picture;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      if (inside[y][x] == None && TouchesKnife(inside, x, y)) picture[y][x] = Outline;
    }
  }
  return picture;
}

struct HotSpot {
  int x = 0, y = 0;
};

// The lowest pixel of the edge in the tip's column: the first to touch the
// board, and the one whose x the press reports.
HotSpot HotSpotOf(const Picture& picture, const Pose& pose) {
  const int x = static_cast<int>(pose.tipX);
  int y = kSide - 1;
  while (y > 0 && picture[y][x] != Edge) --y;
  return {x, y};
}

void PutLittle(std::vector<std::uint8_t>& bytes, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::vector<std::uint8_t> CursorFile(const Picture& picture, HotSpot hot) {
  constexpr std::uint32_t kDirectorySize = 22, kHeaderSize = 40, kColours = 16;
  constexpr std::uint32_t kMasksSize =
      (kSide / 2 + kSide / 8) * kSide;  // rows of 16 and of 4 bytes
  constexpr std::uint32_t kImageSize = kHeaderSize + kColours * 4 + kMasksSize;
  std::vector<std::uint8_t> bytes;
  PutLittle(bytes, 0, 2);
  PutLittle(bytes, 2, 2);  // a cursor
  PutLittle(bytes, 1, 2);  // one image
  bytes.insert(bytes.end(), {kSide, kSide, kColours, 0});
  PutLittle(bytes, static_cast<std::uint32_t>(hot.x), 2);
  PutLittle(bytes, static_cast<std::uint32_t>(hot.y), 2);
  PutLittle(bytes, kImageSize, 4);
  PutLittle(bytes, kDirectorySize, 4);

  PutLittle(bytes, kHeaderSize, 4);
  PutLittle(bytes, kSide, 4);
  PutLittle(bytes, 2 * kSide, 4);  // both masks
  PutLittle(bytes, 1, 2);          // planes
  PutLittle(bytes, 4, 2);          // bits per pixel
  PutLittle(bytes, 0, 4);          // not compressed
  PutLittle(bytes, kMasksSize, 4);
  PutLittle(bytes, 0, 4);
  PutLittle(bytes, 0, 4);
  PutLittle(bytes, kColours, 4);
  PutLittle(bytes, 0, 4);
  for (std::uint32_t i = 0; i < kColours; ++i) {
    const auto rgb = i < InkCount ? kPalette[i] : kPalette[None];
    bytes.insert(bytes.end(), {rgb[2], rgb[1], rgb[0], 0});
  }
  for (int y = kSide - 1; y >= 0; --y) {
    for (int x = 0; x < kSide; x += 2) {
      bytes.push_back(static_cast<std::uint8_t>(picture[y][x] << 4 | picture[y][x + 1]));
    }
  }
  for (int y = kSide - 1; y >= 0; --y) {
    std::uint32_t row = 0;
    for (int x = 0; x < kSide; ++x) row |= std::uint32_t{picture[y][x] == None} << (31 - x);
    for (int shift = 24; shift >= 0; shift -= 8)
      bytes.push_back(static_cast<std::uint8_t>(row >> shift));
  }
  return bytes;
}

bool WriteFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_cursors DIR\n", stderr);
    return 2;
  }
  const std::filesystem::path directory = argv[1];
  // Pressed down, the knife stands lower and leans further over as it cuts,
  // its tip in the same column so that the press reports the same x.
  const Pose up{.tipX = 5.5, .tipY = 27.5, .degrees = 40};
  const Pose down{.tipX = 5.5, .tipY = 30.5, .degrees = 58};
  for (const auto& [name, pose] : {std::pair{"包丁1.cur", up}, std::pair{"包丁2.cur", down}}) {
    const Picture picture = DrawKnife(pose);
    if (!WriteFile(directory / name, CursorFile(picture, HotSpotOf(picture, pose)))) {
      std::fprintf(stderr, "make_cursors: cannot write %s\n", (directory / name).c_str());
      return 1;
    }
  }
  return 0;
}
