/*
 * Converts campaigns between file bytes and the editor's plain values, and checks that both
 * directions agree. Reading lets the game's reader fill a scratch game, then copies its maps out;
 * writing builds the text directly. ReadBackProblem reads bytes about to be saved and compares the
 * result with the data they should hold. No state is kept between calls.
 */
#include "ui/editor/campaign_data.h"

#include <algorithm>
#include <memory>

#include "core/game/game.h"
#include "core/game/host.h"
#include "core/world/campaign.h"
#include "core/world/catalogue.h"
#include "core/world/cells.h"
#include "core/world/errors.h"
#include "core/world/groups.h"
#include "core/world/object_pool.h"
#include "core/world/text.h"
#include "ui/editor/text_checks.h"

namespace quorvex::editor {

CampaignData ReadCampaignData(const std::string& bytes) {
  // A scratch game holds what the game's reader makes of the file; nothing
  // of it outlives this call.
  HeadlessHost host;
  Game g(std::make_shared<const Catalogue>(), host);
  std::vector<ObjRef> figures;
  ReadCampaignMaps(g.objects, g.Maps, bytes, &figures);

  CampaignData data;
  data.maps.reserve(g.Maps.size());
  for (const TMazeMaps& map : g.Maps) {
    EdMap& out = data.maps.emplace_back();
    out.name = map.name;
    out.description = map.description;
    for (const TMazeLevel& level : map.levels) {
      EdLevel& lv = out.levels.emplace_back();
      lv.name = level.name;
      // Only the low byte of the game's cell is kept: 0x0105 would become 0x05.
      for (int i = 0; i < CellCount; ++i) lv.cells[i] = static_cast<uint8_t>(level.cells[i] & 0xFF);
      ForEachInChain(g.objects, level.objects, [&](const TMazeObject& o) {
        EdObject& e = lv.objects.emplace_back();
        // The reader has changed the group of these objects, so o.t no longer marks them; without
        // this lookup a figure would compare unequal when read back.
        e.t = std::find(figures.begin(), figures.end(), o.self) != figures.end() ? int32_t{GroupFigure} : o.t;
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

QString ReadBackProblem(const CampaignData& data, const std::string& bytes) {
  const QString refused = QString::fromUtf8("Кампания не сохранена: ");
  CampaignData read;
  try {
    read = ReadCampaignData(bytes);
  } catch (const GameError& e) {
    return refused + QString::fromUtf8("игра не прочитала бы такой файл. ") + QStringFromCp1251(e.what());
  }
  if (read == data) return QString();
  for (size_t m = 0; m < data.maps.size(); ++m) {
    const EdMap& map = data.maps[m];
    // The name goes in last, because a later arg would take a "%1" inside it for a placeholder.
    const QString title = QString::fromUtf8("карты %1 «%2»").arg(m + 1).arg(QStringFromCp1251(map.name));
    if (m >= read.maps.size()) {
      return refused + QString::fromUtf8("в файле не было бы %1 и карт после неё.").arg(title);
    }
    const EdMap& back = read.maps[m];
    if (back.name != map.name || back.description != map.description) {
      const QString why = MapHeaderProblem(map.name, map.description);
      return refused + QString::fromUtf8("название или описание %1 прочиталось бы из файла иначе.").arg(title) +
             (why.isEmpty() ? QString() : QLatin1Char(' ') + why);
    }
    for (size_t l = 0; l < map.levels.size(); ++l) {
      if (l >= back.levels.size() || back.levels[l] != map.levels[l]) {
        return refused + QString::fromUtf8("уровень %1 %2 прочитался бы из файла иначе.").arg(l).arg(title);
      }
    }
    // Texts and all levels of the data matched, so the difference is extra levels at the end or
    // the start points.
    if (back != map) return refused + QString::fromUtf8("уровни или точки старта %1 прочитались бы из файла иначе.").arg(title);
  }
  // Every map of the data equals its counterpart, so only additional maps in read can have made
  // the two unequal.
  return refused + QString::fromUtf8("в файле оказались бы лишние карты.");
}

namespace {

// Gives two digits for any value, high half first: 10 becomes "0A". The cells of a level follow
// one another without separators.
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
    // The first line end divides name from description, and "~" closes both; an empty description
    // adds no line, so "A" is written as "A~".
    if (!map.description.empty()) out += eol + WithLineEnd(map.description, eol);
    out += "~" + eol;
    for (const EdLevel& level : map.levels) {
      out += "#" + eol;
      if (!level.name.empty()) out += "N " + level.name + eol;
      out += "M ";
      // The file goes row by row, while CellOf stores column by column, so the cells array cannot
      // be dumped in its own order.
      for (int y = 1; y <= LevelHeight; ++y) {
        for (int x = 1; x <= LevelWidth; ++x) AppendHex(out, CellOf(level, x, y));
      }
      out += "~" + eol;
      for (const EdObject& o : level.objects) {
        out += "O " + std::to_string(o.t) + " " + std::to_string(o.s) + " " + std::to_string(o.x) + " " +
               std::to_string(o.y);
        // All six values are written, zeros included, so that cmd starts after a fixed number of
        // fields.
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
  // Only the first LF decides, so "a\r\nb\n" gives CR LF, as do bytes without any LF. Testing lf
  // == 0 first keeps lf - 1 in range.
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
  // Level 0 is the one just added, and (2, 2) is the first cell inside its border wall.
  map.starts.push_back(EdStart{0, 0, 2, 2});
  return map;
}

}  // namespace quorvex::editor
