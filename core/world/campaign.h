// Reading a campaign file (`*.mmc`) with its script file (`*.mmc.txt`).
//
// A campaign is a sequence of maps; a map is a tilde-terminated header (name,
// then description) followed by command lines: `#` starts a level, `M` its
// cells, `N` its name, `O` an object, `S` a start point, `$` ends the map.
#pragma once

#include <string>

namespace quorvex {

struct Game;

// Loads g.CampaignPath (found as FindCampaignFile says). Before reading it writes the statistics of the game
// that ends here into the log and throws away the players, the script state
// and the maps of the previous campaign (they stay gone if the load fails).
// Then it reads the maps, the script file and both digests and prepares the
// script. Throws GameError with the game's message.
void LoadCampaign(Game& g);

// Reads the maps held in the bytes of a campaign file and appends them to
// g.Maps, their objects to g.objects. Throws GameError; the maps read before
// the error stay.
void ReadCampaignMaps(Game& g, std::string bytes);

// A campaign file as written when it exists, else the first file of its
// folder whose name equals it without regard to case (in the order of the
// names' UTF-16 code units); the path as given when there is none.
std::string FindCampaignFile(const std::string& path);

// The script file that belongs to a campaign file: its name with ".txt"
// appended, found as FindCampaignFile finds it.
std::string ScriptPathFor(const std::string& campaignPath);

}  // namespace quorvex
