// A reading position over the bytes of a game text file (catalogue, campaign),
// with the few reads those formats are made of. It counts lines so that
// errors can name the line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvex {

class TextReader {
 public:
  explicit TextReader(std::string bytes) : bytes_(std::move(bytes)) {}

  bool AtEnd() const { return pos_ >= bytes_.size(); }

  // The next byte, consumed; nullopt at the end of the file.
  std::optional<char> Get();

  // The next byte without consuming it; nullopt at the end.
  std::optional<char> Peek() const;

  // Consumes the rest of the current line and its line end.
  void SkipLine();

  // The rest of the current line without its line end (CR LF, LF), consumed
  // with the line end.
  std::string ReadLine();

  // Skips blanks, tabs and line breaks.
  void SkipBlanks();

  // Skips blanks, tabs and line breaks, then reads a decimal integer token
  // (optional sign, digits) that must end at a blank, a line break or the end
  // of the file. nullopt when the token is missing, malformed or outside
  // 32 bits; the position is then unspecified.
  std::optional<int32_t> ReadInt();

  // The 1-based line number of the next byte.
  int Line() const { return line_; }

 private:
  std::string bytes_;
  size_t pos_ = 0;
  int line_ = 1;
};

}  // namespace quorvex
