#!/usr/bin/env python3
"""Keeps the includes of core/ pointing down the layers.

A file of a core folder may include its own folder and the folders below it,
never one above it or beside it; core includes nothing of the windows, the
network or the programs. Every core folder must have its place in LAYERS, so a
new folder is placed on purpose.

usage: core_layers.py CORE_DIR      check the tree, list every offending include
       core_layers.py --self-test   check the checker on small trees of its own
"""
import pathlib
import re
import sys
import tempfile

# Lowest first. Folders on the same rank may not include each other.
LAYERS = [
    ["world"],                       # records, tables, catalogue and campaign readers
    ["settings"],                    # setup.dat, options, where the game's files are
    ["game"],                        # the state of a game instance
    ["script"],                      # the campaign language interpreter
    ["rules"],                       # the rules of the world, game start and level entry
    ["play"],                        # the tick and its object pass, headless games
    ["render", "sound", "replay"],   # views of the world, and replays of it
    ["computer"],                    # computer players: input words from what a side sees
]
RANK = {folder: rank for rank, folders in enumerate(LAYERS) for folder in folders}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
OUTSIDE_CORE = ("app/", "ui/", "net/", "tools/", "tests/", "bench/")


def check(core):
    """Every include of `core` that breaks the order, as 'file: include (why)'."""
    core = pathlib.Path(core)
    problems = []
    for folder in sorted(p for p in core.iterdir() if p.is_dir()):
        if folder.name not in RANK:
            problems.append(f"core/{folder.name}: folder has no place in the layer order")
    for path in sorted(core.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        own = path.relative_to(core).parts[0]
        name = f"core/{path.relative_to(core).as_posix()}"
        if own not in RANK:
            continue
        for target in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
            if target.startswith(OUTSIDE_CORE):
                problems.append(f"{name}: {target} (core includes nothing outside core)")
                continue
            if not target.startswith("core/"):
                continue
            other = target.split("/")[1]
            if other == own:
                continue
            if other not in RANK:
                problems.append(f"{name}: {target} (folder has no place in the layer order)")
            elif RANK[other] >= RANK[own]:
                where = "beside" if RANK[other] == RANK[own] else "above"
                problems.append(f"{name}: {target} (core/{other} is {where} core/{own})")
    return problems


def self_test():
    cases = [
        # (files of the tree, what the check must report)
        ({"world/a.h": "", "game/b.cpp": '#include "core/world/a.h"\n#include "core/game/b.h"'}, []),
        ({"world/a.cpp": '#include "core/game/game.h"'},
         ["core/world/a.cpp: core/game/game.h (core/game is above core/world)"]),
        ({"render/a.cpp": '#  include "core/sound/b.h"'},
         ["core/render/a.cpp: core/sound/b.h (core/sound is beside core/render)"]),
        ({"rules/a.h": '#include "net/wire.h"'},
         ["core/rules/a.h: net/wire.h (core includes nothing outside core)"]),
        ({"extra/a.h": ""}, ["core/extra: folder has no place in the layer order"]),
        ({"play/a.cpp": '// #include "core/replay/r.h" is only a comment\n#include <QImage>'}, []),
    ]
    failed = 0
    for files, expected in cases:
        with tempfile.TemporaryDirectory() as tmp:
            core = pathlib.Path(tmp) / "core"
            for name, text in files.items():
                (core / name).parent.mkdir(parents=True, exist_ok=True)
                (core / name).write_text(text)
            got = check(core)
        if got != expected:
            failed += 1
            print(f"tree {sorted(files)}:\n  expected {expected}\n  got      {got}")
    return 1 if failed else 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) != 2:
        print(__doc__)
        return 2
    problems = check(argv[1])
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
