/*
 * Works out which sound effects one world step makes heard. GlanceAt copies the facts needed out
 * of the game, SoundNotes gathers shots, blasts and script messages during the step, and
 * SoundsBetween compares the glances from before and after and adds the notes. The comparison
 * relies on GlanceAt having sorted the objects by handle. Repeats merge, since each effect is only
 * a flag until the result is listed.
 */
#include "core/sound/sound_events.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "core/game/game.h"
#include "core/world/groups.h"
#include "core/world/player_items.h"
#include "core/world/records.h"
#include "core/world/tables.h"

namespace quorvex {
namespace {

// The groups whose taking is heard as a pickup.
constexpr std::array<int32_t, 10> kPickups{
    GroupAmmo, GroupMana, GroupGold, GroupTools, GroupOxygen,
    GroupArmour, GroupInvisibility, GroupWand, GroupKey, GroupItem};
// Blasts that are explosions; the others are the flashes of shots.
constexpr std::array<int32_t, 4> kExplosions{WeaponRocket, WeaponMine, WeaponFlame, WeaponDynamite};

template <typename Array>
bool Among(const Array& values, int32_t v) {
  return std::find(values.begin(), values.end(), v) != values.end();
}

bool Alive(const WorldGlance::Seen& o) { return o.act != act_destroy; }

}  // namespace

std::string SoundFileName(SoundEffect effect) {
  // Indexed by the value of SoundEffect, so the names must stand in the order of the enum, one for
  // each entry.
  static const std::array<const char*, SoundEffectCount> names{
      "pickup",    "shot0",   "shot1",         "shot2",        "shot3",        "shot4",
      "shot5",     "shot6",   "explosion",     "door",         "switch",       "teleport",
      "monster_death", "player_death", "player_return", "message", "goal"};
  return std::string(names[static_cast<size_t>(effect)]) + ".wav";
}

SoundEffect ShotOf(int kind) {
  // Shot0 has the value 1, so kind 3 gives 4, which is Shot3. Kinds outside 0..6 go to the nearest
  // end: 9 sounds as Shot6.
  return static_cast<SoundEffect>(static_cast<int>(SoundEffect::Shot0) + std::clamp(kind, 0, 6));
}

WorldGlance GlanceAt(const Game& g) {
  WorldGlance w;
  w.running = g.GameRunning;
  for (const auto& p : g.Players) {
    // The order of g.Players is kept, because SoundsBetween compares the serials as lists.
    if (p) w.trophies.emplace_back(p->serial, p->a[ItemWin]);
  }
  if (const TPlayer* p = g.LocalPlayer) {
    w.localSerial = p->serial;
    if (const TMazeObject* figure = g.objects.Get(p->obj)) {
      // A figure taken off the grid has x = 0 and does not count as alive, even when its act is
      // not act_destroy.
      w.localAlive = figure->act != act_destroy && figure->x > 0;
      w.localX = figure->x;
      w.localY = figure->y;
      w.localLevel = figure->lv;
    }
  }
  // With no valid map or level, map and level stay -1 and the list of objects stays empty; the
  // player facts above are still returned.
  if (g.CurrentMapIndex < 0 || g.CurrentMapIndex >= static_cast<int32_t>(g.Maps.size())) return w;
  const TMazeMaps& map = g.Maps[static_cast<size_t>(g.CurrentMapIndex)];
  if (g.LevelIndex < 0 || g.LevelIndex >= map.level_count()) return w;
  w.map = g.CurrentMapIndex;
  w.level = g.LevelIndex;
  // A script may link the chain into a cycle: no object is counted twice.
  const size_t limit = g.objects.SlotCount();
  for (const TMazeObject* o = g.objects.Get(map.levels[static_cast<size_t>(w.level)].objects);
       o != nullptr && w.objects.size() <= limit; o = g.objects.Get(o->next)) {
    w.objects.push_back({o->self.index, o->self.generation, o->t, o->s, o->x, o->y, o->act,
                         o->t == GroupObstacle && o->v3 > 0});
  }
  // Sorting lets SoundsBetween walk two lists in step. It also brings the repeats from a cyclic
  // chain together, so that unique can drop them.
  std::sort(w.objects.begin(), w.objects.end());
  w.objects.erase(std::unique(w.objects.begin(), w.objects.end(),
                              [](const auto& a, const auto& b) { return !(a < b) && !(b < a); }),
                  w.objects.end());
  return w;
}

void SoundNotes::Note(SoundEffect effect, int32_t map, int32_t level) {
  // Once the list is full, later notes are dropped and the earlier ones stay.
  if (told_.size() < MaxNotes) told_.push_back({effect, map, level});
}

void SoundNotes::Fired(const TMazeObject& shot) {
  // A mine is known by its group, whatever its s holds; any other shot is noted only when
  // FindWeapon knows its s.
  if (shot.t == GroupMine) {
    Note(ShotOf(WeaponMine), shot.mp, shot.lv);
  } else if (FindWeapon(shot.s) != nullptr) {
    Note(ShotOf(shot.s), shot.mp, shot.lv);
  }
}

void SoundNotes::Blasted(const TMazeObject& blast) {
  // A mine or a powder barrel (v4 keeps what the blast was) always explodes;
  // a shot only when its blast is one.
  if (Among(kExplosions, blast.s) || blast.v4 == GroupMine || blast.v4 == GroupPowderBarrel) {
    Note(SoundEffect::Explosion, blast.mp, blast.lv);
  }
}

void SoundNotes::ScriptMessage() { Note(SoundEffect::ScriptMessage, -1, -1); }

std::vector<SoundEffect> SoundsBetween(const WorldGlance& before, const WorldGlance& after,
                                       const std::vector<ToldSound>& told) {
  std::array<bool, SoundEffectCount> heard{};
  const auto hear = [&heard](SoundEffect e) { heard[static_cast<size_t>(e)] = true; };

  if (after.running) {
    for (const ToldSound& t : told) {
      // Judged by the level shown after the step: a shot on the level just left is not heard.
      if (t.map == -1 || (t.map == after.map && t.level == after.level)) hear(t.effect);
    }
  }

  for (const auto& [serial, goals] : after.trophies) {
    for (const auto& [was, goalsBefore] : before.trophies) {
      // Players are matched by serial, so one who has just joined with goals already reached makes
      // no sound.
      if (was == serial && goals > goalsBefore) hear(SoundEffect::MapGoal);
    }
  }
  std::vector<uint32_t> playersBefore, playersAfter;
  for (const auto& entry : before.trophies) playersBefore.push_back(entry.first);
  for (const auto& entry : after.trophies) playersAfter.push_back(entry.first);
  // The level is left out on purpose of this test: the local player's death or return is heard
  // even when the level shown changes.
  const bool sameGame = before.running && after.running && playersBefore == playersAfter &&
                        before.map == after.map && before.localSerial == after.localSerial;

  if (sameGame) {
    if (after.localSerial != 0) {
      if (before.localAlive && !after.localAlive) hear(SoundEffect::PlayerDeath);
      if (!before.localAlive && after.localAlive) hear(SoundEffect::PlayerReturn);
      // Distance is counted along both axes: (3,4) to (4,4) is 1, an ordinary step, while (3,4) to
      // (4,5) is 2 and sounds as a teleport. A change of level does not.
      if (before.localAlive && after.localAlive && before.localLevel == after.localLevel &&
          std::abs(after.localX - before.localX) + std::abs(after.localY - before.localY) > 1) {
        hear(SoundEffect::Teleport);
      }
    }
  }

  // On another level the handles would not match, and every object left behind would seem to have
  // ended.
  if (sameGame && before.level == after.level && after.level >= 0) {
    // Both lists are sorted by handle: walk them side by side.
    const auto& b = before.objects;
    const auto& a = after.objects;
    size_t i = 0, j = 0;
    const auto ended = [&](const WorldGlance::Seen& o) {
      if (o.t == GroupMonster) hear(SoundEffect::MonsterDeath);
      if (o.t == GroupDoor) hear(SoundEffect::Door);
      // The item must have lain where the local player now stands, so what others take elsewhere
      // stays silent.
      if (Among(kPickups, o.t) && after.localAlive && o.x == after.localX && o.y == after.localY) {
        hear(SoundEffect::Pickup);
      }
    };
    while (i < b.size() || j < a.size()) {
      // A handle only in the earlier list is an object that is gone. If slot 5 goes from
      // generation 1 to 2, the old object ends here and the new one is passed over next.
      if (j == a.size() || (i < b.size() && b[i] < a[j])) {
        // An object already destroyed was dealt with when its act changed. A missing figure may
        // merely have changed level, so it is no death.
        if (Alive(b[i]) && b[i].t != GroupFigure) ended(b[i]);
        ++i;
      } else if (i == b.size() || a[j] < b[i]) {
        ++j;  // a new object: its shot or blast was told
      } else {
        const auto& was = b[i];
        const auto& is = a[j];
        // A figure that left for another level is emptied (off the grid at
        // 0, 0) rather than killed.
        const bool emptied = is.x == 0 && is.y == 0;
        if (Alive(was) && !Alive(is) && !emptied) {
          if (was.t == GroupFigure) {
            // Any player's figure on the level shown counts, the local one included; the flag
            // keeps that death from sounding twice.
            hear(SoundEffect::PlayerDeath);
          } else {
            ended(was);
          }
        }
        // A switch keeps no state of its own: what it throws are the
        // obstacles it works, which go off and on again.
        if (was.t == GroupObstacle && is.t == GroupObstacle && Alive(is) && !is.blinks &&
            (was.act == act_switch) != (is.act == act_switch)) {
          hear(SoundEffect::Switch);
        }
        ++i;
        ++j;
      }
    }
  }

  std::vector<SoundEffect> out;
  // Going through the flags by value gives the result in enum order.
  for (int e = 0; e < SoundEffectCount; ++e) {
    if (heard[static_cast<size_t>(e)]) out.push_back(static_cast<SoundEffect>(e));
  }
  return out;
}

}  // namespace quorvex
