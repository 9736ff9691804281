/*
 * Walks an index, next_, through the replay's record list and feeds each record into a Game built
 * here, turning differences into a single stored mismatch. StartGame and WorldStep do the
 * simulating, with the host supplying queued answers and passing log changes and messages on to
 * the views. A campaign matching the header's digests has to be found before a run is built. Step
 * then takes one Tick plus the records belonging to it, while Save and Restore copy the game
 * together with next_ and the counters, which must stay in step with each other.
 */
#include "core/replay/replay_run.h"

#include <QFileInfo>

#include "core/game/game.h"
#include "core/rules/start.h"
#include "core/play/tick.h"
#include "core/game/world_hash.h"
#include "core/replay/world_copy.h"
#include "core/world/campaign.h"
#include "core/world/errors.h"
#include "core/world/text.h"

namespace quorvex {
namespace {

// Zero-padded to 16 digits so that two hashes line up when compared: 255 gives 00000000000000ff.
std::string Hex(uint64_t v) { return Format("%016llx", static_cast<unsigned long long>(v)); }

// A missing script and one that cannot be read both give the default digest, so a campaign without
// a script matches a recording whose header holds that default too.
Digest ScriptDigestOf(const std::string& campaignPath) {
  const std::string script = ScriptPathFor(campaignPath);
  if (!QFileInfo::exists(QString::fromStdString(script))) return Digest{};
  return Md5OfFile(script).value_or(Digest{});
}

}  // namespace

// Answers are consumed in recorded order, so the game must ask its questions in the same order as
// it did when recorded.
std::string ReplayHost::InputBox(const std::string&, const std::string&, const std::string& defaultText) {
  if (answers.empty()) return defaultText;
  std::string answer = std::move(answers.front());
  answers.pop_front();
  return answer;
}

// The pointers are set only after the Game has been constructed with this host, so a call arriving
// before that is dropped.
void ReplayHost::LogChanged() {
  if (views != nullptr && game != nullptr) views->LogChanged(*game);
}

void ReplayHost::MessageMade(const TPlayer* to, const std::string& line) {
  if (views != nullptr && game != nullptr) views->Message(*game, to, line);
}

// Defined here, where Game is a complete type, because destroying the unique_ptr to it needs the
// full definition.
ReplaySnapshot::ReplaySnapshot() = default;
ReplaySnapshot::~ReplaySnapshot() = default;

// Strings and vectors are counted by capacity, not size, as that is what they keep allocated.
// Without a saved game, only the snapshot itself and its views count.
size_t ReplaySnapshot::Bytes() const {
  size_t n = sizeof(*this) + views_.Bytes();
  if (!game_) return n;
  const Game& g = *game_;
  n += sizeof(Game);
  n += g.objects.SlotCount() * sizeof(void*) * 2;
  g.objects.ForEachLive([&](const TMazeObject& o) {
    n += sizeof(TMazeObject) + o.cmd.capacity() + o.OnDamage.capacity();
  });
  for (const TMazeMaps& map : g.Maps) {
    n += sizeof(TMazeMaps) + map.name.capacity() + map.description.capacity() +
         map.starts.capacity() * sizeof(TStartPoint);
    for (const TMazeLevel& level : map.levels) n += sizeof(TMazeLevel) + level.name.capacity();
  }
  for (const auto& p : g.Players) {
    if (p) n += sizeof(TPlayer) + p->OnDeath.capacity();
  }
  n += g.log.text.capacity();
  const Script& s = g.script;
  n += s.ScriptText.capacity() + s.RunText.capacity() + s.StrResult.capacity();
  for (const TArgData& v : s.store) n += sizeof(TArgData) + v.name.capacity() + v.sval.capacity();
  for (const TScriptFunction& f : s.ScriptFunctions) {
    n += sizeof(TScriptFunction) + f.name.capacity() + f.params.capacity() * sizeof(int32_t);
  }
  return n;
}

std::string FindReplayCampaign(const Replay& replay, const std::string& replayPath,
                               const std::string& gameDir, const std::string& given) {
  const QString name = QStringFromCp1251(replay.header.campaign);
  std::vector<std::string> candidates;
  // A given path is the sole candidate: when it fails, the replay's folder and the map folder are
  // not tried.
  if (!given.empty()) {
    candidates.push_back(given);
  } else {
    candidates.push_back((QFileInfo(QString::fromStdString(replayPath)).absolutePath() + "/" + name).toStdString());
    candidates.push_back((QString::fromStdString(gameDir) + "/map/" + name).toStdString());
  }
  // Keeps the first digest refusal while the search goes on. If the file beside the replay differs
  // but the one in the map folder matches, the latter is returned; if neither matches, the error
  // names the former.
  std::string refused;
  for (const std::string& candidate : candidates) {
    const std::string path = FindCampaignFile(candidate);
    if (!QFileInfo(QString::fromStdString(path)).isFile()) continue;
    const Digest campaign = Md5OfFile(path).value_or(Digest{});
    if (campaign != replay.header.campaignDigest) {
      if (refused.empty()) {
        refused = Cp1251FromUtf8("Файл кампании не тот, что в записи (другая сумма MD5): ") +
                  Cp1251FromQString(QString::fromStdString(path));
      }
      continue;
    }
    if (ScriptDigestOf(path) != replay.header.scriptDigest) {
      if (refused.empty()) {
        refused = Cp1251FromUtf8("Файл скрипта не тот, что в записи (другая сумма MD5): ") +
                  Cp1251FromQString(QString::fromStdString(ScriptPathFor(path)));
      }
      continue;
    }
    return QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
  }
  // A file with the wrong digest is reported in preference to "not found", since it tells the user
  // more.
  if (!refused.empty()) throw GameError(refused);
  Fail("Не найден файл кампании записи: ", replay.header.campaign);
}

ReplayRun::ReplayRun(const Replay& replay, std::shared_ptr<const Catalogue> catalogue,
                     const std::string& campaignPath)
    : replay_(replay), game_(std::make_unique<Game>(std::move(catalogue), host_)) {
  // The game needs the host at construction and the host needs the game, so the back pointers are
  // filled in afterwards. host_ is declared before game_ and therefore also outlives it.
  host_.game = game_.get();
  host_.views = &views_;
  game_->GameDir = logs_.path().toStdString();
  game_->CampaignPath = campaignPath;
  game_->ExeDigest = replay.header.exeDigest;
}

ReplayRun::~ReplayRun() = default;

// Only the first difference is kept, because later ones usually follow from it.
void ReplayRun::Note(const std::string& what) {
  if (!mismatch_) mismatch_ = ReplayMismatch{steps_, what};
}

// Answers stand in the file after the step or start that asked for them, but are needed while it
// runs, so they are fetched ahead. With Tick, Answer, Answer, Hash and next_ already past the
// Tick, both answers are queued and next_ stops at the Hash. Clearing first keeps unused answers
// from reaching a later question.
void ReplayRun::QueueAnswers() {
  host_.answers.clear();
  const auto& records = replay_.records;
  while (next_ < records.size()) {
    const auto* answer = std::get_if<ReplayAnswer>(&records[next_]);
    if (answer == nullptr) break;
    host_.answers.push_back(answer->text);
    ++next_;
  }
}

void ReplayRun::StartGame(const ReplayStart& start) {
  Game& g = *game_;
  g.IsHost = start.isHost;
  g.ServerMode = start.serverMode;
  g.GameRunning = true;
  GameSetup setup;
  for (size_t i = 0; i < start.slots.size(); ++i) {
    const ReplaySlot& slot = start.slots[i];
    // A connected slot gets its index plus one, others -1: with slots 0 and 2 of three connected,
    // the values are 1, -1, 3. Play numbers SlotSockets the same way.
    setup.roster.push_back(LobbySlot{slot.name, slot.side, slot.character,
                                     slot.connected ? static_cast<int32_t>(i) + 1 : -1});
  }
  setup.ownSlot = start.ownSlot;
  try {
    LoadCampaign(g);
    g.MapIndex = start.map;
    // Set after the campaign is loaded and directly before the start, so the start draws its
    // random numbers from the recorded seed.
    g.rng.seed = start.seed;
    // The qualified name is required, as the member function of the same name hides the free one.
    quorvex::StartGame(g, setup, false);
  } catch (const GameError& e) {
    // An error is collected by the host and the run goes on: the game still counts as started, and
    // later ticks are stepped.
    host_.ShowError(std::string(), e.what());
  }
  views_.CampaignStarted(g);
  started_ = true;
}

void ReplayRun::Play(const ReplayRecord& record) {
  Game& g = *game_;
  if (const auto* hash = std::get_if<ReplayHash>(&record)) {
    ++hashesChecked_;
    const uint64_t live = WorldHashWithoutSeed(g);
    // The step number is compared first, because hashes taken at different steps say nothing about
    // each other.
    if (hash->step != steps_) {
      Note(Format("the recording numbers step %d as %d", steps_, hash->step));
    } else if (hash->tickCount != g.TickCount || hash->hash != live) {
      Note(Format("recorded TickCount %d hash %s, replayed TickCount %d hash %s", hash->tickCount,
                  Hex(hash->hash).c_str(), g.TickCount, Hex(live).c_str()));
    }
  } else if (const auto* count = std::get_if<ReplayTickCount>(&record)) {
    g.TickCount = count->value;
  } else if (const auto* connections = std::get_if<ReplayConnections>(&record)) {
    // Bit i stands for slot i: mask 5 gives slots 0 and 2 the values 1 and 3, and all others -1.
    for (int32_t i = 0; i < MaxSlots; ++i) g.SlotSockets[i] = (connections->mask >> i & 1) != 0 ? i + 1 : -1;
  } else if (const auto* answer = std::get_if<ReplayAnswer>(&record)) {
    host_.answers.push_back(answer->text);
  }
}

// The host changes its connections and count between steps, or within one
// (a campaign finished alone closes the own client): changes made within a
// step are followed by that step's hash before any other step or start.
bool ReplayRun::ChangedDuringStep(size_t from) const {
  // Looks ahead without moving next_. After step 25, TickCount, Connections, Hash 25 gives true,
  // so both are applied before the hash is compared; TickCount followed by a Tick gives false.
  const auto& records = replay_.records;
  for (size_t i = from; i < records.size(); ++i) {
    const ReplayRecord& record = records[i];
    if (const auto* hash = std::get_if<ReplayHash>(&record)) return hash->step == steps_;
    if (!std::holds_alternative<ReplayTickCount>(record) && !std::holds_alternative<ReplayConnections>(record)) {
      return false;
    }
  }
  return false;
}

bool ReplayRun::Step() {
  const auto& records = replay_.records;
  bool stepped = false;
  bool recordedMapStart = false;
  int32_t mapStartsBefore = 0;
  while (next_ < records.size()) {
    const ReplayRecord& record = records[next_];
    if (const auto* tick = std::get_if<ReplayTick>(&record)) {
      // The second tick stays unread, and the next call begins with it.
      if (stepped) break;
      ++next_;
      QueueAnswers();
      // Such a tick is skipped and not counted, as there is no started game to step.
      if (!started_) {
        Note("a step before the first start");
        continue;
      }
      // Taken before the step, so that a changed count afterwards shows that the step started a
      // map.
      mapStartsBefore = game_->MapStarts;
      views_.BeforeStep(*game_);
      try {
        WorldStep(*game_, tick->message);
      } catch (const GameError& e) {
        host_.ShowError(std::string(), e.what());
      }
      views_.AfterStep(*game_);
      // Counted before the following records are read, since Hash and MapStart carry the number of
      // the step just finished. A step that threw is counted as well.
      ++steps_;
      lastTick_ = *tick;
      stepped = true;
    } else if (const auto* start = std::get_if<ReplayStart>(&record)) {
      if (stepped) break;
      ++next_;
      QueueAnswers();
      StartGame(*start);
    } else if (const auto* mapStart = std::get_if<ReplayMapStart>(&record)) {
      ++next_;
      recordedMapStart = true;
      // The replay agrees only if a step was done in this call, its number matches and MapStarts
      // changed during it; the map itself is compared next.
      if (!stepped || mapStart->step != steps_ || game_->MapStarts == mapStartsBefore) {
        Note(Format("the recording starts map %d in step %d, the replay does not", mapStart->map, mapStart->step));
      } else if (mapStart->map != game_->CurrentMapIndex) {
        Note(Format("the recording starts map %d in step %d, the replay map %d", mapStart->map, steps_,
                    game_->CurrentMapIndex));
      }
    } else if (stepped && (std::holds_alternative<ReplayTickCount>(record) ||
                           std::holds_alternative<ReplayConnections>(record)) &&
               !ChangedDuringStep(next_)) {
      break;  // set before the next step
    } else {
      ++next_;
      Play(record);
    }
  }
  // The reverse check: the replayed step started a map, yet no MapStart record was met before the
  // next step's records.
  if (stepped && !recordedMapStart && game_->MapStarts != mapStartsBefore) {
    Note(Format("the replay starts map %d in step %d, the recording does not", game_->CurrentMapIndex, steps_));
  }
  return stepped;
}

void ReplayRun::Prepare() {
  const auto& records = replay_.records;
  // Stops in front of the first Tick, leaving it for Step. MapStart records passed here are
  // skipped unchecked, as there is no step to compare them with.
  while (next_ < records.size() && !std::holds_alternative<ReplayTick>(records[next_])) {
    const ReplayRecord& record = records[next_++];
    if (const auto* start = std::get_if<ReplayStart>(&record)) {
      QueueAnswers();
      StartGame(*start);
    } else if (!std::holds_alternative<ReplayMapStart>(record)) {
      Play(record);
    }
  }
}

void ReplayRun::Save(ReplaySnapshot& snapshot) const {
  // The copy's Game is created once and reused, so saving again into the same snapshot overwrites
  // it.
  if (!snapshot.game_) snapshot.game_ = std::make_unique<Game>(game_->catalogue, snapshot.host_);
  CopyGame(*game_, *snapshot.game_);
  snapshot.next_ = next_;
  snapshot.steps_ = steps_;
  snapshot.hashesChecked_ = hashesChecked_;
  snapshot.started_ = started_;
  snapshot.lastTick_ = lastTick_;
  snapshot.mismatch_ = mismatch_;
  snapshot.answers_ = host_.answers;
  snapshot.errors_ = host_.errors;
  snapshot.views_ = views_;
}

void ReplayRun::Restore(const ReplaySnapshot& snapshot) {
  // An empty snapshot leaves the run unchanged. Otherwise the state is copied into the existing
  // Game, so host_.game and references from game() stay valid.
  if (!snapshot.game_) return;
  CopyGame(*snapshot.game_, *game_);
  next_ = snapshot.next_;
  steps_ = snapshot.steps_;
  hashesChecked_ = snapshot.hashesChecked_;
  started_ = snapshot.started_;
  lastTick_ = snapshot.lastTick_;
  mismatch_ = snapshot.mismatch_;
  host_.answers = snapshot.answers_;
  host_.errors = snapshot.errors_;
  views_ = snapshot.views_;
}

void ReplayRun::RunTo(int32_t step) {
  // Goes forward only: with 30 steps done, RunTo(20) does nothing, and going back takes a Restore
  // first.
  while (steps_ < step && Step()) {
  }
}

}  // namespace quorvex
