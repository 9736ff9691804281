#include "core/rules/cave.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "core/game/create.h"
#include "core/game/game.h"
#include "core/world/catalogue.h"
#include "core/world/cells.h"
#include "core/world/groups.h"
#include "core/world/object_pool.h"
#include "core/world/player_items.h"
#include "core/world/tables.h"
#include "core/world/wrap.h"

namespace quorvex {
namespace {

// The lattice of rooms: room (i, j) is the cell (2i + 2, 2j + 2), the cells
// between neighbouring rooms are their passages, everything else stays rock.
constexpr int LatticeColumns = 19;
constexpr int LatticeRows = 11;
constexpr int RoomCount = LatticeColumns * LatticeRows;  // 209
constexpr int FullCarving = 2 * RoomCount - 1;          // 209 rooms, 208 passages
constexpr int StartColumn = 0;
constexpr int StartRow = 5;  // room (0, 5) is the arrival cell (2, 12)

constexpr int RoomX(int i) { return 2 * i + 2; }
constexpr int RoomY(int j) { return 2 * j + 2; }

// Rounds to the nearest integer, a tie to the even one. Written out rather
// than left to the floating-point environment's rounding mode.
int64_t Nearest(double q) {
  const double low = std::floor(q);
  const double rest = q - low;
  auto n = static_cast<int64_t>(low);
  if (rest > 0.5 || (rest == 0.5 && n % 2 != 0)) ++n;
  return n;
}

class Carver {
 public:
  Carver(Game& g, TMazeLevel& level, TMazeObject& entrance, int32_t index, TMazeObject& wayBack)
      : g_(g), level_(level), entrance_(entrance), index_(index), last_(&wayBack) {
    static constexpr MonsterRow NoRow{0, 0, -1, 0, 0, 0};
    const MonsterRow* row = FindMonster(entrance.s);
    row_ = row != nullptr ? *row : NoRow;
    charges_ = lairs_ = Wrap(int64_t{entrance.v4} + 5);
    amulets_ = monsters_ = Wrap(5 * int64_t{entrance.v4} + 49);
  }

  // The randomised depth-first walk over the lattice from the arrival room.
  // Each room tries four times to go on to an unvisited neighbour and gives up
  // at the first try that finds none. The stack holds at most every room once.
  void Walk() {
    struct Room {
      int8_t i, j, tries;
    };
    std::array<Room, RoomCount> stack;
    int depth = 0;
    auto enter = [&](int i, int j) {
      visited_[i][j] = true;
      Carve(RoomX(i), RoomY(j));
      stack[depth++] = Room{static_cast<int8_t>(i), static_cast<int8_t>(j), 0};
    };
    enter(StartColumn, StartRow);
    while (depth > 0) {
      Room& room = stack[depth - 1];
      const int i = room.i, j = room.j;
      if (room.tries == 4) {
        --depth;
        continue;
      }
      ++room.tries;
      switch (ChooseDirection(i, j)) {
        case DirUp:
          Carve(RoomX(i), RoomY(j) - 1);
          enter(i, j - 1);
          break;
        case DirRight:
          Carve(RoomX(i) + 1, RoomY(j));
          enter(i + 1, j);
          break;
        case DirDown:
          Carve(RoomX(i), RoomY(j) + 1);
          enter(i, j + 1);
          break;
        case DirLeft:
          Carve(RoomX(i) - 1, RoomY(j));
          enter(i - 1, j);
          break;
        default:
          --depth;  // a dead end: back to the room before
          break;
      }
    }
  }

 private:
  // One of the open directions, drawn even when there is none (-1 then).
  int ChooseDirection(int i, int j) {
    int open[4];
    uint32_t count = 0;
    if (j > 0 && !visited_[i][j - 1]) open[count++] = DirUp;
    if (i < LatticeColumns - 1 && !visited_[i + 1][j]) open[count++] = DirRight;
    if (j < LatticeRows - 1 && !visited_[i][j + 1]) open[count++] = DirDown;
    if (i > 0 && !visited_[i - 1][j]) open[count++] = DirLeft;
    const uint32_t n = Random(g_, count);
    return count > 0 ? open[n] : NoDirection;
  }

  // Whether to place one of `stock` objects in the cell being carved, with k
  // cells left to carve: the stock spreads over them. A stock above twice the
  // cells left asks Random for a negative bound, which it takes as a huge
  // unsigned number and so almost never answers 0.
  bool Draw(int k, int32_t stock) {
    const int64_t bound = Nearest(static_cast<double>(k) / static_cast<double>(stock)) - 1;
    return Random(g_, static_cast<uint32_t>(bound)) == 0;
  }

