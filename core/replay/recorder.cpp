#include "core/replay/recorder.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

#include "core/game/game.h"
#include "core/game/message_log.h"
#include "core/rules/start.h"
#include "core/game/world_hash.h"
#include "core/world/errors.h"
#include "core/world/text.h"

namespace quorvex {
namespace {

// A block is written at the latest when its records reach this size.
constexpr size_t BlockTarget = 64 * 1024;

}  // namespace

ReplayRecorder::ReplayRecorder(const std::string& path, const ReplayHeader& header)
    : path_(path), file_(QString::fromStdString(path)) {
  if (!file_.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
    Fail("Не удается записать файл: ", Cp1251FromQString(QString::fromStdString(path)));
  }
  open_ = true;
  const std::string preamble = ReplayPreamble();
  if (file_.write(preamble.data(), static_cast<qint64>(preamble.size())) !=
      static_cast<qint64>(preamble.size())) {
    Fail("Не удается записать файл: ", Cp1251FromQString(QString::fromStdString(path)));
  }
  Add(header);
  Flush();
}

ReplayRecorder::~ReplayRecorder() {
  if (open_) {
    Add(ReplayEnd{});
    Flush();
    file_.close();
  }
}

void ReplayRecorder::Add(const ReplayRecord& record) {
  if (!open_) return;
  EncodeRecord(record, pending_);
  if (pending_.size() >= BlockTarget) Flush();
}

void ReplayRecorder::Flush() {
  if (!open_ || pending_.empty()) return;
  const std::string block = PackBlock(pending_);
  pending_.clear();
  if (file_.write(block.data(), static_cast<qint64>(block.size())) != static_cast<qint64>(block.size()) ||
      !file_.flush()) {
    // The game goes on unrecorded; what was written before stays readable.
    std::fprintf(stderr, "quorvex: recording stopped, cannot write %s\n", path_.c_str());
    failed_ = true;
    open_ = false;
    file_.close();
  }
}

void ReplayRecorder::Hash(const Game& g) {
  Add(ReplayHash{steps_, g.TickCount, WorldHashWithoutSeed(g)});
  Flush();
}

void ReplayRecorder::Start(const Game& g, const GameSetup& setup, bool friendlyFire) {
  ReplayStart s;
  s.restart = started_;
  started_ = true;
  s.seed = g.rng.seed;
  s.map = g.MapIndex;
  s.isHost = g.IsHost;
  s.serverMode = g.ServerMode;
  s.ownSlot = setup.ownSlot;
  s.friendlyFire = friendlyFire;
  s.speed = g.machine.Speed;
  for (size_t i = 0; i < setup.roster.size() && i < MaxSlots; ++i) {
    const LobbySlot& slot = setup.roster[i];
    s.slots.push_back(ReplaySlot{slot.name, slot.side, slot.character, slot.socket >= 0});
  }
  // The connections first: what follows the start record until its hash are
  // the answers its start section got.
  connections_ = ConnectionMask(g);
  Add(ReplayConnections{connections_});
  Add(s);
  mapStartsBefore_ = g.MapStarts;
}

void ReplayRecorder::Started(const Game& g) {
  expectedTicks_ = g.TickCount;
  Hash(g);
}

void ReplayRecorder::BeforeStep(const Game& g, const TickMessage& message) {
  if (!started_) return;
  // The host resets its count between steps (a match ends, the last client
  // leaves); the connections decide whether the step resets it again.
  if (g.TickCount != expectedTicks_) Add(ReplayTickCount{g.TickCount});
  if (const uint16_t mask = ConnectionMask(g); mask != connections_) {
    connections_ = mask;
    Add(ReplayConnections{mask});
  }
  ReplayTick tick;
  tick.message = message;
  tick.words = static_cast<int32_t>(std::min<size_t>(g.Players.size(), MaxSlots));
  for (int32_t i = tick.words; i < MaxSlots; ++i) tick.message.inputs[i] = -1;
  Add(tick);
  mapStartsBefore_ = g.MapStarts;
}

void ReplayRecorder::AfterStep(const Game& g) {
  if (!started_) return;
  steps_ += 1;
  if (g.MapStarts != mapStartsBefore_) Add(ReplayMapStart{steps_, g.CurrentMapIndex});
  mapStartsBefore_ = g.MapStarts;
  // The host may drop connections within the step: the winning step of a
  // campaign played alone closes the own client, and the host, left without
  // connections, sets its count back to 0. The world hash taken now sees
  // that, so the new connections and count go first, and this step's hash
  // after them checks the world as the host left it.
  const uint16_t mask = ConnectionMask(g);
  const bool hostChanged = mask != connections_;
  if (hostChanged) {
    connections_ = mask;
    Add(ReplayConnections{mask});
    Add(ReplayTickCount{g.TickCount});
  }
  expectedTicks_ = g.TickCount;
  if (hostChanged || steps_ % ReplayHashEvery == 0) Hash(g);
}

void ReplayRecorder::Answer(const std::string& text) {
  if (started_) Add(ReplayAnswer{text});
}

// No hash here: between steps the window's keys have turned the local
// figure already (the next step's input overwrites it).
void ReplayRecorder::Close(const Game&) {
  if (!open_) return;
  Add(ReplayEnd{});
  Flush();
  file_.close();
  open_ = false;
}

ReplayHeader ReplayHeaderOf(const Game& g, MachineKind machine) {
  ReplayHeader h;
  h.campaign = Cp1251FromQString(QFileInfo(QString::fromStdString(g.CampaignPath)).fileName());
  h.campaignDigest = g.CampaignDigest;
  h.exeDigest = g.ExeDigest;
  h.scriptDigest = g.ScriptDigest;
  h.machine = machine;
  const LocalDateTime now = g.host->LocalNow();
  h.started = now.shortDate + Format(" %02d:%02d:%02d", now.hour, now.minute, now.second);
  return h;
}

uint16_t ConnectionMask(const Game& g) {
  uint16_t mask = 0;
  for (int32_t i = 0; i < MaxSlots; ++i) {
    if (g.SlotSockets[i] >= 0) mask = static_cast<uint16_t>(mask | (1u << i));
  }
  return mask;
}

std::unique_ptr<ReplayRecorder> OpenRecording(Game& g, MachineKind machine) {
  const std::string campaign =
      Cp1251FromQString(QFileInfo(QString::fromStdString(g.CampaignPath)).fileName());
  const std::string folder = LogFolder(g);
  QDir().mkpath(QString::fromStdString(folder));
  const std::string stem = GameFileStem(g.host->LocalNow(), g.ServerMode, campaign);
  const ReplayHeader header = ReplayHeaderOf(g, machine);
  // Several machines of one folder may start in the same second; the name
  // may also be taken between the look and the creation.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const QString base = QString::fromStdString(folder) + QStringLiteral("/") +
                         QStringFromCp1251(FreeFileStem(folder, stem));
    const QString path = base + QStringLiteral(".qvr");
    try {
      auto recorder = std::make_unique<ReplayRecorder>(path.toStdString(), header);
      g.log.nextFile = (base + QStringLiteral(".txt")).toStdString();
      return recorder;
    } catch (const GameError&) {
      if (!QFileInfo::exists(path)) break;  // not a name taken in between: the folder refuses
    }
  }
  std::fprintf(stderr, "quorvex: cannot record the game into %s\n", folder.c_str());
  return nullptr;
}

}  // namespace quorvex
