#!/usr/bin/env python3
"""Checks the game's data files against each other.

    python3 assets/check_assets.py PICDIR

PICDIR holds the pictures written by quorvex-artgen. The catalogue
assets/pic/objects.txt is read character by character the way the game reads
it; then every picture it names must exist as a 24-bit bitmap whose width is a
whole number of square frames, the background pictures must be there, and
every campaign in assets/map must load: levels with 897 cells, objects whose
group and kind exist in the catalogue, start points on existing levels, and a
script whose function headers all end with ";". Exit status 0 when all is well.
"""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
W, H = 39, 23
problems = []


def problem(text):
    problems.append(text)


class Reader:
    def __init__(self, data):
        self.d, self.i = data, 0

    def eof(self):
        return self.i >= len(self.d)

    def ch(self):
        c = self.d[self.i:self.i + 1]
        self.i += 1
        return c

    def skip_line(self):
        while not self.eof():
            c = self.ch()
            if c == b"\n":
                return

    def integer(self):
        while not self.eof() and self.d[self.i:self.i + 1] in (b" ", b"\t", b"\r", b"\n"):
            self.i += 1
        start = self.i
        if self.d[self.i:self.i + 1] == b"-":
            self.i += 1
        while self.d[self.i:self.i + 1].isdigit():
            self.i += 1
        text = self.d[start:self.i]
        if not text or text == b"-":
            raise ValueError("number expected at byte %d" % start)
        return int(text)


def read_catalogue(path):
    data = open(path, "rb").read()
    if b"\r\n" not in data or data.replace(b"\r\n", b"").find(b"\n") >= 0 or data.replace(b"\r\n", b"").find(b"\r") >= 0:
        problem("objects.txt: every line must end with CR LF")
    try:
        data.decode("cp1251")
    except UnicodeDecodeError as e:
        problem("objects.txt: not Windows-1251: %s" % e)
    r = Reader(data)
    groups = []
    c = r.ch()
    while c != b"$" and c != b"":
        r.ch()  # the separator after the command character
        if c == b"#":
            n = r.integer()
            r.skip_line()
            if n != len(groups):
                problem("objects.txt: group line # %d where # %d belongs" % (n, len(groups)))
            groups.append([])
        elif c == b"*":
            if not groups:
                problem("objects.txt: type line before the first group")
                groups.append([])
            name = b""
            while True:
                x = r.ch()
                if x == b"\r":
                    continue
                if x in (b"\t", b"\n", b" ", b"~", b""):
                    break
                name += x
            if x == b"~":
                r.skip_line()
            pmin, pmax = r.integer(), r.integer()
            rows = [r.integer() for _ in range(4)]
            r.ch()
            rest = b""
            while not r.eof():
                x = r.ch()
                if x == b"\n":
                    break
                rest += x
            groups[-1].append({"picture": name.decode("cp1251"), "pause": (pmin, pmax), "rows": rows,
                               "name": rest.rstrip(b"\r").decode("cp1251")})
        else:
            r.skip_line()
        c = r.ch()
    return groups


def bmp_size(path):
    if not os.path.isfile(path):
        return None
    with open(path, "rb") as f:
        head = f.read(54)
    if len(head) < 54 or head[:2] != b"BM":
        return None
    w, h = struct.unpack("<ii", head[18:26])
    bpp = struct.unpack("<H", head[28:30])[0]
    return w, abs(h), bpp


def check_pictures(groups, picdir):
    for name in ("wall0.bmp", "fog0.bmp", "mist0.bmp", "water0.bmp", "slowpoke.bmp", "fastpoke.bmp"):
        size = bmp_size(os.path.join(picdir, name))
        if size is None:
            problem("missing background picture %s" % name)
        elif name.endswith("0.bmp") and (size[1] != 24 or size[0] % 24):
            problem("%s must be a strip of 24 x 24 frames, is %d x %d" % (name, size[0], size[1]))
    sizes = [bmp_size(os.path.join(picdir, n)) for n in ("slowpoke.bmp", "fastpoke.bmp")]
    if None not in sizes and sizes[0][:2] != sizes[1][:2]:
        problem("slowpoke.bmp and fastpoke.bmp differ in size")
    for t, group in enumerate(groups):
        if not group:
            problem("group %d has no types" % t)
        for s, ty in enumerate(group):
            where = "group %d kind %d (%s)" % (t, s, ty["picture"])
            size = bmp_size(os.path.join(picdir, ty["picture"]))
            if size is None:
                problem(where + ": picture missing")
                continue
            w, h, bpp = size
            if h == 0 or w % h or w < h:
                problem(where + ": %d x %d is not a strip of square frames" % (w, h))
            if bpp != 24:
                problem(where + ": %d bits per pixel, 24 expected" % bpp)
            if any(not 0 <= v <= 3 for v in ty["rows"]):
                problem(where + ": direction rows outside 0..3")
            pmin, pmax = ty["pause"]
            if pmin != -1 and pmax < pmin:
                problem(where + ": pause_max below pause_min")
            if not ty["name"].strip():
                problem(where + ": no name")
            if t == 13 and w // max(h, 1) != 2:
                problem(where + ": a switch needs exactly 2 frames")


