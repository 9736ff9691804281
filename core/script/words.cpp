/*
 * Flattens the interpreter's word and name tables into plain lists, in table order and without
 * removing duplicates. The lists hold views, not copies, so they depend on the text in those
 * tables staying alive.
 */
#include "core/script/words.h"

#include "core/script/interpreter.h"

namespace quorvex::script {

std::vector<std::string_view> LanguageKeywords() {
  std::vector<std::string_view> words;
  for (const std::span<const Word> table : {StatementWords(), BuiltinWords()}) {
    for (const Word& w : table) {
      if (w.name != "{") words.push_back(w.name);
    }
  }
  return words;
}

std::vector<std::string_view> LanguageNames() {
  std::vector<std::string_view> names;
  for (const NamedConstant& c : ScriptConstants()) names.push_back(c.name);
  for (const ComputedName& c : ComputedNames()) names.push_back(c.name);
  names.insert(names.end(), {OwnerName, TargetName, CanWalkName});
  return names;
}

}  // namespace quorvex::script
