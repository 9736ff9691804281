#!/bin/sh
# A dedicated server (quorvex-server) under load for a long time: 16 bots
# (quorvex-bot) play on it until each has stepped TICKS ticks, over several
# matches. It passes when no program crashes, every bot stays in step with
# the others (the same world hash at the same tick of the same game), the
# server's resident memory grows by less than 5 MB once the game is under
# way, and the server stops cleanly on "quit": exit status 0, its "stop"
# event, a text log that is not empty and a replay that quorvex-sim steps
# again to the end with every recorded world hash matching. Prints the
# figures.
#
#   scripts/soak-server.sh [BUILD_DIR]              (default: build)
#   scripts/soak-server.sh --check DIR [BUILD_DIR]  checks a kept folder again
#
# Everything the soak produces goes into a folder of its own: the server's
# output and event log, the bots' report, a copy of the campaign under a name
# of the soak's own, and the server's text logs and replays (moved there from
# the program's Log folder). A soak that fails, or is interrupted, keeps that
# folder and prints where it is; one that passes removes it (KEEP=1 keeps
# it). --check runs the checks of the text logs and replays on such a folder
# again, for instance after a look at a replay that failed.
#
# Settings, from the environment:
#   TICKS=100000   ticks each bot steps
#   BOTS=16        bots (1..16)
#   TICK_MS=5      the server's game speed in ms (its parameter 5; the bots
#                  step whenever a tick arrives, so a fast server is a fast soak)
#   MATCH=20000    ticks of one match; the server restarts after each
#   CAMPAIGN=arena_coliseum.mmc   a campaign in BUILD_DIR/bin/map
#   HASH_EVERY=10  how often the bots compare hashes
#   KEEP=0         1 keeps the soak's folder after a pass too
#
# It is not part of the test suite: at the defaults it runs for about ten
# minutes. Run it under nice on a shared machine:  nice scripts/soak-server.sh
set -eu

CHECK=""
if [ "${1:-}" = "--check" ]; then
  [ $# -ge 2 ] || { echo "usage: $0 --check DIR [BUILD_DIR]" >&2; exit 2; }
  CHECK=$2
  shift 2
fi
BUILD=${1:-build}
BIN=$(cd "$BUILD/bin" && pwd)
TICKS=${TICKS:-100000}
BOTS=${BOTS:-16}
TICK_MS=${TICK_MS:-5}
MATCH=${MATCH:-20000}
CAMPAIGN=${CAMPAIGN:-arena_coliseum.mmc}
HASH_EVERY=${HASH_EVERY:-10}
KEEP=${KEEP:-0}

# The server's text logs and replays in WORK/Log: each named after the moment
# and the campaign's file name, and ending in .txt or .qvr. Every one there
# must be sound, and there must be at least one of each: a text log that is
# not empty, and a replay that steps again to its end mark with every
# recorded hash matching. Prints what it finds; false when anything fails.
check_saved() {
  work=$1
  campaign=$2
  fine=0
  texts=0
  replays=0
  for file in "$work"/Log/*; do
    [ -f "$file" ] || continue
    case "$file" in
      *.txt)
        texts=$((texts + 1))
        if [ -s "$file" ]; then
          echo "text log:           ${file##*/}: $(wc -l <"$file") lines"
        else
          echo "text log:           ${file##*/}: EMPTY"
          fine=1
        fi
        ;;
      *.qvr)
        replays=$((replays + 1))
        replay_status=0
        "$BIN/quorvex-sim" --replay "$file" "$campaign" >"$file.check" 2>&1 || replay_status=$?
        if [ "$replay_status" -eq 0 ] && ! grep -q 'нет метки конца' "$file.check"; then
          echo "replay:             ${file##*/}: $(tail -n 1 "$file.check" | sed 's/^.*: //')"
        else
          echo "replay:             ${file##*/}: FAILED (quorvex-sim status $replay_status)"
          sed 's/^/                    /' "$file.check"
          fine=1
        fi
        ;;
    esac
  done
  [ "$texts" -ge 1 ] || { echo "text log:           none saved"; fine=1; }
  [ "$replays" -ge 1 ] || { echo "replay:             none saved"; fine=1; }
  return $fine
}

if [ -n "$CHECK" ]; then
  WORK=$(cd "$CHECK" && pwd)
  set -- "$WORK"/*.mmc
  [ -f "$1" ] || { echo "no campaign in $WORK"; exit 2; }
  if check_saved "$WORK" "$1"; then
    echo "saved files sound"
  else
    echo "saved files FAILED"
    exit 1
  fi
  exit 0
fi

WORK=$(mktemp -d "${TMPDIR:-/tmp}/quorvex-soak-XXXXXX")
# The campaign under a name of this soak's own, so that its text logs and
# replays are told from any others in the program's Log folder.
NAME="${WORK##*/}_$CAMPAIGN"
SOAK_CAMPAIGN="$WORK/$NAME"
SERVER=""
BOT=""
PASSED=0