def check_needed_kinds(groups):
    need = {0: 4, 1: 5, 2: 7, 4: 5, 5: 7, 10: 1, 11: 4, 12: 10, 13: 1, 21: 1, 22: 1, 23: 1, 26: 11, 29: 7, 30: 7}
    if len(groups) < 36:
        problem("the catalogue has %d groups, 36 expected" % len(groups))
    for t, n in need.items():
        if t < len(groups) and len(groups[t]) < n:
            problem("group %d has %d kinds, at least %d needed" % (t, len(groups[t]), n))
    if len(groups) > 23 and len(groups[22]) > len(groups[23]):
        problem("every door kind needs a key kind")


def read_campaign(path, groups):
    data = open(path, "rb").read()
    if data.replace(b"\r\n", b"").find(b"\n") >= 0 or data.replace(b"\r\n", b"").find(b"\r") >= 0:
        problem("%s: every line must end with CR LF" % path)
    lines = data.split(b"\r\n")
    i = 0
    maps = []

    def tilde_text(i):
        parts = []
        while True:
            if i >= len(lines):
                return "~", i
            line = lines[i]
            i += 1
            if line.endswith(b"~"):
                parts.append(line[:-1])
                return b"\r\n".join(parts).decode("cp1251"), i
            parts.append(line)

    while True:
        head, i = tilde_text(i)
        if head in ("", "~"):
            break
        m = {"name": head.split("\r\n")[0], "levels": [], "starts": []}
        maps.append(m)
        while i < len(lines):
            line = lines[i]
            i += 1
            if not line:
                continue
            c = line[:1]
            if c == b"$":
                break
            if c == b"#":
                m["levels"].append({"cells": 0, "objects": 0})
                if line[1:].strip():
                    problem("%s: text after # is read as a new line" % path)
            elif c in (b"M", b"N", b"O", b"S") and not m["levels"] and c != b"S":
                problem("%s: %s line before the first level" % (path, c.decode()))
            elif c == b"M":
                text = line[2:]
                if not text.endswith(b"~"):
                    problem("%s: cell line must end with ~ on the same line" % path)
                digits = text[:-1]
                if len(digits) != 2 * W * H:
                    problem("%s: cell line of %d digits, %d expected" % (path, len(digits), 2 * W * H))
                if any(ch not in b"0123456789ABCDEF" for ch in digits):
                    problem("%s: cells must use capital hexadecimal digits" % path)
                m["levels"][-1]["cells"] = len(digits) // 2
            elif c == b"O":
                fields = line[2:].split(b" ", 10)
                nums = [int(x) for x in fields[:10]]
                t, s, x, y = nums[:4]
                if not (0 <= t < len(groups) and 0 <= s < len(groups[t])):
                    problem("%s: object of group %d kind %d is not in the catalogue" % (path, t, s))
                if not (1 <= x <= W and 1 <= y <= H):
                    problem("%s: object %d/%d off the grid at %d,%d" % (path, t, s, x, y))
                cmd = fields[10].decode("cp1251") if len(fields) > 10 else ""
                if "@" in cmd:
                    problem("%s: a command must not contain @" % path)
                if t == 21 and nums[4] >= 0:
                    m.setdefault("passages", []).append(nums[4])
                m["levels"][-1]["objects"] += 1
            elif c == b"S":
                side, level, x, y = [int(v) for v in line[2:].split()]
                m["starts"].append((side, level, x, y))
        for side, level, x, y in m["starts"]:
            if not 0 <= level < len(m["levels"]):
                problem("%s: start point on level %d, the map has %d" % (path, level, len(m["levels"])))
        for lv in m.get("passages", []):
            if lv >= len(m["levels"]):
                problem("%s: passage to level %d, the map has %d" % (path, lv, len(m["levels"])))
        if not m["starts"]:
            problem("%s: map %s has no start points" % (path, m["name"]))
    return maps


def check_script(path):
    text = open(path, "rb").read().decode("cp1251")
    if text.replace("\r\n", "").count("\n") or text.replace("\r\n", "").count("\r"):
        problem("%s: every line must end with CR LF" % path)
    # Every "@" starts a function header, which must reach a ";".
    pos = text.find("@")
    while pos >= 0:
        end = text.find(";", pos)
        if end < 0:
            problem("%s: function header at %d has no ;" % (path, pos))
            break
        header = text[pos:end]
        if "\n" in header:
            problem("%s: function header %r runs over a line end" % (path, header))
        pos = text.find("@", end)
    if text.count("{") != text.count("}"):
        problem("%s: braces do not match" % path)
    if text.count("'") % 2:
        problem("%s: an unclosed quote" % path)


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    groups = read_catalogue(os.path.join(HERE, "pic", "objects.txt"))
    check_needed_kinds(groups)
    check_pictures(groups, sys.argv[1])
    mapdir = os.path.join(HERE, "map")
    campaigns = sorted(f for f in os.listdir(mapdir) if f.endswith(".mmc"))
    for name in campaigns:
        maps = read_campaign(os.path.join(mapdir, name), groups)
        levels = sum(len(m["levels"]) for m in maps)
        print("%s: %d maps, %d levels, %d objects" % (name, len(maps), levels,
              sum(lv["objects"] for m in maps for lv in m["levels"])))
        script = os.path.join(mapdir, name + ".txt")
        if os.path.exists(script):
            check_script(script)
    print("catalogue: %d groups, %d types" % (len(groups), sum(len(g) for g in groups)))
    for p in problems:
        print("PROBLEM:", p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
