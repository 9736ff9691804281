#!/usr/bin/env python3
"""Builds first.mmc, the first Quorvex campaign, and its script first.mmc.txt.

Edit the maps here and run: python3 assets/map/make_first.py [OUTDIR]
The output is Windows-1251 text with CR LF line ends.

Terrain letters and the level painter are in mapkit.py.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from mapkit import *  # noqa: F401,F403 (terrain, groups, Level, writers)


# ------------------------------------------------------------------ map 1

valley = Level("Долина у реки", ".", seen=[(1, 1, 39, 23)])
(valley
    .vwall(9, 1, 8, gaps=(5,)).hwall(8, 1, 9, gaps=(5,))        # start room
    .vwall(11, 1, 6).vwall(17, 1, 6).hwall(6, 11, 17, gaps=(14,))  # treasure room
    .rect(20, 2, 22, 22, "~").rect(20, 11, 22, 13, ".")            # river and ford
    .vwall(30, 1, 7).hwall(7, 30, 39, gaps=(37,))                  # stairs room
    .hwall(7, 26, 29).hwall(9, 26, 38)                             # the bats' corridor
    .hwall(10, 7, 12).vwall(7, 10, 16)                             # west field
    .hwall(17, 1, 11, gaps=(8,)).vwall(11, 17, 22, gaps=(21,))     # south-west yard
    .hwall(14, 30, 39, gaps=(36,)).vwall(30, 14, 22))              # grotto yard

vaults = Level("Подземные склады", "d", seen=[(1, 1, 6, 6)])
(vaults
    .vwall(6, 1, 6, gaps=(4,)).hwall(6, 1, 6, gaps=(3,))           # arrival room
    .vwall(14, 1, 6, gaps=(4,)).hwall(6, 6, 14, gaps=(10,))        # first store
    .vwall(21, 1, 7, gaps=(4,)).hwall(6, 14, 21, gaps=(18,))       # second store
    .rect(22, 2, 30, 6, "m").rect(24, 3, 28, 5, "w")               # misty pool
    .vwall(31, 1, 7, gaps=(4,)).hwall(7, 21, 31, gaps=(26,))
    .hwall(7, 31, 39, gaps=(35,))                                  # north-east room
    .hwall(10, 7, 39, gaps=(8, 13, 25))                            # middle corridor
    .vwall(19, 10, 22, gaps=(13, 18))                              # east/west halves
    .hwall(15, 24, 39, gaps=(37,)).vwall(24, 15, 22, gaps=(18,))   # south-east room
    .vwall(6, 16, 22).vwall(14, 16, 22).hwall(16, 6, 14, gaps=(10,)))  # wand store

# The tower is dark: its monsters stir only when the player comes close.
tower = Level("Башня мага", "d", seen=[(1, 1, 7, 10)])
(tower
    .rect(2, 2, 6, 9, ".").rect(33, 15, 38, 22, ".")               # lit: the hall and the goal room
    .vwall(7, 1, 10, gaps=(6,)).hwall(10, 1, 7, gaps=(4,))         # entrance hall
    .hwall(4, 12, 18).hwall(8, 12, 18, gaps=(15,)).vwall(12, 4, 8).vwall(18, 4, 8)
    .hwall(4, 28, 34).hwall(8, 28, 34, gaps=(31,)).vwall(28, 4, 8).vwall(34, 4, 8)
    .vwall(23, 1, 10, gaps=(6,)).hwall(10, 19, 26).hwall(10, 35, 39)
    .rect(23, 11, 26, 13, "m")                                     # mist in the hall
    .hwall(14, 1, 39, gaps=(6, 13, 14, 15, 27, 28, 29, 30, 31, 35))
    .vwall(11, 14, 22).vwall(17, 14, 22, gaps=(18,)).vwall(24, 14, 22).vwall(32, 14, 22))


# ------------------------------------------------------------------ map 2: the dwarves' mines
# Six dark levels between the tower and the fortress. In the dark a monster
# moves only when the player stands next to it, so the way through keeps its
# distance and what lies close to it is the player's to fight.

adit = Level("Штольня", "d", seen=[(1, 1, 8, 7)])
(adit
    .hwall(7, 1, 39, gaps=(36, 37)).hwall(15, 1, 39, gaps=(2, 3))   # three bands
    .vwall(20, 1, 7, gaps=(4,))                                    # a crate in the passage
    .rect(2, 2, 7, 6, "."))                                        # lit: the arrival

lake = Level("Подземное озеро", "d", seen=[(1, 1, 8, 23)])
(lake
    .rect(2, 2, 7, 22, ".")
    .rect(10, 2, 30, 22, "~").rect(18, 11, 20, 13, ".")             # the lake and its island
    .vwall(34, 1, 23, gaps=(20,)))

forge = Level("Кузница", "d", seen=[(1, 1, 6, 23)])
(forge
    .rect(2, 2, 5, 22, ".")
    .vwall(20, 1, 23, gaps=(12,))                                  # the force field's wall
    .vwall(34, 1, 23, gaps=(12,)))                                 # the red lock's wall

store = Level("Склад динамита", "d", seen=[(1, 1, 6, 23)])
(store
    .rect(2, 2, 5, 22, ".")
    .vwall(16, 1, 23, gaps=(12,)).vwall(28, 1, 23, gaps=(6, 18)))

ancestors = Level("Зал предков", "d", seen=[(1, 1, 6, 23)])
(ancestors
    .rect(2, 2, 5, 22, ".")
    .hwall(8, 8, 30).hwall(16, 8, 30).vwall(8, 8, 16, gaps=(12,))   # the hall of statues
    .vwall(30, 8, 16, gaps=(12,))
    .vwall(34, 1, 23, gaps=(12,)))

gate = Level("Ворота крепости", "d", seen=[(1, 1, 6, 23)])
(gate
    .rect(2, 2, 5, 22, ".")
    .hwall(12, 8, 30, gaps=(20,)).vwall(20, 2, 11, gaps=(6,)).vwall(20, 13, 22, gaps=(18,))
    .rect(33, 9, 38, 15, "."))                                     # lit: the portal

# ------------------------------------------------------------------ map 3

# Beyond the moat the fortress lies in the dark, where its guards wait for
# the player to come close; the south bank is lit.
fortress = Level("Крепость на краю", "d", seen=[(1, 15, 39, 23)])
(fortress
    .rect(2, 15, 38, 22, ".")                                      # the south bank
    .rect(2, 2, 8, 8, "m").rect(3, 3, 6, 5, "w")                   # misty swamp
    .vwall(9, 1, 9, gaps=(7,)).hwall(9, 1, 9, gaps=(5,))
    .hwall(3, 12, 32, gaps=(22,)).hwall(14, 12, 32, gaps=(22,))    # outer wall
    .vwall(12, 3, 14).vwall(32, 3, 14)
    .hwall(6, 16, 28).hwall(12, 16, 28, gaps=(22,))                # keep
    .vwall(16, 6, 12).vwall(28, 6, 12)
    .rect(2, 17, 38, 18, "~").rect(21, 17, 23, 18, "."))           # moat and bridge


def place():
    v = valley
    # Start room: a plaque, armour and a few supplies.
    v.put(DECOR, 5, 5, 2, cmd="plaque 'Долина Кворвекс. Брод ведёт на восток, к лестнице в склады. "
                              "Рычаг за рекой снимает силовое поле, но за ним ждут летучие мыши: "
                              "держите оружие наготове. В реке живут змеи, не подходите к воде вплотную.';")
    v.put(ARMOUR, 0, 2, 4, (5,))
    v.put(AMMO, 0, 3, 3, (20,))
    # Bullets in both doorways: nobody leaves the room unarmed or unwarned.
    v.put(AMMO, 0, 9, 5, (10,), cmd="arms;")
    v.put(AMMO, 0, 5, 8, (10,), cmd="arms;")
    v.put(MANA, 0, 7, 3, (5,))
    v.put(DECOR, 4, 2, 2)
    v.put(DECOR, 4, 8, 2)
    v.put(DECOR, 0, 2, 7)
    v.put(DECOR, 2, 8, 7)
    # Treasure room behind the red lock.
    v.put(DOOR, 0, 14, 6)
    v.put(GOLD, 2, 13, 3, (15,))
    v.put(ARMOUR, 1, 15, 3, (5,))
    v.put(ITEM, 3, 14, 4, (5,), cmd="secret;")
    v.put(FLOORART, 0, 14, 5)
    v.put(KEY, 0, 2, 20)
    # West field: boxes to push, a mine, tools and gold.
    v.put(BOX, 1, 4, 12)
    v.put(BOX, 0, 3, 14)
    v.put(BOX, 2, 12, 9)
    v.put(TOOLS, 0, 2, 16, (2,))
    v.put(MINE, 3, 14, 12, (1,))
    v.put(GOLD, 0, 9, 12, (3,))
    v.put(GOLD, 0, 16, 9, (2,))
    v.put(DECOR, 1, 17, 15)
    v.put(DECOR, 0, 12, 15)
    # South-west yard with a slime and its sealed well. Crates close both gates,
    # so the slime stays in until the player pushes one in.
    v.put(CAVE, 1, 2, 22, (0, 0, 0, -1, -1, -1))
    v.put(BOX, 1, 8, 17)
    v.put(BOX, 1, 11, 21)
    v.put(MONSTER, 1, 5, 21)
    v.put(POWDER, 0, 13, 21)
    v.put(LIGHT, 0, 6, 19)
    v.put(GOLD, 1, 3, 19, (8,))
    v.put(DECOR, 3, 8, 21)
    # Teleports: yard <-> north-east bank.
    v.put(TELEPORT, 0, 9, 19, (0, 0, -1))
    v.put(TELEPORT, 0, 24, 2, (0, 0, -1))
    # The river and its serpents, one above the ford (rows 11 to 13), one below.
    v.put(MONSTER, 4, 21, 5)
    v.put(MONSTER, 4, 21, 19)
    v.put(OXYGEN, 0, 18, 11, (5,))
    # East bank: the lever drops the force field in front of the stairs for
    # about a minute. Whoever pulls it stands at the west end of the corridor
    # under the stairs room: the bats come along it in a line, a dozen cells,
    # and they never fly into a bullet's way, so they come on only while the
    # player holds fire.
    v.put(SWITCH, 0, 24, 7, (900, 30, 2, 39, 7, 1))
    v.put(DECOR, 5, 25, 7, cmd="plaque 'Рычаг слева снимает силовое поле у лестницы. Потянув его, "
                               "не уходите: летучие мыши полетят к вам по коридору справа. Под пули они "
                               "не летят: подпустите их и стреляйте вправо.';")
    v.put(OBSTACLE, 0, 37, 7, (0, 0, 0, 0, 0, 1))
    v.put(PASSAGE, 2, 37, 3, (1, 3, 2))
    v.put(MINE, 3, 26, 12, (0, 1))          # hidden, disarmed for free
    # The bats wait in the stairs room behind the force field: they come out
    # only when the lever drops it, never before the player is armed.
    v.put(MONSTER, 0, 33, 3)
    v.put(MONSTER, 0, 36, 5)
    v.put(AMMO, 1, 26, 4, (4,))
    v.put(GOLD, 0, 28, 10, (2,))
    v.put(POWDER, 0, 33, 12)
    v.put(POWDER, 0, 34, 12)
    v.put(DECOR, 6, 31, 2)
    v.put(DECOR, 6, 31, 5)
    # South-east: a checkpoint into the grotto yard, a turret guards it.
    v.put(CHECKPOINT, 0, 36, 14, (5,))
    v.put(TURRET, 0, 38, 22, (-1, -1, -1, 60))
    v.put(CAVE, 0, 35, 19, (0, 0, 0, 0, 0, -1))
    v.put(AMMO, 6, 32, 21, (2,))
    v.put(TOOLS, 1, 37, 16, (3,))
    v.put(FRAGILE, 1, 32, 16)

    d = vaults
    d.put(PASSAGE, 1, 2, 2, (0, 36, 3))
    d.put(DECOR, 4, 4, 2)
    d.put(AMMO, 0, 3, 5, (15,))
    # Store rooms along the top corridor.
    d.put(BOX, 1, 10, 3)
    d.put(BOX, 3, 11, 4)
    d.put(BOX, 0, 8, 5)
    d.put(GOLD, 0, 12, 2, (4,))
    d.put(MANA, 1, 17, 2, (10,))
    d.put(AMMO, 1, 18, 5, (6,))
    # Misty pool: an air tank, a spyglass and a latent red fog at its mouth.
    d.put(OXYGEN, 0, 23, 2, (8,))
    d.put(ITEM, 10, 29, 5, (1,), cmd="secret;")
    d.put(LATENT, 1, 26, 7, (0,))
    # Red fog across the middle corridor; its lever is in the west hall.
    d.put(SWITCH, 1, 2, 9, (200, 14, 8, 37, 9, 2))
    for y in (8, 9):
        d.put(OBSTACLE, 1, 20, y, (0, 0, 0, 0, 0, 2))
    # One-way gate: the east hall is entered from the corridor only.
    d.put(OBSTACLE, 7, 25, 10)
    d.put(MONSTER, 3, 30, 12, (0, 0, 0, 1))
    d.put(MONSTER, 3, 34, 13)
    d.put(POWDER, 0, 29, 13)
    d.put(POWDER, 0, 30, 13)
    d.put(TURRET, 0, 38, 8, (-1, -1, -1, 70))
    d.put(MONSTER, 2, 22, 20, (0, 3))
    d.put(KEY, 1, 21, 22)
    # The blue lock guards the wand store.
    d.put(DOOR, 1, 10, 16)
    d.put(WAND, 1, 8, 20, (2, 2, -1, -1, -1, -1))
    d.put(ARMOUR, 2, 11, 21, (3,))
    d.put(MANA, 0, 12, 18, (6,))
    d.put(TOOLS, 0, 3, 21, (1,))
    d.put(MINE, 4, 16, 18, (1,))
    d.put(GROWTH, 0, 17, 21)
    d.put(GROWTH, 1, 2, 13)
    d.put(DECOR, 3, 3, 14)
    d.put(PASSAGE, 2, 38, 17, (-2, 4, 3))
    d.put(GOLD, 1, 36, 21, (6,))

    t = tower
    t.put(PASSAGE, 1, 3, 3, (1, 37, 17))
    t.put(DECOR, 5, 5, 2, cmd="plaque 'Башня мага. В её темноте монстры дремлют, пока вы не подойдёте "
                              "вплотную. Пояс силы поможет сдвинуть тяжёлую бочку, "
                              "а руна у входа исполняет желания за монету.';")
    t.put(RUNE, 0, 2, 8, cmd="wish;")
    t.put(FLOORART, 0, 4, 6)
    # North-west hall: invisibility, and the green key in the library.
    t.put(INVIS, 0, 9, 3, (10,))
    t.put(KEY, 2, 14, 6)
    t.put(MONSTER, 0, 16, 2)
    t.put(STATUE, 0, 12, 9)
    t.put(STATUE, 0, 18, 9)
    # A blinking electric barrier in the doorway of the east library.
    t.put(OBSTACLE, 3, 31, 8, (0, 0, 0, 15, 25))
    t.put(ITEM, 0, 30, 6, (2,))
    t.put(ITEM, 2, 32, 6, (2,))
    t.put(RUNE, 1, 29, 5)
    t.put(MONSTER, 3, 36, 3)
    t.put(AMMO, 2, 25, 2, (10,))
    # Middle hall under the mist.
    t.put(MONSTER, 1, 20, 12)
    t.put(MONSTER, 1, 30, 11)
    t.put(MANA, 1, 25, 12, (12,))
    t.put(FRAGILE, 2, 15, 12)
    t.put(FRAGILE, 2, 35, 13)
    t.put(TELEPORT, 1, 9, 12, (0, 0, -1))
    t.put(TELEPORT, 1, 37, 12, (0, 0, -1))
    # South: the green lock, a heavy barrel in a doorway, the goal.
    t.put(DOOR, 2, 6, 14)
    t.put(ITEM, 10, 3, 20, (1,))
    t.put(WAND, 0, 8, 17, (1, 2, -1, -1, -1, -1))
    t.put(GOLD, 2, 2, 22, (20,))
    t.put(HEAVY, 0, 17, 18)
    t.put(LIGHT, 0, 14, 20)
    t.put(ARMOUR, 1, 21, 16, (10,))
    t.put(MINE, 0, 20, 18, (1,))
    t.put(MONSTER, 2, 21, 21, (2,))
    t.put(MINE, 0, 28, 18, (1,))
    t.put(GOLD, 0, 26, 20, (5,))
    t.put(GOLD, 0, 30, 16, (5,))
    t.put(CHECKPOINT, 1, 35, 14, (10, 0, 0, 0, 0, 1))
    t.put(GOAL, 0, 35, 19)
    t.put(STATUE, 1, 33, 17)
    t.put(STATUE, 1, 37, 17)
    t.put(RUNE, 0, 35, 21)

    f = fortress
    f.put(DECOR, 5, 19, 21, cmd="plaque 'Крепость на краю. Флаг ждёт за железным замком; ключ от него "
                                "спрятан на восточной стене. В темноте стража не видит вас, "
                                "пока вы не подойдёте вплотную.';")
    f.put(AMMO, 6, 5, 21, (3,))
    f.put(AMMO, 1, 35, 21, (6,))
    f.put(ARMOUR, 1, 20, 22, (8,))
    f.put(MANA, 0, 12, 20, (5,))
    f.put(TOOLS, 1, 25, 20, (2,))
    # The moat with a single bridge, and its serpents.
    f.put(MONSTER, 4, 8, 17)
    f.put(MONSTER, 4, 30, 18)
    f.put(OXYGEN, 0, 2, 20, (6,))
    f.put(OXYGEN, 0, 38, 20, (6,))
    # Misty swamp with the serpents' pool.
    f.put(CAVE, 4, 7, 4, (0, 0, 0, 0, 0, -1))
    f.put(OXYGEN, 0, 3, 7, (10,))
    # Outer ring: turrets, goblins, powder.
    f.put(TURRET, 1, 13, 4, (-1, -1, 90, -1))
    f.put(TURRET, 0, 31, 4, (-1, -1, 40, -1, 1))
    f.put(MONSTER, 3, 13, 13)
    f.put(MONSTER, 3, 30, 13)
    f.put(MONSTER, 0, 6, 11)
    f.put(POWDER, 0, 14, 10)
    f.put(POWDER, 0, 29, 10)
    f.put(MINE, 6, 22, 13, (2,))
    # East strip: the goblins' burrow and a goblin lair.
    f.put(CAVE, 3, 35, 5, (0, 0, 0, 0, 1, -1))
    f.put(CAVE, 3, 36, 12, (0, 0, 0, -2, -1, 300))
    f.put(KEY, 4, 38, 2)
    # Keep: the iron lock (it can be blown up), a golem and the flag.
    f.put(DOOR, 4, 22, 12, (1,))
    f.put(MONSTER, 2, 18, 9, (3, 2))
    f.put(GOAL, 1, 22, 9, (0, 0, 0, 0, 0, 1))
    f.put(DECOR, 4, 17, 7)
    f.put(DECOR, 4, 27, 7)
    f.put(FLOORART, 0, 22, 10)


def place_mines():
    def down(lv, x, y):
        lv.put(PASSAGE, 2, x, y, (-2, 3, 3))

    a = adit
    a.put(DECOR, 5, 2, 2, cmd="plaque 'Копи гномов. Во тьме монстры не замечают вас, пока вы "
                              "не подойдёте вплотную. Держитесь середины коридоров.';")
    a.put(BOX, 1, 20, 4)
    a.put(GOLD, 0, 12, 4, (2,))
    a.put(MONSTER, 1, 28, 2)
    a.put(GOLD, 0, 30, 5, (2,))
    a.put(AMMO, 0, 30, 12, (10,))
    a.put(MANA, 0, 25, 10, (4,))
    a.put(MONSTER, 0, 12, 9)
    a.put(ITEM, 9, 5, 9, (1,), cmd="secret;")                     # dark glasses in a corner
    a.put(GOLD, 1, 8, 20, (3,))
    a.put(MONSTER, 3, 20, 22)
    down(a, 37, 20)

    k = lake
    k.put(DECOR, 5, 2, 2, cmd="plaque 'Подземное озеро. Красный телепорт переносит на тот берег; "
                              "на островке посреди озера что-то блестит.';")
    k.put(OXYGEN, 0, 5, 6, (4,))
    k.put(TELEPORT, 2, 7, 12, (0, 0, -1))
    k.put(TELEPORT, 2, 32, 12, (0, 0, -1))
    k.put(LATENT, 2, 33, 12, (0,))
    k.put(GOLD, 2, 19, 12, (6,), cmd="secret;")                   # the island's chest
    k.put(MONSTER, 4, 12, 4)
    k.put(MONSTER, 4, 28, 20)
    k.put(GOLD, 0, 36, 4, (2,))
    down(k, 37, 20)

    f = forge
    f.put(DECOR, 5, 2, 2, cmd="plaque 'Кузница гномов. Рычаг у южной стены на время снимает "
                              "силовое поле; турель бьёт вдоль своей колонны.';")
    # Mail enough to live through one's own dynamite once.
    f.put(ARMOUR, 0, 4, 8, (10,))
    # The field stays off for half a minute: time enough to look around.
    f.put(SWITCH, 0, 10, 22, (500, 20, 12, 20, 12, 1))
    f.put(OBSTACLE, 0, 20, 12, (0, 0, 0, 0, 0, 1))
    f.put(TURRET, 0, 26, 2, (-1, -1, 30, -1))
    f.put(KEY, 0, 30, 20)
    f.put(GOLD, 0, 24, 18, (2,))
    f.put(MONSTER, 3, 30, 3)
    f.put(DOOR, 0, 34, 12)
    down(f, 37, 12)

    d = store
    d.put(DECOR, 5, 2, 2, cmd="plaque 'Склад динамита. Брошенная шашка взрывается через две "
                              "секунды: отойдите подальше. Хрупкий ящик ей не помеха.';")
    d.put(AMMO, 6, 4, 18, (2,))
    d.put(BOX, 0, 16, 12)
    for y in (4, 5, 19, 20):
        d.put(POWDER, 0, 22, y)
    d.put(MONSTER, 1, 22, 8)
    d.put(CAVE, 3, 24, 16, (0, 0, 0, 0, 0, -1))                   # the goblins' burrow, a cave
    d.put(GOLD, 0, 26, 12, (2,))
    down(d, 37, 12)

    h = ancestors
    h.put(DECOR, 5, 2, 2, cmd="plaque 'Зал предков. Застава за залом берёт 12 золота. "
                              "Руна в углу исполняет желания за монету.';")
    h.put(RUNE, 0, 2, 22, cmd="wish;")
    for x in (12, 16, 20, 24):
        h.put(STATUE, 0, x, 10)
        h.put(STATUE, 0, x, 14)
    h.put(GOLD, 0, 14, 12, (2,))
    h.put(GOLD, 0, 22, 12, (2,))
    h.put(MONSTER, 2, 20, 20, (0, 0))
    h.put(ITEM, 2, 36, 2, (1,), cmd="secret;")                    # a guardian amulet
    h.put(CHECKPOINT, 1, 34, 12, (12,))
    down(h, 37, 12)

    g = gate
    g.put(DECOR, 5, 2, 2, cmd="plaque 'Ворота крепости. Портал на востоке ведёт к её стенам.';")
    g.put(MONSTER, 2, 10, 4, (0, 0))
    g.put(MONSTER, 3, 28, 20)
    g.put(MANA, 0, 14, 18, (5,))
    g.put(GOAL, 0, 36, 12)


# The campaign script. Its functions are called from the objects' commands
# above (plaque, secret, wish). A "@" anywhere, even in a comment, starts a
# function, and "/" starts a comment, so neither appears in the texts.
SCRIPT = """\
/ Сценарий кампании "Долина Кворвекс".
/ Начало каждой карты: счётчики желаний и тайников, приветствие.
global int, 'wishes', 0;
global int, 'secrets', 0;
global int, 'warned', 0;
msg 'Добро пожаловать в долину Кворвекс! Таблички подскажут дорогу.';

