// The world records: plain data, constructors only. Behaviour lives in free
// functions over these records (rules/, game/, script/).
//
// Every field of a record is listed, with what the world hash, the dump, the
// diff, the copy and the scripts make of it, in core/world/record_fields.h.
//
// Ownership: every TMazeObject of a campaign is owned by the ObjectPool of the
// game instance (object_pool.h); level chains, `next` links and the players'
// `obj`/`killer` only hold ObjRef handles, which read as "none" once their
// object is gone. A TPlayer is owned by Game::Players; the `player` pointer of
// an object is valid for the object's whole life because players and objects
// both belong to the loaded campaign and a campaign load destroys them together.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvex {

// Level geometry: 39 columns by 23 rows of 24-pixel cells, 1-based coordinates.
inline constexpr int LevelWidth = 39;
inline constexpr int LevelHeight = 23;
inline constexpr int CellCount = LevelWidth * LevelHeight;  // 897
inline constexpr int CellSize = 24;

// Directions of `dir`: 0 up, 1 right, 2 down, 3 left, 4 the own cell, -1 none.
inline constexpr int DirUp = 0;
inline constexpr int DirRight = 1;
inline constexpr int DirDown = 2;
inline constexpr int DirLeft = 3;
inline constexpr int InPlaceDirection = 4;
inline constexpr int NoDirection = -1;

// Action codes of TMazeObject::act, named as the campaign language names them.
inline constexpr int act_none = 0;
inline constexpr int act_move = 1;
inline constexpr int act_shoot = 2;
inline constexpr int act_destroy = 3;
inline constexpr int act_explosion = 4;
inline constexpr int act_boxpush = 5;
inline constexpr int act_switch = 6;
inline constexpr int act_barrelpush = 7;
inline constexpr int act_hide = 8;

// Input word (16 bits): direction code in bits 0..2 (7 = none), weapon kind in
// bits 3..15 (8191 = move without firing). All ones (0xFFFF) = no input at all.
inline constexpr uint16_t NoInput = 0xFFFF;
inline constexpr int InputNoDirection = 7;
inline constexpr int InputMoveOnly = 8191;

inline constexpr uint16_t MakeInputWord(int weaponKind, int direction) {
  return static_cast<uint16_t>((weaponKind * 8) | (direction & 7));
}
inline constexpr int InputDirection(uint16_t word) { return word & 7; }
inline constexpr int InputWeapon(uint16_t word) { return word >> 3; }

// Handle of a pooled object: slot index plus the slot's generation when the
// handle was made. Generation 0 never names a live object, so a default
// ObjRef is "none" (nil).
struct ObjRef {
  uint32_t index = 0;
  uint32_t generation = 0;

  bool IsNone() const { return generation == 0; }
  friend bool operator==(const ObjRef&, const ObjRef&) = default;
};

struct TPlayer;

// One placed object. Field names are the members the campaign language uses.
// (The members that every walk along a chain reads, the cell, the next link
// and the action, come first: they share the object's first cache line.)
struct TMazeObject {
  int32_t x = 0, y = 0;
  ObjRef next;          // next object of the level chain
  int32_t act = act_none;
  int32_t t = 0;  // catalogue group
  int32_t s = 0;  // type within the group
  int32_t v0 = 0, v1 = 0, v2 = 0, v3 = 0, v4 = 0, v5 = 0;
  std::string cmd;      // run when a player's figure moves onto this object
  uint8_t up = 0;       // drawing layer: 0 first, 1 on top
  int32_t anim = 0;     // animation frame; negative = pause (frame 0 drawn)
  int32_t dir = 0;      // facing; a cave entrance keeps its generated level here
  int32_t w = 0;        // weapon kind for act_shoot, or a rule's counter
  int32_t wait = 0;     // ticks until the object acts again
  TPlayer* player = nullptr;  // owning player of a player's figure
  int32_t lv = 0;       // level index within the map
  int32_t mp = 0;       // map index
  uint8_t roam = 0;     // kept by the monster movement
  std::string OnDamage; // run when the object takes damage

  ObjRef self;  // the object's own handle, set by the pool
  // The number of the last object pass that treated this object; a pass
  // that meets it again has gone round a cycle a script linked. Not part of
  // the world: the world hash leaves it out; a copy of the game takes it
  // along with the pass counter it is compared with.
  uint32_t passMark = 0;

  // The v0..v5 parameter by number 0..5 (callers check the range).
  int32_t& V(int d) {
    switch (d) {
      case 0: return v0;
      case 1: return v1;
      case 2: return v2;
      case 3: return v3;
      case 4: return v4;
      default: return v5;
    }
  }
  int32_t V(int d) const { return const_cast<TMazeObject*>(this)->V(d); }
};

struct TStartPoint {
  int32_t side = 0;  // 0 = usable by any side
  int32_t x = 0, y = 0;
  int32_t level = 0;
  uint8_t used = 0;
  int32_t line = 0;  // line of the campaign file that defined it (for messages)
};

struct TMazeLevel {
  ObjRef objects;  // head of the chain
  std::array<uint32_t, CellCount> cells{};  // column-major, see CellAt
  std::string name;
  int32_t collapse = 0;
  ObjRef creator;  // the entrance that generated this level
};

struct TMazeMaps {
  std::vector<TMazeLevel> levels;  // level_count = levels.size()
  std::vector<TStartPoint> starts;  // in file order
  std::string name;
  std::string description;

  int32_t level_count() const { return static_cast<int32_t>(levels.size()); }
};

inline constexpr int MaxSlots = 16;
inline constexpr int PlayerArraySize = 1024;  // w, k, a
inline constexpr int PlayerNameCapacity = 16;

struct TPlayer {
  int32_t socket = -1;        // the host's connection id for this player, -1 none
  int16_t input = -1;         // input word of the current tick, -1 = none
  std::string name;           // at most 16 characters
  uint8_t side = 0;           // 0..8, 0 = none
  uint16_t pic = 0;           // character = s of the figure in group 0
  int32_t index = -1;         // slot number
  TStartPoint start_point;    // the player's own copy
  int32_t idle = 0;
  ObjRef obj;                 // the player's figure
  int32_t armor = 0;
  int32_t selected = 0;       // 1..10 weapon key, -1..-5 spell key, 0 none
  std::array<int32_t, PlayerArraySize> w{};
  std::array<int32_t, 10> weapon_slots{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  int32_t wand1 = -1, wand2 = -1, wand3 = -1, wand4 = -1, wand5 = -1;
  int32_t wand_type = -1;
  int32_t mana = 0;
  int32_t gold = 0;
  int32_t def = 0;   // tools
  int32_t oxy = 0;
  int32_t invis = 0;
  int32_t regen = 0;
  std::array<int32_t, PlayerArraySize> k{};
  std::array<int32_t, PlayerArraySize> a{};
  std::string OnDeath;
  ObjRef killer;

  uint32_t serial = 0;  // unique per game instance; script references check it

  // Spell slot 1..5 (callers check the range).
  int32_t& Wand(int i) {
    switch (i) {
      case 1: return wand1;
      case 2: return wand2;
      case 3: return wand3;
      case 4: return wand4;
      default: return wand5;
    }
  }
  int32_t Wand(int i) const { return const_cast<TPlayer*>(this)->Wand(i); }
};

}  // namespace quorvex
