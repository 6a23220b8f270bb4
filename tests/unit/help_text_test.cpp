/*
 * Checks how the raw bytes of a help file become the text shown in the box. One table compares
 * whole decoded texts, from CP932 or UTF-8 input, with every line closed by CR LF. A second table
 * looks at the splitting alone, and Rejoined uses the positions of the returned views to prove
 * that no byte was lost. A last test compares only sizes, on a file of over 10 MiB.
 */
#include "rules/help_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

TEST(HelpText, BoxTextHasEveryLineDecodedAndEndedByCrLf) {
  struct Case {
    std::string name, file, box;
  };
  // The s suffix keeps the bytes after an embedded NUL, which a plain literal would lose on its
  // way into std::string. "A\x80" and "B..." are separate literals because B is a hex digit and
  // would otherwise join the escape.
  const std::vector<Case> cases = {
      {"empty file", "", ""},
      {"two lines with a final ending", "ab\r\ncd\r\n", "ab\r\ncd\r\n"},
      {"two lines without a final ending", "ab\r\ncd", "ab\r\ncd\r\n"},
      {"LF alone is part of the line", "ab\ncd\n", "ab\ncd\n\r\n"},
      {"a lone CR ends a line", "ab\rcd", "ab\r\ncd\r\n"},
      {"empty lines between endings", "a\r\r\n\rb", "a\r\n\r\n\r\nb\r\n"},
      {"a NUL byte stays in its line", "a\0b"s, "a\0b\r\n"s},
      {"CP932, with 5C as a trail byte", "\x93\xFA\x96\x7B\r\n\x95\x5C\x83\x5C\r\n",
       "日本\r\n表ソ\r\n"},
      {"CP932 half-width katakana", "\xB1\xB2\r", "ｱｲ\r\n"},
      // Shift_JIS has no ①, and reads the others as a wave dash, a minus
      // sign, a yen sign and an overline.
      {"CP932 where Shift_JIS differs", "\x87\x40\x81\x60\x81\x7C\\~\r\n",
       "\u2460\uFF5E\uFF0D\\~\r\n"},
      {"UTF-8", "日本\r\nabc", "日本\r\nabc\r\n"},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF日本\r\n", "日本\r\n"},
      {"a byte-order mark further on stays", "a\xEF\xBB\xBF", "a\xEF\xBB\xBF\r\n"},
      {"UTF-8 only when all of the file is", "\xC3\xA9\x82\xA0", "ﾃｩあ\r\n"},
      {"an overlong form is no UTF-8", "\xC0\xAF", "ﾀｯ\r\n"},
      {"bytes that start no CP932 character",
       "A\x80"
       "B\xFF\xA0\r\n",
       "A\uFFFDB\uFFFD\uFFFD\r\n"},
      {"a lead byte before the ending", "\x93\r\nX", "\uFFFD\r\nX\r\n"},
      {"a lead byte at the end", "\x93\xFA\x93", "日\uFFFD\r\n"},
      {"a lead byte with a bad trail byte", "\x93\x20", "\uFFFD \r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rules::HelpBoxText(c.file), c.box);
  }
}

// The lines and their endings, put back together, must give the file again.
std::string Rejoined(std::string_view file, const std::vector<std::string_view>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The pointer subtraction is valid only if each line, even an empty one, is a view into file.
    // For "a\r\n\r\nb" the lines start at 0, 3 and 5, so the gaps are 1 to 3, 3 to 5 and the empty
    // 6 to 6.
    const auto endAt = std::size_t(lines[i].data() + lines[i].size() - file.data());
    const auto nextAt =
        i + 1 < lines.size() ? std::size_t(lines[i + 1].data() - file.data()) : file.size();
    const std::string_view ending = file.substr(endAt, nextAt - endAt);
    // Only the last line may lack an ending, and only where the file stops.
    EXPECT_TRUE(ending == "\r" || ending == "\r\n" || (ending.empty() && nextAt == file.size()))
        << "line " << i;
    text += lines[i];
    text += ending;
  }
  return text;
}

TEST(HelpText, SplitLinesAccountForEveryByte) {
  struct Case {
    std::string file;
    std::vector<std::string_view> lines;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"\r\n", {""}},
      {"\r", {""}},
      {"\n", {"\n"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\n\rb\r\r\n", {"a\n", "b", ""}},
      {"\r\r\n\n", {"", "", "\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The views point into c.file, which must outlive them.
    const auto lines = rules::SplitHelpLines(c.file);
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(Rejoined(c.file, lines), c.file);
  }
}

// Its speed is shown by the benchmarks; here only that all of it comes through.
TEST(HelpText, DecodesATenMebibyteFileWhole) {
  const std::string line = "\x93\xFA\x96\x7B text\r\n";
  std::string file;
  while (file.size() < 10 * 1024 * 1024) file += line;
  file += "\x80";  // one stray byte, so that all of it goes through CP932

  const std::string box = rules::HelpBoxText(file);

  // Each line has 11 bytes, so the division drops the stray byte: 10485762 / 11 gives 953251.
  const std::size_t lines = file.size() / line.size();
  EXPECT_EQ(box.size(),
            lines * std::string("日本 text\r\n").size() + std::string("\uFFFD\r\n").size());
}

}  // namespace
