#!/usr/bin/env bash
# Takes the README's screenshots from the real program under a virtual
# display: the lobby of the tutorial, a single-player game begun in it after a
# few steps (its first hall), a game in the coliseum arena, and that game's
# recording in the replay window. Needs a build
# (./play.sh or ./test.sh first).
set -euo pipefail
cd "$(dirname "$0")/.."

tools=(xdotool imagemagick)
missing=()
for p in xvfb "${tools[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

out=docs/screenshots
mkdir -p "$out"
display=${QUORVEX_SHOT_DISPLAY:-:97}
Xvfb "$display" -screen 0 1280x800x24 >/dev/null 2>&1 &
xvfb=$!
game=
# The status bar shows the full path of the open campaign. Played from a
# folder of its own, with the campaign named relative to it as a player would
# type it, the pictures show that folder rather than this checkout's path.
repo=$PWD
stage=/tmp/Quorvex
mkdir -p "$stage"
ln -sfn "$repo/build/bin/map" "$stage/map"
cleanup() {
  [ -n "$game" ] && kill "$game" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  rm -f "$stage/map"
  rmdir "$stage" 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY=$display
unset QT_QPA_PLATFORM
sleep 1

window() {  # the id of the first visible window whose title starts with $1
  for _ in $(seq 1 100); do
    if id=$(xdotool search --onlyvisible --name "^$1" 2>/dev/null | head -1) && [ -n "$id" ]; then
      echo "$id"
      return
    fi
    sleep 0.1
  done
  echo "no window '$1'" >&2
  exit 1
}

# shoot CAMPAIGN GAME_PNG [LOBBY_PNG]: a single-player game of CAMPAIGN begun
# in the lobby, pictured after a few steps right and down.
shoot() {
  # A fresh game folder's setup.dat would hold the last player's name: start
  # from the defaults with a name of our own.
  home=$(mktemp -d)
  # Not a dedicated server (-1), on a port of its own: whatever else listens on
  # the game's usual port 4000 does not stop the pictures.
  (cd "$stage" && HOME=$home exec "$repo/build/bin/quorvex" "map/$1" -1 10 "${QUORVEX_SHOT_PORT:-4097}") &
  game=$!
  lobby=$(window "Настройки игры")
  xdotool mousemove --window "$lobby" 30 23 click 1    # "Сервер/одиночная игра"
  sleep 1
  [ -z "${3:-}" ] || import -window "$lobby" "$out/$3"
  xdotool mousemove --window "$lobby" 349 23 click 1   # "Начать игру"
  sleep 1
  xdotool key Return                                   # the map description
  sleep 0.5
  main=$(window "Quorvex")
  xdotool windowfocus "$main" 2>/dev/null || true
  xdotool key --window "$main" Tab                     # names over the players
  xdotool keydown --window "$main" Right
  sleep 0.8
  xdotool keyup --window "$main" Right
  xdotool keydown --window "$main" Down
  sleep 0.5
  xdotool keyup --window "$main" Down
  sleep 0.5
  import -window "$main" "$out/$2"
  kill "$game" 2>/dev/null || true
  wait "$game" 2>/dev/null || true
  game=
  rm -rf "$home"
}

shoot tutorial.mmc game.png lobby.png
shoot arena_coliseum.mmc arena.png

# The arena game just played was recorded into Log/: watch it, played a
# little way with the window's own controls.
recording=$(ls -t build/bin/Log/*arena_coliseum.mmc*.qvr | head -1)
(cd "$stage" && exec "$repo/build/bin/quorvex" --replay "$repo/$recording") &
game=$!
viewer=$(window "Quorvex v0.15 - просмотр записи")
sleep 0.5
xdotool mousemove --window "$viewer" 50 655 click 1     # "Пуск"
sleep 1
xdotool mousemove --window "$viewer" 50 655 click 1     # "Пауза"
sleep 0.5
import -window "$viewer" "$out/replay.png"
kill "$game" 2>/dev/null || true
wait "$game" 2>/dev/null || true
game=
echo "wrote $out/lobby.png, $out/game.png, $out/arena.png and $out/replay.png"
