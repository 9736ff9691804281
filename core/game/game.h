// The state of one running game instance: everything a host, a client, a
// dedicated server, the simulator or a test holds. There are no globals: a
// test may hold several instances side by side and step them together.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/game/game_setup.h"
#include "core/game/host.h"
#include "core/game/message_log.h"
#include "core/game/script_state.h"
#include "core/game/tick_message.h"
#include "core/world/catalogue.h"
#include "core/world/digest.h"
#include "core/world/object_pool.h"
#include "core/world/random.h"
#include "core/world/records.h"

namespace quorvex {

class SoundListener;

// This machine's own state: the caption's speed and countdown, the host's
// controls, a report made once. The world step reads none of it and the
// hash covers none of it, so two machines of one game may differ here.
struct MachineState {
  // The game speed (the tick interval in ms) and the lobby's countdown
  // (ticks left in the match, -1 none) as the caption shows them; the host's
  // timer sets the countdown from the world's tick count.
  int32_t Speed = 70;
  int32_t Countdown = -1;
  // On an ordinary host: consecutive steps in which the local figure acted.
  // The step counts it for the host's controls, which stop the figure and
  // clear a repeated selection while it runs; no rule of the world reads it.
  int32_t ActionStreak = 0;
  // A log that could not be saved at a game start has been reported on this
  // machine (once: later failures are not).
  bool logSaveFailureReported = false;
};

// The data of one game instance, in four parts (core/game/game_fields.h
// lists every member with its part and how a copy treats it):
// - the world: what the world hash covers, the same on every machine;
// - read by the world step though not hashed: how this machine takes part
//   (host, server, its player, its slot's connections), the match's rules,
//   the last tick message, counters of the step, the message log and the
//   campaign language's state. A field the step reads belongs here even when
//   it looks local: the level shown on this machine, say, decides whether a
//   cave collapses here;
// - this machine's own (MachineState);
// - the outside: the catalogue, the host and the sound listener it talks to,
//   the folders of this machine's files and the digests of what it loaded.
struct GameData {
  // ---- the outside --------------------------------------------------------
  // catalogue: loaded once at start-up and shared read-only; host: the
  // windows, the simulator or a test; both outlive the instance.
  std::shared_ptr<const Catalogue> catalogue;
  Host* host = nullptr;
  // Told of shots, blasts and script messages as they happen (the sounds);
  // not owned, may be nullptr.
  SoundListener* listener = nullptr;
  std::string GameDir;       // directory of pic/, map/ (file system encoding)
  std::string UserDir;       // where Log/ is written; empty: GameDir
  // The digests of this machine's program and of the open campaign and its
  // script, which the lobby compares with the host's and recordings keep.
  Digest ExeDigest{};
  Digest CampaignDigest{};
  Digest ScriptDigest{};

  // ---- the world ----------------------------------------------------------
  // The loaded campaign: the pool owns every object, the maps link them.
  ObjectPool objects;
  std::vector<TMazeMaps> Maps;
  int32_t MapIndex = 0;         // the map being played; new objects take it
  int32_t CurrentMapIndex = -1; // the map the running game was started on
  // One entry per lobby slot; empty for a free slot.
  std::vector<std::unique_ptr<TPlayer>> Players;
  int32_t TickCount = 0;
  RandomGenerator rng;

  // ---- read by the world step, not hashed ----------------------------------
  std::string CampaignPath;     // the open campaign file, read again at each map start
  int32_t LevelIndex = 0;       // the level shown on this machine
  TPlayer* LocalPlayer = nullptr;
  uint32_t nextPlayerSerial = 1;
  bool IsHost = false;
  bool GameRunning = false;
  bool ServerMode = false;
  int32_t MatchTicks = 0;
  int32_t IdleMatchTicks = 0;
  // The lobby's slot table of the running game (names, sides, characters,
  // this machine's slot), kept for the start of the next map.
  GameSetup setup;
  // The last tick message received (a dedicated server keeps the one it
  // sent); the world step reads the friendly-fire flag from it.
  TickMessage LastTick;
  // On the host: the connection id of each slot's client, -1 for none. The
  // step counts from tick 0 again while no client is connected.
  std::array<int32_t, MaxSlots> SlotSockets{-1, -1, -1, -1, -1, -1, -1, -1,
                                            -1, -1, -1, -1, -1, -1, -1, -1};
  uint32_t passCounter = 0;  // numbers the object passes (see passMark)
  // The most objects the game holds before the rules and scripts stop making
  // new ones (see RoomForObject); every machine keeps the default.
  size_t objectLimit = MaxObjects;
  // Counts the maps started since the instance was made (restarts and map
  // goals alike); recordings note the steps in which it moves.
  int32_t MapStarts = 0;
  MessageLog log;
  Script script;

  // ---- this machine's own ---------------------------------------------------
  MachineState machine;
};

// The state of one running game instance: everything a host, a client, a
// dedicated server, the simulator or a test holds.
struct Game : GameData {
  Game(std::shared_ptr<const Catalogue> catalogue, Host& host);
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  const std::vector<std::vector<TMazeType>>& ObjectTypes() const { return catalogue->ObjectTypes; }
};

// The map the running game was started on (Maps[MapIndex] until a map goal
// moves MapIndex on), or nullptr when there is none.
TMazeMaps* CurrentMap(Game& g);
// The level shown on this machine, or nullptr.
TMazeLevel* CurrentLevel(Game& g);
// Level lv of map mp, or nullptr when either index is out of range.
TMazeLevel* FindLevel(Game& g, int64_t mp, int64_t lv);
// The player of slot i, or nullptr for a free or missing slot.
TPlayer* FindPlayer(Game& g, int64_t slot);

// Random(n) of the instance's generator.
inline uint32_t Random(Game& g, uint32_t n) { return g.rng.Random(n); }

// Seeds the generator from the host's clock (milliseconds since midnight UTC).
// Only the host's timer tick reseeds; the seed then travels in the tick message.
void Reseed(Game& g);

}  // namespace quorvex
