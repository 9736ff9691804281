#!/usr/bin/env python3
"""Builds the arenas for network play: arena_duel.mmc (two sides),
arena_cross.mmc (four sides) and arena_coliseum.mmc (everyone against
everyone, up to 16 players), each with its script.

Edit the arenas here and run: python3 assets/map/make_arenas.py [OUTDIR]
The output is Windows-1251 text with CR LF line ends.

Every arena is symmetric: whatever one side finds near its start points,
every other side finds at the mirrored places. Start points of a side are
restricted to it; a few points open to any side serve players of the other
sides. There is no map goal: a dedicated server restarts the match after its
length (the arenas are played with MATCH_TICKS > 0).
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from mapkit import *  # noqa: F401,F403 (terrain, groups, Level, writers)


def mirror2(x, y):
    """The cell and its mirror across the middle column."""
    return [(x, y), (W + 1 - x, y)]


def mirror4(x, y):
    """The cell and its mirrors across the middle column and the middle row."""
    return [(x, y), (W + 1 - x, y), (x, H + 1 - y), (W + 1 - x, H + 1 - y)]


def put_all(lv, cells, t, s, v=()):
    for x, y in dict.fromkeys(cells):  # a cell on a mirror axis only once
        lv.put(t, s, x, y, v)


def plaque(lv, x, y, text):
    lv.put(DECOR, 5, x, y, cmd="plaque '%s';" % text)


# ------------------------------------------------------------------ duel: two sides

duel = Level("Дуэль у реки", ".", seen=[(1, 1, W, H)])
(duel
    .vwall(9, 2, 9).vwall(9, 15, 22).vwall(31, 2, 9).vwall(31, 15, 22)   # the two camps
    .rect(18, 2, 22, 22, "~").rect(18, 4, 22, 5, ".")                   # the river, three fords
    .rect(18, 11, 22, 13, ".").rect(18, 19, 22, 20, "."))
for x, y in mirror2(14, 8) + mirror2(14, 16):                           # cover on each bank
    duel.rect(x, y, x, y + 1, "#")
duel_starts = []
for i, (x, y) in enumerate([(3, 3), (5, 3), (7, 3), (3, 21), (5, 21), (7, 21), (3, 12), (6, 12)]):
    duel_starts.append((1, 0, x, y))
    duel_starts.append((2, 0, W + 1 - x, y))
duel_starts += [(0, 0, 20, 4), (0, 0, 20, 20)]
put_all(duel, mirror2(4, 7), AMMO, 0, (20,))
put_all(duel, mirror2(4, 17), AMMO, 1, (4,))
put_all(duel, mirror2(7, 10), ARMOUR, 0, (5,))
put_all(duel, mirror2(7, 14), MANA, 0, (5,))
put_all(duel, mirror2(12, 4), OXYGEN, 0, (5,))
put_all(duel, mirror2(12, 20), TOOLS, 0, (1,))
put_all(duel, mirror2(20, 12), ARMOUR, 1, (10,))                      # the prize on the middle ford
put_all(duel, mirror2(16, 12), AMMO, 6, (1,))
put_all(duel, mirror2(13, 2), INVIS, 0, (5,))
put_all(duel, mirror2(11, 12), BOX, 1)
plaque(duel, 2, 9, "Дуэль у реки: две стороны, каждая в своём лагере. Латы на среднем броде.")
plaque(duel, 38, 9, "Дуэль у реки: две стороны, каждая в своём лагере. Латы на среднем броде.")

# ------------------------------------------------------------------ cross: four sides

cross = Level("Перекрёсток", ".", seen=[(1, 1, W, H)])
for x, y in mirror4(2, 2):  # four corner camps, each open towards the middle
    x1, x2 = (2, 9) if x < 20 else (31, 38)
    y1, y2 = (2, 7) if y < 12 else (17, 22)
    wx = x2 + 1 if x < 20 else x1 - 1
    wy = y2 + 1 if y < 12 else y1 - 1
    cross.vwall(wx, y1, y2 + 1 if y < 12 else y2, gaps=((y1 + y2) // 2,))
    cross.hwall(wy, x1, x2 + 1 if x < 20 else x2, gaps=((x1 + x2) // 2,))
cross.rect(17, 9, 23, 15, "~").rect(19, 11, 21, 13, ".")               # a pond round the centre
cross.rect(20, 9, 20, 15, ".").rect(17, 12, 23, 12, ".")                 # and its four causeways
cross_starts = []
for side, (x, y) in zip((1, 2, 3, 4), mirror4(3, 3)):
    dx = 1 if x < 20 else -1
    dy = 1 if y < 12 else -1
    for ox, oy in ((0, 0), (2, 0), (0, 2), (2, 2)):
        cross_starts.append((side, 0, x + dx * ox, y + dy * oy))
cross_starts += [(0, 0, 14, 12), (0, 0, 26, 12), (0, 0, 20, 5), (0, 0, 20, 19)]
put_all(cross, mirror4(8, 3), AMMO, 0, (20,))
put_all(cross, mirror4(8, 6), MANA, 0, (5,))
put_all(cross, mirror4(4, 6), ARMOUR, 0, (5,))
put_all(cross, mirror4(13, 4), AMMO, 1, (3,))
put_all(cross, mirror4(14, 9), OXYGEN, 0, (4,))
put_all(cross, mirror4(11, 11), BOX, 1)
put_all(cross, mirror4(16, 6), INVIS, 0, (5,))
cross.put(ARMOUR, 1, 20, 12, (10,))                                    # the prize in the middle
cross.put(WAND, 0, 20, 11, (1, 2, -1, -1, -1, -1))
plaque(cross, 20, 2, "Перекрёсток: четыре стороны, у каждой свой угол. В середине пруда латы и посох.")

# ------------------------------------------------------------------ coliseum: everyone

coliseum = Level("Колизей", ".", seen=[(1, 1, W, H)])
for x, y in mirror4(8, 6) + mirror4(14, 9) + mirror4(20, 4):            # pillars
    coliseum.rect(x, y, x, y, "#")
coliseum.rect(17, 10, 23, 14, "m")                                     # mist over the centre
coliseum_starts = []
for x, y in mirror4(3, 3) + mirror4(3, 8) + mirror4(11, 2) + mirror4(16, 6):
    coliseum_starts.append((0, 0, x, y))
put_all(coliseum, mirror4(6, 4), AMMO, 0, (15,))
put_all(coliseum, mirror4(12, 7), ARMOUR, 0, (5,))
put_all(coliseum, mirror4(7, 10), AMMO, 1, (3,))
put_all(coliseum, mirror4(18, 8), MANA, 0, (5,))
put_all(coliseum, mirror4(10, 11), INVIS, 0, (4,))
put_all(coliseum, mirror4(15, 11), TELEPORT, 0, (0, 0, -1))
put_all(coliseum, mirror4(20, 2), POWDER, 0)
coliseum.put(ARMOUR, 1, 20, 12, (15,))                                 # the prize in the mist
coliseum.put(AMMO, 5, 20, 10, (3,))
coliseum.put(AMMO, 5, 20, 14, (3,))
plaque(coliseum, 2, 12, "Колизей: каждый сам за себя, до 16 бойцов. В тумане посередине латы и лазер.")

SCRIPT = """\
/ Сценарий арены. Начало матча: подсказка всем игрокам.
msg 'Матч начался! Клавиши 1-0 выбирают оружие, стрелка стреляет. В сетевой игре '
  + 'погибший возвращается в строй через несколько секунд.';

