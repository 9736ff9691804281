/*
 * Converts text between Windows-1251 bytes, UTF-8 and QString, raises single bytes to upper case
 * and formats printf-like messages. One table, HighHalf, serves both directions: CodePointOf
 * indexes it by byte, and Cp1251FromCodePoint searches it for a code point. The UTF-8 functions go
 * through QString, so the same two lookups decide every conversion. No function keeps state
 * between calls.
 */
#include "core/world/text.h"

#include <QList>

#include <array>
#include <cstdarg>
#include <cstdio>

namespace quorvex {
namespace {

// Unicode code points of the bytes 0x80..0xFF; 0 marks the undefined 0x98.
constexpr std::array<char16_t, 128> HighHalf{
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,};

// Searches the table for the code point: U+0416 stands at index 70, so it gives byte 0x80 + 70 =
// 0xC6.
char Cp1251FromCodePoint(char32_t u) {
  if (u < 0x80) return static_cast<char>(u);
  for (int i = 0; i < 128; ++i) {
    if (HighHalf[i] != 0 && HighHalf[i] == u) return static_cast<char>(0x80 + i);
  }
  return '?';
}

char32_t CodePointOf(unsigned char b) {
  if (b < 0x80) return b;
  const char16_t u = HighHalf[b - 0x80];
  return u != 0 ? u : 0xFFFD;
}

}  // namespace

std::string Cp1251FromQString(const QString& text) {
  std::string out;
  out.reserve(text.size());
  // toUcs4 joins surrogate pairs, so a character beyond 16 bits becomes one '?' and not two.
  for (char32_t u : text.toUcs4()) out.push_back(Cp1251FromCodePoint(u));
  return out;
}

std::string Cp1251FromUtf8(std::string_view utf8) {
  return Cp1251FromQString(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

QString QStringFromCp1251(std::string_view cp1251) {
  QString out;
  out.reserve(static_cast<qsizetype>(cp1251.size()));
  for (char c : cp1251) {
    const char32_t u = CodePointOf(static_cast<unsigned char>(c));
    // Every table entry and U+FFFD fit one UTF-16 unit, so the cast loses nothing.
    out.append(QChar(static_cast<char16_t>(u)));
  }
  return out;
}

std::string Utf8FromCp1251(std::string_view cp1251) {
  return QStringFromCp1251(cp1251).toStdString();
}

char UpperCp1251(char c) {
  // Plain char may be signed; without this cast the high bytes would compare as negative numbers.
  const auto b = static_cast<unsigned char>(c);
  if (b < 0x80) return (b >= 'a' && b <= 'z') ? static_cast<char>(b - 32) : c;
  const char32_t u = CodePointOf(b);
  if (u == 0xFFFD) return c;
  const char32_t upper = QChar::toUpper(u);
  if (upper == u) return c;
  // A letter whose capital the code page lacks (the micro sign, whose capital
  // is the Greek Mu) stays as it is.
  const char raised = Cp1251FromCodePoint(upper);
  // The way back exposes the '?' given for a missing capital. Byte 0xE6 is U+0436, its capital
  // U+0416 gives 0xC6, and that maps back to U+0416, so 0xC6 is returned.
  return CodePointOf(static_cast<unsigned char>(raised)) == upper ? raised : c;
}

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The measuring pass uses up its argument list, so it gets a copy and the writing pass gets the
  // original.
  va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out;
  // A negative length is a formatting error; it gives an empty string, as an empty result does.
  if (length > 0) {
    out.resize(static_cast<size_t>(length));
    // The extra byte is for the terminating zero, which lands on the string's own terminator.
    std::vsnprintf(out.data(), out.size() + 1, format, args);
  }
  va_end(args);
  return out;
}

}  // namespace quorvex
