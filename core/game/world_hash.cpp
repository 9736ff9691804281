#include "core/game/world_hash.h"

#include <string>

#include "core/game/game.h"
#include "core/world/cells.h"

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

// A reference is hashed by what it designates, not by where it is stored.
void Reference(Hasher& h, const Game& g, ObjRef ref) {
  const TMazeObject* o = g.objects.Get(ref);
  h.Int(o != nullptr ? 1 : 0);
  if (o == nullptr) return;
  h.Int(o->t);
  h.Int(o->s);
  h.Int(o->x);
  h.Int(o->y);
  h.Int(o->lv);
  h.Int(o->mp);
}

void Object(Hasher& h, const Game& g, const TMazeObject& o) {
  for (int32_t v : {o.x, o.y, o.t, o.s, o.v0, o.v1, o.v2, o.v3, o.v4, o.v5}) h.Int(v);
  h.Text(o.cmd);
  h.Int(o.up);
  // anim is left out: it advances with every paint, and a window repaints
  // whenever its system asks.
  for (int32_t v : {o.act, o.dir, o.w, o.wait, o.lv, o.mp}) h.Int(v);
  h.Int(o.player != nullptr ? o.player->index : -1);
  h.Int(o.roam);
  h.Text(o.OnDamage);
  Reference(h, g, o.next);
}

void Player(Hasher& h, const Game& g, const TPlayer& p) {
  h.Text(p.name);
  for (int32_t v : {int32_t{p.side}, int32_t{p.pic}, p.index}) h.Int(v);
  const TStartPoint& sp = p.start_point;
  for (int32_t v : {sp.side, sp.x, sp.y, sp.level, int32_t{sp.used}}) h.Int(v);
  Reference(h, g, p.obj);
  for (int32_t v : {p.armor, p.wand1, p.wand2, p.wand3, p.wand4, p.wand5, p.wand_type, p.mana,
                    p.gold, p.def, p.oxy, p.invis, p.regen}) {
    h.Int(v);
  }
  for (int32_t v : p.w) h.Int(v);
  for (int32_t v : p.k) h.Int(v);
  for (int32_t v : p.a) h.Int(v);
  h.Text(p.OnDeath);
  Reference(h, g, p.killer);
}

uint64_t Hash(const Game& g, bool seed) {
  Hasher h;
  h.Int(g.TickCount);
  if (seed) h.Add(g.rng.seed, 4);
  h.Int(g.MapIndex);
  h.Int(g.CurrentMapIndex);
  for (const TMazeMaps& map : g.Maps) {
    h.Int(map.level_count());
    for (const TStartPoint& sp : map.starts) {
      for (int32_t v : {sp.side, sp.x, sp.y, sp.level, int32_t{sp.used}}) h.Int(v);
    }
    for (const TMazeLevel& level : map.levels) {
      for (uint32_t cell : level.cells) h.Add(cell & ~CellSeen, 4);
      h.Text(level.name);
      h.Int(level.collapse);
      Reference(h, g, level.creator);
      ForEachInChain(g.objects, level.objects, [&](const TMazeObject& o) { Object(h, g, o); });
    }
  }
  h.Int(static_cast<int64_t>(g.Players.size()));
  for (const auto& p : g.Players) {
    h.Int(p ? 1 : 0);
    if (p) Player(h, g, *p);
  }
  return h.Value();
}

}  // namespace

uint64_t WorldHash(const Game& g) { return Hash(g, true); }

uint64_t WorldHashWithoutSeed(const Game& g) { return Hash(g, false); }

}  // namespace quorvex
