// Every change of a campaign document is one undo command pushed on its
// stack: these functions make and push them. Each command keeps the part of
// the campaign it replaces (a level's cells, a level's objects, a map's start
// points, a map's texts, the list of maps, the script) before and after, so
// undo and redo put back exactly what was there. A function that would change
// nothing pushes nothing and returns false.
//
// Indices name maps and levels as they are when the command is made; the
// stack is linear, so they hold again whenever the command is undone or redone.
#pragma once

#include <QString>

#include <array>
#include <string>
#include <vector>

#include "ui/editor/campaign_data.h"

namespace quorvex::editor {

class CampaignDocument;

bool EditCells(CampaignDocument& doc, int map, int level, const std::array<uint8_t, CellCount>& cells,
               const QString& text);
bool EditObjects(CampaignDocument& doc, int map, int level, std::vector<EdObject> objects, const QString& text);
bool EditStarts(CampaignDocument& doc, int map, std::vector<EdStart> starts, const QString& text);
// typing >= 0: the description is being typed; changes of the same map with
// the same typing number merge into one command (a new number starts a new
// step), and one that ends where the step began leaves no step at all.
bool EditMapText(CampaignDocument& doc, int map, const std::string& name, const std::string& description,
                 int typing = -1);
bool EditLevelName(CampaignDocument& doc, int map, int level, const std::string& name);
// Replaces the whole list of maps (structure changes: see structure_edits.h).
bool EditMaps(CampaignDocument& doc, std::vector<EdMap> maps, const QString& text);
// typing >= 0: the script is being typed; changes with the same typing
// number merge into one command (the script pane starts a new number for each
// word and line), and one that ends where the step began leaves no step.
bool EditScript(CampaignDocument& doc, std::string script, int typing = -1);

}  // namespace quorvex::editor