  void Carve(int x, int y) {
    const int k = FullCarving - carved_;
    CellAt(level_, x, y) &= ~CellWall;
    ++carved_;
    if (carved_ <= 2) return;  // the arrival room and its first passage stay empty
    if (lairs_ > 0) {
      // Charges and lairs take turns, the charge first.
      if (charges_ == lairs_) {
        if (Draw(k, charges_)) {
          PlaceCharge(x, y);
          --charges_;
          return;
        }
      } else if (Draw(k, lairs_)) {
        PlaceLair(x, y);
        --lairs_;
        return;
      }
    }
    if (amulets_ > 0) {
      // Amulets and monsters take turns, the amulet first.
      if (amulets_ == monsters_) {
        if (Draw(k, amulets_)) {
          PlaceAmulet(x, y);
          --amulets_;
        }
      } else if (Draw(k, monsters_)) {
        PlaceMonster(x, y);
        --monsters_;
      }
    }
  }

  void Link(TMazeObject& o, int x, int y) {
    o.x = x;
    o.y = y;
    o.lv = index_;
    LinkAfter(*last_, o);
    last_ = &o;
  }

  void PlaceCharge(int x, int y) {
    TMazeObject& o = Create(g_);
    o.t = GroupAmmo;
    o.s = WeaponDynamite;
    o.v0 = 1;
    Link(o, x, y);
  }

  // A sealed copy of the entrance that spawns monsters of its kind without
  // a reward, the sooner the deeper the cave.
  void PlaceLair(int x, int y) {
    TMazeObject& o = RestingCopy();
    o.t = GroupCave;
    o.v3 = Wrap(-int64_t{row_.gold});
    o.v4 = -1;
    o.v5 = std::max(Wrap(30 * (10 - int64_t{entrance_.v4})), 15);
    Link(o, x, y);
  }

  void PlaceAmulet(int x, int y) {
    TMazeObject& o = Create(g_);
    o.t = GroupItem;
    o.s = ItemMonsterAmulet;
    o.v0 = Wrap(int64_t{row_.hit_points} + entrance_.v0 + 1) / 6 + 1;
    Link(o, x, y);
  }

  // A monster of the entrance's kind with the entrance's v0..v3.
  void PlaceMonster(int x, int y) {
    TMazeObject& o = RestingCopy();
    o.t = GroupMonster;
    o.v4 = 0;
    o.v5 = 0;
    Link(o, x, y);
  }

  // A copy of the entrance (lairs and monsters are made from it) that has
  // not acted yet.
  TMazeObject& RestingCopy() {
    TMazeObject& o = CreateCopy(g_, entrance_);
    o.w = 0;
    o.act = act_none;
    o.wait = 0;
    return o;
  }

  Game& g_;
  TMazeLevel& level_;
  const TMazeObject& entrance_;
  MonsterRow row_;
  int32_t index_;
  TMazeObject* last_;
  std::array<std::array<bool, LatticeRows>, LatticeColumns> visited_{};
  int carved_ = 0;
  int32_t charges_, lairs_, amulets_, monsters_;
};

}  // namespace

void BuildCaveLevel(Game& g, int32_t mp, int32_t index, int32_t originLevel,
                    TMazeObject& entrance, int x, int y) {
  TMazeLevel* level = FindLevel(g, mp, index);
  if (level == nullptr) return;
  level->collapse = 1;
  level->creator = entrance.self;
  level->name = std::to_string(index) + " - " + TypeName(*g.catalogue, GroupCave, entrance.s);

  // The way back leads to the cell the player entered from.
  TMazeObject& wayBack = Create(g);
  wayBack.t = GroupPassage;
  wayBack.s = 0;
  wayBack.x = RoomX(StartColumn);
  wayBack.y = RoomY(StartRow);
  wayBack.lv = index;
  wayBack.v0 = originLevel;
  wayBack.v1 = x;
  wayBack.v2 = y;
  LinkAtHead(level->objects, wayBack);

  const MonsterRow* row = FindMonster(entrance.s);
  const uint32_t water = row != nullptr && MovesInWater(*row) ? CellWater : 0;
  level->cells.fill(water | CellWall | CellMist);

  Carver(g, *level, entrance, index, wayBack).Walk();
}

}  // namespace quorvex
