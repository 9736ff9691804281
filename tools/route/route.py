#!/usr/bin/env python3
"""Turns a route through a campaign map into an input file for quorvex-sim.

    python3 tools/route/route.py CAMPAIGN.mmc ROUTE [OUT]

A route is what a player does, one command a line ("#" starts a comment):

    map N            the map the route plays (index from 0; default 0); also
                     what the solution runs with (quorvex-sim --map N)
    start X Y [LV]   where the figure stands (default: the map's first start point)
    starts K...      the route serves the map's start points K... (index from 0
                     in the campaign's list): its "start" is each of them in
                     turn, and OUT (NAME.in) becomes one file per start point,
                     NAME.sK.in, whose first line names the point
    go X Y [swim]    walk to X Y by a shortest way over the level as the file
                     lays it out: walls, water (unless "swim") and objects that
                     stop, hurt or carry the figure or have a command are avoided,
                     except on the last cell; pickups on the way are taken
    R N, L N, U N, D N   N steps right, left, up, down without any check
    fire KIND DIR [N]    fire weapon kind KIND (or cast it) towards DIR (U R D L,
                     or H for the own cell) N times, waiting out the reload
    wait N           N steps without input
    touch DIR        step towards DIR into something that refuses the figure (a
                     switch, a plaque, an altar): the figure stays where it is
    at X Y [LV]      the figure is now at X Y (after a teleport, passage, cave,
                     or a push that went otherwise), on level LV
    gone X Y         the object at X Y is gone or open (a door opened, a box moved)
    block X Y        something now stands at X Y (a box or barrel pushed there)

The figure steps every second tick; the file holds one line "TICK 0 WORD"
per action. Without OUT the input goes to standard output.
"""
import collections
import sys

W, H = 39, 23
WALL, WATER = 1, 16
DIRS = {"U": 0, "R": 1, "D": 2, "L": 3, "H": 4}
STEP = {0: (0, -1), 1: (1, 0), 2: (0, 1), 3: (-1, 0)}
RELOAD = [7, 15, 7, 24, 3, 24, 24]
# Groups a walk may cross: the pickups, which it takes, and the scenery that
# lets a figure through, unless the object has a command (which may refuse
# it). Everything else may stop, hurt or carry the figure.
TAKEN = {5, 6, 7, 9, 14, 17, 19, 20, 23, 26}
SCENERY = {18, 29, 30, 31, 32, 33, 34, 35}
# Groups that the figure pushes ahead, and those that carry it elsewhere.
PUSHED = {11, 25, 27, 28}
CARRIES = {4, 16, 21, 24}


