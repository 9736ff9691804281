// Who hears what the rules tell: the level this machine shows, whatever the
// step; nothing of a level or map out of sight; nothing of a game not running.
#include "core/sound/sound_events.h"

#include <gtest/gtest.h>

#include "core/world/groups.h"
#include "core/world/records.h"

namespace quorvex {
namespace {

WorldGlance Shown(int32_t map, int32_t level, bool running = true) {
  WorldGlance w;
  w.running = running;
  w.map = map;
  w.level = level;
  w.localSerial = 1;
  w.localAlive = true;
  w.trophies = {{1, 0}};
  return w;
}

TEST(SoundEvents, ToldSoundsAreHeardWhereTheyHappenOnly) {
  struct Case {
    const char* name;
    ToldSound told;
    bool running;
    bool heard;
  };
  const Case cases[] = {
      {"a shot on the level shown", {SoundEffect::Shot4, 0, 2}, true, true},
      {"a shot on another level", {SoundEffect::Shot4, 0, 1}, true, false},
      {"a shot on another map's level of that number", {SoundEffect::Shot4, 1, 2}, true, false},
      {"a script's message, heard anywhere", {SoundEffect::ScriptMessage, -1, -1}, true, true},
      {"anything once the game has stopped", {SoundEffect::ScriptMessage, -1, -1}, false, false},
  };
  for (const Case& c : cases) {
    const std::vector<SoundEffect> heard = SoundsBetween(Shown(0, 2), Shown(0, 2, c.running), {c.told});
    EXPECT_EQ(heard, c.heard ? std::vector<SoundEffect>{c.told.effect} : std::vector<SoundEffect>{}) << c.name;
  }
}

// The notes the rules leave: shots of the seven kinds, a mine laid, blasts
// that are explosions (and every blast of a mine or powder barrel), at most
// MaxNotes between two takes, none left after a take.
TEST(SoundEvents, NotesOfWhatTheRulesTell) {
  SoundNotes notes;
  TMazeObject o;
  o.mp = 1;
  o.lv = 3;
  o.t = GroupShot;
  for (const int kind : {0, 6, 7, -1}) {
    o.s = kind;
    notes.Fired(o);
  }
  o.t = GroupMine;
  o.s = 0;
  notes.Fired(o);
  o.t = GroupBlast;
  for (const auto& [kind, was] : {std::pair{1, 0}, std::pair{0, 0}, std::pair{5, 0}, std::pair{0, 25}, std::pair{2, 10}}) {
    o.s = kind;
    o.v4 = was;
    notes.Blasted(o);
  }
  notes.ScriptMessage();
  const std::vector<ToldSound> told = notes.Take();
  std::vector<SoundEffect> effects;
  for (const ToldSound& t : told) {
    effects.push_back(t.effect);
    if (t.effect != SoundEffect::ScriptMessage) {
      EXPECT_EQ(t.map, 1);
      EXPECT_EQ(t.level, 3);
    }
  }
  EXPECT_EQ(effects, (std::vector<SoundEffect>{SoundEffect::Shot0, SoundEffect::Shot6, SoundEffect::Shot3,
                                               SoundEffect::Explosion, SoundEffect::Explosion, SoundEffect::Explosion,
                                               SoundEffect::ScriptMessage}));
  EXPECT_TRUE(notes.Take().empty());
  for (size_t i = 0; i < 2 * SoundNotes::MaxNotes; ++i) notes.ScriptMessage();
  EXPECT_EQ(notes.Take().size(), SoundNotes::MaxNotes);
}

}  // namespace
}  // namespace quorvex
