/*
 * Reads characters, lines and integers from bytes held in memory, moving one shared position
 * forward. Get counts a line whenever it passes a line feed, and SkipLine and SkipBlanks rely on
 * it. ReadLine and ReadInt move the position themselves: ReadLine counts its own line feed, and
 * ReadInt steps only over a sign and digits.
 */
#include "core/world/text_reader.h"

namespace quorvex {

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

std::optional<char> TextReader::Get() {
  if (AtEnd()) return std::nullopt;
  const char c = bytes_[pos_++];
  if (c == '\n') ++line_;
  return c;
}

std::optional<char> TextReader::Peek() const {
  if (AtEnd()) return std::nullopt;
  return bytes_[pos_];
}

void TextReader::SkipLine() {
  while (auto c = Get()) {
    if (*c == '\n') return;
  }
}

std::string TextReader::ReadLine() {
  const size_t start = pos_;
  const size_t end = bytes_.find('\n', start);
  size_t stop = end == std::string::npos ? bytes_.size() : end;
  pos_ = end == std::string::npos ? bytes_.size() : end + 1;
  if (end != std::string::npos) ++line_;
  // The test against start keeps an empty line from looking at the byte before it.
  if (stop > start && bytes_[stop - 1] == '\r') --stop;
  return bytes_.substr(start, stop - start);
}

void TextReader::SkipBlanks() {
  while (!AtEnd() && IsBlank(bytes_[pos_])) Get();
}

std::optional<int32_t> TextReader::ReadInt() {
  SkipBlanks();
  if (AtEnd()) return std::nullopt;
  bool negative = false;
  if (bytes_[pos_] == '-' || bytes_[pos_] == '+') {
    negative = bytes_[pos_] == '-';
    ++pos_;
  }
  int64_t value = 0;
  int digits = 0;
  while (!AtEnd() && bytes_[pos_] >= '0' && bytes_[pos_] <= '9') {
    value = value * 10 + (bytes_[pos_] - '0');
    // Checked after each digit, so the next multiplication by ten stays far inside 64 bits.
    if (value > int64_t{1} << 32) return std::nullopt;
    ++pos_;
    ++digits;
  }
  if (digits == 0 || (!AtEnd() && !IsBlank(bytes_[pos_]))) return std::nullopt;
  if (negative) value = -value;
  // Tested after the sign is applied: -2147483648 passes, 2147483648 does not.
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

}  // namespace quorvex
