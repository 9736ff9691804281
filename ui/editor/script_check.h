// "Проверить" (F8): the campaign as it stands in the editor is started
// headless, as the simulator starts it (one player), which prepares the
// script and runs its start section; then the whole script and the command
// texts of every object are read without running them. What fails is
// reported with its place: the function and line in the script, or the
// object on its level.
#pragma once

#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "ui/editor/campaign_data.h"

namespace quorvex {
struct Catalogue;
}

namespace quorvex::editor {

struct ScriptCheck {
  QString message;  // empty: the start section ran without an error
  int line = 0;     // 1-based place in the script; 0 when the error names none
  int column = 0;
};

// Starts map `map` of data with script (Windows-1251) in a scratch folder.
ScriptCheck CheckStartSection(const CampaignData& data, const std::string& script, int map,
                              std::shared_ptr<const Catalogue> catalogue);

// One fault the reading of the whole script found.
struct ScriptFault {
  QString text;     // where, then what: "Функция «f», строка 3, столбец 1: ..."
  int line = 0;     // 1-based place in the script; 0 for an object's command
  int column = 0;
  int map = -1, level = -1, x = 0, y = 0;  // the object whose command it is in
};

// Reads script and the commands of every object of data without running
// anything (a script that never ends reads as quickly as any other).
std::vector<ScriptFault> CheckScriptAndCommands(const CampaignData& data, const std::string& script);

// The line and column (1-based) of script position `position` (the number a
// script error begins with, counted in the script's lines each ended with
// CR LF, as the game counts it).
std::pair<int, int> ScriptPlace(const std::string& script, int position);

}  // namespace quorvex::editor
