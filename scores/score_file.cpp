#include "scores/score_file.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace scores {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool EndsField(char c) { return IsBlank(c) || IsLineEnd(c) || c == ','; }

// Reads fields one after the other from the front of the bytes.
class FieldReader {
 public:
  explicit FieldReader(std::string_view bytes) : rest_(bytes) {}

  // The next field's value, or nothing when it is missing, no whole number
  // or outside the 16-bit range.
  std::optional<std::int16_t> NextField() {
    SkipWhile([](char c) { return IsBlank(c) || IsLineEnd(c); });
    const bool negative = Take('-');
    const std::optional<std::int32_t> magnitude = Digits();
    if (!magnitude || (!rest_.empty() && !EndsField(rest_.front()))) return std::nullopt;
    const std::int32_t value = negative ? -*magnitude : *magnitude;
    if (value < std::numeric_limits<std::int16_t>::min() ||
        value > std::numeric_limits<std::int16_t>::max()) {
      return std::nullopt;
    }
    SkipSeparator();
    return static_cast<std::int16_t>(value);
  }

 private:
  // From this magnitude on every value is out of range, so further digits
  // stop adding up and cannot overflow.
  static constexpr std::int32_t kOutOfRange = 32769;

  template <typename Predicate>
  void SkipWhile(Predicate predicate) {
    while (!rest_.empty() && predicate(rest_.front())) rest_.remove_prefix(1);
  }

  bool Take(char c) {
    if (rest_.empty() || rest_.front() != c) return false;
    rest_.remove_prefix(1);
    return true;
  }

  std::optional<std::int32_t> Digits() {
    if (rest_.empty() || !IsDigit(rest_.front())) return std::nullopt;
    std::int32_t magnitude = 0;
    for (; !rest_.empty() && IsDigit(rest_.front()); rest_.remove_prefix(1)) {
      if (magnitude < kOutOfRange) magnitude = magnitude * 10 + (rest_.front() - '0');
    }
    return magnitude;
  }

  // Blanks, and one comma after them, end the field together; a line end is
  // left for the skip before the next field.
  void SkipSeparator() {
    SkipWhile(IsBlank);
    Take(',');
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
  constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
  if (bytes.starts_with(byteOrderMark)) bytes.remove_prefix(byteOrderMark.size());
  ScoreFileContent content;
  FieldReader reader(bytes);
  for (std::int16_t& value : content.values) {
    const std::optional<std::int16_t> field = reader.NextField();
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

std::string WriteScoreFile(const HiScoreTable& values) {
  std::string text;
  for (const std::int16_t value : values) AppendLine(text, value);
  return text;
}

}  // namespace scores
