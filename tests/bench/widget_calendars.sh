#!/usr/bin/env bash
# The widget's three windows for a signed-in student with a fresh cache and
# COUNT (500 by default) ticked calendars on this computer, one daily event
# each. Prints each window's first changes in the first SECONDS (10 by
# default), when the timelines came and the peak memory; the windows'
# pictures at each change are kept for a look.
#
#   tests/bench/widget_calendars.sh [build] [out-folder] [COUNT] [SECONDS]
#
# Needs Xvfb, dbus-run-session, gnome-keyring-daemon and secret-tool.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(readlink -f "${1:-$root/build}")
out=$(readlink -f "${2:-$build/widget-calendars}")
count=${3:-500}
seconds=${4:-10}
rm -rf "$out"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
# shellcheck source=tests/bench/widget_frames.sh
. "$root/tests/bench/widget_frames.sh"

# A fresh cache of one class, and the calendars, ticked and allowed.
data=$home/data/app.vandrel.shared.test
mkdir -p "$data" "$home/run" && chmod 700 "$home/run"
python3 - "$data" "$home/data/calendars" "$count" <<'PY'
import datetime as dt, json, os, sys
shared, calendars, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
start = dt.datetime.now(dt.timezone.utc).replace(microsecond=0) + dt.timedelta(hours=3)
json.dump([{"id": "c1", "title": "Thermodynamics II", "location": "Room 4", "isAllDay": False,
            "start": start.strftime("%Y-%m-%dT%H:%M:%SZ"),
            "end": (start + dt.timedelta(minutes=90)).strftime("%Y-%m-%dT%H:%M:%SZ")}],
          open(os.path.join(shared, "events.json"), "w"))
first = (dt.date.today().replace(day=1) - dt.timedelta(days=1)).replace(day=1).strftime("%Y%m%d")
ids = []
for i in range(count):
    folder = os.path.join(calendars, f"course-{i}")
    os.makedirs(folder)
    with open(os.path.join(folder, "daily.ics"), "w", newline="") as f:
        f.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\nBEGIN:VEVENT\r\n"
                f"UID:daily-{i}@bench\r\nDTSTAMP:20250101T000000Z\r\nSUMMARY:Course {i}\r\n"
                f"DTSTART:{first}T{8 + i % 10:02d}0000\r\nDURATION:PT50M\r\nRRULE:FREQ=DAILY;COUNT=200\r\n"
                "END:VEVENT\r\nEND:VCALENDAR\r\n")
    ids.append(f"course-{i}")
json.dump({"hasLaunchedBefore": True, "localCalendarAccess": "granted", "appleCalendarIDs": ids},
          open(os.path.join(shared, "settings.json"), "w"))
PY

watch_widget_windows "$build" "$out" "$seconds" "$home" rt http://127.0.0.1:9
for window in small medium large; do
  # The watcher's first line is the empty screen it starts from; a countdown
  # changes its window every second after that.
  awk -v w="$window" '$2 == w {n++; if (n > 1 && n < 6) s = s " " $1} END {printf "%s: changed at%s s after the start\n", w, s}' "$out/changes"
done
grep -E 'timeline' "$out/log" || true
awk '{printf "peak resident memory: %d MB\n", $2 / 1024}' "$out/peak"
echo "pictures: $out/frames"
