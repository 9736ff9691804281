#!/bin/sh
# A dedicated server under load for a long time: 16 bots (quorvex-bot) play
# on it until each has stepped TICKS ticks, over several matches. It passes
# when no program crashes, every bot stays in step with the others (the same
# world hash at the same tick of the same game), the server's resident memory
# grows by less than 5 MB once the game is under way, and the server stops
# cleanly on "quit" (exit status 0, text log saved). Prints the figures.
#
#   scripts/soak-server.sh [BUILD_DIR]        (default: build)
#
# Settings, from the environment:
#   TICKS=100000   ticks each bot steps
#   BOTS=16        bots (1..16)
#   TICK_MS=5      the server's game speed in ms (its parameter 5; the bots
#                  step whenever a tick arrives, so a fast server is a fast soak)
#   MATCH=20000    ticks of one match; the server restarts after each
#   CAMPAIGN=arena_coliseum.mmc   a campaign in BUILD_DIR/bin/map
#   HASH_EVERY=10  how often the bots compare hashes
#
# It is not part of the test suite: at the defaults it runs for about ten
# minutes. Run it under nice on a shared machine:  nice scripts/soak-server.sh
set -eu

BUILD=${1:-build}
BIN=$(cd "$BUILD/bin" && pwd)
TICKS=${TICKS:-100000}
BOTS=${BOTS:-16}
TICK_MS=${TICK_MS:-5}
MATCH=${MATCH:-20000}
CAMPAIGN=${CAMPAIGN:-arena_coliseum.mmc}
HASH_EVERY=${HASH_EVERY:-10}

WORK=$(mktemp -d)
SERVER=""
BOT=""
cleanup() {
  [ -n "$BOT" ] && kill "$BOT" 2>/dev/null || true
  [ -n "$SERVER" ] && kill "$SERVER" 2>/dev/null || true
  exec 3>&- 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT INT TERM

# The server's console: a pipe that stays open until we say quit.
mkfifo "$WORK/console"
export QT_QPA_PLATFORM=offscreen
"$BIN/quorvex" "$BIN/map/$CAMPAIGN" "$MATCH" 3 0 "$TICK_MS" --log-format json --ban-list "$WORK/bans.txt" \
  <"$WORK/console" >"$WORK/server.out" 2>"$WORK/events.jsonl" &
SERVER=$!
exec 3>"$WORK/console"

PORT=""
for _ in $(seq 100); do
  PORT=$(sed -n 's/^quorvex: server on port \([0-9]*\)$/\1/p' "$WORK/server.out")
  [ -n "$PORT" ] && break
  sleep 0.2
done
[ -n "$PORT" ] || { echo "the server did not start"; cat "$WORK/events.jsonl"; exit 1; }

clock_ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }

"$BIN/quorvex-bot" --port "$PORT" --bots "$BOTS" --ticks "$TICKS" --hash-every "$HASH_EVERY" \
  --exe "$BIN/quorvex" --game-dir "$BIN" "$BIN/map/$CAMPAIGN" >"$WORK/bots.txt" 2>&1 &
BOT=$!

start=$(date +%s)
start_cpu=$(cpu_ticks "$SERVER")
start_time=$(date +%s.%N)
base_rss=""
base_cpu=""
base_time=""
max_rss=0
last_rss=0
while kill -0 "$BOT" 2>/dev/null; do
  sleep 5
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

end_rss=$(rss_kb "$SERVER")
end_cpu=$(cpu_ticks "$SERVER")
end_time=$(date +%s.%N)
echo quit >&3
server_status=0
wait "$SERVER" || server_status=$?
SERVER=""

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
saved=$(grep -c '"event":"stop"' "$WORK/events.jsonl" || true)
if [ "$bot_status" -eq 0 ] && [ "$server_status" -eq 0 ] && [ "$growth" -lt 5120 ] && [ "$saved" -ge 1 ]; then
  echo "soak passed"
else
  echo "soak FAILED"
  exit 1
fi
