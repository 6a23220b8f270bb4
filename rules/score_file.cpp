#include "rules/score_file.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <system_error>

namespace rules {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
bool EndsField(char c) { return IsBlank(c) || IsLineEnd(c) || c == ','; }

// Reads fields one after the other from the front of the bytes.
class FieldReader {
 public:
  explicit FieldReader(std::string_view bytes) : rest_(bytes) {}

  // The next field's value, or nothing when it is missing, no whole number
  // or outside the 16-bit range.
  std::optional<std::int16_t> nextField() {
    skipWhile([](char c) { return IsBlank(c) || IsLineEnd(c); });
    std::int16_t value = 0;
    const auto [end, error] = std::from_chars(rest_.data(), rest_.data() + rest_.size(), value);
    if (error != std::errc{}) return std::nullopt;
    rest_.remove_prefix(static_cast<std::size_t>(end - rest_.data()));
    if (!rest_.empty() && !EndsField(rest_.front())) return std::nullopt;
    skipSeparator();
    return value;
  }

 private:
  template <typename Predicate>
  void skipWhile(Predicate predicate) {
    while (!rest_.empty() && predicate(rest_.front())) rest_.remove_prefix(1);
  }

  bool take(char c) {
    if (rest_.empty() || rest_.front() != c) return false;
    rest_.remove_prefix(1);
    return true;
  }

  // Blanks, and one comma after them, end the field together; a line end is
  // left for the skip before the next field.
  void skipSeparator() {
    skipWhile(IsBlank);
    take(',');
  }

  std::string_view rest_;
};

void AppendLine(std::string& text, std::int16_t value) {
  text += value < 0 ? "" : " ";
  text += std::to_string(value);
  text += " \r\n";
}

}  // namespace

ScoreFileContent ReadScoreFile(std::string_view bytes) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  ScoreFileContent content;
  FieldReader reader(bytes);
  for (std::int16_t& value : content.values) {
    const std::optional<std::int16_t> field = reader.nextField();
    if (!field) return content;
    value = *field;
  }
  content.complete = true;
  return content;
}

HiScoreTable MergeScoreTables(const HiScoreTable& ours, const HiScoreTable& known,
                              const HiScoreTable& stored) {
  HiScoreTable merged{};
  for (std::size_t i = 0; i < merged.size(); ++i) {
    if (ours[i] == known[i]) {
      merged[i] = stored[i];
    } else if (stored[i] == known[i]) {
      merged[i] = ours[i];
    } else {
      merged[i] = std::max(ours[i], stored[i]);
    }
  }
  return merged;
}

HiScoreTable HigherOfEach(const HiScoreTable& one, const HiScoreTable& other) {
  HiScoreTable higher{};
  for (std::size_t i = 0; i < higher.size(); ++i) higher[i] = std::max(one[i], other[i]);
  return higher;
}

std::string WriteScoreFile(const HiScoreTable& values) {
  std::string text;
  for (const std::int16_t value : values) AppendLine(text, value);
  return text;
}

}  // namespace rules