# Moves the server's text logs and replays of this soak into WORK/Log.
collect() {
  mkdir -p "$WORK/Log"
  for file in "$BIN"/Log/*"$NAME"*; do
    case "$file" in
      *.txt | *.qvr) mv "$file" "$WORK/Log/" ;;
    esac
  done
}

cleanup() {
  [ -n "$BOT" ] && kill "$BOT" 2>/dev/null || true
  if [ -n "$SERVER" ]; then
    kill "$SERVER" 2>/dev/null || true
    wait "$SERVER" 2>/dev/null || true  # a terminated server still saves its log and replay
  fi
  exec 3>&- 2>/dev/null || true
  collect 2>/dev/null || true
  if [ "$PASSED" -eq 1 ] && [ "$KEEP" != 1 ]; then
    rm -rf "$WORK"
  else
    echo "the soak's files are kept in $WORK"
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

cp "$BIN/map/$CAMPAIGN" "$SOAK_CAMPAIGN"
[ -f "$BIN/map/$CAMPAIGN.txt" ] && cp "$BIN/map/$CAMPAIGN.txt" "$SOAK_CAMPAIGN.txt"

# The server's console: a pipe that stays open until we say quit.
mkfifo "$WORK/console"
"$BIN/quorvex-server" "$SOAK_CAMPAIGN" "$MATCH" 3 0 "$TICK_MS" --log-format json --ban-list "$WORK/bans.txt" \
  <"$WORK/console" >"$WORK/server.out" 2>"$WORK/events.jsonl" &
SERVER=$!
exec 3>"$WORK/console"

PORT=""
for _ in $(seq 100); do
  PORT=$(sed -n 's/^quorvex: server on port \([0-9]*\)$/\1/p' "$WORK/server.out")
  [ -n "$PORT" ] && break
  kill -0 "$SERVER" 2>/dev/null || break
  sleep 0.2
done
[ -n "$PORT" ] || { echo "the server did not start"; cat "$WORK/events.jsonl"; exit 1; }

clock_ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }

"$BIN/quorvex-bot" --port "$PORT" --bots "$BOTS" --ticks "$TICKS" --hash-every "$HASH_EVERY" \
  --exe "$BIN/quorvex" --game-dir "$BIN" "$SOAK_CAMPAIGN" >"$WORK/bots.txt" 2>&1 &
BOT=$!

start=$(date +%s)
start_cpu=$(cpu_ticks "$SERVER")
start_time=$(date +%s.%N)
base_rss=""
base_cpu=""
base_time=""
max_rss=0
last_rss=0
end_rss=""
while kill -0 "$BOT" 2>/dev/null; do
  sleep 1
  kill -0 "$SERVER" 2>/dev/null || { echo "the server died"; break; }
  last_rss=$(rss_kb "$SERVER")
  [ "$last_rss" -gt "$max_rss" ] && max_rss=$last_rss
  least=$(sed -n 's/^.* ticks \([0-9]*\)\.\.[0-9]*, .*$/\1/p' "$WORK/bots.txt" | tail -n 1)
  # The baseline: once every bot plays and has taken its first thousand steps.
  if [ -z "$base_rss" ] && [ -n "$least" ] && [ "$least" -ge 1000 ]; then
    base_rss=$last_rss
    base_cpu=$(cpu_ticks "$SERVER")
    base_time=$(date +%s.%N)
    echo status >&3
  fi
  [ -n "$least" ] && printf '\r%s s: %s ticks, server %s kB   ' "$(( $(date +%s) - start ))" "$least" "$last_rss"
done
echo
bot_status=0
wait "$BOT" || bot_status=$?
BOT=""

server_alive=0
if kill -0 "$SERVER" 2>/dev/null; then
  server_alive=1
  end_rss=$(rss_kb "$SERVER")
  end_cpu=$(cpu_ticks "$SERVER")
else
  end_rss=$last_rss
  end_cpu=$start_cpu
fi
end_time=$(date +%s.%N)
# (A pipe that nobody reads any more would end this script on the write.)
[ "$server_alive" -eq 1 ] && echo quit >&3
server_status=0
wait "$SERVER" || server_status=$?
SERVER=""
exec 3>&- 2>/dev/null || true
collect

echo "--- bots"
tail -n 2 "$WORK/bots.txt"
echo "--- server, when the baseline was taken"
sed -n '/^campaign/,/slots taken/p' "$WORK/server.out" | sed -n '1p;$p'
restarts=$(grep -c '"event":"restart"' "$WORK/events.jsonl" || true)
growth=$(( end_rss - ${base_rss:-$end_rss} ))
cpu=$(awk -v a="${base_cpu:-$start_cpu}" -v b="$end_cpu" -v t0="${base_time:-$start_time}" -v t1="$end_time" -v hz="$clock_ticks" \
  'BEGIN { s = (b - a) / hz; w = t1 - t0; printf "%.1f s of CPU in %.0f s: %.1f%% of a core", s, w, (w > 0 ? 100 * s / w : 0) }')
echo "ticks per bot:      $TICKS (server tick $TICK_MS ms, matches of $MATCH, $restarts restarts)"
echo "server memory:      ${base_rss:-?} kB at the baseline, $end_rss kB at the end, peak $max_rss kB, growth $growth kB"
echo "server CPU:         $cpu"
echo "bots exit status:   $bot_status"
echo "server exit status: $server_status"
stopped=$(grep -c '"event":"stop"' "$WORK/events.jsonl" || true)
echo "stop events:        $stopped"
saved_status=0
check_saved "$WORK" "$SOAK_CAMPAIGN" || saved_status=1
if [ "$bot_status" -eq 0 ] && [ "$server_alive" -eq 1 ] && [ "$server_status" -eq 0 ] && [ "$growth" -lt 5120 ] &&
  [ "$stopped" -ge 1 ] && [ "$saved_status" -eq 0 ]; then
  echo "soak passed"
  PASSED=1
else
  echo "soak FAILED"
  exit 1
fi
