#!/usr/bin/env bash
# The detail sheet over outside text, with the real window under a virtual X
# server: the window's peak memory before and two seconds after a sheet opens
# over notes whose picture is /dev/zero or a FIFO, and the time from a click
# on the sheet's Delete to its question shown, for a title of a million
# characters. Runs with a fresh home and a cache of its own (signed in as
# tests/bench/startup.sh is), Google on a closed loopback port.
#
#   tests/bench/detail_sheet_outside.sh [build/bin/vandrel] [out-folder]
#
# Needs Xvfb and xdotool; ImageMagick's import keeps a picture of each step.
set -euo pipefail
vandrel=$(readlink -f "${1:-build/bin/vandrel}")
out=$(readlink -m "${2:-$(dirname "$vandrel")/../detail-sheet-outside}")
mkdir -p "$out"
home=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; kill "${xvfb:-}" 2>/dev/null || true; rm -rf "$home"' EXIT
Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3>"$home/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$home/display" ] && break; sleep 0.05; done
mkdir -p "$home/run" && chmod 700 "$home/run"
mkfifo "$home/fifo"
export HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/run \
       VANDREL_GOOGLE_BASE=http://127.0.0.1:9 DISPLAY=:$(cat "$home/display") \
       DBUS_SESSION_BUS_ADDRESS=unix:path=$home/run/no-bus
shared=$XDG_DATA_HOME/app.vandrel.shared.test
mkdir -p "$shared"
printf '{"hasLaunchedBefore":true}' >"$shared/settings.json"
# Three items tomorrow, in this order in the list.
python3 - "$shared/events.json" "$home/fifo" <<'PY'
import datetime as dt, json, sys
day = dt.datetime.now(dt.timezone.utc).replace(hour=8, minute=0, second=0, microsecond=0) + dt.timedelta(days=1)
def item(n, id, title, notes=None):
    start = day + dt.timedelta(hours=2 * n)
    entry = {"id": id, "title": title, "isAllDay": False, "start": start.strftime("%Y-%m-%dT%H:%M:%SZ"),
             "end": (start + dt.timedelta(hours=1)).strftime("%Y-%m-%dT%H:%M:%SZ")}
    if notes:
        entry["notes"] = notes
    return entry
json.dump([item(0, "zero", "Lab with a picture", 'Lab notes<br><img src="/dev/zero">'),
           item(1, "fifo", "Lab with a FIFO picture", 'FIFO notes<br><img src="%s">' % sys.argv[2]),
           item(2, "long", "W" * 1_000_000)], open(sys.argv[1], "w"))
PY

"$vandrel" >"$out/log" 2>&1 &
pid=$!
window=""
for _ in $(seq 200); do
  window=$(xdotool search --onlyvisible --pid "$pid" --name '^Vandrel$' 2>/dev/null | head -1) && [ -n "$window" ] && break
  sleep 0.05
done
[ -n "$window" ] || { echo "no Vandrel window within 10 s" >&2; exit 1; }
sleep 2
peak() { awk '/VmHWM/ {printf "%.1f MB", $2 / 1024}' "/proc/$pid/status"; }
milliseconds() { echo $((${EPOCHREALTIME/./} / 1000)); }
# Waits for a window whose name matches; prints it and the time it took.
shown_after() {
  local since=$1 name=$2 found=""
  for _ in $(seq 3000); do
    found=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -1) && [ -n "$found" ] && break
    sleep 0.01
  done
  [ -n "$found" ] || { echo "no window named $name" >&2; exit 1; }
  echo "$found $(($(milliseconds) - since))"
}
# The list's rows tomorrow, from the window's top left.
row_y() { echo $((238 + 18 * $1)); }
open_sheet() {
  local row=$1 name=$2 start
  start=$(milliseconds)
  xdotool mousemove --window "$window" 102 "$(row_y "$row")" click 1
  shown_after "$start" "$name"
}

for row in 0 1; do
  name=$([ "$row" = 0 ] && echo 'Lab with a picture' || echo 'Lab with a FIFO picture')
  before=$(peak)
  read -r sheet took < <(open_sheet "$row" "^$name")
  sleep 2
  echo "$name: sheet shown after $took ms; peak memory $before before, $(peak) 2 s after"
  import -window root "$out/sheet-$row.png" 2>/dev/null || true
  xdotool key Escape
  sleep 0.5
done

read -r sheet _ < <(open_sheet 2 '^WWWW')
eval "$(xdotool getwindowgeometry --shell "$sheet")"
for try in 1 2 3; do
  start=$(milliseconds)
  # The sheet's Delete, at its bottom right.
  xdotool mousemove $((X + WIDTH - 60)) $((Y + HEIGHT - 33)) click 1
  read -r box took < <(shown_after "$start" '^Delete “')
  echo "a title of a million characters: Delete's question shown after $took ms (try $try)"
  [ "$try" = 1 ] && { import -window root "$out/delete-question.png" 2>/dev/null || true; }
  xdotool key Escape
  sleep 0.5
done
echo "pictures: $out"
