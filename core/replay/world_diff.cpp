/*
 * Walks two games in step and writes a line of text for each difference. Run compares the counters
 * and then goes down through maps, levels and players, handing whole records to Record. Record
 * visits the hashed fields of a type's list, and the overloads of Value choose by field type how
 * each is compared; a level's chain head leads back into Record for every pair of objects. All
 * differences end in Line, which counts them and keeps the first ones up to the limit.
 */
#include "core/replay/world_diff.h"

#include <algorithm>
#include <functional>
#include <type_traits>

#include "core/game/game.h"
#include "core/world/cells.h"
#include "core/world/record_fields.h"
#include "core/world/text.h"

namespace quorvex {
namespace {

// Holds references to both games, so they must outlive it, and gathers the findings in result.
// Pointers and handles are compared by what they lead to, since their raw values belong to one
// game each.
class Differ {
 public:
  Differ(const Game& a, const Game& b, size_t limit) : a_(a), b_(b), limit_(limit) {}

  void Line(const std::string& line) {
    // Counting comes before the limit is checked, so total goes on growing when lines is full;
    // with a limit of 0 nothing is listed but everything is counted.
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
    // The descriptions are compared, not the handles: the same object may sit in different pool
    // slots in the two games. Two references that both lead to nothing are equal, as both read
    // "none".
    const std::string rx = Ref(a_, x), ry = Ref(b_, y);
    if (rx != ry) Line(where + ": " + field + " " + rx + " / " + ry);
  }

  // Compares the shared fields of two records by their list. The chain link
  // of an object is compared last, and only when the rest agrees: the chain
  // goes on anyway, and a chain of equal objects that links differently
  // shows here.
  template <typename R>
  void Record(const std::string& where, const R& x, const R& y, const std::string& prefix = "") {
    const size_t before = result.total;
    ForEachField<R>([&](const auto& field) {
      if (!field.Hashed()) return;
      const std::string label = prefix + std::string(field.Label());
      using Type = typename std::decay_t<decltype(field)>::ValueType;
      if constexpr (std::is_same_v<R, TMazeObject> && std::is_same_v<Type, ObjRef>) {
        if (field.member == &TMazeObject::next) {
          // The test uses total rather than the number of lines, which stops growing at the limit
          // and would then make a differing object look equal.
          if (result.total == before) RefField(where, label.c_str(), x.*field.member, y.*field.member);
          return;
        }
      }
      Value(where, label, x.*field.member, y.*field.member, field.options.role);
    });
  }

  template <typename T>
    requires std::is_integral_v<T>
  void Value(const std::string& where, const std::string& label, T x, T y, FieldRole) {
    // Widening to int64_t lets one Show print every integer type, so small types and flags appear
    // as numbers.
    Field<int64_t>(where, label.c_str(), x, y);
  }
  void Value(const std::string& where, const std::string& label, const std::string& x, const std::string& y,
             FieldRole) {
    Field(where, label.c_str(), x, y);
  }
  void Value(const std::string& where, const std::string& label, const TPlayer* x, const TPlayer* y, FieldRole) {
    // The players of two games are different objects in memory, so their indices are compared,
    // with -1 standing for no player.
    Field<int64_t>(where, label.c_str(), x != nullptr ? x->index : -1, y != nullptr ? y->index : -1);
  }
  void Value(const std::string& where, const std::string& label, const TStartPoint& x, const TStartPoint& y,
             FieldRole) {
    // The prefix keeps the outer field's name in the line: a field x inside a member labelled p is
    // reported as p.x.
    Record(where, x, y, label + ".");
  }
  template <size_t N>
  void Value(const std::string& where, const std::string& label, const std::array<int32_t, N>& x,
             const std::array<int32_t, N>& y, FieldRole) {
    for (size_t i = 0; i < N; ++i) {
      // Each differing element takes a line of its own, as in "a[3] 120 / 90".
      if (x[i] != y[i]) Line(where + Format(": %s[%zu] %d / %d", label.c_str(), i, x[i], y[i]));
    }
  }
  // Without the `seen` flag, which follows the local player's sight.
  void Value(const std::string& where, const std::string&, const std::array<uint32_t, CellCount>& x,
             const std::array<uint32_t, CellCount>& y, FieldRole) {
    for (int column = 1; column <= LevelWidth; ++column) {
      for (int row = 1; row <= LevelHeight; ++row) {
        const uint32_t cx = x[CellIndex(column, row)] & ~CellSeen;
        const uint32_t cy = y[CellIndex(column, row)] & ~CellSeen;
        if (cx != cy) Line(where + Format(" cell (%d,%d): %u / %u", column, row, cx, cy));
      }
    }
  }
  // A reference by what it designates; a level's head of chain by the
  // objects of the chain, each by its place in it.
  void Value(const std::string& where, const std::string& label, ObjRef x, ObjRef y, FieldRole role) {
    // Just the chain's head has the Walked role. Other references are described and not followed,
    // which keeps Record from running on from object to object through them.
    if (role != FieldRole::Walked) {
      RefField(where, label.c_str(), x, y);
      return;
    }
    const auto cx = Chain(a_, x), cy = Chain(b_, y);
    // Objects pair up by place, so one missing near the front shifts all that follow and can
    // report many of them as different. For chains of 3 and 2 objects, places 0 and 1 are compared
    // and place 2 is "only in the first".
    for (size_t n = 0; n < std::max(cx.size(), cy.size()); ++n) {
      // The heading describes the first game's object when there is one, even if its position or
      // type is what differs.
      const TMazeObject& o = n < cx.size() ? *cx[n] : *cy[n];
      const std::string object = where + Format(" object %zu at (%d,%d) group %d type %d", n, o.x, o.y, o.t, o.s);
      if (n < cx.size() && n < cy.size()) {
        Record(object, *cx[n], *cy[n]);
      } else {
        Line(object + Format(": only in %s", n < cx.size() ? "the first" : "the second"));
      }
    }
  }

