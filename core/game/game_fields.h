// Every member of a game instance and of the interpreter's state, with the
// part of the game it belongs to and whether a copy of the game takes it.
// The replay copy walks these lists; a member added without a line here
// stops the build, so a copy can never lose it silently.
#pragma once

#include "core/game/game.h"
#include "core/world/record_fields.h"

namespace quorvex {

// The parts of a game instance (see GameData).
enum class StatePart {
  World,    // hashed: the same on every machine
  Step,     // read by the world step, not hashed
  Machine,  // this machine's own
  Outside,  // what the instance talks to, its folders, the digests of what it loaded
};

struct StateOptions {
  StatePart part = StatePart::Step;
  // A copy of the game keeps its own value (the reason in `why`); every
  // other member is copied, a pointer into the game pointing into the copy.
  bool kept = false;
  std::string_view why = {};
};

template <typename Record, typename Type>
struct StateField {
  using RecordType = Record;
  using ValueType = Type;

  std::string_view name;
  Type Record::*member;
  StateOptions options;
};

template <typename Record, typename Type>
constexpr StateField<Record, Type> MakeStateField(std::string_view name, Type Record::*member,
                                                  StateOptions options = {}) {
  return {name, member, options};
}

// A member of the outside that a copy keeps as it is.
constexpr StateOptions KeptByCopies(std::string_view why) { return {StatePart::Outside, true, why}; }

template <>
struct RecordFields<GameData> {
  using R = GameData;
  static constexpr StateOptions World{StatePart::World};
  static constexpr auto list = std::make_tuple(
      MakeStateField("catalogue", &R::catalogue, {StatePart::Outside}),
      MakeStateField("host", &R::host, KeptByCopies("the copy answers to its own windows")),
      MakeStateField("listener", &R::listener, KeptByCopies("the copy's sounds go where its owner says")),
      MakeStateField("GameDir", &R::GameDir, KeptByCopies("the copy's own folders")),
      MakeStateField("UserDir", &R::UserDir, KeptByCopies("the copy's own folders")),
      MakeStateField("ExeDigest", &R::ExeDigest, {StatePart::Outside}),
      MakeStateField("CampaignDigest", &R::CampaignDigest, {StatePart::Outside}),
      MakeStateField("ScriptDigest", &R::ScriptDigest, {StatePart::Outside}),
      MakeStateField("objects", &R::objects, World),
      MakeStateField("Maps", &R::Maps, World),
      MakeStateField("MapIndex", &R::MapIndex, World),
      MakeStateField("CurrentMapIndex", &R::CurrentMapIndex, World),
      MakeStateField("Players", &R::Players, World),
      MakeStateField("TickCount", &R::TickCount, World),
      MakeStateField("rng", &R::rng, World),
      MakeStateField("CampaignPath", &R::CampaignPath),
      MakeStateField("LevelIndex", &R::LevelIndex),
      MakeStateField("LocalPlayer", &R::LocalPlayer),
      MakeStateField("nextPlayerSerial", &R::nextPlayerSerial),
      MakeStateField("IsHost", &R::IsHost),
      MakeStateField("GameRunning", &R::GameRunning),
      MakeStateField("ServerMode", &R::ServerMode),
      MakeStateField("MatchTicks", &R::MatchTicks),
      MakeStateField("IdleMatchTicks", &R::IdleMatchTicks),
      MakeStateField("setup", &R::setup),
      MakeStateField("LastTick", &R::LastTick),
      MakeStateField("SlotSockets", &R::SlotSockets),
      MakeStateField("passCounter", &R::passCounter),
      MakeStateField("objectLimit", &R::objectLimit),
      MakeStateField("MapStarts", &R::MapStarts),
      MakeStateField("log", &R::log),
      MakeStateField("script", &R::script),
      // Copied: a replay shows the caption of the machine it recorded.
      MakeStateField("machine", &R::machine, {StatePart::Machine}));
};

template <>
struct RecordFields<ScriptData> {
  using R = ScriptData;
  static constexpr auto list = std::make_tuple(
      MakeStateField("ScriptText", &R::ScriptText), MakeStateField("RunText", &R::RunText),
      MakeStateField("ScriptPos", &R::ScriptPos), MakeStateField("IntResult", &R::IntResult),
      MakeStateField("StrResult", &R::StrResult), MakeStateField("RealResult", &R::RealResult),
      MakeStateField("RefResult", &R::RefResult), MakeStateField("ScriptLocals", &R::ScriptLocals),
      MakeStateField("ScriptVars", &R::ScriptVars), MakeStateField("ScriptFunctions", &R::ScriptFunctions),
      MakeStateField("OwnerVar", &R::OwnerVar), MakeStateField("TargetVar", &R::TargetVar),
      MakeStateField("CanWalkVar", &R::CanWalkVar), MakeStateField("LastVar", &R::LastVar),
      MakeStateField("LastName", &R::LastName), MakeStateField("CurrentCommand", &R::CurrentCommand),
      MakeStateField("commandKept", &R::commandKept), MakeStateField("commandBefore", &R::commandBefore),
      MakeStateField("ErrorMessage", &R::ErrorMessage), MakeStateField("ScratchFlag", &R::ScratchFlag),
      MakeStateField("store", &R::store), MakeStateField("freeSlots", &R::freeSlots),
      MakeStateField("pendingArgs", &R::pendingArgs), MakeStateField("depth", &R::depth),
      MakeStateField("running", &R::running), MakeStateField("stepBudget", &R::stepBudget),
      MakeStateField("stepsLeft", &R::stepsLeft,
                     {StatePart::Step, true, "belongs to a run in progress; copies are made between runs"}),
      MakeStateField("maxStringLength", &R::maxStringLength),
      MakeStateField("stack", &R::stack, {StatePart::Step, true, "each script runs on its own stack"}),
      MakeStateField("memo", &R::memo));
};

static_assert(CountMembers<GameData>() == FieldListLength<GameData>, "list the new member of the game");
static_assert(CountMembers<ScriptData>() == FieldListLength<ScriptData>, "list the new member of the script");

// The members of the world part of a game.
inline constexpr int WorldMemberCount = [] {
  int n = 0;
  ForEachField<GameData>([&](const auto& field) { n += field.options.part == StatePart::World ? 1 : 0; });
  return n;
}();

}  // namespace quorvex
