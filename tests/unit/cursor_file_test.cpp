/*
 * Checks the hot-spot reader and the cursor decoder against files shipped with the game and files
 * built in memory. A TestCursor describes a small picture, CursorBytes lays it out as a whole file
 * with the help of the row packers, and PixelsOf turns the decoded image back into a list in the
 * same order for comparison. The refusal tests start from one good file and change it at fixed
 * offsets, so those offsets hold only as long as CursorBytes keeps its layout.
 */
#include "rules/cursor_file.h"

#include "forms/cursor_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A masked pixel must come out as 0 altogether: its colour is dropped along with its alpha, even
// where the palette index names a colour.
constexpr std::uint32_t kTransparent = 0;

// A cursor image to write: indexes into the palette for 1, 4 and 8 bits per
// pixel, 0xAARRGGBB for 24 and 32; rows from the top.
struct TestCursor {
  // Three pixels do not fill a row's 4 bytes at 1, 4 or 8 bits, so the defaults exercise the
  // padding.
  int width = 3, height = 2;
  int bits = 1;
  // Must lie inside the picture: with a width of 3, an x of 3 is already refused.
  int hotX = 1, hotY = 1;
  std::vector<std::uint32_t> palette = {0x000000, 0xFFFFFF};  // 0xRRGGBB
  // Needs width * height values, as does the mask. The two rows differ, so a picture decoded
  // upside down is noticed.
  std::vector<std::uint32_t> pixels = {0, 1, 1, 1, 0, 0};
  std::vector<std::uint32_t> mask = {1, 0, 0, 0, 0, 1};  // 1: transparent
};

