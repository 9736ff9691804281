// The language's words as the interpreter lists them for the editor: each
// listed word is one the interpreter reads as the list says, and a word it
// does not list (another case, one letter more) it does not read so.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/script/words.h"
#include "tests/script/script_world.h"

namespace quorvex::testing {
namespace {

std::vector<std::string> NearMisses(const std::vector<std::string_view>& words) {
  std::vector<std::string> out;
  for (const std::string_view w : words) {
    std::string upper(w);
    for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    out.push_back(upper);
    out.push_back(std::string(w) + "x");
  }
  return out;
}

// A script function of a keyword's name is never called: the keyword comes
// first. A function of any other name is.
bool CallsFunction(const std::string& word) {
  ScriptWorld w;
  EXPECT_EQ(w.Load("@" + word + "; msg 'function';"), "") << word;
  w.Command("call '" + word + "';", nullptr);
  return w.Output().find("unction") != std::string::npos;  // the log capitalises
}

TEST(LanguageWords, EveryKeywordComesBeforeAScriptFunction) {
  const std::vector<std::string_view> keywords = script::LanguageKeywords();
  ASSERT_GT(keywords.size(), 50u);
  for (const std::string_view k : keywords) {
    EXPECT_FALSE(CallsFunction(std::string(k))) << k;
  }
  for (const std::string& miss : NearMisses(keywords)) {
    EXPECT_TRUE(CallsFunction(miss)) << miss;
  }
}

// Read by `v`, which fails on a name that names nothing.
std::string ReadingError(const std::string& name) {
  ScriptWorld w;
  w.Command("v " + name + ";", nullptr);
  return w.Output();
}

TEST(LanguageWords, EveryPredefinedNameIsRead) {
  const std::vector<std::string_view> names = script::LanguageNames();
  for (const std::string_view expected : {"owner", "target", "can_walk", "tick", "pi", "null", "error_message",
                                          "act_hide", "res_break", "m_w", "int", "player"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
  }
  for (const std::string_view n : names) {
    EXPECT_EQ(ReadingError(std::string(n)), "") << n;
  }
  for (const std::string& miss : NearMisses(names)) {
    EXPECT_NE(ReadingError(miss).find("Неопознанный идентификатор: " + miss), std::string::npos) << miss;
  }
}

}  // namespace
}  // namespace quorvex::testing
