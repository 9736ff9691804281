#include "core/replay/world_diff.h"

#include <algorithm>
#include <functional>

#include "core/game/game.h"
#include "core/world/cells.h"
#include "core/world/text.h"

namespace quorvex {
namespace {

class Differ {
 public:
  Differ(const Game& a, const Game& b, size_t limit) : a_(a), b_(b), limit_(limit) {}

  void Line(const std::string& line) {
    ++result.total;
    if (result.lines.size() < limit_) result.lines.push_back(line);
  }

  template <typename T>
  void Field(const std::string& where, const char* field, const T& x, const T& y) {
    if (x != y) Line(where + ": " + field + " " + Show(x) + " / " + Show(y));
  }

  static std::string Show(int64_t v) { return std::to_string(v); }
  static std::string Show(const std::string& v) { return "\"" + Utf8FromCp1251(v) + "\""; }

  // What a reference designates, as the world hash sees it.
  std::string Ref(const Game& g, ObjRef ref) const {
    const TMazeObject* o = g.objects.Get(ref);
    if (o == nullptr) return "none";
    return Format("group %d type %d at (%d,%d) level %d map %d", o->t, o->s, o->x, o->y, o->lv, o->mp);
  }
  void RefField(const std::string& where, const char* field, ObjRef x, ObjRef y) {
    const std::string rx = Ref(a_, x), ry = Ref(b_, y);
    if (rx != ry) Line(where + ": " + field + " " + rx + " / " + ry);
  }

  void Object(const std::string& level, size_t n, const TMazeObject& x, const TMazeObject& y) {
    const std::string where = level + Format(" object %zu at (%d,%d) group %d type %d", n, x.x, x.y, x.t, x.s);
    const size_t before = result.total;
    Field<int64_t>(where, "x", x.x, y.x);
    Field<int64_t>(where, "y", x.y, y.y);
    Field<int64_t>(where, "group", x.t, y.t);
    Field<int64_t>(where, "type", x.s, y.s);
    for (int d = 0; d < 6; ++d) {
      const std::string name = "v" + std::to_string(d);
      Field<int64_t>(where, name.c_str(), x.V(d), y.V(d));
    }
    Field(where, "cmd", x.cmd, y.cmd);
    Field<int64_t>(where, "up", x.up, y.up);
    Field<int64_t>(where, "act", x.act, y.act);
    Field<int64_t>(where, "dir", x.dir, y.dir);
    Field<int64_t>(where, "w", x.w, y.w);
    Field<int64_t>(where, "wait", x.wait, y.wait);
    Field<int64_t>(where, "lv", x.lv, y.lv);
    Field<int64_t>(where, "mp", x.mp, y.mp);
    Field<int64_t>(where, "player", x.player != nullptr ? x.player->index : -1,
                   y.player != nullptr ? y.player->index : -1);
    Field<int64_t>(where, "roam", x.roam, y.roam);
    Field(where, "OnDamage", x.OnDamage, y.OnDamage);
    // The next object is compared as the chain goes on; a chain of equal
    // objects that links differently shows here.
    if (result.total == before) RefField(where, "next", x.next, y.next);
  }

  static std::vector<const TMazeObject*> Chain(const Game& g, ObjRef head) {
    std::vector<const TMazeObject*> chain;
    ForEachInChain(g.objects, head, [&](const TMazeObject& o) { chain.push_back(&o); });
    return chain;
  }

  void Level(const std::string& where, const TMazeLevel& x, const TMazeLevel& y) {
    Field(where, "name", x.name, y.name);
    Field<int64_t>(where, "collapse", x.collapse, y.collapse);
    RefField(where, "creator", x.creator, y.creator);
    for (int column = 1; column <= LevelWidth; ++column) {
      for (int row = 1; row <= LevelHeight; ++row) {
        const uint32_t cx = CellAt(x, column, row) & ~CellSeen;
        const uint32_t cy = CellAt(y, column, row) & ~CellSeen;
        if (cx != cy) Line(where + Format(" cell (%d,%d): %u / %u", column, row, cx, cy));
      }
    }
    const auto cx = Chain(a_, x.objects), cy = Chain(b_, y.objects);
    for (size_t n = 0; n < std::max(cx.size(), cy.size()); ++n) {
      if (n < cx.size() && n < cy.size()) {
        Object(where, n, *cx[n], *cy[n]);
      } else {
        const TMazeObject& o = n < cx.size() ? *cx[n] : *cy[n];
        Line(where + Format(" object %zu at (%d,%d) group %d type %d: only in %s", n, o.x, o.y, o.t, o.s,
                            n < cx.size() ? "the first" : "the second"));
      }
    }
  }

