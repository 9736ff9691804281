// The one list of the world records' fields. The world hash, the JSON dump,
// the world diff and the replay copy walk these lists instead of naming the
// fields again, and the campaign language's member tables are checked
// against them. A field added to a record without a line here stops the
// build (see FieldCount below), so no consumer can forget it silently.
//
// Each list is in the order the world hash feeds the fields; that order is
// part of every recorded hash and never changes. The dump has an order of its
// own (`dump`), the diff names a few fields differently (`label`).
//
// Adding a field: declare it in records.h and give it a line here with its
// role. A shared field is then hashed, compared and copied with no more code
// (and every recorded hash changes with it: put a field that machines need
// not agree on in another role); a `dump` place shows it in the dump; a
// `script` name says the campaign language binds it, which
// core/script/members.cpp checks at build time.
#pragma once

#include <cstddef>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "core/world/records.h"

namespace quorvex {

// What the world makes of a field.
enum class FieldRole {
  // The world proper: the same on every machine after every step. Hashed,
  // compared by the diff, dumped and copied.
  World,
  // A container or chain of the world (cells, the levels, the start points,
  // a level's chain of objects): hashed and compared, each consumer walking it
  // where the world's order puts it.
  Walked,
  // The animation frame: advanced by every paint, and a window paints
  // whenever its system asks, so machines differ in it. Dumped and copied,
  // never hashed or compared.
  Drawn,
  // Kept by each machine for itself: the connection, the pending input, the
  // idle counter, the selected key and the weapon keys. Copied; not hashed.
  Local,
  // Text for people that the step never changes after the campaign is read
  // (a map's name and description, the file line of a start point). Copied;
  // not hashed.
  Note,
  // Bookkeeping of this instance: an object's own handle, a player's serial
  // for script references, the object pass's mark. Equal worlds may number
  // them differently, so they are neither hashed nor compared. Copied with
  // the pool and the counters they follow.
  Bookkeeping,
};

// Hashed and compared between machines.
inline constexpr bool Shared(FieldRole role) { return role == FieldRole::World || role == FieldRole::Walked; }

struct FieldOptions {
  FieldRole role = FieldRole::World;
  // The member's name in the campaign language ("owner.x"); empty: scripts do
  // not see the field under its own name (see `hidden`).
  std::string_view script = {};
  // Why a field the scripts cannot reach is hidden from them.
  std::string_view hidden = {};
  // A nested record whose own fields the scripts see as members of this one.
  bool spread = false;
  // Place among the dump's keys, -1: not dumped. Fields sharing a place are
  // one array under `key`, in list order.
  int dump = -1;
  std::string_view key = {};    // the dump's key when not the field's name
  std::string_view label = {};  // the diff's name when not the field's name
};

template <typename Record, typename Type>
struct Field {
  using RecordType = Record;
  using ValueType = Type;

  std::string_view name;  // the member's name in the code
  Type Record::*member;
  FieldOptions options;

