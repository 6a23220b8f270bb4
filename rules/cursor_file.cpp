#include "rules/cursor_file.h"

#include <utility>

namespace forms {

namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::size_t directoryHeaderSize = 6;
constexpr std::size_t directoryEntrySize = 16;
constexpr std::size_t bitmapHeaderSize = 40;
constexpr std::uint16_t cursorType = 2;
constexpr int largestSide = 256;
constexpr std::uint32_t opaqueAlpha = 0xFF000000u;

std::uint32_t little16(Bytes bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at] | bytes[at + 1] << 8);
}

std::uint32_t little32(Bytes bytes, std::size_t at) {
  return little16(bytes, at) | little16(bytes, at + 2) << 16;
}

// The byte in a directory entry means 1 to 255 pixels, and 0 means 256.
int sideOf(std::uint8_t byte) { return byte == 0 ? largestSide : byte; }

struct DirectoryEntry {
  int width = 0, height = 0;
  int hotX = 0, hotY = 0;
  Bytes image;
};

std::optional<DirectoryEntry> readDirectory(Bytes file) {
  if (file.size() < directoryHeaderSize) return std::nullopt;
  const std::uint32_t count = little16(file, 4);
  if (little16(file, 0) != 0 || little16(file, 2) != cursorType || count == 0) return std::nullopt;
  const std::uint64_t directoryEnd =
      directoryHeaderSize + std::uint64_t{count} * directoryEntrySize;
  if (file.size() < directoryEnd) return std::nullopt;

  const std::size_t at = directoryHeaderSize;
  const int width = sideOf(file[at]);
  const int height = sideOf(file[at + 1]);
  const auto hotX = static_cast<int>(little16(file, at + 4));
  const auto hotY = static_cast<int>(little16(file, at + 6));
  const std::uint64_t imageSize = little32(file, at + 8);
  const std::uint64_t imageOffset = little32(file, at + 12);
  if (imageOffset < directoryEnd || imageOffset + imageSize > file.size()) return std::nullopt;
  if (hotX >= width || hotY >= height) return std::nullopt;
  return DirectoryEntry{.width = width,
                        .height = height,
                        .hotX = hotX,
                        .hotY = hotY,
                        .image = file.subspan(imageOffset, imageSize)};
}

struct Bitmap {
  int width = 0, height = 0;
  int bitsPerPixel = 0;
  std::vector<std::uint32_t> palette;  // 0xAARRGGBB, all opaque
  Bytes colours;                       // the XOR mask, rows from the bottom
  Bytes mask;                          // the AND mask, rows from the bottom
};

bool isSupportedDepth(std::uint32_t bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32;
}

std::uint64_t rowBytes(int width, int bitsPerPixel) {
  return (std::uint64_t(width) * std::uint64_t(bitsPerPixel) + 31) / 32 * 4;
}

// Bitmaps store blue, green, red: the colour as 0x00RRGGBB.
std::uint32_t rgbAt(Bytes bytes, std::size_t at) {
  return std::uint32_t{bytes[at + 2]} << 16 | std::uint32_t{bytes[at + 1]} << 8 | bytes[at];
}

// 0 entries in the header means the full table of an indexed image; a true-colour image may carry a
// table it does not use.
std::optional<std::uint64_t> paletteEntries(std::uint32_t bits, std::uint64_t coloursUsed) {
  if (bits > 8) return coloursUsed;
  const std::uint64_t full = std::uint64_t{1} << bits;
  if (coloursUsed > full) return std::nullopt;
  return coloursUsed == 0 ? full : coloursUsed;
}

