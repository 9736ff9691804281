#!/usr/bin/env bash
# Takes the README's picture of the campaign editor from the real program
# under a virtual display: the adventure's first level opened with
# `quorvex --edit`, an object selected. Needs a build (./play.sh or ./test.sh
# first) and the tools scripts/screenshots.sh installs (xvfb, xdotool,
# imagemagick).
set -euo pipefail
cd "$(dirname "$0")/.."

out=docs/screenshots
mkdir -p "$out"
display=${QUORVEX_SHOT_DISPLAY:-:96}
Xvfb "$display" -screen 0 1600x1000x24 >/dev/null 2>&1 &
xvfb=$!
editor=
repo=$PWD
stage=/tmp/Quorvex
mkdir -p "$stage"
ln -sfn "$repo/build/bin/map" "$stage/map"
cleanup() {
  [ -n "$editor" ] && kill "$editor" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  rm -f "$stage/map"
  rmdir "$stage" 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY=$display
unset QT_QPA_PLATFORM
sleep 1

(cd "$stage" && HOME=$(mktemp -d) exec "$repo/build/bin/quorvex" --edit map/first.mmc) &
editor=$!
id=
for _ in $(seq 1 100); do
  id=$(xdotool search --onlyvisible --name "^Редактор кампании" 2>/dev/null | head -1) && [ -n "$id" ] && break
  sleep 0.1
done
[ -n "$id" ] || { echo "no editor window" >&2; exit 1; }
xdotool windowmove "$id" 0 0 windowsize "$id" 1600 1000
sleep 1
# The level's picture is centred in the window's middle: click the object
# there to select it (the inspector shows it), and leave the mouse on it
# (the status bar names its cell).
xdotool mousemove --window "$id" "${QUORVEX_SHOT_X:-740}" "${QUORVEX_SHOT_Y:-413}" click 1
sleep 0.5
xdotool mousemove --window "$id" "$(( ${QUORVEX_SHOT_X:-740} + 2 ))" "${QUORVEX_SHOT_Y:-413}"
sleep 0.5
import -window "$id" "$out/editor.png"