  constexpr std::string_view Key() const { return options.key.empty() ? name : options.key; }
  constexpr std::string_view Label() const { return options.label.empty() ? name : options.label; }
  constexpr bool Hashed() const { return Shared(options.role); }
  constexpr bool Dumped() const { return options.dump >= 0; }
};

template <typename Record, typename Type>
constexpr Field<Record, Type> MakeField(std::string_view name, Type Record::*member, FieldOptions options = {}) {
  return {name, member, options};
}

// RecordFields<R>::list: the tuple of R's fields.
template <typename Record>
struct RecordFields;

template <>
struct RecordFields<TStartPoint> {
  using R = TStartPoint;
  static constexpr auto list = std::make_tuple(
      MakeField("side", &R::side, {.hidden = "a start point's side is the campaign's", .dump = 0}),
      MakeField("x", &R::x, {.script = "x", .dump = 2}),
      MakeField("y", &R::y, {.script = "y", .dump = 3}),
      MakeField("level", &R::level, {.script = "level", .dump = 1}),
      MakeField("used", &R::used, {.hidden = "kept by the game start", .dump = 4}),
      MakeField("line", &R::line, {.role = FieldRole::Note, .hidden = "for the campaign's messages"}));
};

template <>
struct RecordFields<TMazeObject> {
  using R = TMazeObject;
  static constexpr auto list = std::make_tuple(
      MakeField("x", &R::x, {.script = "x", .dump = 0}),
      MakeField("y", &R::y, {.script = "y", .dump = 1}),
      MakeField("t", &R::t, {.script = "t", .dump = 2, .label = "group"}),
      MakeField("s", &R::s, {.script = "s", .dump = 3, .label = "type"}),
      MakeField("v0", &R::v0, {.script = "v0", .dump = 4, .key = "v"}),
      MakeField("v1", &R::v1, {.script = "v1", .dump = 4, .key = "v"}),
      MakeField("v2", &R::v2, {.script = "v2", .dump = 4, .key = "v"}),
      MakeField("v3", &R::v3, {.script = "v3", .dump = 4, .key = "v"}),
      MakeField("v4", &R::v4, {.script = "v4", .dump = 4, .key = "v"}),
      MakeField("v5", &R::v5, {.script = "v5", .dump = 4, .key = "v"}),
      MakeField("cmd", &R::cmd, {.script = "cmd", .dump = 5}),
      MakeField("up", &R::up, {.script = "up", .dump = 6}),
      MakeField("anim", &R::anim,
                {.role = FieldRole::Drawn, .hidden = "drawn state, not the world's", .dump = 7}),
      MakeField("act", &R::act, {.script = "act", .dump = 8}),
      MakeField("dir", &R::dir, {.script = "dir", .dump = 9}),
      MakeField("w", &R::w, {.script = "w", .dump = 10}),
      MakeField("wait", &R::wait, {.script = "wait", .dump = 11}),
      MakeField("lv", &R::lv, {.script = "lv", .dump = 13}),
      MakeField("mp", &R::mp, {.script = "mp", .dump = 14}),
      // Hashed, compared and dumped as the owner's slot.
      MakeField("player", &R::player, {.script = "player", .dump = 12}),
      MakeField("roam", &R::roam,
                {.hidden = "the monster movement's own memory", .dump = 15}),
      MakeField("OnDamage", &R::OnDamage, {.script = "OnDamage", .dump = 16}),
      // Hashed as what it designates; the diff compares it last, and only
      // when the rest of the object agrees (the chain goes on anyway).
      MakeField("next", &R::next, {.script = "next"}),
      MakeField("self", &R::self,
                {.role = FieldRole::Bookkeeping, .hidden = "a script's reference is the handle itself (\"owner.\")"}),
      MakeField("passMark", &R::passMark,
                {.role = FieldRole::Bookkeeping, .hidden = "bookkeeping of the object pass"}));
};

template <>
struct RecordFields<TPlayer> {
  using R = TPlayer;
  static constexpr auto list = std::make_tuple(
      MakeField("name", &R::name, {.script = "name", .dump = 1}),
      MakeField("side", &R::side, {.script = "side", .dump = 2}),
      MakeField("pic", &R::pic, {.script = "pic", .dump = 3}),
      MakeField("index", &R::index, {.script = "index", .dump = 0}),
      // Its x, y and level are the members x, y and level of the player.
      MakeField("start_point", &R::start_point, {.spread = true, .dump = 4}),
      MakeField("obj", &R::obj, {.script = "obj", .dump = 5, .label = "figure"}),
      MakeField("armor", &R::armor, {.script = "armor", .dump = 6}),
      MakeField("wand1", &R::wand1, {.script = "wand1", .dump = 9, .key = "wands"}),
      MakeField("wand2", &R::wand2, {.script = "wand2", .dump = 9, .key = "wands"}),
      MakeField("wand3", &R::wand3, {.script = "wand3", .dump = 9, .key = "wands"}),
      MakeField("wand4", &R::wand4, {.script = "wand4", .dump = 9, .key = "wands"}),
      MakeField("wand5", &R::wand5, {.script = "wand5", .dump = 9, .key = "wands"}),
      MakeField("wand_type", &R::wand_type, {.script = "wand_type", .dump = 10}),
      MakeField("mana", &R::mana, {.script = "mana", .dump = 11}),
      MakeField("gold", &R::gold, {.script = "gold", .dump = 12}),
      MakeField("def", &R::def, {.script = "def", .dump = 13}),
      MakeField("oxy", &R::oxy, {.script = "oxy", .dump = 14}),
      MakeField("invis", &R::invis, {.script = "invis", .dump = 15}),
      MakeField("regen", &R::regen, {.script = "regen", .dump = 16}),
      // The families: "w12" is w[12].
      MakeField("w", &R::w, {.script = "w", .dump = 17}),
      MakeField("k", &R::k, {.script = "k", .dump = 18}),
      MakeField("a", &R::a, {.script = "a", .dump = 19}),
      MakeField("OnDeath", &R::OnDeath, {.script = "OnDeath", .dump = 20}),
      MakeField("killer", &R::killer,
                {.hidden = "read by the death command through its target", .dump = 21}),
      MakeField("socket", &R::socket, {.role = FieldRole::Local, .hidden = "the host's connection id"}),
      MakeField("input", &R::input, {.role = FieldRole::Local, .hidden = "the pending input word"}),
      MakeField("idle", &R::idle, {.role = FieldRole::Local, .hidden = "the host's idle counter"}),
      MakeField("selected", &R::selected,
                {.role = FieldRole::Local, .hidden = "the key this machine's player pressed", .dump = 7}),
      MakeField("weapon_slots", &R::weapon_slots,
                {.role = FieldRole::Local, .hidden = "this machine's weapon keys", .dump = 8}),
      MakeField("serial", &R::serial,
                {.role = FieldRole::Bookkeeping, .hidden = "checked by script references, never read"}));
};

template <>
struct RecordFields<TMazeLevel> {
  using R = TMazeLevel;
  static constexpr auto list = std::make_tuple(
      // Hashed without the `seen` flag, which follows the local player's sight.
      MakeField("cells", &R::cells, {.role = FieldRole::Walked, .hidden = "read through the cell built-ins", .dump = 3}),
      MakeField("name", &R::name, {.hidden = "read through the level built-ins", .dump = 0}),
      MakeField("collapse", &R::collapse, {.hidden = "the cave rule's own", .dump = 1}),
      MakeField("creator", &R::creator, {.hidden = "the cave rule's own", .dump = 2}),
      MakeField("objects", &R::objects,
                {.role = FieldRole::Walked, .hidden = "walked by the object built-ins", .dump = 4}));
};

template <>
struct RecordFields<TMazeMaps> {
  using R = TMazeMaps;
  // The hash takes the level count, then the start points, then the levels.
  static constexpr auto list = std::make_tuple(
      MakeField("levels", &R::levels, {.role = FieldRole::Walked, .hidden = "no map members", .dump = 3}),
      MakeField("starts", &R::starts, {.role = FieldRole::Walked, .hidden = "no map members", .dump = 2}),
      MakeField("name", &R::name, {.role = FieldRole::Note, .hidden = "no map members", .dump = 0}),
      MakeField("description", &R::description,
                {.role = FieldRole::Note, .hidden = "no map members", .dump = 1}));
};

// Calls visit(field) for each field of Record, in list order.
template <typename Record, typename Visit>
constexpr void ForEachField(Visit&& visit) {
  std::apply([&](const auto&... field) { (visit(field), ...); }, RecordFields<Record>::list);
}

template <typename Record>
inline constexpr size_t FieldListLength = std::tuple_size_v<std::decay_t<decltype(RecordFields<Record>::list)>>;

// ---- Counting an aggregate's members ------------------------------------------
// An aggregate of N members takes up to N initialisers; CountMembers finds
// the largest count that still compiles. AnyValue converts to any member type,
// so nothing is taken for a brace-elided sub-aggregate.

struct AnyValue {
  template <typename T>
  operator T() const;  // never defined: only used where nothing is evaluated
};

template <typename T, size_t... I>
constexpr bool TakesInitialisers(std::index_sequence<I...>) {
  return requires { T{(static_cast<void>(I), AnyValue{})...}; };
}

template <typename T, size_t N = 0>
constexpr size_t CountMembers() {
  static_assert(std::is_aggregate_v<T>, "only an aggregate's members can be counted");
  if constexpr (N > 128) {
    return N;
  } else if constexpr (TakesInitialisers<T>(std::make_index_sequence<N + 1>{})) {
    return CountMembers<T, N + 1>();
  } else {
    return N;
  }
}

// A field added to a record must be listed above.
static_assert(CountMembers<TStartPoint>() == FieldListLength<TStartPoint>, "list the new field of TStartPoint");
static_assert(CountMembers<TMazeObject>() == FieldListLength<TMazeObject>, "list the new field of TMazeObject");
static_assert(CountMembers<TPlayer>() == FieldListLength<TPlayer>, "list the new field of TPlayer");
static_assert(CountMembers<TMazeLevel>() == FieldListLength<TMazeLevel>, "list the new field of TMazeLevel");
static_assert(CountMembers<TMazeMaps>() == FieldListLength<TMazeMaps>, "list the new field of TMazeMaps");

}  // namespace quorvex
