#!/usr/bin/env bash
# Builds Norvalo and shows it at work.
#
#   scripts/run.sh            with a display: starts the desktop program on a demonstration game
#                             folder, while a network game is appended to its log about every half
#                             minute; without a display: says so and prints what the command-line
#                             program reads from the demonstration log
#   scripts/run.sh LOG        prints what the command-line program reads from a log of your own
#
# The demonstration folder is a Wine prefix like the game's, build/demo-prefix/, holding a generated
# "playlog.txt" and "chatlog.txt" in drive_c/ProgramData/Tervakko/Selmikko2/static/. The program
# finds it through WINEPREFIX, as it finds a real installation. NORVALO_DEMO_INTERVAL sets the
# seconds from one appended game to the next (default 30).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

scripts/setup-debian.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target norvalo norvalo-cli norvalo-loggen

loggen=build/tools/loggen/norvalo-loggen
prefix=$root/build/demo-prefix
static=$prefix/drive_c/ProgramData/Tervakko/Selmikko2/static
seed=7

summary() {
  build/bin/norvalo-cli parse "$1"
  echo
  build/bin/norvalo-cli settings show
}

# The live session of a demonstration still running (started by an earlier run whose program is
# still open) keeps writing into the folder; it is then left as it is.
live_session_file=$prefix/live-session.pid
live_session_running() {
  local pid
  pid=$(cat "$live_session_file" 2>/dev/null) || return 1
  [ -n "$pid" ] && tr '\0' ' ' < "/proc/$pid/cmdline" 2>/dev/null | grep -q -e '--live' -e 'run\.sh'
}

# A fresh demonstration log of some ten game sessions of the last weeks, and the players' chat.
make_demo_folder() {
  if live_session_running; then
    return
  fi
  local start
  start=$(date -d '40 days ago' +%F)
  mkdir -p "$static"
  "$loggen" --seed "$seed" --sessions 10 --start "$start" "$static/playlog.txt"
  "$loggen" --seed "$seed" --sessions 10 --start "$start" --chat 60 "$static/chatlog.txt"
}

display_available() {
  if [ -n "${WAYLAND_DISPLAY:-}" ]; then
    return 0
  fi
  [ -n "${DISPLAY:-}" ] || return 1
  if command -v xdpyinfo >/dev/null && ! xdpyinfo >/dev/null 2>&1; then
    echo "The display $DISPLAY cannot be opened."
    return 1
  fi
}

# The program's own settings name the game log when the user has chosen one; the demonstration
# folder is only found when they name none.
note_configured_log() {
  local configured
  configured=$(build/bin/norvalo-cli settings show 2>/dev/null | sed -n 's/^sk2logfile[^:]*: *//p' | head -n 1)
  if [ -n "$configured" ] && [ "$configured" != "$static/playlog.txt" ]; then
    echo "Note: the program's settings name the game log $configured; it shows that log, not the demonstration."
  fi
}

if [ $# -gt 0 ]; then
  summary "$1"
  exit
fi

make_demo_folder
if ! display_available; then
  echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is usable): the desktop program needs one."
  echo "What the command-line program reads from the demonstration log $static/playlog.txt:"
  echo
  summary "$static/playlog.txt"
  exit
fi

note_configured_log
interval=${NORVALO_DEMO_INTERVAL:-30}
echo "Starting Norvalo on the demonstration game folder $prefix;"
echo "a network game is appended to its playlog.txt about every $interval seconds while the program runs."

# The game's session opens a few seconds after the program, so the program first shows the log as
# it was. The writer stops when the program has ended (or this script, should it be killed) and
# closes its session with GAME EXIT.
( sleep 5; exec "$loggen" --live --seed "$seed" --interval "$interval" --while-pid $$ \
    --chat-log "$static/chatlog.txt" "$static/playlog.txt" ) &
writer=$!
live_session_running || echo "$writer" > "$live_session_file"
stop_writer() {
  kill -TERM "$writer" 2>/dev/null || true
  wait "$writer" 2>/dev/null || true
  if [ "$(cat "$live_session_file" 2>/dev/null)" = "$writer" ]; then
    rm -f "$live_session_file"
  fi
}
trap stop_writer EXIT

started=$SECONDS
status=0
WINEPREFIX=$prefix build/bin/norvalo || status=$?
if [ "$status" -eq 0 ] && [ $((SECONDS - started)) -lt 3 ]; then
  # One instance per user: a second start brings the running window to the front and ends.
  echo "Norvalo ended at once: if it was already running, its window was brought to the front instead."
fi
exit "$status"