  void Player(const std::string& where, const TPlayer& x, const TPlayer& y) {
    Field(where, "name", x.name, y.name);
    Field<int64_t>(where, "side", x.side, y.side);
    Field<int64_t>(where, "pic", x.pic, y.pic);
    const TStartPoint &sx = x.start_point, &sy = y.start_point;
    Field<int64_t>(where, "start_point.x", sx.x, sy.x);
    Field<int64_t>(where, "start_point.y", sx.y, sy.y);
    Field<int64_t>(where, "start_point.level", sx.level, sy.level);
    RefField(where, "figure", x.obj, y.obj);
    const std::pair<const char*, std::pair<int32_t, int32_t>> scalars[] = {
        {"armor", {x.armor, y.armor}}, {"wand1", {x.wand1, y.wand1}}, {"wand2", {x.wand2, y.wand2}},
        {"wand3", {x.wand3, y.wand3}}, {"wand4", {x.wand4, y.wand4}}, {"wand5", {x.wand5, y.wand5}},
        {"wand_type", {x.wand_type, y.wand_type}}, {"mana", {x.mana, y.mana}}, {"gold", {x.gold, y.gold}},
        {"def", {x.def, y.def}}, {"oxy", {x.oxy, y.oxy}}, {"invis", {x.invis, y.invis}},
        {"regen", {x.regen, y.regen}}};
    for (const auto& [name, values] : scalars) Field<int64_t>(where, name, values.first, values.second);
    for (size_t i = 0; i < x.w.size(); ++i) {
      if (x.w[i] != y.w[i]) Line(where + Format(": w[%zu] %d / %d", i, x.w[i], y.w[i]));
      if (x.k[i] != y.k[i]) Line(where + Format(": k[%zu] %d / %d", i, x.k[i], y.k[i]));
      if (x.a[i] != y.a[i]) Line(where + Format(": a[%zu] %d / %d", i, x.a[i], y.a[i]));
    }
    Field(where, "OnDeath", x.OnDeath, y.OnDeath);
    RefField(where, "killer", x.killer, y.killer);
  }

  void Run() {
    Field<int64_t>("world", "TickCount", a_.TickCount, b_.TickCount);
    Field<int64_t>("world", "seed", a_.rng.seed, b_.rng.seed);
    Field<int64_t>("world", "MapIndex", a_.MapIndex, b_.MapIndex);
    Field<int64_t>("world", "CurrentMapIndex", a_.CurrentMapIndex, b_.CurrentMapIndex);
    Field<int64_t>("world", "maps", static_cast<int64_t>(a_.Maps.size()), static_cast<int64_t>(b_.Maps.size()));
    for (size_t m = 0; m < std::min(a_.Maps.size(), b_.Maps.size()); ++m) {
      const TMazeMaps &x = a_.Maps[m], &y = b_.Maps[m];
      const std::string map = Format("map %zu", m);
      Field<int64_t>(map, "levels", x.level_count(), y.level_count());
      for (size_t i = 0; i < std::min(x.starts.size(), y.starts.size()); ++i) {
        const TStartPoint &sx = x.starts[i], &sy = y.starts[i];
        if (sx.side != sy.side || sx.x != sy.x || sx.y != sy.y || sx.level != sy.level || sx.used != sy.used) {
          Line(map + Format(" start point %zu: side %d (%d,%d) level %d used %d / side %d (%d,%d) level %d used %d", i,
                            sx.side, sx.x, sx.y, sx.level, sx.used, sy.side, sy.x, sy.y, sy.level, sy.used));
        }
      }
      for (size_t lv = 0; lv < std::min(x.levels.size(), y.levels.size()); ++lv) {
        Level(map + Format(" level %zu", lv), x.levels[lv], y.levels[lv]);
      }
    }
    Field<int64_t>("world", "players", static_cast<int64_t>(a_.Players.size()),
                   static_cast<int64_t>(b_.Players.size()));
    for (size_t i = 0; i < std::min(a_.Players.size(), b_.Players.size()); ++i) {
      const TPlayer *x = a_.Players[i].get(), *y = b_.Players[i].get();
      if (x == nullptr || y == nullptr) {
        if (x != y) Line(Format("player %zu: only in %s", i, x != nullptr ? "the first" : "the second"));
        continue;
      }
      Player(Format("player %zu (", i) + Utf8FromCp1251(x->name) + ")", *x, *y);
    }
  }

  WorldDifferences result;

 private:
  const Game& a_;
  const Game& b_;
  size_t limit_;
};

}  // namespace

WorldDifferences DiffWorlds(const Game& a, const Game& b, size_t limit) {
  Differ differ(a, b, limit);
  differ.Run();
  return std::move(differ.result);
}

}  // namespace quorvex
