#!/usr/bin/env bash
# Measures the game's start-up: from starting the program to its lobby shown
# (and drawn) with the bundled campaign, map/first.mmc. The program prints the
# moment the lobby has shown when QUORVEX_STARTUP_MARK is set, and ends there.
#   scripts/startup_time.sh [RUNS] [--xvfb]
# RUNS starts (default 7) on Qt's offscreen platform, or with --xvfb on a
# virtual X display; prints every time and the median. The goal is 300 ms.
# Needs a build (./play.sh or ./test.sh first); BUILD names another build folder.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=7
xvfb=0
for arg in "$@"; do
  case "$arg" in
    --xvfb) xvfb=1 ;;
    *) runs=$arg ;;
  esac
done
bin=${BUILD:-build}/bin
[ -x "$bin/quorvex" ] || { echo "no $bin/quorvex: build the game first" >&2; exit 1; }

server=
cleanup() { [ -n "$server" ] && kill "$server" 2>/dev/null || true; }
trap cleanup EXIT
if ((xvfb)); then
  display=${QUORVEX_STARTUP_DISPLAY:-:96}
  Xvfb "$display" -screen 0 1280x800x24 >/dev/null 2>&1 &
  server=$!
  sleep 1
  export DISPLAY=$display
  unset QT_QPA_PLATFORM
  platform="Xvfb $display"
else
  export QT_QPA_PLATFORM=offscreen
  platform=offscreen
fi

times=()
for ((i = 0; i < runs; ++i)); do
  start=$(date +%s%N)
  line=$(QUORVEX_STARTUP_MARK=1 "$bin/quorvex" "$bin/map/first.mmc" 2>/dev/null | grep 'lobby shown at' || true)
  [ -n "$line" ] || { echo "the lobby did not show" >&2; exit 1; }
  shown=$(sed 's/.* at \([0-9]*\) ns/\1/' <<<"$line")
  ms=$(( (shown - start) / 1000000 ))
  times+=("$ms")
  echo "start-up $((i + 1)): $ms ms"
done
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p")
echo "median of $runs ($platform): $median ms (goal: 300 ms)"
