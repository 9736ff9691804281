/*
 * Converts the text to UTF-8 before filtering, keeps a CR that no LF follows, and writes by
 * length, so a zero byte cannot end the output early.
 */
#include "tools/sim/print_text.h"

#include <cstdio>

#include "core/world/text.h"

namespace quorvex::sim {

void PrintUtf8(const std::string& cp1251) {
  const std::string text = Utf8FromCp1251(cp1251);
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
}

}  // namespace quorvex::sim