  static std::vector<const TMazeObject*> Chain(const Game& g, ObjRef head) {
    std::vector<const TMazeObject*> chain;
    ForEachInChain(g.objects, head, [&](const TMazeObject& o) { chain.push_back(&o); });
    return chain;
  }

  // A start point's difference is one line with all of its shared fields.
  void Start(const std::string& map, size_t i, const TStartPoint& sx, const TStartPoint& sy) {
    bool same = true;
    ForEachField<TStartPoint>([&](const auto& field) {
      // Only hashed fields decide whether the points differ, while the line below prints a fixed
      // set of them.
      if (field.Hashed() && sx.*field.member != sy.*field.member) same = false;
    });
    if (same) return;
    Line(map + Format(" start point %zu: side %d (%d,%d) level %d used %d / side %d (%d,%d) level %d used %d", i,
                      sx.side, sx.x, sx.y, sx.level, sx.used, sy.side, sy.x, sy.y, sy.level, sy.used));
  }

  void Run() {
    Field<int64_t>("world", "TickCount", a_.TickCount, b_.TickCount);
    Field<int64_t>("world", "seed", a_.rng.seed, b_.rng.seed);
    Field<int64_t>("world", "MapIndex", a_.MapIndex, b_.MapIndex);
    Field<int64_t>("world", "CurrentMapIndex", a_.CurrentMapIndex, b_.CurrentMapIndex);
    Field<int64_t>("world", "maps", static_cast<int64_t>(a_.Maps.size()), static_cast<int64_t>(b_.Maps.size()));
    // Maps are compared by hand rather than through Record, so a change in the length of their
    // field list stops the build here until this code is brought up to date.
    static_assert(FieldListLength<TMazeMaps> == 4, "compare the new field of a map here");
    // A differing count has already been reported once above. The loop covers the maps both games
    // have, and the surplus ones are not listed; start points, levels and players are treated
    // alike.
    for (size_t m = 0; m < std::min(a_.Maps.size(), b_.Maps.size()); ++m) {
      const TMazeMaps &x = a_.Maps[m], &y = b_.Maps[m];
      const std::string map = Format("map %zu", m);
      Field<int64_t>(map, "levels", x.level_count(), y.level_count());
      Field<int64_t>(map, "start points", static_cast<int64_t>(x.starts.size()),
                     static_cast<int64_t>(y.starts.size()));
      for (size_t i = 0; i < std::min(x.starts.size(), y.starts.size()); ++i) {
        Start(map, i, x.starts[i], y.starts[i]);
      }
      for (size_t lv = 0; lv < std::min(x.levels.size(), y.levels.size()); ++lv) {
        Record(map + Format(" level %zu", lv), x.levels[lv], y.levels[lv]);
      }
    }
    Field<int64_t>("world", "players", static_cast<int64_t>(a_.Players.size()),
                   static_cast<int64_t>(b_.Players.size()));
    for (size_t i = 0; i < std::min(a_.Players.size(), b_.Players.size()); ++i) {
      const TPlayer *x = a_.Players[i].get(), *y = b_.Players[i].get();
      if (x == nullptr || y == nullptr) {
        // Two empty slots compare equal and add no line, and the continue keeps either kind from
        // being dereferenced below.
        if (x != y) Line(Format("player %zu: only in %s", i, x != nullptr ? "the first" : "the second"));
        continue;
      }
      Record(Format("player %zu (", i) + Utf8FromCp1251(x->name) + ")", *x, *y);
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
  // The result is a member, not a local variable, so without the move its lines would be copied.
  return std::move(differ.result);
}

}  // namespace quorvex
