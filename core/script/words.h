// The words of the campaign language as the interpreter reads them, for
// whatever shows scripts to their authors (the editor's highlighting): taken
// from the interpreter's own tables, so a new built-in or name shows at once.
#pragma once

#include <string_view>
#include <vector>

namespace quorvex::script {

// The words that begin a statement: those that steer execution or declare
// something, and the built-ins. The block's "{" is no word and is left out.
std::vector<std::string_view> LanguageKeywords();

// The names a script reads without declaring them: the constants, the names
// whose values are computed as they are read, and the globals the game binds
// for every event.
std::vector<std::string_view> LanguageNames();

}  // namespace quorvex::script
