/*
 * Goes through a campaign and collects problems that would spoil play, without changing anything.
 * Validate first gathers the script text and the sides in use, then checks each map's start points
 * and objects, and hands the map to CheckMapPlay for goals, sides and keys. ReachableCells
 * supplies the walk that tells whether a key can be got to. Where a script might supply a missing
 * goal or key, the matching complaint is withheld. Problems come out map by map, each with as much
 * of a position as is known.
 */
#include "ui/editor/validation.h"

#include <QRegularExpression>

#include <deque>
#include <optional>
#include <set>

#include "core/world/catalogue.h"
#include "core/world/cells.h"
#include "core/world/groups.h"
#include "core/world/text.h"
#include "ui/editor/structure_edits.h"

namespace quorvex::editor {
namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

QString MapTitle(const EdMap& map, int index) {
  // Maps are numbered from 1 in messages, while levels keep their index from 0.
  return U("Карта %1 «%2»").arg(index + 1).arg(QStringFromCp1251(map.name));
}

QString Name(const Catalogue& catalogue, int t, int s) {
  const QString name = QStringFromCp1251(TypeName(catalogue, t, s));
  // A type without a name in the catalogue is shown by its numbers, such as "8.2".
  return name.isEmpty() ? U("%1.%2").arg(t).arg(s) : name;
}

struct Landing {
  int level;
  int x, y;
};

// Where a passage on level l puts a player, as the game decides it: the
// level counted from its own, each coordinate out of the level replaced by
// the passage's own. None when the level does not exist (the game then
// keeps the player where he is).
std::optional<Landing> PassageLanding(const EdMap& map, int l, const EdObject& o) {
  // -1 means one level lower in index and -2 one higher; other values are the index itself. A
  // passage at (7, 9) on level 2 with values -1, 0, 5 lands on level 1 at (7, 5): the 0 keeps its
  // column. From level 0, -1 gives no landing.
  const int target = o.v[0] == -1 ? l - 1 : o.v[0] == -2 ? l + 1 : o.v[0];
  if (target < 0 || target >= map.level_count()) return std::nullopt;
  return Landing{target, o.v[1] >= 1 && o.v[1] <= LevelWidth ? o.v[1] : o.x,
                 o.v[2] >= 1 && o.v[2] <= LevelHeight ? o.v[2] : o.y};
}

// Both coordinates must be on the level; a half-valid pair counts as no cell, and callers then
// turn to the partners.
bool TeleportHasCell(const EdObject& o) { return OnGrid(o.v[0], o.v[1]); }

// The other teleports of the kind of level.objects[i] on its level.
std::vector<int> TeleportPartners(const EdLevel& level, int i) {
  std::vector<int> out;
  for (int j = 0; j < static_cast<int>(level.objects.size()); ++j) {
    const EdObject& p = level.objects[j];
    // Partners off the level are left out, so callers may use the positions returned as cell
    // coordinates.
    if (j != i && p.t == GroupTeleport && p.s == level.objects[i].s && OnGrid(p.x, p.y)) out.push_back(j);
  }
  return out;
}

// Everything a script could run: the script and every object's command.
QString ScriptText(const CampaignData& data, const std::string& script) {
  std::string all = script;
  for (const EdMap& map : data.maps) {
    for (const EdLevel& level : map.levels) {
      // The line break keeps the last word of one text from joining the first word of the next and
      // forming a false match.
      for (const EdObject& o : level.objects) all += "\n" + o.cmd;
    }
  }
  // Latin-1 turns each byte into one character, so no byte is lost; the searches below look only
  // for ASCII text.
  return QString::fromLatin1(all.data(), static_cast<qsizetype>(all.size()));
}

// Whether a script could turn an object into one of group t (`mov o.t, 24;`).
bool ScriptMayMake(const QString& text, int t) {
  // This is a text search, so a match in a branch that never runs counts too, and the complaint is
  // then withheld. The closing word boundary keeps 24 from matching 240.
  return text.contains(QRegularExpression(QStringLiteral("\\.t\\s*,\\s*%1\\b").arg(t),
                                          QRegularExpression::CaseInsensitiveOption));
}

// Whether a script could hand out keys of kind s (`mov p.k2, 1;`).
bool ScriptMayGiveKey(const QString& text, int s) {
  // A mention of the field is enough, even one that only reads it. The boundary keeps k2 from
  // matching k21.
  return text.contains(
      QRegularExpression(QStringLiteral("\\.k%1\\b").arg(s), QRegularExpression::CaseInsensitiveOption));
}

bool HasGroup(const EdMap& map, int t) {
  for (const EdLevel& level : map.levels) {
    for (const EdObject& o : level.objects) {
      if (o.t == t) return true;
    }
  }
  return false;
}

bool HasKind(const EdMap& map, int t, int s) {
  for (const EdLevel& level : map.levels) {
    for (const EdObject& o : level.objects) {
      if (o.t == t && o.s == s) return true;
    }
  }
  return false;
}

void CheckPassage(const EdMap& map, int l, const EdObject& o, const QString& what, int m, std::vector<Problem>& out) {
  const std::optional<Landing> to = PassageLanding(map, l, o);
  if (!to) return;  // a missing level is reported with the object
  // Zero is the accepted way to say "the passage's own", so only other values outside the level
  // are reported. A column of -3 is reported, and the landing is then judged in the passage's own
  // column.
  const bool offX = o.v[1] != 0 && (o.v[1] < 1 || o.v[1] > LevelWidth);
  const bool offY = o.v[2] != 0 && (o.v[2] < 1 || o.v[2] > LevelHeight);
  if (offX || offY) {
    out.push_back({what + U(": клетка прибытия (%1, %2) вне уровня; игра возьмёт вместо неё столбец или строку "
                            "самого перехода (0 значит то же без ошибки)")
                              .arg(o.v[1])
                              .arg(o.v[2]),
                   m, l, o.x, o.y});
  }
  // The passage itself must lie on the level, because its own coordinates may have been put into
  // the landing; Validate sees to that before calling.
  const uint8_t cell = CellOf(map.levels[to->level], to->x, to->y);
  const QString where = what + U(": переход ведёт на уровень %1 в клетку (%2, %3), а там ").arg(to->level).arg(to->x).arg(to->y);
  if (IsSubset(CellWall, cell)) out.push_back({where + U("стена"), m, l, o.x, o.y});
  if (IsSubset(CellWater, cell)) out.push_back({where + U("вода"), m, l, o.x, o.y});
}

void CheckTeleport(const EdLevel& level, int i, const QString& what, int m, int l, std::vector<Problem>& out) {
  const EdObject& o = level.objects[i];
  if (TeleportHasCell(o)) {
    const uint8_t cell = CellOf(level, o.v[0], o.v[1]);
    const QString where = what + U(": телепорт переносит в клетку (%1, %2), а там ").arg(o.v[0]).arg(o.v[1]);
    if (IsSubset(CellWall, cell)) out.push_back({where + U("стена"), m, l, o.x, o.y});
    if (IsSubset(CellWater, cell)) out.push_back({where + U("вода"), m, l, o.x, o.y});
    return;
  }
  // A pair such as (5, 0) is reported here and then still checked for partners, since the game
  // falls back on them.
  if (o.v[0] != 0 || o.v[1] != 0) {
    out.push_back({what + U(": цель телепорта (%1, %2) вне уровня; игра поведёт к парному телепорту "
                            "(0, 0 значит то же без ошибки)")
                              .arg(o.v[0])
                              .arg(o.v[1]),
                   m, l, o.x, o.y});
  }
  if (TeleportPartners(level, i).empty()) {
    out.push_back({what + U(": у телепорта нет ни цели, ни другого телепорта того же вида на уровне; он никуда "
                            "не переносит"),
                   m, l, o.x, o.y});
  }
}

// The checks of a map as a whole: its goal, its start points for every side,
// its doors' keys.
void CheckMapPlay(const CampaignData& data, int m, const Catalogue& catalogue, const QString& scriptText,
                  const std::set<int>& sides, std::vector<Problem>& out) {
  const EdMap& map = data.maps[m];
  const QString title = MapTitle(map, m);
  const int maps = static_cast<int>(data.maps.size());
  // One map alone may be an arena, played until the players leave.
  if (maps > 1 && !map.levels.empty() && !HasGroup(map, GroupMapGoal) && !ScriptMayMake(scriptText, GroupMapGoal)) {
    out.push_back({title + (m + 1 < maps ? U(": нет цели карты (группа 24), и следующие карты не начнутся")
                                         : U(": нет цели карты (группа 24), и кампанию не пройти")),
                   m});
  }
  bool open = map.starts.empty();  // a map without points is reported as such
  std::set<int> own;
  for (const EdStart& s : map.starts) {
    open = open || s.side == 0;
    own.insert(s.side);
  }
  if (!open) {
    for (int side : sides) {
      // If map 1 has points for sides 1 and 2 and map 2 only for side 1, side 2 is reported on map
      // 2. A point of side 0 would have served both.
      if (own.count(side) == 0) {
        out.push_back({title + U(": нет точки старта стороны %1 (на других картах она есть) и нет точек для любой "
                                 "стороны (0); игрок этой стороны не начнёт карту")
                                 .arg(side),
                       m});
      }
    }
  }

  std::optional<std::vector<std::vector<bool>>> reached;  // walked only when a door asks
  for (int l = 0; l < map.level_count(); ++l) {
    for (const EdObject& door : map.levels[l].objects) {
      if (door.t != GroupDoor || !OnGrid(door.x, door.y)) continue;
      // A door is passed over as soon as its key might come from elsewhere: a script, or an object
      // on an earlier map. Door and key match when their kinds are equal.
      if (ScriptMayGiveKey(scriptText, door.s) || ScriptMayMake(scriptText, GroupKey)) continue;
      bool earlier = false;  // keys not taken away at a goal go on to the next map
      for (int e = 0; e < m && !earlier; ++e) earlier = HasKind(data.maps[e], GroupKey, door.s);
      if (earlier) continue;
      const QString what = U("%1, уровень %2: замок «%3» в (%4, %5)")
                               .arg(title)
                               .arg(l)
                               .arg(Name(catalogue, door.t, door.s))
                               .arg(door.x)
                               .arg(door.y);
      const QString key = Name(catalogue, GroupKey, door.s);
      if (!HasKind(map, GroupKey, door.s)) {
        out.push_back({what + U(": ключа «%1» нет ни на этой карте, ни на предыдущих").arg(key), m, l, door.x, door.y});
        continue;
      }
      // The walk covers the whole map, so its result is kept and shared by the doors that follow.
      if (!reached) reached = ReachableCells(map);
      bool found = false;
      for (int k = 0; k < map.level_count() && !found; ++k) {
        for (const EdObject& o : map.levels[k].objects) {
          // The key must lie on the level before its cell is looked up. One reachable key of the
          // kind is enough, on whichever level.
          if (o.t == GroupKey && o.s == door.s && OnGrid(o.x, o.y) && (*reached)[k][CellIndex(o.x, o.y)]) found = true;
        }
      }
      if (!found) {
        out.push_back({what + U(": ключ «%1» на карте есть, но ни до одного не дойти от точек старта").arg(key), m, l,
                       door.x, door.y});
      }
    }
  }
}

}  // namespace

