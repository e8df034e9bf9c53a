#!/bin/sh
# `vandrel --background` on an X server and a session bus of its own with no
# tray: its window opens. A StatusNotifier watcher started DELAY seconds later
# must get the item within LIMIT seconds, and the window stays open.
# usage: late_tray.sh VANDREL FAKE_WATCHER [DELAY [LIMIT]]
set -eu
if [ "${1:-}" != --on-bus ]; then
  home=$(mktemp -d)
  xvfb=""
  trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$home"' EXIT
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$home/display" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$home/display" ] && break; sleep 0.05; done
  DISPLAY=:$(cat "$home/display") HOME="$home" dbus-run-session -- sh "$0" --on-bus "$@"
  exit
fi
shift
vandrel=$1 watcher=$2 delay=${3:-2} limit=${4:-30}
mkdir -p "$HOME/run" && chmod 700 "$HOME/run"
export XDG_DATA_HOME="$HOME/data" XDG_CONFIG_HOME="$HOME/config" XDG_RUNTIME_DIR="$HOME/run"
export VANDREL_GOOGLE_BASE=http://127.0.0.1:9 QT_QPA_PLATFORM=xcb
unset XDG_CURRENT_DESKTOP
app="" fake=""
trap 'kill $app $fake 2>/dev/null || true' EXIT

windows() { xwininfo -root -tree | grep -c '"Vandrel"' || true; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }

"$vandrel" --background >"$HOME/vandrel.log" 2>&1 &
app=$!
i=0
until [ "$(windows)" -gt 0 ]; do
  i=$((i + 1)); [ "$i" -le 200 ] || { echo "no window opened without a tray" >&2; cat "$HOME/vandrel.log" >&2; exit 1; }
  sleep 0.05
done
sleep "$delay"

"$watcher" >"$HOME/watcher.out" 2>&1 </dev/null &
fake=$!
started=$(now_ms)
until grep -q '^item ' "$HOME/watcher.out"; do
  if [ $(($(now_ms) - started)) -gt $((limit * 1000)) ]; then
    echo "no item registered within ${limit}s" >&2; cat "$HOME/vandrel.log" >&2; exit 1
  fi
  kill -0 "$app" 2>/dev/null || { echo "vandrel ended" >&2; cat "$HOME/vandrel.log" >&2; exit 1; }
  sleep 0.1
done
echo "item registered $(($(now_ms) - started)) ms after the watcher started: $(grep '^item ' "$HOME/watcher.out")"
[ "$(windows)" -gt 0 ] || { echo "the window went when the tray came" >&2; exit 1; }
kill -0 "$app" || { echo "vandrel ended" >&2; exit 1; }
