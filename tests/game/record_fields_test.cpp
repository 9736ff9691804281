// The records' field lists drive the world hash, the world diff, the JSON
// dump and the replay copy. These tests walk the lists themselves: every
// field of an object, a player, a player's start point, a level, a map and a
// map's start point is changed in turn in one of two equal worlds, and the
// consumers must see exactly what the field's role says. A field added to a
// record (and so to its list) is covered without a new line here.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <type_traits>

#include "core/game/create.h"
#include "core/game/game_fields.h"
#include "core/game/game.h"
#include "core/game/world_hash.h"
#include "core/game/world_json.h"
#include "core/replay/world_copy.h"
#include "core/replay/world_diff.h"
#include "core/world/cells.h"
#include "core/world/record_fields.h"
#include "tests/game/scenario.h"
#include "tests/support/fixtures.h"
#include "tests/support/objects.h"

namespace quorvex {
namespace {

// One map of two levels; level 0 holds a figure, a coin and a rock, in
// that order, level 1 one more coin; two players, Ann with the figure.
struct SmallWorld {
  HeadlessHost host;
  Game g{test::ShippedCatalogue(), host};
  TMazeObject* figure = nullptr;
  TMazeObject* coin = nullptr;
  TMazeObject* rock = nullptr;

  SmallWorld() {
    g.Maps.resize(1);
    TMazeMaps& map = g.Maps[0];
    map.name = "Map";
    map.description = "A map";
    map.levels.resize(2);
    map.levels[0].name = "Top";
    map.starts.push_back({.side = 1, .x = 2, .y = 3, .level = 0, .used = 0, .line = 4});
    g.MapIndex = 0;
    g.CurrentMapIndex = 0;
    for (int i = 0; i < 2; ++i) {
      auto p = std::make_unique<TPlayer>();
      p->index = i;
      p->serial = g.nextPlayerSerial++;
      p->name = i == 0 ? "Ann" : "Bob";
      p->side = 1;
      p->start_point = map.starts[0];
      g.Players.push_back(std::move(p));
    }
    g.LocalPlayer = g.Players[0].get();
    figure = &Place(0, 0, 0, 5, 7);
    figure->player = g.Players[0].get();
    g.Players[0]->obj = figure->self;
    coin = &Place(0, 7, 0, 3, 4);
    rock = &Place(0, 10, 0, 2, 2);
    Place(1, 7, 0, 1, 1);
    map.levels[1].creator = rock->self;
    g.Players[1]->killer = coin->self;
  }

  TMazeObject& Place(int level, int t, int s, int x, int y) { return test::PlaceObject(g, t, s, x, y, level); }

  TPlayer& Ann() { return *g.Players[0]; }
};

// Changes a value of any field type to another value the world can hold.
struct Nudge {
  SmallWorld& w;

