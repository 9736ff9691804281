// "Проверить": the campaign as it stands in the editor is started headless,
// as the simulator starts it (one player), which prepares the script and
// runs its start section; what fails is reported with its place in the
// script.
#pragma once

#include <QString>

#include <memory>
#include <string>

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

// The line and column (1-based) of script position `position` (the number a
// script error begins with, counted in the script's lines each ended with
// CR LF, as the game counts it).
std::pair<int, int> ScriptPlace(const std::string& script, int position);

}  // namespace quorvex::editor