std::vector<std::vector<bool>> ReachableCells(const EdMap& map) {
  const int count = map.level_count();
  // Indexed by level, then by CellIndex. A map without levels gives an empty result.
  std::vector<std::vector<bool>> seen(static_cast<size_t>(count), std::vector<bool>(CellCount, false));
  // The objects of each cell, so that a cell reached finds its passages and teleports at once.
  std::vector<std::vector<std::vector<int>>> at(static_cast<size_t>(count), std::vector<std::vector<int>>(CellCount));
  for (int l = 0; l < count; ++l) {
    const std::vector<EdObject>& objects = map.levels[l].objects;
    for (int i = 0; i < static_cast<int>(objects.size()); ++i) {
      if (OnGrid(objects[i].x, objects[i].y)) at[l][CellIndex(objects[i].x, objects[i].y)].push_back(i);
    }
  }
  std::deque<Landing> queue;
  auto reach = [&](int l, int x, int y) {
    if (l < 0 || l >= count || !OnGrid(x, y) || seen[l][CellIndex(x, y)]) return;
    // Marking before queuing lets a cell in once, so the walk ends even when passages lead in a
    // circle. The check above also drops start points on missing levels or off the grid.
    seen[l][CellIndex(x, y)] = true;
    queue.push_back({l, x, y});
  };
  for (const EdStart& s : map.starts) reach(s.level, s.x, s.y);
  while (!queue.empty()) {
    const Landing c = queue.front();
    queue.pop_front();
    const EdLevel& level = map.levels[c.level];
    for (int i : at[c.level][CellIndex(c.x, c.y)]) {
      const EdObject& o = level.objects[i];
      if (o.t == GroupPassage) {
        // Passages and teleports lead on without a wall test, and so do start points: a landing
        // inside a wall counts as reached and the walk goes on from it.
        if (const std::optional<Landing> to = PassageLanding(map, c.level, o)) reach(to->level, to->x, to->y);
      } else if (o.t == GroupTeleport) {
        if (TeleportHasCell(o)) {
          reach(c.level, o.v[0], o.v[1]);
        } else {
          // A teleport without a cell of its own leads to all its partners, since the walk asks
          // where a player could arrive, not which one is picked.
          for (int j : TeleportPartners(level, i)) reach(c.level, level.objects[j].x, level.objects[j].y);
        }
      }
    }
    static constexpr int Steps[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    for (const auto& d : Steps) {
      const int x = c.x + d[0], y = c.y + d[1];
      // Only walls stop a step; water, doors and other objects are walked through. A key behind
      // its own door therefore counts as reachable.
      if (OnGrid(x, y) && !IsSubset(CellWall, CellOf(level, x, y))) reach(c.level, x, y);
    }
  }
  return seen;
}

// The two groups that only the game itself creates; Validate gives each its own message.
bool CampaignCanPlace(int t) { return t != GroupFigure && t != GroupBlast; }

std::vector<Problem> Validate(const CampaignData& data, const Catalogue& catalogue, const std::string& script) {
  std::vector<Problem> out;
  // Built once from the whole campaign, so a command on one map can silence a complaint about
  // another.
  const QString scriptText = ScriptText(data, script);
  // Sides some map gives start points of their own: every map must let them start.
  std::set<int> sides;
  for (const EdMap& map : data.maps) {
    for (const EdStart& s : map.starts) {
      // Side 0 is open to everyone and puts no demand on the other maps.
      if (s.side > 0) sides.insert(s.side);
    }
  }
  if (data.maps.empty()) out.push_back({U("Кампания не содержит карт")});
  for (int m = 0; m < static_cast<int>(data.maps.size()); ++m) {
    const EdMap& map = data.maps[m];
    const QString title = MapTitle(map, m);
    if (map.name.empty() && map.description.empty()) {
      out.push_back({title + U(": нет названия, и кампания на ней кончится"), m});
    }
    if (map.levels.empty()) out.push_back({title + U(" не содержит уровней"), m});
    if (map.starts.empty()) out.push_back({title + U(" не содержит точки старта"), m});
    for (const EdStart& s : map.starts) {
      const QString where = U("%1: точка старта (%2, %3) уровня %4").arg(title).arg(s.x).arg(s.y).arg(s.level);
      // The order matters: the level must exist and the cell be on it before CellOf may look. Each
      // failure skips the later tests and gives only the part of the position that can be shown.
      if (s.level < 0 || s.level >= map.level_count()) {
        out.push_back({where + U(" указывает на уровень, которого нет в карте"), m});
        continue;
      }
      if (!OnGrid(s.x, s.y)) {
        out.push_back({where + U(" лежит вне уровня"), m, s.level});
        continue;
      }
      const uint8_t cell = CellOf(map.levels[s.level], s.x, s.y);
      if (IsSubset(CellWall, cell)) out.push_back({where + U(" стоит на стене"), m, s.level, s.x, s.y});
      if (IsSubset(CellWater, cell)) out.push_back({where + U(" стоит в воде"), m, s.level, s.x, s.y});
    }
    for (int l = 0; l < map.level_count(); ++l) {
      const EdLevel& level = map.levels[l];
      for (const EdObject& o : level.objects) {
        const QString what = U("%1, уровень %2: объект %3.%4 в (%5, %6)")
                                 .arg(title)
                                 .arg(l)
                                 .arg(o.t)
                                 .arg(o.s)
                                 .arg(o.x)
                                 .arg(o.y);
        // Off the level both become 0, so the problems below do not point at a cell that is not
        // there.
        const int x = OnGrid(o.x, o.y) ? o.x : 0, y = OnGrid(o.x, o.y) ? o.y : 0;
        if (!OnGrid(o.x, o.y)) out.push_back({what + U(" лежит вне уровня"), m, l});
        if (FindType(catalogue, o.t, o.s) == nullptr) {
          out.push_back({what + U(": такой группы или вида нет в каталоге"), m, l, x, y});
        }
        if (o.t == GroupFigure) {
          out.push_back({what + U(": фигуры игроков (группа 0) ставит сама игра, а такой объект она прочитает "
                                  "как чудовище (группа 1)"),
                         m, l, x, y});
        } else if (!CampaignCanPlace(o.t)) {
          out.push_back({what + U(": взрывы (группа 30) появляются только в игре, от выстрелов и мин; "
                                  "кампания их не ставит"),
                         m, l, x, y});
        }
        if (o.t == PassageGroup) {
          const int target = o.v[0] == -1 ? l - 1 : o.v[0] == -2 ? l + 1 : o.v[0];
          // Tested before the object's own position, so a passage lying off the level is still
          // reported for a missing target.
          if (target < 0 || target >= map.level_count()) {
            out.push_back({what + U(": переход на уровень %1, которого нет в карте").arg(target), m, l, x, y});
          }
        }
        // The checks from here on use the object's own cell and need it to be on the level.
        if (!OnGrid(o.x, o.y)) continue;
        if (o.t == GroupPassage) CheckPassage(map, l, o, what, m, out);
        // The index comes from the address, which works because o refers to the element inside the
        // vector; with a copy in the loop it would be meaningless.
        if (o.t == GroupTeleport) CheckTeleport(level, static_cast<int>(&o - level.objects.data()), what, m, l, out);
      }
    }
    // Called for maps without levels or start points too; CheckMapPlay passes over what has been
    // reported here.
    CheckMapPlay(data, m, catalogue, scriptText, sides, out);
  }
  return out;
}

}  // namespace quorvex::editor
