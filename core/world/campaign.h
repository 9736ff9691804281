// Reading a campaign file (`*.mmc`) with its script file (`*.mmc.txt`).
//
// A campaign is a sequence of maps; a map is a tilde-terminated header (name,
// then description) followed by command lines: `#` starts a level, `M` its
// cells, `N` its name, `O` an object, `S` a start point, `$` ends the map.
#pragma once

#include <string>
#include <vector>

#include "core/world/records.h"

class QByteArray;

namespace quorvex {

class ObjectPool;

// LoadCampaign (core/rules/start.h) loads both files into a game; the
// readers here only turn their bytes into maps, objects and script text.

// Reads the maps held in the bytes of a campaign file and appends them to
// maps, their objects to objects (every field the file gives, mp and lv where
// they stand). Throws GameError; the maps read before the error stay.
// figures, when given, receives the objects written as player figures
// (group 0), which are read as monsters: the editor names them to the author.
void ReadCampaignMaps(ObjectPool& objects, std::vector<TMazeMaps>& maps, std::string bytes,
                      std::vector<ObjRef>* figures = nullptr);

// The lines of a script file, each followed by CR LF.
std::string ScriptLines(const QByteArray& raw);

// A campaign file as written when it exists, else the first file of its
// folder whose name equals it without regard to case (in the order of the
// names' UTF-16 code units); the path as given when there is none.
std::string FindCampaignFile(const std::string& path);

// The script file that belongs to a campaign file: its name with ".txt"
// appended, found as FindCampaignFile finds it.
std::string ScriptPathFor(const std::string& campaignPath);

}  // namespace quorvex
