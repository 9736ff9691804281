// The groups of the object catalogue by name. An object's `t` is its group:
// the rules, the tick and the drawing decide by it, and the campaign files and
// scripts write the numbers below, which therefore never change. Where a
// group's parameters v0..v5 (or `dir`, `w`) mean something, the comment says
// what; the kind `s` indexes the group's types in the catalogue.
#pragma once

#include <cstdint>

namespace quorvex {

enum Group : int32_t {
  // A player's figure (the `obj` of a TPlayer); s is the character chosen in
  // the lobby. A campaign cannot place one: its group 0 objects become monsters.
  GroupFigure = 0,
  // A monster of MonsterTable row s. v0 extra health, v1 extra ammunition,
  // v2 extra ticks between steps, v3 extra gold for its killer, v4 damage
  // taken so far, v5 shots fired.
  GroupMonster = 1,
  // A shot in flight of weapon kind s (WeaponKind, tables.h); the group's
  // names are the names of the weapons' ammunition. v1 the shooter's monster
  // kind (-1 a player, -2 a turret), v2 damage bonus, v3 the owner's player
  // slot, v4 the shooter's group (rules/shots.h makes them).
  GroupShot = 2,
  // A turret firing shots of kind s. v0..v3: it fires up, right, down, left
  // every v + 1 ticks (negative: never that way); v4 damage bonus.
  GroupTurret = 3,
  // A cave entrance, also a lair spawning monsters of kind s; its name names
  // the caves it makes. v0..v3 handed to the monsters it spawns, v4 < 0
  // sealed, v5: it spawns every v5 + 1 ticks (negative: never); `dir` the
  // level made for it (0: none yet), `w` the tick its spawning counts from.
  GroupCave = 4,
  // Ammunition of weapon kind s. v0 count.
  GroupAmmo = 5,
  // Mana. v0 amount.
  GroupMana = 6,
  // Gold. v0 amount.
  GroupGold = 7,
  // A checkpoint charging every entry. v0 gold, v1 mana, v2 armour, v3 tools,
  // v4 oxygen; v5 = 1 drawn on a wall and proof against demolition.
  GroupCheckpoint = 8,
  // Tools. v0 amount.
  GroupTools = 9,
  // A mine; disarmed it gives one unit of ammunition of kind s. v0 tools
  // needed to disarm it, v1 = 1 not drawn; once armed it carries a shot's
  // v1, v3 and v4.
  GroupMine = 10,
  // A box a player pushes; kind 0 breaks in any blast, kind 3 withstands
  // demolition.
  GroupBox = 11,
  // An obstacle of kind s (0 a force field, 1 red fog, 4 closed on water
  // only, 5..8 one-way, 9 open). v0 = 1 proof against demolition, v3 ticks off and v4 ticks on
  // when blinking, v5 the circuit its switches throw; a campaign's v1, v2
  // are its starting `act` and `wait`.
  GroupObstacle = 12,
  // A switch throwing the obstacles of kind s. v0 ticks they stay off,
  // (v1, v2) and (v3, v4) the corners of the rectangle it controls, v5 its
  // circuit.
  GroupSwitch = 13,
  // Oxygen. v0 amount.
  GroupOxygen = 14,
  // A latent obstacle that becomes an obstacle of kind s behind a player. v0
  // departures it waits, v1 = 1 its cell becomes a wall, v2 = 1 water.
  GroupLatentObstacle = 15,
  // A teleport. v0, v1 the cell it sends to (none: the next teleport of kind
  // s), v2 the direction it turns the traveller to (negative: none).
  GroupTeleport = 16,
  // Armour. v0 amount.
  GroupArmour = 17,
  // Decorations: they stop boxes and moving mines; demolition shatters them.
  GroupDecoration = 18,
  // Invisibility. v0 seconds.
  GroupInvisibility = 19,
  // A wand: the wand_type of whoever holds it; v0 mana regeneration, v1..v5
  // the weapon kinds of its five spells.
  GroupWand = 20,
  // A passage to another level, and the exit of every cave. v0 the level
  // (-1 the one before, -2 the one after), (v1, v2) the arrival cell, v3 = 1
  // not drawn.
  GroupPassage = 21,
  // A door that a key of kind s opens. v0 = 1 a weak door, drawn on a wall,
  // that demolition shatters.
  GroupDoor = 22,
  // A key of kind s; its names are the names of the players' keys k.
  GroupKey = 23,
  // The goal of the map: the game goes on to the next map. v0..v3 = 1 take
  // away ammunition, magic, belongings, items; v5 = 1 drawn on a wall and
  // proof against demolition.
  GroupMapGoal = 24,
  // A powder barrel: pushed by a strong player, it explodes in blasts.
  GroupPowderBarrel = 25,
  // An item of kind s; its names are the names of the players' items a (the
  // kinds the rules read are named in player_items.h). v0 count.
  GroupItem = 26,
  // An iron barrel only a strong player moves.
  GroupIronBarrel = 27,
  // A wooden barrel anybody moves.
  GroupWoodenBarrel = 28,
  // The marker of the weapon kind s chosen, drawn over this machine's figure.
  GroupReadyMarker = 29,
  // A blast of weapon kind s, what an explosion leaves until its picture has
  // played: seen in mist, touched while destroyed; kind 4 burns who walks
  // in. v2 damage bonus, v1, v3 and v4 as the shot's.
  GroupBlast = 30,
  // Fragile things: they stop shots and boxes, and demolition shatters them.
  GroupFragile = 31,
  // Floor patterns: no rule of their own.
  GroupFloorPattern = 32,
  // Runes: no rule of their own.
  GroupRune = 33,
  // Statues: they stop boxes; demolition shatters them.
  GroupStatue = 34,
  // Thickets: they stop boxes; demolition shatters them.
  GroupThicket = 35,
};

// The obstacle kinds (group 12) that have rules of their own. An obstacle is
// closed while on (act other than act_switch); switching on, it hurts what
// stands in it.
enum ObstacleKind : int32_t {
  ObstacleForceField = 0,  // the one that stops shots and moving mines; switching on, it kills
  ObstacleRedFog = 1,      // a player walks in and takes 1 damage; switching on, 1
  ObstacleGate = 2,        // switching on, it kills
  ObstacleBarrier = 3,     // switching on, 3 damage
  ObstacleNet = 4,         // closed only over water; switching on, 3 damage
  // Kinds 5..8 let a mover in and out only in direction kind - 5 while on.
  ObstacleOneWayUp = 5,
  ObstacleOneWayLeft = 8,
  ObstacleOpen = 9,  // never closed
};

// The box kinds (group 11) that have rules of their own.
enum BoxKind : int32_t {
  BoxFragile = 0,  // breaks in any blast that deals damage
  BoxSafe = 3,     // withstands dynamite
};

}  // namespace quorvex
