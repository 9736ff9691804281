#include "core/game/world_hash.h"

#include <string>
#include <type_traits>

#include "core/game/game.h"
#include "core/game/game_fields.h"
#include "core/world/cells.h"
#include "core/world/record_fields.h"

namespace quorvex {
namespace {

// FNV-1a over explicit little-endian field bytes: the same on every machine.
class Hasher {
 public:
  void Add(uint64_t value, int bytes = 8) {
    for (int i = 0; i < bytes; ++i) {
      hash_ ^= (value >> (8 * i)) & 0xFF;
      hash_ *= 0x100000001B3ull;
    }
  }
  void Int(int64_t value) { Add(static_cast<uint64_t>(value)); }
  void Text(const std::string& text) {
    Add(text.size());
    for (char c : text) Add(static_cast<unsigned char>(c), 1);
  }
  uint64_t Value() const { return hash_; }

 private:
  uint64_t hash_ = 0xCBF29CE484222325ull;
};

// Feeds the shared fields of a record in its list's order: an integer as 8
// bytes, a text as its length and bytes, an owner by its slot, a nested
// record by its own list, a reference by what it designates, and a level's
// head of chain by the objects of the chain.
class WorldHasher {
 public:
  explicit WorldHasher(const Game& g) : g_(g) {}

  template <typename R>
  void Record(const R& r) {
    ForEachField<R>([&](const auto& field) {
      if (!field.Hashed()) return;
      using Type = typename std::decay_t<decltype(field)>::ValueType;
      if constexpr (std::is_same_v<Type, ObjRef>) {
        if (field.options.role == FieldRole::Walked) {
          ForEachInChain(g_.objects, r.*field.member, [&](const TMazeObject& o) { Record(o); });
        } else {
          Reference(r.*field.member);
        }
      } else {
        Value(r.*field.member);
      }
    });
  }

  // A map: its level count, its start points, then its levels.
  void Map(const TMazeMaps& map) {
    static_assert(FieldListLength<TMazeMaps> == 4, "hash the new field of a map here");
    h.Int(map.level_count());
    for (const TStartPoint& sp : map.starts) Record(sp);
    for (const TMazeLevel& level : map.levels) Record(level);
  }

  Hasher h;

 private:
  void Value(int64_t v) { h.Int(v); }
  void Value(const std::string& text) { h.Text(text); }
  void Value(const TPlayer* owner) { h.Int(owner != nullptr ? owner->index : -1); }
  void Value(const TStartPoint& sp) { Record(sp); }
  template <size_t N>
  void Value(const std::array<int32_t, N>& values) {
    for (int32_t v : values) h.Int(v);
  }
  // Without the `seen` flag, which follows the local player's sight.
  void Value(const std::array<uint32_t, CellCount>& cells) {
    for (uint32_t cell : cells) h.Add(cell & ~CellSeen, 4);
  }
  // By what it designates, not by where it is stored.
  void Reference(ObjRef ref) {
    const TMazeObject* o = g_.objects.Get(ref);
    h.Int(o != nullptr ? 1 : 0);
    if (o == nullptr) return;
    for (int32_t v : {o->t, o->s, o->x, o->y, o->lv, o->mp}) h.Int(v);
  }

  const Game& g_;
};

// The world part of a game: the pool's objects (in their chains), the maps,
// the two map indices, the players, the tick count and the generator.
static_assert(WorldMemberCount == 7, "hash the new member of the world here");

uint64_t Hash(const Game& g, bool seed) {
  WorldHasher w(g);
  w.h.Int(g.TickCount);
  if (seed) w.h.Add(g.rng.seed, 4);
  w.h.Int(g.MapIndex);
  w.h.Int(g.CurrentMapIndex);
  for (const TMazeMaps& map : g.Maps) w.Map(map);
  w.h.Int(static_cast<int64_t>(g.Players.size()));
  for (const auto& p : g.Players) {
    w.h.Int(p ? 1 : 0);
    if (p) w.Record(*p);
  }
  return w.h.Value();
}

}  // namespace

uint64_t WorldHash(const Game& g) { return Hash(g, true); }

uint64_t WorldHashWithoutSeed(const Game& g) { return Hash(g, false); }

}  // namespace quorvex
