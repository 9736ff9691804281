// Text encoding. Inside the core all text stays in Windows-1251 bytes
// (std::string); it becomes Unicode only where it meets Qt's widgets or the
// terminal. Message templates are written in the source as UTF-8 and turned
// into Windows-1251 once, where they are defined.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace quorvex {

// UTF-8 to Windows-1251; characters the code page lacks become '?'.
std::string Cp1251FromUtf8(std::string_view utf8);

// Windows-1251 to UTF-8; the one undefined byte 0x98 becomes U+FFFD.
std::string Utf8FromCp1251(std::string_view cp1251);

QString QStringFromCp1251(std::string_view cp1251);
std::string Cp1251FromQString(const QString& text);

// One byte raised to upper case by the code page's rules (Cyrillic included).
char UpperCp1251(char c);

// printf-like formatting into a std::string (the game's message formats).
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace quorvex
