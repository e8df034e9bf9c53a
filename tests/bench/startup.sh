#!/usr/bin/env bash
# Start-up of the vandrel program under a virtual X server: the time from exec
# to the first main window shown (mapped and viewable), and the process's
# peak resident memory then and two seconds later. Runs with a fresh home,
# no Secret Service and Google pointed at a closed loopback port, so nothing
# leaves the machine.
#
#   tests/bench/startup.sh [build/bin/vandrel] [runs] [cache.json]
#
# With a cache file (a JSON array of items, as events.json holds), the run
# starts signed in (a token in a keyring of its own) and shows that cache.
set -euo pipefail
vandrel=${1:-build/bin/vandrel}
runs=${2:-5}
cache=${3:-}
vandrel=$(readlink -f "$vandrel")
[ -z "$cache" ] || cache=$(readlink -f "$cache")

display=:$((90 + RANDOM % 9))
Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
home=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$home"' EXIT
for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done 2>/dev/null || sleep 1

now_ms() { date +%s%3N; }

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
  local start shown pid
  start=$(now_ms)
  "$vandrel" >/dev/null 2>&1 &
  pid=$!
  until xwininfo -display "$display" -name Vandrel 2>/dev/null | grep -q IsViewable; do
    kill -0 "$pid" 2>/dev/null || { echo "vandrel ended before showing a window" >&2; exit 1; }
    sleep 0.002
  done
  shown=$(now_ms)
  local rss_shown rss_later
  rss_shown=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
  sleep 2
  rss_later=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
  kill "$pid"; wait "$pid" 2>/dev/null || true
  echo "$((shown - start)) $rss_shown $rss_later"
}

results=()
for i in $(seq "$runs"); do
  results+=("$(one_run "$i")")
  echo "run $i: ${results[-1]}" | awk '{printf "run %s %s ms to the first shown window, peak RSS %.1f MB (%.1f MB after 2 s)\n", $2, $3, $4/1024, $5/1024}'
done
printf '%s\n' "${results[@]}" | sort -n | awk '{t[NR]=$1; r[NR]=$3} END {m=int((NR+1)/2); printf "median of %d runs: %d ms to the first shown main window; peak RSS %.1f MB\n", NR, t[m], r[m]/1024}'