  template <typename T>
    requires std::is_integral_v<T>
  void operator()(T& v) const {
    v = static_cast<T>(v + 1);
  }
  void operator()(std::string& text) const { text += "!"; }
  void operator()(TPlayer*& owner) const {
    owner = owner == w.g.Players[1].get() ? w.g.Players[0].get() : w.g.Players[1].get();
  }
  void operator()(ObjRef& ref) const { ref = ref == w.rock->self ? w.coin->self : w.rock->self; }
  template <size_t N>
  void operator()(std::array<int32_t, N>& values) const {
    values[N - 1] += 1;
  }
  void operator()(std::array<uint32_t, CellCount>& cells) const { cells[CellIndex(4, 5)] ^= CellWall; }
  void operator()(std::vector<TStartPoint>& starts) const { starts.push_back({}); }
  void operator()(std::vector<TMazeLevel>& levels) const { levels.emplace_back(); }
};

// A field reached from a world: where it lives in the world, its name in the
// report, and its list entry.
struct Case {
  std::string name;
  FieldRole role;
  std::string label;  // what the diff calls it ("" when it names no field)
  bool dumped;
  // Changes the field in the given world.
  std::function<void(SmallWorld&)> change;
  // Whether the field holds the same value in two worlds (references by handle).
  std::function<bool(SmallWorld&, Game&)> same;
};

template <typename T>
bool SameValue(const T& a, const T& b) {
  if constexpr (std::is_same_v<T, TPlayer*>) {
    return (a == nullptr ? -1 : a->index) == (b == nullptr ? -1 : b->index);
  } else if constexpr (std::is_same_v<T, std::vector<TMazeLevel>> || std::is_same_v<T, std::vector<TStartPoint>>) {
    return a.size() == b.size();
  } else {
    return a == b;
  }
}

// Every field of R, reached through `at` (a world's record), as cases.
template <typename R>
void AddCases(std::vector<Case>& cases, const std::string& record, std::function<R&(Game&)> at,
              const std::string& labelPrefix = "") {
  ForEachField<R>([&](const auto& field) {
    using Type = typename std::decay_t<decltype(field)>::ValueType;
    const auto member = field.member;
    const std::string label = labelPrefix + std::string(field.Label());
    if constexpr (std::is_same_v<Type, TStartPoint>) {
      AddCases<TStartPoint>(
          cases, record + "." + std::string(field.name),
          [at, member](Game& g) -> TStartPoint& { return at(g).*member; }, label + ".");
    } else {
      const bool walked = field.options.role == FieldRole::Walked;
      cases.push_back(Case{
          record + "." + std::string(field.name), field.options.role, walked ? "" : label, field.Dumped(),
          [at, member](SmallWorld& w) { Nudge{w}(at(w.g).*member); },
          [at, member](SmallWorld& w, Game& g) { return SameValue(at(w.g).*member, at(g).*member); }});
    }
  });
}

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  // The coin: second in its chain, so that a change of `next` shows.
  AddCases<TMazeObject>(cases, "object", [](Game& g) -> TMazeObject& {
    return *g.objects.Get(g.objects.Get(g.Maps[0].levels[0].objects)->next);
  });
  AddCases<TPlayer>(cases, "player", [](Game& g) -> TPlayer& { return *g.Players[1]; });
  AddCases<TMazeLevel>(cases, "level", [](Game& g) -> TMazeLevel& { return g.Maps[0].levels[1]; });
  AddCases<TMazeMaps>(cases, "map", [](Game& g) -> TMazeMaps& { return g.Maps[0]; });
  // A map's start point differs in one line that shows all of it.
  const size_t before = cases.size();
  AddCases<TStartPoint>(cases, "map.start", [](Game& g) -> TStartPoint& { return g.Maps[0].starts[0]; });
  for (size_t i = before; i < cases.size(); ++i) cases[i].label = "start point";
  return cases;
}

std::string Lines(const WorldDifferences& d) {
  std::string out;
  for (const std::string& line : d.lines) out += line + "\n";
  return out;
}

TEST(RecordFields, EachFieldIsHashedComparedDumpedAndCopiedAsItsRoleSays) {
  const std::vector<Case> cases = AllCases();
  ASSERT_GT(cases.size(), 60u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmallWorld base, changed;
    ASSERT_EQ(WorldHash(base.g), WorldHash(changed.g));
    c.change(changed);
    ASSERT_FALSE(c.same(changed, base.g)) << "the change did not take";

    const bool shared = Shared(c.role);
    EXPECT_EQ(WorldHash(base.g) != WorldHash(changed.g), shared);
    const WorldDifferences diff = DiffWorlds(base.g, changed.g, 100);
    EXPECT_EQ(diff.total > 0, shared) << Lines(diff);
    if (shared && !c.label.empty()) {
      // The line names the field ("...: armor 0 / 1"), or a start point of a map.
      const std::string named = Lines(diff);
      EXPECT_TRUE(named.find(": " + c.label) != std::string::npos ||
                  named.find(" " + c.label + " ") != std::string::npos ||
                  named.find(" " + c.label + "[") != std::string::npos)
          << named;
    }
    const bool dumpChanged = WorldJson(base.g) != WorldJson(changed.g);
    if (c.dumped) EXPECT_TRUE(dumpChanged);
    if (!c.dumped && !shared) EXPECT_FALSE(dumpChanged);

    // A copy over a different world takes the field and the whole world.
    SmallWorld copy;
    copy.g.TickCount = 99;
    CopyGame(changed.g, copy.g);
    EXPECT_TRUE(c.same(changed, copy.g));
    EXPECT_EQ(WorldHash(copy.g), WorldHash(changed.g));
    EXPECT_EQ(WorldJson(copy.g), WorldJson(changed.g));
    EXPECT_EQ(DiffWorlds(copy.g, changed.g, 10).total, 0u);
  }
}

// Sets a member of a simple type (a number or a text) to a value of its own.
template <typename T>
bool Mark(T& value, int n) {
  if constexpr (std::is_same_v<T, bool>) {
    value = !value;
    return true;
  } else if constexpr (std::is_arithmetic_v<T>) {
    value = static_cast<T>(value + 1000 + n);
    return true;
  } else if constexpr (std::is_same_v<T, std::string>) {
    value = "member " + std::to_string(n);
    return true;
  } else {
    return false;
  }
}

// A copy of a game takes every member of the game, of this machine's part
// and of the interpreter's state that its list does not mark as kept, and
// keeps its own value of each that is. Members of simple types are checked
// one by one from the lists.
TEST(RecordFields, CopyTakesEveryMemberItsListDoesNotKeep) {
  SmallWorld from, to;
  std::vector<std::function<void()>> checks;
  std::set<std::string> keptNames;
  int n = 0;
  const auto visit = [&](auto& fromRecord, auto& toRecord, const auto& field) {
    using Type = typename std::decay_t<decltype(field)>::ValueType;
    if constexpr (std::is_arithmetic_v<Type> || std::is_same_v<Type, std::string>) {
      if (field.name == "running") return;  // copies are made between runs only
      if (!Mark(fromRecord.*field.member, ++n)) return;
      const Type before = toRecord.*field.member;
      const Type marked = fromRecord.*field.member;
      const bool kept = field.options.kept;
      const std::string name(field.name);
      if (kept) keptNames.insert(name);
      const auto member = field.member;
      checks.push_back([&toRecord, member, before, marked, kept, name] {
        EXPECT_EQ(toRecord.*member, kept ? before : marked) << name;
      });
    }
  };
  ForEachField<GameData>([&](const auto& field) { visit(static_cast<GameData&>(from.g), static_cast<GameData&>(to.g), field); });
  ForEachField<ScriptData>([&](const auto& field) {
    visit(static_cast<ScriptData&>(from.g.script), static_cast<ScriptData&>(to.g.script), field);
  });
  from.g.machine = {.Speed = 55, .Countdown = 12, .ActionStreak = 3, .logSaveFailureReported = true};
  ASSERT_GT(checks.size(), 20u);
  CopyGame(from.g, to.g);
  for (const auto& check : checks) check();
  // The copy keeps its own folders and nothing of a run (none is in progress).
  EXPECT_EQ(keptNames, (std::set<std::string>{"GameDir", "UserDir", "stepsLeft"}));
  EXPECT_EQ(to.g.machine.Speed, 55);
  EXPECT_EQ(to.g.machine.Countdown, 12);
  EXPECT_EQ(to.g.machine.ActionStreak, 3);
  EXPECT_TRUE(to.g.machine.logSaveFailureReported);
  EXPECT_EQ(WorldHash(to.g), WorldHash(from.g));
}

// What a role keeps out of the hash is named, and what scripts cannot reach
// says why: the lists hold no unexplained field.
TEST(RecordFields, FieldsLeftOutSayWhy) {
  const auto check = [](const auto& field) {
    SCOPED_TRACE(std::string(field.name));
    EXPECT_FALSE(field.name.empty());
    const bool seen = !field.options.script.empty() || field.options.spread;
    EXPECT_NE(seen, !field.options.hidden.empty()) << "a field is either seen by scripts or hidden with a reason";
  };
  ForEachField<TMazeObject>(check);
  ForEachField<TPlayer>(check);
  ForEachField<TStartPoint>(check);
  ForEachField<TMazeLevel>(check);
  ForEachField<TMazeMaps>(check);
}

// The diff names the cells by place and leaves the `seen` flag, which
// follows each machine's sight, out of the comparison as the hash does.
TEST(RecordFields, SeenFlagIsNeitherHashedNorCompared) {
  SmallWorld a, b;
  CellAt(b.g.Maps[0].levels[0], 6, 6) |= CellSeen;
  EXPECT_EQ(WorldHash(a.g), WorldHash(b.g));
  EXPECT_EQ(DiffWorlds(a.g, b.g, 10).total, 0u);
  CellAt(b.g.Maps[0].levels[0], 6, 6) |= CellWater;
  const WorldDifferences d = DiffWorlds(a.g, b.g, 10);
  ASSERT_EQ(d.lines.size(), 1u);
  EXPECT_EQ(d.lines[0], "map 0 level 0 cell (6,6): 0 / 16");
}

// This machine's own state never reaches the world: two machines of one game
// whose speed, countdown, action streak and log report differ at every step
// (as if each had its own caption, timer and controls) agree on the world.
TEST(MachineState, MachinesThatDifferInTheirOwnStateAgreeOnTheWorld) {
  scenario::Scenario a, b;
  for (scenario::Scenario* s : {&a, &b}) {
    s->setup.slots = 2;
    s->setup.sides = {1, 2};
    s->setup.seed = 5;
    s->g.GameDir = s->dir.Path();
    s->g.CampaignPath = test::BuiltGameDir() + "/map/first.mmc";
    StartHeadlessGame(s->g, s->setup);
  }
  RandomGenerator inputs{99};
  for (int step = 1; step <= 150; ++step) {
    b.g.machine = {.Speed = 10 + step, .Countdown = step % 7 - 1, .ActionStreak = step * 3 % 5,
                   .logSaveFailureReported = step % 2 == 0};
    StepInputs words = NoInputs();
    for (int slot = 0; slot < 2; ++slot) {
      const uint32_t r = inputs.Random(8);
      if (r < 5) words[slot] = scenario::Move(static_cast<int>(r % 4));
      if (r == 5) words[slot] = scenario::Fire(static_cast<int>(inputs.Random(7)), static_cast<int>(inputs.Random(4)));
    }
    for (scenario::Scenario* s : {&a, &b}) WorldStep(s->g, HeadlessTick(s->g, s->setup, step, words));
    ASSERT_EQ(WorldHash(a.g), WorldHash(b.g)) << "step " << step;
    ASSERT_EQ(WorldJson(a.g), WorldJson(b.g)) << "step " << step;
  }
  EXPECT_GT(a.g.TickCount, 0);
}

}  // namespace
}  // namespace quorvex
