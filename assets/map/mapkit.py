"""The pieces every campaign generator here shares: terrain letters, catalogue
groups, a level painted on a 39 x 23 letter grid, and the writer of campaign
and script files (Windows-1251, CR LF line ends).

Terrain letters:  # wall   . floor   ~ water   d dark floor   m mist
                  D dark wall (a wall inside a dark area)   w water under mist
Cells are flagged "seen" (visible from the start) inside the rectangles
listed in a level's "seen".
"""
import os

W, H = 39, 23
WALL, SEEN, DARK, MIST, WATER = 1, 2, 4, 8, 16
TERRAIN = {
    "#": WALL, ".": 0, "~": WATER, "d": DARK, "m": MIST,
    "D": WALL | DARK, "w": WATER | MIST,
}

# Catalogue groups used below (see assets/pic/objects.txt).
MONSTER, TURRET, CAVE, AMMO, MANA, GOLD, CHECKPOINT, TOOLS, MINE, BOX = 1, 3, 4, 5, 6, 7, 8, 9, 10, 11
OBSTACLE, SWITCH, OXYGEN, LATENT, TELEPORT, ARMOUR, DECOR, INVIS, WAND = 12, 13, 14, 15, 16, 17, 18, 19, 20
PASSAGE, DOOR, KEY, GOAL, POWDER, ITEM, HEAVY, LIGHT = 21, 22, 23, 24, 25, 26, 27, 28
FRAGILE, FLOORART, RUNE, STATUE, GROWTH = 31, 32, 33, 34, 35

# How many kinds each catalogue group has; objects are checked against it.
KINDS = {0: 6, 1: 5, 2: 7, 3: 7, 4: 5, 5: 7, 6: 2, 7: 3, 8: 2, 9: 2, 10: 7, 11: 4, 12: 10, 13: 10,
         14: 1, 15: 10, 16: 4, 17: 3, 18: 7, 19: 1, 20: 3, 21: 4, 22: 5, 23: 5, 24: 2, 25: 1,
         26: 11, 27: 1, 28: 1, 29: 7, 30: 7, 31: 3, 32: 3, 33: 2, 34: 2, 35: 2}


class Level:
    """A level drawn with a few painting operations on a 39 x 23 letter grid."""

    def __init__(self, name, base, seen):
        self.name, self.seen = name, seen
        wall = "D" if base == "d" else "#"
        self.grid = [[base] * W for _ in range(H)]
        self.rect(1, 1, W, 1, wall)
        self.rect(1, H, W, H, wall)
        self.rect(1, 1, 1, H, wall)
        self.rect(W, 1, W, H, wall)
        self.wall = wall
        self.objects = []

    # Painting: coordinates are 1-based and inclusive.
    def rect(self, x1, y1, x2, y2, ch):
        for y in range(y1, y2 + 1):
            for x in range(x1, x2 + 1):
                self.grid[y - 1][x - 1] = ch
        return self

    def hwall(self, y, x1, x2, gaps=()):
        for x in range(x1, x2 + 1):
            if x not in gaps:
                self.grid[y - 1][x - 1] = self.wall
        return self

    def vwall(self, x, y1, y2, gaps=()):
        for y in range(y1, y2 + 1):
            if y not in gaps:
                self.grid[y - 1][x - 1] = self.wall
        return self

    def cell(self, x, y):
        return self.grid[y - 1][x - 1]

    def put(self, t, s, x, y, v=(0, 0, 0, 0, 0, 0), cmd=""):
        v = tuple(v) + (0,) * (6 - len(v))
        if t in (MINE, POWDER):
            # v3 is the owner's slot: a placed mine or powder barrel belongs to
            # nobody, so whatever sets it off, no player is paid for its kills.
            v = v[:3] + (-1,) + v[4:]
        assert 0 <= s < KINDS[t], ("no such kind", t, s)
        assert 1 <= x <= W and 1 <= y <= H, (self.name, t, s, x, y)
        assert not TERRAIN[self.cell(x, y)] & WALL, ("object in a wall", self.name, t, s, x, y)
        self.objects.append((t, s, x, y) + v + (cmd,))

    def hex_cells(self):
        out = []
        for y in range(1, H + 1):
            for x in range(1, W + 1):
                flags = TERRAIN[self.cell(x, y)]
                if any(x1 <= x <= x2 and y1 <= y <= y2 for x1, y1, x2, y2 in self.seen):
                    flags |= SEEN
                out.append("%02X" % flags)
        return "".join(out)

    def picture(self):
        """The grid with object letters over it, for checking a layout by eye."""
        rows = [list(r) for r in self.grid]
        for o in self.objects:
            rows[o[3] - 1][o[2] - 1] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[o[0]]
        return "\n".join("".join(r) for r in rows)


def header(name, description):
    return name + "\n" + "\n".join(description) + "~"


def level_text(lv):
    out = ["#", "N " + lv.name, "M " + lv.hex_cells() + "~"]
    for o in lv.objects:
        line = "O " + " ".join(str(n) for n in o[:10])
        if o[10]:
            line += " " + o[10]
        out.append(line)
    return out



def write_campaign(path, lines, script):
    """Writes path and, when script is not None, path + ".txt"."""
    with open(path, "w", encoding="cp1251", newline="\r\n") as f:
        for line in lines:
            f.write(line + "\n")
    if script is not None:
        with open(path + ".txt", "w", encoding="cp1251", newline="\r\n") as f:
            f.write(script)


def check_starts(level, points):
    """Start points stand on dry floor with no object on them."""
    for x, y in points:
        assert not TERRAIN[level.cell(x, y)] & (WALL | WATER), ("bad start", level.name, x, y)
        assert all((o[2], o[3]) != (x, y) for o in level.objects), ("start on an object", level.name, x, y)
