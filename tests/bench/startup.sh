#!/usr/bin/env bash
# Start-up of the vandrel program under a virtual X server: the time from exec
# to the first main window mapped and to its first paint, and the process's
# peak resident memory then and two seconds later. Runs with a fresh home,
# no Secret Service and Google pointed at a closed loopback port, so nothing
# leaves the machine.
#
#   tests/bench/startup.sh [build/bin/vandrel] [runs] [cache.json]
#
# With a cache file (a JSON array of items, as events.json holds), the window
# counts as signed in (a keyring that cannot be read does) and shows that
# cache; its first refresh stops at the keyring, without a request.
#
# With BENCH_CALENDARS naming a folder of calendars (the vdir layout), the
# run's calendars on this computer are a copy of it, access granted and
# every calendar ticked.
#
# The window is watched by one quiet X client (first_paint.c, built here):
# nothing is forked while the program starts, so the figure is the program's.
set -euo pipefail
vandrel=${1:-build/bin/vandrel}
runs=${2:-5}
cache=${3:-}
vandrel=$(readlink -f "$vandrel")
[ -z "$cache" ] || cache=$(readlink -f "$cache")

# A free display number, told by the server itself.
home=$(mktemp -d)
cc -O2 -o "$home/first_paint" "$(dirname "$0")/first_paint.c" -lxcb
# A black root: a window shows black until its program draws into it.
Xvfb -displayfd 3 -screen 0 1280x900x24 -br -nolisten tcp 3>"$home/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$home"' EXIT
for _ in $(seq 100); do [ -s "$home/display" ] && break; sleep 0.05; done
display=:$(cat "$home/display")

one_run() {
  local run_home=$home/run-$1
  mkdir -p "$run_home/run" && chmod 700 "$run_home/run"
  export HOME=$run_home XDG_DATA_HOME=$run_home/data XDG_CONFIG_HOME=$run_home/config \
         XDG_RUNTIME_DIR=$run_home/run VANDREL_GOOGLE_BASE=http://127.0.0.1:9 DISPLAY=$display \
         DBUS_SESSION_BUS_ADDRESS=${BENCH_BUS:-unix:path=$run_home/run/no-bus}
  if [ -n "$cache" ]; then
    mkdir -p "$XDG_DATA_HOME/app.vandrel.shared.test"
    cp "$cache" "$XDG_DATA_HOME/app.vandrel.shared.test/events.json"
    printf '{"hasLaunchedBefore":true}' > "$XDG_DATA_HOME/app.vandrel.shared.test/settings.json"
  fi
  if [ -n "${BENCH_CALENDARS:-}" ]; then
    mkdir -p "$XDG_DATA_HOME/app.vandrel.shared.test"
    cp -r "$BENCH_CALENDARS" "$XDG_DATA_HOME/calendars"
    local ids
    ids=$(cd "$XDG_DATA_HOME/calendars" && find . -name '*.ics' -printf '%h\n' | sort -u | sed 's|^\./||; s|.*|"&"|' | paste -sd,)
    printf '{"hasLaunchedBefore":true,"localCalendarAccess":"granted","appleCalendarIDs":[%s]}' "$ids" \
      > "$XDG_DATA_HOME/app.vandrel.shared.test/settings.json"
  fi
  local start pid times
  coproc WATCH { DISPLAY=$display "$home/first_paint" Vandrel 20; }
  read -r _ <&"${WATCH[0]}"
  start=${EPOCHREALTIME/./} # microseconds, without a fork
  "$vandrel" >/dev/null 2>&1 &
  pid=$!
  read -r times <&"${WATCH[0]}" || { echo "no painted Vandrel window within 20 s" >&2; exit 1; }
  wait "$WATCH_PID" 2>/dev/null || true
  kill -0 "$pid" 2>/dev/null || { echo "vandrel ended before showing a window" >&2; exit 1; }
  local rss_shown rss_later
  rss_shown=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
  sleep 2
  rss_later=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
  kill "$pid"; wait "$pid" 2>/dev/null || true
  read -r mapped painted <<<"$times"
  echo "$(((painted - start) / 1000)) $rss_shown $rss_later $(((mapped - start) / 1000))"
}

results=()
for i in $(seq "$runs"); do
  results+=("$(one_run "$i")")
  echo "run $i: ${results[-1]}" | awk '{printf "run %s %s ms to the first painted window (mapped at %s ms), peak RSS %.1f MB (%.1f MB after 2 s)\n", $2, $3, $6, $4/1024, $5/1024}'
done
printf '%s\n' "${results[@]}" | sort -n | awk '{t[NR]=$1; r[NR]=$3} END {m=int((NR+1)/2); printf "median of %d runs: %d ms to the first painted main window; peak RSS %.1f MB\n", NR, t[m], r[m]/1024}'