@plaque str;
/ Табличка: показывает свой текст и не даёт на себя наступить.
mov can_walk, 0;
msg v0;

@secret;
/ Тайник: засчитывается один раз, отметка хранится в v5 самого предмета.
ifnot target.v5, {
  mov target.v5, 1;
  inc secrets;
  msg 'Тайник найден! Найдено тайников: ' + secrets + ' из 5.';
};

@arms;
/ Пули у выхода из первой комнаты: предупреждение о летучих мышах, один раз.
ifnot warned, {
  mov warned, 1;
  msg 'Пули ваши: клавиша 1 выбирает их, стрелка стреляет. За рекой, за силовым полем, '
    + 'ждут летучие мыши: прочтите табличку у рычага.';
};

@wish;
/ Руна желаний: берёт монету, а на третье желание дарит ману.
mov can_walk, 0;
local player, 'p', owner.player;
if p.gold~1, msg 'Руна молчит: для желания нужна хотя бы одна монета.';
else {
  mov p.gold, p.gold-1;
  inc wishes;
  msg 'Монета исчезла в сиянии руны. Желаний загадано: ' + wishes;
  if wishes=3, { mov p.mana, p.mana+10; msg 'Руна исполняет желание: +10 маны!'; };
};
"""


def build():
    place()
    place_mines()
    lines = []
    lines.append(header("Долина Кворвекс", [
        "Первая вылазка. Пройдите от реки через подземные склады",
        "в башню мага и шагните в портал. По пути: ключи и замки,",
        "рычаги, телепорты, мины и пещеры с монстрами.",
    ]))
    for lv in (valley, vaults, tower):
        lines += level_text(lv)
    starts = [(0, 0, 4, 3), (0, 0, 6, 4), (0, 0, 4, 6), (0, 0, 6, 6),
              (1, 0, 3, 4), (1, 0, 3, 5), (2, 0, 7, 4), (2, 0, 7, 5)]
    lines += ["S %d %d %d %d" % s for s in starts]
    lines.append("$")
    lines.append(header("Копи гномов", [
        "Шесть тёмных уровней под горой: озеро, кузница, склад динамита",
        "и зал предков. Монстры во тьме просыпаются, когда вы рядом.",
    ]))
    for lv in (adit, lake, forge, store, ancestors, gate):
        lines += level_text(lv)
    starts = [(0, 0, 3, 3), (0, 0, 4, 4), (0, 0, 3, 5), (0, 0, 5, 3),
              (1, 0, 4, 5), (1, 0, 5, 4), (2, 0, 6, 3), (2, 0, 6, 5)]
    lines += ["S %d %d %d %d" % s for s in starts]
    lines.append("$")
    lines.append(header("Крепость на краю", [
        "Последний бой. Переплывите ров, возьмите крепость",
        "и поднимите флаг в её сердце.",
    ]))
    lines += level_text(fortress)
    starts = [(0, 0, 4, 20), (0, 0, 36, 20), (0, 0, 10, 22), (0, 0, 30, 22),
              (1, 0, 3, 21), (1, 0, 5, 22), (2, 0, 37, 21), (2, 0, 35, 22)]
    lines += ["S %d %d %d %d" % s for s in starts]
    lines.append("$")
    return lines


def main():
    lines = build()
    check_starts(valley, [(4, 3), (6, 4), (4, 6), (6, 6), (3, 4), (3, 5), (7, 4), (7, 5)])
    check_starts(adit, [(3, 3), (4, 4), (3, 5), (5, 3), (4, 5), (5, 4), (6, 3), (6, 5)])
    check_starts(fortress, [(4, 20), (36, 20), (10, 22), (30, 22), (3, 21), (5, 22), (37, 21), (35, 22)])
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    write_campaign(os.path.join(out, "first.mmc"), lines, SCRIPT)


if __name__ == "__main__":
    main()