// The image of the entry: a BITMAPINFOHEADER (or a longer version of it), the palette, then the two
// masks. Its height counts both masks, so it must be twice the picture's.
std::optional<Bitmap> readBitmap(const DirectoryEntry& entry) {
  const Bytes image = entry.image;
  if (image.size() < bitmapHeaderSize) return std::nullopt;
  const std::uint64_t headerSize = little32(image, 0);
  const auto width = static_cast<std::int32_t>(little32(image, 4));
  const auto doubledHeight = static_cast<std::int32_t>(little32(image, 8));
  const std::uint32_t planes = little16(image, 12);
  const std::uint32_t bits = little16(image, 14);
  const std::uint32_t compression = little32(image, 16);
  const std::uint64_t coloursUsed = little32(image, 32);

  if (headerSize < bitmapHeaderSize || width != entry.width ||
      std::int64_t{doubledHeight} != std::int64_t{entry.height} * 2 || planes != 1 ||
      compression != 0 || !isSupportedDepth(bits)) {
    return std::nullopt;
  }
  const auto paletteSize = paletteEntries(bits, coloursUsed);
  if (!paletteSize) return std::nullopt;

  const std::uint64_t paletteAt = headerSize;
  const std::uint64_t coloursAt = paletteAt + *paletteSize * 4;
  const std::uint64_t maskAt = coloursAt + rowBytes(width, int(bits)) * std::uint64_t(entry.height);
  const std::uint64_t end = maskAt + rowBytes(width, 1) * std::uint64_t(entry.height);
  if (end > image.size()) return std::nullopt;

  std::vector<std::uint32_t> palette;
  if (bits <= 8) {
    for (std::uint64_t at = paletteAt; at < coloursAt; at += 4) {
      palette.push_back(opaqueAlpha | rgbAt(image, at));
    }
  }
  return Bitmap{.width = width,
                .height = entry.height,
                .bitsPerPixel = int(bits),
                .palette = std::move(palette),
                .colours = image.subspan(coloursAt, maskAt - coloursAt),
                .mask = image.subspan(maskAt, end - maskAt)};
}

// The x-th value of `bits` bits (1, 4 or 8) in a row, the highest bits first.
std::uint32_t packedValue(Bytes row, int x, int bits) {
  const int bitOffset = x * bits;
  const int shift = 8 - bits - bitOffset % 8;
  return std::uint32_t(row[std::size_t(bitOffset / 8)] >> shift) & ((1u << bits) - 1);
}

// A 32-bit image whose alpha bytes are all 0 was made for the AND mask alone.
bool hasOwnAlpha(const Bitmap& bitmap) {
  if (bitmap.bitsPerPixel != 32) return false;
  for (std::size_t at = 3; at < bitmap.colours.size(); at += 4) {
    if (bitmap.colours[at] != 0) return true;
  }
  return false;
}

// The XOR colour as 0xAARRGGBB: the file's own alpha in a 32-bit image, else opaque. nullopt for an
// index beyond the palette.
std::optional<std::uint32_t> colourAt(const Bitmap& bitmap, Bytes row, int x) {
  const auto at = std::size_t(x) * std::size_t(bitmap.bitsPerPixel / 8);
  switch (bitmap.bitsPerPixel) {
    case 24: return opaqueAlpha | rgbAt(row, at);
    case 32: return std::uint32_t{row[at + 3]} << 24 | rgbAt(row, at);
    default: {
      const std::uint32_t index = packedValue(row, x, bitmap.bitsPerPixel);
      if (index >= bitmap.palette.size()) return std::nullopt;
      return bitmap.palette[index];
    }
  }
}

std::optional<std::vector<std::uint32_t>> pixelsOf(const Bitmap& bitmap) {
  const auto colourRow = std::size_t(rowBytes(bitmap.width, bitmap.bitsPerPixel));
  const auto maskRow = std::size_t(rowBytes(bitmap.width, 1));
  const bool ownAlpha = hasOwnAlpha(bitmap);
  std::vector<std::uint32_t> pixels;
  pixels.reserve(std::size_t(bitmap.width) * std::size_t(bitmap.height));
  for (int y = 0; y < bitmap.height; ++y) {
    const auto stored = std::size_t(bitmap.height - 1 - y);
    const Bytes colours = bitmap.colours.subspan(stored * colourRow, colourRow);
    const Bytes mask = bitmap.mask.subspan(stored * maskRow, maskRow);
    for (int x = 0; x < bitmap.width; ++x) {
      const auto colour = colourAt(bitmap, colours, x);
      if (!colour) return std::nullopt;
      if (ownAlpha) {
        pixels.push_back(*colour);
      } else {
        pixels.push_back(packedValue(mask, x, 1) == 1 ? 0u : *colour | opaqueAlpha);
      }
    }
  }
  return pixels;
}

}  // namespace

std::optional<CursorPicture> ReadCursorFile(std::span<const std::uint8_t> bytes) {
  const auto entry = readDirectory(bytes);
  if (!entry) return std::nullopt;
  const auto bitmap = readBitmap(*entry);
  if (!bitmap) return std::nullopt;
  auto pixels = pixelsOf(*bitmap);
  if (!pixels) return std::nullopt;
  return CursorPicture{.width = entry->width,
                       .height = entry->height,
                       .hotX = entry->hotX,
                       .hotY = entry->hotY,
                       .argb = std::move(*pixels)};
}

}  // namespace forms