@plaque str;
/ Табличка: показывает свой текст и не даёт на себя наступить.
mov can_walk, 0;
msg v0;
"""

ARENAS = [
    ("arena_duel.mmc", duel, duel_starts, "Дуэль у реки", [
        "Арена для двух сторон (2-16 игроков): сторона 1 на западе, сторона 2",
        "на востоке. Игроки других сторон начинают на бродах.",
    ]),
    ("arena_cross.mmc", cross, cross_starts, "Перекрёсток", [
        "Арена для четырёх сторон (2-16 игроков), по углу на сторону.",
        "Игроки других сторон начинают между углами.",
    ]),
    ("arena_coliseum.mmc", coliseum, coliseum_starts, "Колизей", [
        "Арена для всех против всех, до 16 игроков любой стороны.",
    ]),
]


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for file_name, lv, starts, name, description in ARENAS:
        assert len(starts) >= 16, (name, len(starts))
        check_starts(lv, [(x, y) for _, _, x, y in starts])
        assert len({(x, y) for _, _, x, y in starts}) == len(starts), ("start points share a cell", name)
        lines = [header(name, description)] + level_text(lv)
        lines += ["S %d %d %d %d" % s for s in starts]
        lines.append("$")
        write_campaign(os.path.join(out, file_name), lines, SCRIPT)


if __name__ == "__main__":
    main()
