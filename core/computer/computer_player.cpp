#include "core/computer/computer_player.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>
#include <type_traits>
#include <vector>

#include "core/game/game.h"
#include "core/world/cells.h"
#include "core/world/groups.h"
#include "core/world/player_items.h"
#include "core/world/tables.h"

namespace quorvex {
namespace {

// Reaction in steps and the share of shots (per mille) that go astray.
struct SkillRow {
  int32_t reaction;
  uint32_t missPerMille;
};
constexpr std::array<SkillRow, 3> SkillTable{{
    {9, 300},  // Novice
    {4, 120},  // Fighter
    {1, 20},   // Master
}};

constexpr int Dx[4] = {0, 1, 0, -1};
constexpr int Dy[4] = {-1, 0, 1, 0};

// How far it looks for a place to shoot an enemy from, in cells.
constexpr int FiringReach = 10;
// Steps it follows a planned way before it plans again.
constexpr int32_t PlannedSteps = 3;
// Steps a refused cell is avoided.
constexpr int32_t RefusalMemory = 40;

constexpr int32_t Unreached = INT32_MAX;

uint32_t NextRandom(ComputerPlayer& p) {
  // xorshift32: the player's own sequence, apart from the world's.
  uint32_t x = p.random == 0 ? 0x9E3779B9u : p.random;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  p.random = x;
  return x;
}

uint32_t Roll(ComputerPlayer& p, uint32_t n) { return n == 0 ? 0 : NextRandom(p) % n; }

int DirectionTowards(int fx, int fy, int tx, int ty) {
  if (tx > fx) return DirRight;
  if (tx < fx) return DirLeft;
  if (ty > fy) return DirDown;
  return DirUp;
}

const TPlayer* PlayerOf(const Game& g, int32_t slot) {
  if (slot < 0 || slot >= static_cast<int32_t>(g.Players.size())) return nullptr;
  return g.Players[slot].get();
}

// Another player the computer player fights: a player of another side, or
// anybody when it has no side.
bool Hostile(const TPlayer& me, const TPlayer& other) {
  return &other != &me && (me.side == 0 || other.side != me.side);
}

// The weapon kinds it can fire now: ammunition, or a spell of its wand that
// its mana pays for.
bool CanFire(const TPlayer& me, int kind) {
  if (me.w[kind] > 0) return true;
  const int32_t cost = WeaponTable[kind].mana_cost;
  if (cost < 0 || me.mana < cost) return false;
  for (int i = 1; i <= 5; ++i) {
    if (me.Wand(i) == kind) return true;
  }
  return false;
}

// The weapon for a target `reach` cells away along a clear line, -1 for
// none. A flame burns fastest, a beam hits hardest, a rocket's blast would
// catch the shooter next to its target or a team-mate beside it, a bolt
// bursts in the next cell. Mines and dynamite are laid, not fired.
int ChooseWeapon(const TPlayer& me, int reach, bool friendNearTarget) {
  for (int kind : {WeaponFlame, WeaponBeam, WeaponRocket, WeaponBullet, WeaponMagicBolt}) {
    if (!CanFire(me, kind)) continue;
    if (kind == WeaponRocket && (reach < 2 || friendNearTarget)) continue;
    if (kind == WeaponMagicBolt && reach != 1) continue;
    return kind;
  }
  return -1;
}

bool HasAnyWeapon(const TPlayer& me) {
  for (int kind : {WeaponFlame, WeaponBeam, WeaponRocket, WeaponBullet}) {
    if (CanFire(me, kind)) return true;
  }
  return false;
}

// An object a shot flying across its cell stops at (or bursts on).
bool StopsShots(const TMazeObject& o) {
  switch (o.t) {
    case GroupFigure: case GroupMonster: case GroupTurret: case GroupCave: case GroupCheckpoint:
    case GroupBox: case GroupSwitch: case GroupDoor: case GroupMapGoal: case GroupPowderBarrel:
    case GroupIronBarrel: case GroupWoodenBarrel: case GroupFragile:
      return true;
    case GroupObstacle:
      return o.act != act_switch && o.s == ObstacleForceField;
    default:
      return false;
  }
}

// What one decision knows of the level: which cells it may walk and what
// they cost, where teleports send, and the figures, monsters and things it
// sees.
struct LevelPicture {
  std::array<uint8_t, CellCount> cost{};    // 0: closed
  std::array<uint8_t, CellCount> danger{};  // 1: a shot or a monster may reach it
  std::array<uint8_t, CellCount> shotStop{};
  std::array<int16_t, CellCount> jump{};    // a teleport's arrival cell, -1 none
  struct Seen {
    const TMazeObject* obj;
    const TPlayer* owner;
  };
  std::vector<Seen> enemies;  // hostile figures and monsters
  std::vector<Seen> friends;  // figures of its side
  struct Goal {
    int32_t cell;
    int32_t value;
    bool enter;  // the goal is a closed cell it walks into (passage, cave)
  };
  std::vector<Goal> goals;
};

struct Decision {
  const Game& g;
  const TMazeLevel& level;
  const TPlayer& me;
  const TMazeObject& fig;
  ComputerPlayer& cp;
  LevelPicture pic;
  std::array<int32_t, CellCount> dist{};
  std::array<int8_t, CellCount> firstStep{};
  // The cell each cell is reached from and the direction of that step.
  std::array<int16_t, CellCount> from{};
  std::array<int8_t, CellCount> fromDir{};
};

// Whether a person of its side would see object o: its cell in sight, not
// hidden by darkness or mist at that distance, not a hidden trap, nor the
// invisible figure of another.
bool Visible(const Decision& d, const TMazeObject& o) {
  if (!OnGrid(o.x, o.y) || !d.cp.known[CellIndex(o.x, o.y)]) return false;
  const uint32_t cell = CellAt(d.level, o.x, o.y);
  const double far = Distance(d.fig, o);
  if (IsSubset(CellDark, cell) && far >= 2) return false;
  if (IsSubset(CellMist, cell) && o.t != GroupBlast && far >= 2.5) return false;
  if (o.act == act_hide) return false;
  if (o.t == GroupMine && o.v1 == 1) return false;
  if (o.t == GroupPassage && o.v3 == 1) return false;
  if (o.t == GroupObstacle && (o.act == act_switch || o.s == ObstacleOpen)) return false;
  if (o.t == GroupLatentObstacle) return false;
  if (o.t == GroupFigure && (o.act == act_destroy || o.player == nullptr)) return false;
  return !(o.t == GroupFigure && o.player != &d.me && o.player->invis > 0);
}

// Forgets a level it has left and adds the cells its side sees now.
void Remember(const Game& g, const TPlayer& me, const TMazeObject& fig, const TMazeLevel& level,
              ComputerPlayer& cp) {
  if (cp.map != fig.mp || cp.level != fig.lv) {
    cp.map = fig.mp;
    cp.level = fig.lv;
    // What the level shows on arrival (the campaign's open cells and what
    // its side uncovered before) it knows from the start.
    for (int i = 0; i < CellCount; ++i) cp.known[i] = IsSubset(CellSeen, level.cells[i]) ? 1 : 0;
    cp.avoidUntil.fill(0);
    cp.roamX = cp.roamY = 0;
    cp.lastDir = -1;
    cp.inLine = 0;
  }
  for (const auto& p : g.Players) {
    if (p == nullptr || !(p.get() == &me || (me.side != 0 && p->side == me.side))) continue;
    const TMazeObject* f = g.objects.Get(p->obj);
    if (f == nullptr || f->act == act_destroy || f->mp != fig.mp || f->lv != fig.lv || !OnGrid(f->x, f->y)) {
      continue;
    }
    const double r = SightRadius(*p);
    const int reach = static_cast<int>(std::ceil(std::max(0.0, r)));
    for (int x = std::max(1, f->x - reach); x <= std::min(LevelWidth, f->x + reach); ++x) {
      for (int y = std::max(1, f->y - reach); y <= std::min(LevelHeight, f->y + reach); ++y) {
        if (r > Distance(f->x, f->y, x, y)) cp.known[CellIndex(x, y)] = 1;
      }
    }
  }
}

void MarkDanger(LevelPicture& pic, int x, int y) {
  if (OnGrid(x, y)) pic.danger[CellIndex(x, y)] = 1;
}

// The cells it may walk and the things it wants, from the cells it knows and
// the objects it sees.
void Survey(Decision& d) {
  LevelPicture& pic = d.pic;
  const TPlayer& me = d.me;
  const int32_t now = d.g.TickCount;
  pic.jump.fill(-1);
  for (int i = 0; i < CellCount; ++i) {
    const uint32_t cell = d.level.cells[i];
    if (!d.cp.known[i] || IsSubset(CellWall, cell) || d.cp.avoidUntil[i] > now) {
      pic.cost[i] = 0;
    } else if (IsSubset(CellWater, cell)) {
      // Water costs oxygen: it keeps to fords and dry land where it can, and
      // stays out once it has none left to move with.
      pic.cost[i] = me.oxy < -4 ? 0 : 4;
    } else {
      pic.cost[i] = 1;
    }
    pic.shotStop[i] = IsSubset(CellWall, cell) ? 1 : 0;
  }

  const bool noWeapon = !HasAnyWeapon(me);
  std::vector<const TMazeObject*> teleports;
  auto close = [&](const TMazeObject& o) { pic.cost[CellIndex(o.x, o.y)] = 0; };
  auto want = [&](const TMazeObject& o, int32_t value) {
    pic.goals.push_back({CellIndex(o.x, o.y), value, false});
  };
  ForEachInChain(d.g.objects, d.level.objects, [&](const TMazeObject& o) {
    if (o.t == GroupTeleport && OnGrid(o.x, o.y)) teleports.push_back(&o);
    if (&o == &d.fig || !Visible(d, o)) return;
    if (o.act == act_destroy && o.t != GroupBlast) return;
    if (StopsShots(o)) pic.shotStop[CellIndex(o.x, o.y)] = 1;
    switch (o.t) {
      case GroupFigure:
        close(o);
        if (Hostile(me, *o.player)) {
          pic.enemies.push_back({&o, o.player});
        } else {
          pic.friends.push_back({&o, o.player});
        }
        break;
      case GroupMonster:
        // A monster kills whoever it steps onto: keep off the cells beside it.
        close(o);
        pic.enemies.push_back({&o, nullptr});
        for (int k = 0; k < 4; ++k) MarkDanger(pic, o.x + Dx[k], o.y + Dy[k]);
        break;
      case GroupShot: {
        if (o.act != act_move) break;
        const TPlayer* owner = o.v3 >= 0 ? PlayerOf(d.g, o.v3) : nullptr;
        if (owner == &me) break;
        if (owner != nullptr && !Hostile(me, *owner) && (d.g.LastTick.flags & TickFriendlyFire) == 0) {
          break;
        }
        MarkDanger(pic, o.x, o.y);
        if (o.dir >= 0 && o.dir < 4) {
          for (int k = 1; k <= 6; ++k) MarkDanger(pic, o.x + Dx[o.dir] * k, o.y + Dy[o.dir] * k);
        }
        break;
      }
      case GroupTurret:
      case GroupBox:
      case GroupSwitch:
      case GroupMapGoal:
      case GroupPowderBarrel:
      case GroupIronBarrel:
      case GroupWoodenBarrel:
        close(o);
        break;
      case GroupCave:
      case GroupPassage:
        close(o);
        break;
      case GroupCheckpoint:
        if (me.armor < o.v2 || me.mana < o.v1 || me.gold < o.v0 || me.def < o.v3 || me.oxy < o.v4) close(o);
        break;
      case GroupMine:
        if (o.act == act_explosion || o.v0 < 0 || o.v0 > me.def) {
          close(o);
          for (int k = 0; k < 4; ++k) MarkDanger(pic, o.x + Dx[k], o.y + Dy[k]);
        } else {
          want(o, 10);
        }
        break;
      case GroupObstacle:
        if (o.s != ObstacleOpen) close(o);
        break;
      case GroupDoor:
        if (o.s < 0 || o.s >= PlayerArraySize || me.k[o.s] < 1) close(o);
        break;
      case GroupBlast:
        if (o.s == WeaponFlame) {
          close(o);
        } else {
          MarkDanger(pic, o.x, o.y);
        }
        break;
      case GroupAmmo:
        want(o, noWeapon ? 60 : 15);
        break;
      case GroupWand:
        if (me.wand_type == -1) want(o, 25);
        break;
      case GroupArmour:
        want(o, me.armor < 3 ? 40 : 20);
        break;
      case GroupMana:
        want(o, me.wand_type >= 0 ? 15 : 3);
        break;
      case GroupOxygen:
        want(o, me.oxy < 3 ? 12 : 6);
        break;
      case GroupInvisibility:
      case GroupKey:
        want(o, 12);
        break;
      case GroupTools:
      case GroupItem:
        want(o, 8);
        break;
      case GroupGold:
        want(o, 6);
        break;
      default:
        break;
    }
  });

  // A teleport sends to its cell (v0, v1), else to the next teleport of its
  // kind along the chain, else to the first one from the chain's head.
  for (size_t i = 0; i < teleports.size(); ++i) {
    const TMazeObject& t = *teleports[i];
    if (t.act == act_hide || !Visible(d, t)) continue;
    int tx = t.x, ty = t.y;
    if (OnGrid(t.v0, t.v1)) {
      tx = t.v0;
      ty = t.v1;
    } else {
      const TMazeObject* partner = nullptr;
      for (size_t j = i + 1; j < teleports.size() && partner == nullptr; ++j) {
        if (teleports[j]->s == t.s) partner = teleports[j];
      }
      for (size_t j = 0; j < i && partner == nullptr; ++j) {
        if (teleports[j]->s == t.s && teleports[j]->act != act_hide) partner = teleports[j];
      }
      if (partner != nullptr) {
        tx = partner->x;
        ty = partner->y;
      }
    }
    if (tx != t.x || ty != t.y) pic.jump[CellIndex(t.x, t.y)] = static_cast<int16_t>(CellIndex(tx, ty));
  }
}

// Where the way finder stands: the best goal met so far and its first step.
struct WayChoice {
  int32_t score = INT32_MIN;
  int step = -1;
  bool atGoal = false;  // the best goal is where it stands
  int cell = -1;        // the cell the way to the best goal ends on
};

// Cheapest ways from its own cell (a bucket queue: step costs are small),
// with the first step of each. Cells are taken in the order of their cost,
// so the search meets the goals in that order and stops once no cell left
// could beat the best met: goalScore (its value x 4, 0 none) less the cost.
// enterDir: for a goal it walks into from this cell, the direction in.
// Without any goal met the search covers everything it may walk.
WayChoice FindWays(Decision& d, const std::array<int16_t, CellCount>& goalScore,
                   const std::array<int8_t, CellCount>& enterDir, int32_t bestPossible) {
  auto& queue = d.cp.queue;
  constexpr int Buckets = static_cast<int>(std::tuple_size_v<std::remove_reference_t<decltype(queue)>>);
  static_assert(Buckets > 4 + 12, "a bucket for every step cost");
  for (auto& bucket : queue) bucket.clear();
  d.dist.fill(Unreached);
  d.firstStep.fill(-1);
  WayChoice best;
  const int start = CellIndex(d.fig.x, d.fig.y);
  d.dist[start] = 0;
  queue[0].push_back(static_cast<int16_t>(start));
  size_t pending = 1;
  for (int32_t at = 0; pending > 0 && (best.score == INT32_MIN || at < bestPossible - best.score); ++at) {
    auto& bucket = queue[at % Buckets];
    while (!bucket.empty()) {
      const int u = bucket.back();
      bucket.pop_back();
      --pending;
      if (d.dist[u] != at) continue;
      if (goalScore[u] > 0 && goalScore[u] - at > best.score) {
        best.score = goalScore[u] - at;
        best.atGoal = u == start && enterDir[u] < 0;
        best.step = u == start ? enterDir[u] : d.firstStep[u];
        best.cell = u;
      }
      const int ux = u / LevelHeight + 1, uy = u % LevelHeight + 1;
      for (int k = 0; k < 4; ++k) {
        const int nx = ux + Dx[k], ny = uy + Dy[k];
        if (!OnGrid(nx, ny)) continue;
        const int v = CellIndex(nx, ny);
        if (d.pic.cost[v] == 0) continue;
        const int land = d.pic.jump[v] >= 0 ? d.pic.jump[v] : v;
        const int32_t nd = at + d.pic.cost[v] + (d.pic.danger[v] ? 12 : 0);
        if (nd >= d.dist[land]) continue;
        d.dist[land] = nd;
        d.firstStep[land] = static_cast<int8_t>(u == start ? k : d.firstStep[u]);
        d.from[land] = static_cast<int16_t>(u);
        d.fromDir[land] = static_cast<int8_t>(k);
        queue[nd % Buckets].push_back(static_cast<int16_t>(land));
        ++pending;
      }
    }
  }
  return best;
}

// Cells from which a shot along a row or column reaches enemy e: walking
// away from it until something stops shots.
void AddFiringPlaces(Decision& d, const TMazeObject& e, int32_t value, bool boltOnly) {
  for (int k = 0; k < 4; ++k) {
    for (int r = 1; r <= FiringReach; ++r) {
      const int x = e.x + Dx[k] * r, y = e.y + Dy[k] * r;
      if (!OnGrid(x, y)) break;
      const int c = CellIndex(x, y);
      if (d.pic.shotStop[c] && !(x == d.fig.x && y == d.fig.y)) break;
      if (boltOnly ? r != 1 : r < 2) continue;
      // Closer is better, but not next to a monster.
      d.pic.goals.push_back({c, value - r, false});
    }
  }
}

// The shot it takes now, if an enemy stands in its line: the weapon kind and
// direction, or -1.
struct Shot {
  int kind = -1;
  int dir = -1;
};

Shot AimAtEnemy(const Decision& d) {
  Shot best;
  int bestReach = INT32_MAX;
  for (const auto& e : d.pic.enemies) {
    const TMazeObject& o = *e.obj;
    if (o.x != d.fig.x && o.y != d.fig.y) continue;
    if (o.x == d.fig.x && o.y == d.fig.y) continue;
    const int dir = DirectionTowards(d.fig.x, d.fig.y, o.x, o.y);
    const int reach = std::abs(o.x - d.fig.x) + std::abs(o.y - d.fig.y);
    if (reach > FiringReach + 4 || reach >= bestReach) continue;
    bool clear = true;
    for (int r = 1; r < reach && clear; ++r) {
      clear = !d.pic.shotStop[CellIndex(d.fig.x + Dx[dir] * r, d.fig.y + Dy[dir] * r)];
    }
    if (!clear) continue;
    // A team-mate beside the target would share a rocket's blast.
    bool friendNear = false;
    for (const auto& f : d.pic.friends) friendNear = friendNear || Distance(*f.obj, o) < 1.9;
    const int kind = ChooseWeapon(d.me, reach, friendNear);
    if (kind < 0) continue;
    best = {kind, dir};
    bestReach = reach;
  }
  return best;
}

// A cell to explore towards: one it can reach next to a cell it has not
// seen, else any far reachable cell.
void PickRoam(Decision& d) {
  int frontier = 0, far = 0;
  // Next to a cell it has not seen (none when it has seen them all).
  std::array<uint8_t, CellCount> edge{};
  const bool allKnown = std::find(d.cp.known.begin(), d.cp.known.end(), 0) == d.cp.known.end();
  for (int c = 0; c < CellCount && !allKnown; ++c) {
    if (d.cp.known[c]) continue;
    const int x = c / LevelHeight + 1, y = c % LevelHeight + 1;
    for (int k = 0; k < 4; ++k) {
      if (OnGrid(x + Dx[k], y + Dy[k])) edge[CellIndex(x + Dx[k], y + Dy[k])] = 1;
    }
  }
  auto isFrontier = [&](int c) { return edge[c] != 0; };
  for (int c = 0; c < CellCount; ++c) {
    if (d.dist[c] == Unreached || d.dist[c] == 0) continue;
    if (isFrontier(c)) ++frontier;
    if (d.dist[c] >= 6) ++far;
  }
  const bool useFrontier = frontier > 0;
  const int count = useFrontier ? frontier : far;
  if (count == 0) return;
  int pick = static_cast<int>(Roll(d.cp, static_cast<uint32_t>(count)));
  for (int c = 0; c < CellCount; ++c) {
    if (d.dist[c] == Unreached || d.dist[c] == 0) continue;
    if (!(useFrontier ? isFrontier(c) : d.dist[c] >= 6)) continue;
    if (pick-- == 0) {
      d.cp.roamX = c / LevelHeight + 1;
      d.cp.roamY = c % LevelHeight + 1;
      return;
    }
  }
}

// The first step towards the goal worth most (its value less the way's
// cost), -1 when nothing is worth a step.
int ChooseStep(Decision& d) {
  LevelPicture& pic = d.pic;
  const TPlayer& me = d.me;

  const bool armed = HasAnyWeapon(me);
  const bool boltOnly = !armed && CanFire(me, WeaponMagicBolt);
  if (armed || boltOnly) {
    for (const auto& e : pic.enemies) AddFiringPlaces(d, *e.obj, e.owner != nullptr ? 60 : 35, boltOnly);
  }
  // Standing in the way of a shot: any safe cell near will do.
  if (pic.danger[CellIndex(d.fig.x, d.fig.y)]) {
    for (int x = std::max(1, d.fig.x - 3); x <= std::min(LevelWidth, d.fig.x + 3); ++x) {
      for (int y = std::max(1, d.fig.y - 3); y <= std::min(LevelHeight, d.fig.y + 3); ++y) {
        if (!pic.danger[CellIndex(x, y)]) pic.goals.push_back({CellIndex(x, y), 45, false});
      }
    }
  }
  // Company: when nothing else calls, stay near the side's other players.
  if (pic.enemies.empty()) {
    for (const auto& f : pic.friends) {
      if (Distance(d.fig, *f.obj) <= 4) continue;
      for (int k = 0; k < 4; ++k) {
        const int x = f.obj->x + Dx[k], y = f.obj->y + Dy[k];
        if (OnGrid(x, y)) pic.goals.push_back({CellIndex(x, y), 30, false});
      }
    }
    // Its side's players on another level of the map: the ways there.
    bool elsewhere = false;
    for (const auto& p : d.g.Players) {
      if (p == nullptr || p.get() == &me || me.side == 0 || p->side != me.side) continue;
      const TMazeObject* f = d.g.objects.Get(p->obj);
      if (f != nullptr && f->act != act_destroy && f->mp == d.fig.mp && f->lv != d.fig.lv) elsewhere = true;
    }
    if (elsewhere) {
      ForEachInChain(d.g.objects, d.level.objects, [&](const TMazeObject& o) {
        if ((o.t == GroupPassage || (o.t == GroupCave && o.v4 >= 0)) && Visible(d, o)) {
          pic.goals.push_back({CellIndex(o.x, o.y), 40, true});
        }
      });
    }
  }
  // Where it was exploring to, while it has not got there.
  const bool roaming = d.cp.roamX != 0 && !(d.fig.x == d.cp.roamX && d.fig.y == d.cp.roamY);
  if (roaming) pic.goals.push_back({CellIndex(d.cp.roamX, d.cp.roamY), 5, false});

  // Every goal's worth on the cell it is reached from.
  std::array<int16_t, CellCount> goalScore{};
  std::array<int8_t, CellCount> enterDir;
  enterDir.fill(-1);
  int32_t bestPossible = 0;
  for (const auto& goal : pic.goals) {
    const int32_t score = goal.value * 4;
    bestPossible = std::max(bestPossible, score);
    if (!goal.enter) {
      if (score > goalScore[goal.cell]) {
        goalScore[goal.cell] = static_cast<int16_t>(score);
        enterDir[goal.cell] = -1;
      }
      continue;
    }
    // A closed cell it walks into: reached from a neighbour, one step more.
    const int gx = goal.cell / LevelHeight + 1, gy = goal.cell % LevelHeight + 1;
    for (int k = 0; k < 4; ++k) {
      const int nx = gx - Dx[k], ny = gy - Dy[k];
      if (!OnGrid(nx, ny)) continue;
      const int n = CellIndex(nx, ny);
      if (score - 1 > goalScore[n]) {
        goalScore[n] = static_cast<int16_t>(score - 1);
        enterDir[n] = static_cast<int8_t>(k);
      }
    }
  }
  const WayChoice choice = FindWays(d, goalScore, enterDir, bestPossible);
  if (choice.atGoal) return -1;
  if (choice.step >= 0) {
    // The way there, kept to follow for a few steps.
    auto& route = d.cp.route;
    route.clear();
    const int start = CellIndex(d.fig.x, d.fig.y);
    if (enterDir[choice.cell] >= 0) route.push_back({static_cast<int16_t>(choice.cell), enterDir[choice.cell]});
    for (int c = choice.cell; c != start && route.size() < CellCount; c = d.from[c]) {
      route.push_back({d.from[c], d.fromDir[c]});
    }
    route.pop_back();  // the first step, taken now
    d.cp.routeLeft = PlannedSteps;
    return choice.step;
  }

  // Nothing in sight worth a walk (the search has covered all it may
  // walk): explore somewhere new.
  PickRoam(d);
  if (d.cp.roamX == 0) return -1;
  return d.firstStep[CellIndex(d.cp.roamX, d.cp.roamY)];
}

// The next step of the planned way while it still holds: it stands where
// the way expects, the next cell is open and out of harm, and nothing more
// urgent is in sight. -1: plan again.
int FollowRoute(Decision& d) {
  auto& route = d.cp.route;
  const int here = CellIndex(d.fig.x, d.fig.y);
  if (route.empty() || d.cp.routeLeft <= 0 || d.pic.danger[here] || route.back().from != here) {
    route.clear();
    return -1;
  }
  const int dir = route.back().dir;
  const int x = d.fig.x + Dx[dir], y = d.fig.y + Dy[dir];
  if (!OnGrid(x, y) || d.pic.cost[CellIndex(x, y)] == 0 || d.pic.danger[CellIndex(x, y)]) {
    route.clear();
    return -1;
  }
  route.pop_back();
  --d.cp.routeLeft;
  return dir;
}

}  // namespace

const char* ComputerSkillName(ComputerSkill skill) {
  switch (skill) {
    case ComputerSkill::Novice: return "Новичок";
    case ComputerSkill::Fighter: return "Боец";
    case ComputerSkill::Master: return "Мастер";
  }
  return "Боец";
}

std::optional<ComputerSkill> ParseComputerSkill(const std::string& text) {
  static const struct {
    const char* latin;
    const char* number;
    ComputerSkill skill;
  } names[] = {{"novice", "1", ComputerSkill::Novice},
               {"fighter", "2", ComputerSkill::Fighter},
               {"master", "3", ComputerSkill::Master}};
  for (const auto& n : names) {
    if (text == n.latin || text == n.number || text == ComputerSkillName(n.skill)) return n.skill;
  }
  return std::nullopt;
}

ComputerPlayer MakeComputerPlayer(int32_t slot, ComputerSkill skill) {
  ComputerPlayer p;
  p.slot = slot;
  p.skill = skill;
  p.random = 0x9E3779B9u ^ (static_cast<uint32_t>(slot + 1) * 2654435761u);
  return p;
}

uint16_t DecideInput(const Game& game, ComputerPlayer& cp) {
  const TPlayer* me = PlayerOf(game, cp.slot);
  const TMazeObject* fig = me != nullptr ? game.objects.Get(me->obj) : nullptr;
  if (fig == nullptr || fig->act == act_destroy || !OnGrid(fig->x, fig->y) || fig->mp < 0 ||
      fig->mp >= static_cast<int32_t>(game.Maps.size()) || fig->lv < 0 ||
      fig->lv >= game.Maps[fig->mp].level_count()) {
    cp.inLine = 0;
    cp.lastDir = -1;
    return NoInput;
  }
  // While the figure still waits a word changes nothing (and a spell would
  // still be paid for): it sends none. A target it had in line counts as
  // still there for its reaction.
  if (fig->wait > 0) {
    if (cp.inLine > 0) ++cp.inLine;
    return NoInput;
  }
  const TMazeLevel& level = game.Maps[fig->mp].levels[fig->lv];
  Remember(game, *me, *fig, level, cp);

  Decision d{game, level, *me, *fig, cp, {}, {}, {}};
  Survey(d);

  // The reaction counts the steps a target has stood in its line of fire.
  const Shot shot = AimAtEnemy(d);
  cp.inLine = shot.kind >= 0 ? cp.inLine + 1 : 0;

  // The last step left it where it stood: that cell refuses it for a while.
  if (cp.lastDir >= 0 && fig->x == cp.lastX && fig->y == cp.lastY) {
    const int x = fig->x + Dx[cp.lastDir], y = fig->y + Dy[cp.lastDir];
    if (OnGrid(x, y)) {
      cp.avoidUntil[CellIndex(x, y)] = game.TickCount + RefusalMemory;
      d.pic.cost[CellIndex(x, y)] = 0;
    }
  }
  cp.lastDir = -1;

  const SkillRow& skill = SkillTable[static_cast<size_t>(cp.skill)];
  uint16_t word = NoInput;
  if (shot.kind >= 0 && cp.inLine >= skill.reaction) {
    int dir = shot.dir;
    if (Roll(cp, 1000) < skill.missPerMille) dir = (dir + 1 + static_cast<int>(Roll(cp, 3))) % 4;
    word = MakeInputWord(shot.kind, dir);
  } else if (shot.kind < 0) {
    int step = FollowRoute(d);
    if (step < 0) step = ChooseStep(d);
    if (step >= 0) {
      cp.lastX = fig->x;
      cp.lastY = fig->y;
      cp.lastDir = step;
      word = MakeInputWord(InputMoveOnly, step);
    }
  }
  return word;
}

}  // namespace quorvex
