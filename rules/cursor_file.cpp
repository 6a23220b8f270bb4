/*
 * Checks a cursor file from the outside in: the header, room for the whole directory, then the
 * first entry's image range and hot spot. The size tests come before the reads, since the
 * little-endian readers check no bounds themselves.
 */
#include "rules/cursor_file.h"

namespace rules {

namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::size_t kDirectoryHeaderSize = 6;
constexpr std::size_t kDirectoryEntrySize = 16;
constexpr std::uint32_t kCursorType = 2;
constexpr int kLargestSide = 256;

std::uint32_t Little16(Bytes bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at] | bytes[at + 1] << 8);
}

std::uint32_t Little32(Bytes bytes, std::size_t at) {
  // Little16 returns an unsigned value, so a high half of 0x8000 or more shifts without signed
  // overflow.
  return Little16(bytes, at) | Little16(bytes, at + 2) << 16;
}

// The byte in a directory entry means 1 to 255 pixels, and 0 means 256.
int SideOf(std::uint8_t byte) { return byte == 0 ? kLargestSide : byte; }

}  // namespace

std::optional<CursorHotSpot> ReadCursorHotSpot(Bytes file) {
  if (file.size() < kDirectoryHeaderSize) return std::nullopt;
  const std::uint32_t count = Little16(file, 4);
  if (Little16(file, 0) != 0 || Little16(file, 2) != kCursorType || count == 0) return std::nullopt;
  // With one entry the directory ends at 6 + 1 * 16 = 22, the lowest offset its image may have.
  const std::uint64_t directoryEnd =
      kDirectoryHeaderSize + std::uint64_t{count} * kDirectoryEntrySize;
  if (file.size() < directoryEnd) return std::nullopt;

  const std::size_t at = kDirectoryHeaderSize;
  const CursorHotSpot hotSpot{.width = SideOf(file[at]),
                              .height = SideOf(file[at + 1]),
                              .x = static_cast<int>(Little16(file, at + 4)),
                              .y = static_cast<int>(Little16(file, at + 6))};
  // Held in 64 bits so that offset plus size cannot wrap: in 32 bits, 22 + 0xFFFFFFFF would give
  // 21 and pass.
  const std::uint64_t imageSize = Little32(file, at + 8);
  const std::uint64_t imageOffset = Little32(file, at + 12);
  if (imageOffset < directoryEnd || imageOffset + imageSize > file.size()) return std::nullopt;
  if (hotSpot.x >= hotSpot.width || hotSpot.y >= hotSpot.height) return std::nullopt;
  return hotSpot;
}

}  // namespace rules
