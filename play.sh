#!/usr/bin/env bash
# Builds Quorvex and starts the game. Parameters go to the game; without any,
# it opens the tutorial campaign.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target quorvex quorvex-sim game-files
[ $# -gt 0 ] || set -- build/bin/map/tutorial.mmc
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found (DISPLAY is not set), so the game window cannot open here."
  echo "Run ./play.sh from a desktop session, or start it under a virtual display:"
  echo "  xvfb-run -a build/bin/quorvex $*"
  echo "Checking the campaign headlessly instead:"
  exec build/bin/quorvex-sim --log "$1"
fi
exec build/bin/quorvex "$@"
