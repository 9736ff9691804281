// The sounds of the game: which effects a world step makes heard on this
// machine. Most are found by looking at the world before and after a step
// (WorldGlance); what is too quick for that (shots, blasts, script messages)
// the rules tell a SoundNotes as it happens. Either way listening changes
// nothing in the world, draws no random number and leaves the world hash
// alone.
//
// Heard here: what happens on the level this machine shows (shots of every
// kind, explosions, doors opening, switches thrown, which is obstacles going
// off or on other than by blinking, monsters and players dying), what happens to this machine's own player (a pickup, a teleport,
// its death and its return), a script's message that reached this machine's
// log, and a map goal reached by anybody.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/game/sound_listener.h"

namespace quorvex {

struct Game;

enum class SoundEffect : uint8_t {
  Pickup,
  Shot0, Shot1, Shot2, Shot3, Shot4, Shot5, Shot6,  // one per weapon kind
  Explosion,
  Door,
  Switch,
  Teleport,
  MonsterDeath,
  PlayerDeath,
  PlayerReturn,
  ScriptMessage,
  MapGoal,
};
inline constexpr int SoundEffectCount = static_cast<int>(SoundEffect::MapGoal) + 1;

// The file of an effect in the game's sound/ folder ("pickup.wav", "shot3.wav"...).
std::string SoundFileName(SoundEffect effect);
// The shot of weapon kind 0..6.
SoundEffect ShotOf(int kind);

// What the sounds are judged by: a few facts of the world as this machine sees it.
struct WorldGlance {
  struct Seen {
    uint32_t index = 0, generation = 0;  // the object's handle
    int32_t t = 0, s = 0, x = 0, y = 0, act = 0;
    bool blinks = false;  // an obstacle that goes off and on by itself
    bool operator<(const Seen& o) const {
      return index != o.index ? index < o.index : generation < o.generation;
    }
  };
  bool running = false;
  int32_t map = -1, level = -1;  // the level shown
  std::vector<Seen> objects;     // its objects, by handle
  uint32_t localSerial = 0;      // 0: no local player
  bool localAlive = false;
  int32_t localX = 0, localY = 0, localLevel = -1;
  std::vector<std::pair<uint32_t, int32_t>> trophies;  // player serial -> map goals reached
};

// An effect the rules told of during a step, where it happened (map -1:
// wherever this machine looks).
struct ToldSound {
  SoundEffect effect;
  int32_t map = -1, level = -1;
};

// Takes note of what the rules tell (Game::listener) until the notes are
// taken. Keeps at most MaxNotes between two takes.
class SoundNotes : public SoundListener {
 public:
  static constexpr size_t MaxNotes = 256;
  void Fired(const TMazeObject& shot) override;
  void Blasted(const TMazeObject& blast) override;
  void ScriptMessage() override;
  std::vector<ToldSound> Take() { return std::move(told_); }

 private:
  void Note(SoundEffect effect, int32_t map, int32_t level);
  std::vector<ToldSound> told_;
};

// The facts of g now. Reads g only.
WorldGlance GlanceAt(const Game& g);

// The effects heard on this machine between two glances a world step apart,
// with what the rules told meanwhile (heard when it happened on the level
// shown after the step), each at most once, in the order of SoundEffect. A
// new game or map between them (other players, another map) is no step:
// only a map goal and what the rules told are heard.
std::vector<SoundEffect> SoundsBetween(const WorldGlance& before, const WorldGlance& after,
                                       const std::vector<ToldSound>& told = {});

}  // namespace quorvex
