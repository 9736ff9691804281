#!/usr/bin/env python3
"""Makes every generated campaign file from its sources, or checks them.

    python3 assets/make_campaigns.py           write map/*.mmc, map/*.mmc.txt and
                                               map/solutions/*.in from their sources
    python3 assets/make_campaigns.py --check   only compare: exit status 1, with the
                                               names, when a committed file differs

Sources: each assets/map/make_*.py writes its campaign and script into the folder
it is given; each assets/map/solutions/NAME.mmc.N.route is turned into NAME.mmc.N.in
(the solution of map N of map/NAME.mmc) by tools/route/route.py.
"""
import filecmp
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
MAPS = os.path.join(HERE, "map")
SOLUTIONS = os.path.join(MAPS, "solutions")
ROUTE = os.path.join(HERE, "..", "tools", "route", "route.py")


def generate(out):
    """Writes every generated file into out (campaigns) and out/solutions."""
    os.makedirs(os.path.join(out, "solutions"), exist_ok=True)
    for name in sorted(os.listdir(MAPS)):
        if name.startswith("make_") and name.endswith(".py"):
            subprocess.run([sys.executable, os.path.join(MAPS, name), out], check=True)
    for name in sorted(os.listdir(SOLUTIONS)):
        if name.endswith(".route"):
            campaign = os.path.join(out, name.split(".mmc.")[0] + ".mmc")
            subprocess.run([sys.executable, ROUTE, campaign, os.path.join(SOLUTIONS, name),
                            os.path.join(out, "solutions", name[:-len(".route")] + ".in")], check=True)


def main():
    check = sys.argv[1:] == ["--check"]
    if not check and sys.argv[1:]:
        print(__doc__)
        return 2
    with tempfile.TemporaryDirectory() as tmp:
        generate(tmp)
        made = [os.path.join(d, f) for d, _, files in os.walk(tmp) for f in files]
        differ = []
        for path in sorted(made):
            relative = os.path.relpath(path, tmp)
            committed = os.path.join(MAPS, relative)
            if not os.path.exists(committed) or not filecmp.cmp(path, committed, shallow=False):
                differ.append(relative)
                if not check:
                    with open(path, "rb") as src, open(committed, "wb") as dst:
                        dst.write(src.read())
        for relative in differ:
            print(("differs from its source: " if check else "written: ") + "assets/map/" + relative)
    return 1 if check and differ else 0


if __name__ == "__main__":
    sys.exit(main())