// Appends the low `size` bytes of the value, lowest first: 40 in 4 bytes becomes 28 00 00 00.
// Higher bytes are dropped, which is how a 24-bit pixel loses its alpha.
void Put(Bytes& bytes, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Overwrites in the same byte order as Put, without growing the file: at + size must not pass the
// end.
void Poke(Bytes& bytes, std::size_t at, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i)
    bytes[at + std::size_t(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// One bitmap row, highest bits first, padded to 4 bytes.
Bytes PackedRow(std::span<const std::uint32_t> values, int bits) {
  Bytes row;
  if (bits >= 24) {
    for (const std::uint32_t value : values) Put(row, value, bits / 8);
  } else {
    std::uint32_t accumulator = 0;
    int filled = 0;
    for (const std::uint32_t value : values) {
      // Earlier pixels move towards the high bits: at 4 bits, the values 2 and 1 give 0x21.
      accumulator = accumulator << bits | value;
      filled += bits;
      // Hit exactly, since 1, 4 and 8 all divide 8.
      if (filled == 8) {
        row.push_back(static_cast<std::uint8_t>(accumulator));
        accumulator = 0;
        filled = 0;
      }
    }
    // Leftover pixels go to the top of the last byte: 0, 1, 1 at 1 bit is 011, stored as 0x60.
    if (filled > 0) row.push_back(static_cast<std::uint8_t>(accumulator << (8 - filled)));
  }
  while (row.size() % 4 != 0) row.push_back(0);
  return row;
}

// Bitmaps with a positive height store their bottom row first, while TestCursor lists the top row
// first. With 3 by 2 pixels, values 3 to 5 are written before 0 to 2.
Bytes RowsFromBottom(const TestCursor& cursor, const std::vector<std::uint32_t>& values, int bits) {
  Bytes rows;
  for (int y = cursor.height - 1; y >= 0; --y) {
    const Bytes row = PackedRow(
        std::span(values).subspan(std::size_t(y * cursor.width), std::size_t(cursor.width)), bits);
    rows.insert(rows.end(), row.begin(), row.end());
  }
  return rows;
}

// Directory at 0, its one entry at 6, the bitmap header at 22.
Bytes CursorBytes(const TestCursor& cursor) {
  const Bytes colours = RowsFromBottom(cursor, cursor.pixels, cursor.bits);
  const Bytes mask = RowsFromBottom(cursor, cursor.mask, 1);
  const auto paletteBytes = std::uint32_t(cursor.palette.size() * 4);
  // For the default cursor 40 + 8 + 8 + 8 = 64, which with the 22 bytes before it makes a file of
  // 86.
  const auto imageSize = std::uint32_t(40 + paletteBytes + colours.size() + mask.size());
  Bytes bytes;
  Put(bytes, 0, 2);
  Put(bytes, 2, 2);
  Put(bytes, 1, 2);
  // The directory has one byte for a side, so 256 is stored as 0.
  Put(bytes, std::uint32_t(cursor.width % 256), 1);
  Put(bytes, std::uint32_t(cursor.height % 256), 1);
  Put(bytes, 0, 2);
  // The hot spot stands at offsets 10 and 12, x first.
  Put(bytes, std::uint32_t(cursor.hotX), 2);
  Put(bytes, std::uint32_t(cursor.hotY), 2);
  Put(bytes, imageSize, 4);
  Put(bytes, 22, 4);
  Put(bytes, 40, 4);
  Put(bytes, std::uint32_t(cursor.width), 4);
  // The header's height counts the colour rows and the mask rows together, so it is twice the
  // picture's.
  Put(bytes, std::uint32_t(cursor.height * 2), 4);
  Put(bytes, 1, 2);
  Put(bytes, std::uint32_t(cursor.bits), 2);
  Put(bytes, 0, 4);
  Put(bytes, std::uint32_t(colours.size() + mask.size()), 4);
  Put(bytes, 0, 4);
  Put(bytes, 0, 4);
  // The count has to be written: 0 would mean a full palette, 16 colours at 4 bits, and the pixels
  // would be looked for too far on.
  Put(bytes, std::uint32_t(cursor.palette.size()), 4);
  Put(bytes, 0, 4);
  for (const std::uint32_t rgb : cursor.palette) Put(bytes, rgb, 4);
  bytes.insert(bytes.end(), colours.begin(), colours.end());
  bytes.insert(bytes.end(), mask.begin(), mask.end());
  return bytes;
}

// A file that cannot be opened gives no bytes, which then fails the test at its ASSERT on the
// decoded picture.
Bytes ShippedCursor(const std::string& name) {
  std::ifstream in(std::string(TESSAVOND_DATA_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::uint32_t> PixelsOf(const QImage& image) {
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) pixels.push_back(image.pixel(x, y));
  }
  return pixels;
}

bool IsOpaque(std::uint32_t argb) { return argb >> 24 == 0xFF; }

TEST(CursorFile, ShippedKnivesShowTheBladeAtTheHotSpotOnATransparentGround) {
  struct Shipped {
    std::string file;
    QPoint hotSpot;
  };
  for (const Shipped& shipped : {Shipped{"包丁1.cur", {5, 27}}, Shipped{"包丁2.cur", {5, 30}}}) {
    SCOPED_TRACE(shipped.file);
    const auto picture = forms::DecodeCursorFile(ShippedCursor(shipped.file));
    ASSERT_TRUE(picture);
    const QImage& image = picture->image;
    EXPECT_EQ(image.size(), QSize(32, 32));
    EXPECT_EQ(picture->hotSpot, shipped.hotSpot);
    EXPECT_TRUE(IsOpaque(image.pixel(shipped.hotSpot)));
    EXPECT_TRUE(IsOpaque(image.pixel(shipped.hotSpot + QPoint(2, -2))));  // up the blade
    // The four corners lie off the knife, so the mask must have cleared them.
    for (const auto& [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}}) {
      EXPECT_EQ(image.pixel(x, y), kTransparent) << x << "," << y;
    }
  }
}

// The kinds of picture a player's own knife may be drawn in.
TEST(CursorFile, DecodesEveryDepthWithItsMaskRowsFromTheTop) {
  struct Case {
    std::string name;
    TestCursor cursor;
    std::vector<std::uint32_t> expected;
  };
  const std::uint32_t white = 0xFFFFFFFF, black = 0xFF000000;
  const std::vector<Case> cases = {
      {"1 bit, rows padded", {}, {kTransparent, white, white, white, black, kTransparent}},
      {"4 bits, high nibble first",
       {.bits = 4, .palette = {0x000000, 0x112233, 0x445566}, .pixels = {2, 1, 0, 0, 1, 2}},
       {kTransparent, 0xFF112233, black, black, 0xFF112233, kTransparent}},
      {"8 bits",
       {.bits = 8, .palette = {0x000000, 0xABCDEF}, .pixels = {1, 1, 1, 0, 0, 0}},
       {kTransparent, 0xFFABCDEF, 0xFFABCDEF, black, black, kTransparent}},
      {"32 bits with alpha ignore the mask",
       {.bits = 32,
        .palette = {},
        .pixels = {0xFF000001, 0x80FF0000, 0, 0x01000000, 0xFF000005, 0xFF000006}},
       {0xFF000001, 0x80FF0000, 0, 0x01000000, 0xFF000005, 0xFF000006}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto picture = forms::DecodeCursorFile(CursorBytes(c.cursor));
    ASSERT_TRUE(picture);
    // The header said 4 rows, so a height of 2 shows that it was halved.
    EXPECT_EQ(picture->image.size(), QSize(3, 2));
    EXPECT_EQ(picture->hotSpot, QPoint(1, 1));
    EXPECT_EQ(PixelsOf(picture->image), c.expected);
  }
}

TEST(CursorFile, ADirectorySideOfZeroMeans256) {
  // The hot spot is the last pixel, which would lie outside if the stored 0 were taken as the
  // side.
  TestCursor cursor{.width = 256, .height = 256, .hotX = 255, .hotY = 255};
  cursor.pixels.assign(256 * 256, 1);
  cursor.mask.assign(256 * 256, 0);
  const auto picture = forms::DecodeCursorFile(CursorBytes(cursor));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->image.size(), QSize(256, 256));
  EXPECT_EQ(picture->hotSpot, QPoint(255, 255));
  EXPECT_EQ(picture->image.pixel(255, 255), 0xFFFFFFFF);
}

using BreakIt = std::function<void(Bytes&)>;

BreakIt TruncateTo(std::size_t size) {
  return [size](Bytes& bytes) { bytes.resize(size); };
}

// Captures by value, because the change runs later, when these arguments are gone.
BreakIt Set(std::size_t at, std::uint32_t value, int size) {
  return [=](Bytes& bytes) { Poke(bytes, at, value, size); };
}

// Each broken file gives no picture, so the pointer the board shows stays
// as it was; where the directory itself is broken, the hot-spot reader
// already refuses it.
TEST(CursorFile, RefusesBrokenFiles) {
  const Bytes good = CursorBytes({});
  // Shows that the unchanged file is accepted, so a refusal below comes from the change.
  ASSERT_TRUE(rules::ReadCursorHotSpot(good));
  struct Broken {
    std::string name;
    BreakIt breakIt;
    // Whether the hot-spot reader still succeeds, as it does when the damage lies in the bitmap
    // behind an intact directory.
    bool directoryReads = false;
  };
  // Offsets follow CursorBytes: type at 2, entry count at 4, image size at 14, image offset at 18,
  // bits per pixel at 36. An image size of 0xFFFFFFFF added to the offset 22 wraps to 21 in 32
  // bits, so an end worked out in that width would seem to lie inside the file.
  const std::vector<Broken> cases = {
      {"empty", TruncateTo(0)},
      {"inside the directory header", TruncateTo(5)},
      {"inside the directory entry", TruncateTo(20)},
      {"without the last mask byte", TruncateTo(good.size() - 1)},
      {"no entries", Set(4, 0, 2)},
      {"an icon, not a cursor", Set(2, 1, 2)},
      {"reserved word set", Set(0, 1, 2)},
      {"more entries than the file holds", Set(4, 2, 2)},
      {"hot spot right of the picture", Set(10, 3, 2)},
      {"hot spot below the picture", Set(12, 65535, 2)},
      {"image offset past the end", Set(18, 100000, 4)},
      {"image size past the end", Set(14, 0xFFFFFFFF, 4)},
      {"image offset inside the directory", Set(18, 0, 4)},
      {"16 bits per pixel", Set(36, 16, 2), true},
      {"garbage for a bitmap",
       [](Bytes& bytes) {
         // The fixed seed gives the same garbage on each run; starting at 22 leaves the directory
         // whole.
         std::mt19937 random(7);
         for (std::size_t at = 22; at < bytes.size(); ++at) {
           bytes[at] = static_cast<std::uint8_t>(random());
         }
       },
       true},
  };
  for (const Broken& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case, so that the damage does not add up.
    Bytes bytes = good;
    c.breakIt(bytes);
    EXPECT_EQ(rules::ReadCursorHotSpot(bytes).has_value(), c.directoryReads);
    EXPECT_FALSE(forms::DecodeCursorFile(bytes));
  }
}

TEST(CursorFile, RefusesGarbage) {
  std::mt19937 random(7);
  Bytes garbage(500);
  for (auto& byte : garbage) byte = static_cast<std::uint8_t>(random());
  EXPECT_FALSE(forms::DecodeCursorFile(garbage));
}

}  // namespace