def read_campaign(path):
    lines = open(path, "rb").read().decode("cp1251").split("\r\n")
    maps, i = [], 0
    while i < len(lines):
        head = []
        while i < len(lines) and not lines[i].endswith("~"):
            head.append(lines[i])
            i += 1
        if i >= len(lines):
            break
        head.append(lines[i][:-1])
        i += 1
        if head == [""]:
            break
        m = {"levels": [], "starts": []}
        maps.append(m)
        while i < len(lines):
            line = lines[i]
            i += 1
            if line.startswith("$"):
                break
            if line.startswith("#"):
                m["levels"].append({"cells": [0] * (W * H), "objects": []})
            elif line.startswith("M "):
                d = line[2:].rstrip("~")
                m["levels"][-1]["cells"] = [int(d[2 * j:2 * j + 2], 16) for j in range(len(d) // 2)]
            elif line.startswith("O "):
                f = line[2:].split(" ", 10)
                n = [int(v) for v in f[:10]]
                m["levels"][-1]["objects"].append({"t": n[0], "s": n[1], "x": n[2], "y": n[3],
                                                   "cmd": f[10] if len(f) > 10 else ""})
            elif line.startswith("S "):
                m["starts"].append([int(v) for v in line[2:].split()])
    return maps


class Route:
    def __init__(self, maps):
        self.maps, self.map = maps, 0
        self.tick, self.out = 1, []
        self.x = self.y = self.lv = None
        self.objects = {}  # (map, level) -> the route's own copy of the objects
        self.known = True

    def level_objects(self):
        key = (self.map, self.lv)
        if key not in self.objects:
            self.objects[key] = [dict(o) for o in self.maps[self.map]["levels"][self.lv]["objects"]]
        return self.objects[key]

    def objects_at(self, x, y):
        return [o for o in self.level_objects() if (o["x"], o["y"]) == (x, y)]

    def remove_at(self, x, y, groups=None):
        objs = self.level_objects()
        objs[:] = [o for o in objs if (o["x"], o["y"]) != (x, y) or (groups is not None and o["t"] not in groups)]

    def cell(self, x, y):
        return self.maps[self.map]["levels"][self.lv]["cells"][(y - 1) * W + (x - 1)]

    def open_cell(self, x, y, swim):
        if not (1 <= x <= W and 1 <= y <= H):
            return False
        c = self.cell(x, y)
        if c & WALL or (c & WATER and not swim):
            return False
        return all(o["t"] in TAKEN or o["t"] in SCENERY and not o["cmd"] for o in self.objects_at(x, y))

    def emit(self, word, wait):
        self.out.append("%d 0 0x%04X" % (self.tick, word))
        self.tick += wait

    def note_position(self):
        """Ends the last line with where the figure should now stand."""
        if self.known and self.out:
            self.out[-1] += "  # %d %d" % (self.x, self.y)

    def step(self, d, stays=False):
        self.emit(0xFFF8 | d, 2)
        if self.known and not stays:
            dx, dy = STEP[d]
            nx, ny = self.x + dx, self.y + dy
            objs = self.objects_at(nx, ny) if 1 <= nx <= W and 1 <= ny <= H else []
            groups = {o["t"] for o in objs}
            self.remove_at(nx, ny, TAKEN | {10, 22})
            if groups & CARRIES:
                self.known = False
            elif groups & {1, 3, 13}:
                pass  # refused: the figure stays
            else:
                for o in objs:  # a push is assumed to succeed
                    if o["t"] in PUSHED:
                        o["x"], o["y"] = nx + dx, ny + dy
                self.x, self.y = nx, ny
        self.note_position()

    def go(self, tx, ty, swim):
        if not self.known:
            raise SystemExit("route: 'go %d %d' after a teleport, passage or cave needs 'at' first" % (tx, ty))
        prev = {(self.x, self.y): None}
        queue = collections.deque([(self.x, self.y)])
        while queue:
            x, y = queue.popleft()
            if (x, y) == (tx, ty):
                break
            for d in (0, 1, 2, 3):
                nx, ny = x + STEP[d][0], y + STEP[d][1]
                if (nx, ny) in prev:
                    continue
                if (nx, ny) == (tx, ty) and 1 <= nx <= W and 1 <= ny <= H and not self.cell(nx, ny) & WALL \
                        or self.open_cell(nx, ny, swim):
                    prev[(nx, ny)] = (x, y, d)
                    queue.append((nx, ny))
        if (tx, ty) not in prev:
            raise SystemExit("route: no way from %d %d to %d %d on level %d" % (self.x, self.y, tx, ty, self.lv))
        dirs, at = [], (tx, ty)
        while prev[at] is not None:
            x, y, d = prev[at]
            dirs.append(d)
            at = (x, y)
        for d in reversed(dirs):
            self.step(d)


def route_starts(route_lines):
    """The start points a route names on its "starts" line, or None."""
    for raw in route_lines:
        words = raw.split("#", 1)[0].split()
        if words and words[0] == "starts":
            return [int(k) for k in words[1:]]
    return None


def compile_route(campaign, route_lines, start_point=None):
    """Compiles the route; start_point (an index into the map's start points)
    replaces where its first "start" line stands the figure."""
    maps = read_campaign(campaign)
    r = Route(maps)
    first_start = True
    for number, raw in enumerate(route_lines, 1):
        words = raw.split("#", 1)[0].split()
        if not words:
            continue
        cmd, args = words[0], words[1:]
        try:
            if cmd == "map":
                r.map = int(args[0])
            elif cmd == "starts":
                pass
            elif cmd == "start" and first_start and start_point is not None:
                first_start = False
                _, r.lv, r.x, r.y = maps[r.map]["starts"][start_point]
                r.known = True
            elif cmd in ("start", "at"):
                first_start = first_start and cmd != "start"
                sp = maps[r.map]["starts"][0]
                r.x, r.y = int(args[0]), int(args[1])
                r.lv = int(args[2]) if len(args) > 2 else (sp[1] if r.lv is None else r.lv)
                r.known = True
            elif cmd == "go":
                if r.x is None:
                    sp = maps[r.map]["starts"][start_point or 0]
                    r.lv, r.x, r.y = sp[1], sp[2], sp[3]
                r.go(int(args[0]), int(args[1]), "swim" in args[2:])
            elif cmd in ("R", "L", "U", "D"):
                if r.x is None:
                    sp = maps[r.map]["starts"][start_point or 0]
                    r.lv, r.x, r.y = sp[1], sp[2], sp[3]
                for _ in range(int(args[0]) if args else 1):
                    r.step(DIRS[cmd])
            elif cmd == "touch":
                r.step(DIRS[args[0]], stays=True)
            elif cmd == "block":
                r.level_objects().append({"t": -1, "s": 0, "x": int(args[0]), "y": int(args[1]), "cmd": ""})
            elif cmd == "fire":
                kind, d = int(args[0]), DIRS[args[1]]
                for _ in range(int(args[2]) if len(args) > 2 else 1):
                    r.emit((kind << 3) | d, RELOAD[kind] + 1)
            elif cmd == "wait":
                r.tick += int(args[0])
            elif cmd == "gone":
                r.remove_at(int(args[0]), int(args[1]))
            else:
                raise ValueError("unknown command " + cmd)
        except (IndexError, ValueError, KeyError) as e:
            raise SystemExit("route line %d: %s (%s)" % (number, raw.strip(), e))
    return r


def main():
    if len(sys.argv) not in (3, 4):
        print(__doc__)
        return 2
    lines = open(sys.argv[2], encoding="utf-8").read().splitlines()
    source = sys.argv[2].split("/")[-1]
    points = route_starts(lines)
    if points is None:
        r = compile_route(sys.argv[1], lines)
        text = "# map %d; made by tools/route/route.py from %s\n" % (r.map, source)
        text += "\n".join(r.out) + "\n"
        text += "# ticks %d\n" % r.tick
        if len(sys.argv) == 4:
            open(sys.argv[3], "w").write(text)
        else:
            sys.stdout.write(text)
        return 0
    if len(sys.argv) != 4 or not sys.argv[3].endswith(".in"):
        raise SystemExit("route: a route with \"starts\" writes NAME.sK.in files: give OUT as NAME.in")
    for k in points:
        r = compile_route(sys.argv[1], lines, k)
        side, lv, x, y = read_campaign(sys.argv[1])[r.map]["starts"][k]
        text = "# map %d; start point %d (side %d, %d %d on level %d); made by tools/route/route.py from %s\n" % (
            r.map, k, side, x, y, lv, source)
        text += "\n".join(r.out) + "\n"
        text += "# ticks %d\n" % r.tick
        open(sys.argv[3][:-len(".in")] + ".s%d.in" % k, "w").write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
