#include "core/replay/world_copy.h"

#include <cassert>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/game/game.h"

namespace quorvex {
namespace {

// A member added to the game or to the interpreter's state must be copied
// below as well, or a jump in a replay would quietly lose it: these sizes
// stop the build until it is.
static_assert(sizeof(Game) == 1280, "Game has changed: copy its new members in CopyGame");
static_assert(sizeof(Script) == 576, "Script has changed: copy its new members in CopyScript");

bool Inside(std::string_view view, const std::string& text) {
  return view.data() >= text.data() && view.data() + view.size() <= text.data() + text.size();
}

std::string_view SameView(std::string_view view, const Script& from, Script& to) {
  if (view.data() == nullptr) return {};
  const auto at = [&](const std::string& source, const std::string& target) {
    return std::string_view(target).substr(static_cast<size_t>(view.data() - source.data()), view.size());
  };
  if (Inside(view, from.RunText)) return at(from.RunText, to.RunText);
  if (Inside(view, from.commandKept)) return at(from.commandKept, to.commandKept);
  if (Inside(view, from.commandBefore)) return at(from.commandBefore, to.commandBefore);
  to.commandBefore.assign(view);
  return to.commandBefore;
}

void CopyScript(const Script& from, Script& to) {
  assert(!from.running && !to.running);
  to.ScriptText = from.ScriptText;
  to.RunText = from.RunText;
  to.ScriptPos = from.ScriptPos;
  to.IntResult = from.IntResult;
  to.StrResult = from.StrResult;
  to.RealResult = from.RealResult;
  to.RefResult = from.RefResult;
  to.ScriptFunctions = from.ScriptFunctions;
  to.LastName = from.LastName;
  // The running statement's word is a view: of RunText, or of one of the two
  // strings that keep a word between runs. The copy views the same place in
  // its own strings; a word viewed anywhere else is kept in commandBefore,
  // where the next run would have moved it anyway.
  to.commandKept = from.commandKept;
  to.commandBefore = from.commandBefore;
  to.CurrentCommand = SameView(from.CurrentCommand, from, to);
  to.ErrorMessage = from.ErrorMessage;
  to.ScratchFlag = from.ScratchFlag;
  to.depth = from.depth;
  to.running = from.running;
  to.stepBudget = from.stepBudget;
  to.maxStringLength = from.maxStringLength;

  // Every variable lives in the store, so a pointer to one becomes the
  // pointer to the variable at the same place in the copied store.
  to.store = from.store;
  std::unordered_map<const TArgData*, size_t> place;
  place.reserve(from.store.size());
  for (size_t i = 0; i < from.store.size(); ++i) place.emplace(&from.store[i], i);
  auto same = [&](const TArgData* v) -> TArgData* {
    if (v == nullptr) return nullptr;
    const auto found = place.find(v);
    assert(found != place.end());
    return found != place.end() ? &to.store[found->second] : nullptr;
  };
  auto sameAll = [&](const std::vector<TArgData*>& from, std::vector<TArgData*>& to) {
    to.resize(from.size());
    for (size_t i = 0; i < from.size(); ++i) to[i] = same(from[i]);
  };
  sameAll(from.ScriptLocals, to.ScriptLocals);
  sameAll(from.ScriptVars, to.ScriptVars);
  sameAll(from.freeSlots, to.freeSlots);
  sameAll(from.pendingArgs, to.pendingArgs);
  to.OwnerVar = same(from.OwnerVar);
  to.TargetVar = same(from.TargetVar);
  to.CanWalkVar = same(from.CanWalkVar);
  to.LastVar = same(from.LastVar);
}

}  // namespace

void CopyGame(const Game& from, Game& to) {
  if (&from == &to) return;
  to.catalogue = from.catalogue;
  to.CampaignPath = from.CampaignPath;

  // Players first: objects and the local player point at them.
  to.Players.resize(from.Players.size());
  std::unordered_map<const TPlayer*, TPlayer*> player;
  for (size_t i = 0; i < from.Players.size(); ++i) {
    const TPlayer* p = from.Players[i].get();
    if (p == nullptr) {
      to.Players[i].reset();
      continue;
    }
    if (to.Players[i]) {
      *to.Players[i] = *p;
    } else {
      to.Players[i] = std::make_unique<TPlayer>(*p);
    }
    player.emplace(p, to.Players[i].get());
  }
  auto samePlayer = [&](const TPlayer* p) -> TPlayer* {
    if (p == nullptr) return nullptr;
    const auto found = player.find(p);
    assert(found != player.end());
    return found != player.end() ? found->second : nullptr;
  };
  to.LocalPlayer = samePlayer(from.LocalPlayer);
  to.nextPlayerSerial = from.nextPlayerSerial;

  to.objects.CopyFrom(from.objects);
  to.objects.ForEachLive([&](TMazeObject& o) { o.player = samePlayer(o.player); });
  to.Maps = from.Maps;
  to.MapIndex = from.MapIndex;
  to.CurrentMapIndex = from.CurrentMapIndex;
  to.LevelIndex = from.LevelIndex;

  to.TickCount = from.TickCount;
  to.IsHost = from.IsHost;
  to.GameRunning = from.GameRunning;
  to.ServerMode = from.ServerMode;
  to.MatchTicks = from.MatchTicks;
  to.IdleMatchTicks = from.IdleMatchTicks;
  to.setup = from.setup;
  to.LastTick = from.LastTick;
  to.SlotSockets = from.SlotSockets;
  to.ActionStreak = from.ActionStreak;
  to.Countdown = from.Countdown;
  to.Speed = from.Speed;
  to.passCounter = from.passCounter;
  to.objectLimit = from.objectLimit;
  to.MapStarts = from.MapStarts;
  to.logSaveFailureReported = from.logSaveFailureReported;
  to.ExeDigest = from.ExeDigest;
  to.CampaignDigest = from.CampaignDigest;
  to.ScriptDigest = from.ScriptDigest;
  to.rng = from.rng;
  to.log = from.log;
  CopyScript(from.script, to.script);
}

}  // namespace quorvex
