#include "ui/editor/campaign_data.h"

#include <memory>

#include "core/game/game.h"
#include "core/game/host.h"
#include "core/world/campaign.h"
#include "core/world/catalogue.h"
#include "core/world/cells.h"
#include "core/world/object_pool.h"

namespace quorvex::editor {

CampaignData ReadCampaignData(const std::string& bytes) {
  // A scratch game holds what the game's reader makes of the file; nothing
  // of it outlives this call.
  HeadlessHost host;
  Game g(std::make_shared<const Catalogue>(), host);
  ReadCampaignMaps(g.objects, g.Maps, bytes);

  CampaignData data;
  data.maps.reserve(g.Maps.size());
  for (const TMazeMaps& map : g.Maps) {
    EdMap& out = data.maps.emplace_back();
    out.name = map.name;
    out.description = map.description;
    for (const TMazeLevel& level : map.levels) {
      EdLevel& lv = out.levels.emplace_back();
      lv.name = level.name;
      for (int i = 0; i < CellCount; ++i) lv.cells[i] = static_cast<uint8_t>(level.cells[i] & 0xFF);
      ForEachInChain(g.objects, level.objects, [&](const TMazeObject& o) {
        EdObject& e = lv.objects.emplace_back();
        e.t = o.t;
        e.s = o.s;
        e.x = o.x;
        e.y = o.y;
        for (int d = 0; d < 6; ++d) e.v[d] = o.V(d);
        e.cmd = o.cmd;
      });
    }
    for (const TStartPoint& start : map.starts) {
      out.starts.push_back(EdStart{start.side, start.level, start.x, start.y});
    }
  }
  return data;
}

namespace {

void AppendHex(std::string& out, uint8_t flags) {
  static const char digits[] = "0123456789ABCDEF";
  out += digits[flags >> 4];
  out += digits[flags & 15];
}

// Text whose lines are joined with CR LF, rejoined with eol.
std::string WithLineEnd(const std::string& text, const std::string& eol) {
  if (eol == "\r\n") return text;
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += eol;
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

std::string WriteCampaignData(const CampaignData& data, const std::string& eol) {
  std::string out;
  for (const EdMap& map : data.maps) {
    out += map.name;
    if (!map.description.empty()) out += eol + WithLineEnd(map.description, eol);
    out += "~" + eol;
    for (const EdLevel& level : map.levels) {
      out += "#" + eol;
      if (!level.name.empty()) out += "N " + level.name + eol;
      out += "M ";
      for (int y = 1; y <= LevelHeight; ++y) {
        for (int x = 1; x <= LevelWidth; ++x) AppendHex(out, CellOf(level, x, y));
      }
      out += "~" + eol;
      for (const EdObject& o : level.objects) {
        out += "O " + std::to_string(o.t) + " " + std::to_string(o.s) + " " + std::to_string(o.x) + " " +
               std::to_string(o.y);
        for (int32_t v : o.v) out += " " + std::to_string(v);
        if (!o.cmd.empty()) out += " " + o.cmd;
        out += eol;
      }
    }
    for (const EdStart& s : map.starts) {
      out += "S " + std::to_string(s.side) + " " + std::to_string(s.level) + " " + std::to_string(s.x) + " " +
             std::to_string(s.y) + eol;
    }
    out += "$" + eol;
  }
  return out;
}

std::string LineEndOf(const std::string& bytes) {
  const size_t lf = bytes.find('\n');
  return lf != std::string::npos && (lf == 0 || bytes[lf - 1] != '\r') ? "\n" : "\r\n";
}

EdLevel NewLevel() {
  EdLevel level;
  for (int x = 1; x <= LevelWidth; ++x) {
    for (int y = 1; y <= LevelHeight; ++y) {
      const bool edge = x == 1 || y == 1 || x == LevelWidth || y == LevelHeight;
      CellOf(level, x, y) = static_cast<uint8_t>(CellSeen | (edge ? CellWall : 0));
    }
  }
  return level;
}

EdMap NewMap(const std::string& name) {
  EdMap map;
  map.name = name;
  map.levels.push_back(NewLevel());
  map.starts.push_back(EdStart{0, 0, 2, 2});
  return map;
}

}  // namespace quorvex::editor
