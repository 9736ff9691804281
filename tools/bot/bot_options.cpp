/*
 * Turns the argument list into checked Options, and the text of an input file into a table of
 * words by bot and tick. Both readers stop at the first bad item, fill `error` and return nullopt,
 * so no half-read result gets out. Numbers go through strict helpers that refuse trailing
 * characters. Files aren't opened here: Run reads the input file and passes its text on.
 */
#include "tools/bot/bot_options.h"

#include <charconv>
#include <sstream>

namespace quorvex::bot {
namespace {

// The whole text must be the number: "12x" stops early at x and is refused, as are an empty text,
// a leading space or plus, and a value too big for T.
template <typename T>
std::optional<T> Number(const std::string& text, int base = 10) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// from_chars doesn't take a 0x prefix even in base 16, so it is cut off first. Reading 32 bits
// lets 0x10000 parse and then fail the range check.
std::optional<uint16_t> Word(const std::string& text) {
  std::optional<uint32_t> value;
  if (text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0) {
    value = Number<uint32_t>(text.substr(2), 16);
  } else {
    value = Number<uint32_t>(text);
  }
  if (!value || *value > 0xFFFF) return std::nullopt;
  return static_cast<uint16_t>(*value);
}

}  // namespace

std::optional<Options> ReadOptions(const std::vector<std::string>& arguments, std::string& error) {
  Options o;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    if (a == "--quiet") {
      o.quiet = true;
      continue;
    }
    if (a.rfind("--", 0) != 0) {
      if (!o.campaign.empty()) {
        error = "кампания только одна: " + a;
        return std::nullopt;
      }
      o.campaign = a;
      continue;
    }
    // Past this point every option takes a value, so a flag without one has to be handled above,
    // like --quiet.
    if (i + 1 >= arguments.size()) {
      error = "у " + a + " нет значения";
      return std::nullopt;
    }
    const std::string& v = arguments[++i];
    bool ok = true;
    if (a == "--host") {
      o.host = v;
    } else if (a == "--port") {
      const auto n = Number<int32_t>(v);
      ok = n && *n > 0 && *n <= 65535;
      if (ok) o.port = *n;
    } else if (a == "--bots") {
      const auto n = Number<int32_t>(v);
      ok = n && *n >= 1 && *n <= 16;
      if (ok) o.bots = *n;
    } else if (a == "--name") {
      ok = !v.empty() && v.size() <= 14;  // room for the number in 16 characters
      o.name = v;
    } else if (a == "--password") {
      o.password = v;
    } else if (a == "--sides") {
      // A repeated --sides replaces the earlier list instead of adding to it.
      o.sides.clear();
      std::stringstream list(v);
      std::string item;
      while (ok && std::getline(list, item, ',')) {
        const auto n = Number<int32_t>(item);
        ok = n && *n >= 0 && *n <= 8;
        if (ok) o.sides.push_back(*n);
      }
      // An empty value gives no items, so the loop alone would let it pass.
      ok = ok && !o.sides.empty();
    } else if (a == "--input") {
      o.input = v;
    } else if (a == "--seed") {
      const auto n = Number<uint32_t>(v);
      ok = n.has_value();
      if (ok) o.seed = *n;
    } else if (a == "--ticks") {
      const auto n = Number<int64_t>(v);
      ok = n && *n >= 1;
      if (ok) o.ticks = *n;
    } else if (a == "--seconds") {
      try {
        size_t used = 0;
        const double s = std::stod(v, &used);
        // stod accepts "5s" as 5; comparing `used` with the length refuses it.
        ok = used == v.size() && s > 0;
        if (ok) o.seconds = s;
      } catch (const std::exception&) {
        ok = false;
      }
    } else if (a == "--hash-every") {
      const auto n = Number<int32_t>(v);
      ok = n && *n >= 1;
      if (ok) o.hashEvery = *n;
    } else if (a == "--speed") {
      const auto n = Number<int32_t>(v);
      ok = n && *n >= 1 && *n <= 10000;
      if (ok) o.speed = *n;
    } else if (a == "--exe") {
      o.exe = v;
    } else if (a == "--game-dir") {
      o.gameDir = v;
    } else {
      error = "неизвестный параметр " + a;
      return std::nullopt;
    }
    if (!ok) {
      error = "неверное значение " + a + ": " + v;
      return std::nullopt;
    }
  }
  if (o.campaign.empty()) {
    error = "не указана кампания";
    return std::nullopt;
  }
  // With --ticks alone there is no time limit.
  if (!o.ticks && !o.seconds) o.seconds = 60;
  return o;
}

std::optional<InputScript> ReadInputScript(const std::string& text, std::string& error) {
  InputScript script;
  std::stringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    number += 1;
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::stringstream fields(line);
    std::string tick, bot, word, extra;
    // Blank and comment-only lines are skipped but still counted, so the number in an error
    // matches the file.
    if (!(fields >> tick)) continue;
    const auto t = Number<int32_t>(tick);
    std::optional<int32_t> b;
    std::optional<uint16_t> w;
    if (fields >> bot) b = Number<int32_t>(bot);
    if (fields >> word) w = Word(word);
    // A missing field leaves its optional empty and fails here; a fourth field fails too.
    if (!t || *t < 0 || !b || *b < 1 || *b > 16 || !w || (fields >> extra)) {
      error = "строка ввода " + std::to_string(number) + ": ожидается ТАКТ БОТ СЛОВО";
      return std::nullopt;
    }
    // Lines may come in any order; for the same bot and tick the last one wins.
    script[*b][*t] = *w;
  }
  return script;
}

}  // namespace quorvex::bot
