#!/usr/bin/env bash
# The widget's three windows with Google stalled: a signed-in student whose
# cache (one class, three hours ahead) is stale, and a stand-in that never
# answers the token request. Prints when each window last changed in the
# first SECONDS (15 by default): the moment it shows what it keeps showing;
# and when the timelines came. The windows' pictures at each change are kept
# for a look.
#
#   tests/bench/widget_stalled.sh [build] [out-folder] [SECONDS]
#
# Needs Xvfb, dbus-run-session, gnome-keyring-daemon and secret-tool.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(readlink -f "${1:-$root/build}")
out=$(readlink -f "${2:-$build/widget-stalled}")
seconds=${3:-15}
rm -rf "$out"
home=$(mktemp -d)
trap 'kill "${FAKE_PID:-}" 2>/dev/null || true; rm -rf "$home"' EXIT
# shellcheck source=tests/bench/widget_frames.sh
. "$root/tests/bench/widget_frames.sh"

# The stale cache: one class, saved 2,000 seconds ago.
data=$home/data/app.vandrel.shared.test
mkdir -p "$data" "$home/run" && chmod 700 "$home/run"
python3 - "$data/events.json" <<'PY'
import json, sys, datetime as dt
start = dt.datetime.now(dt.timezone.utc).replace(microsecond=0) + dt.timedelta(hours=3)
end = start + dt.timedelta(minutes=90)
json.dump([{"id": "c1", "title": "Thermodynamics II", "location": "Room 4", "isAllDay": False,
            "start": start.strftime("%Y-%m-%dT%H:%M:%SZ"), "end": end.strftime("%Y-%m-%dT%H:%M:%SZ")}],
          open(sys.argv[1], "w"))
PY
touch -d '-2000 seconds' "$data/events.json"

coproc FAKE { exec "$build/bin/fakegoogle" --scenario "$root/tests/fakegoogle/scenarios/demo.json" \
  --client-id "$(sed -n 's/.*googleClientId\[\] = "\(.*\)";/\1/p' "$build/Vandrel/data/model/generated/Vandrel/data/model/BuildConfig.h")"; }
read -r first <&"${FAKE[0]}"
base=${first#listening }
token=$(curl -s -X POST "$base/_fake/mint" -d '{}' | python3 -c 'import json, sys; print(json.load(sys.stdin)["refresh_token"])')
curl -s -X POST "$base/_fake/stall" -d '{"method": "POST", "path": "/token", "times": "always"}' >/dev/null

watch_widget_windows "$build" "$out" "$seconds" "$home" "$token" "$base"
for window in small medium large; do
  awk -v w="$window" '$2 == w {t = $1} END {printf "%s: last change %s s after the start\n", w, t}' "$out/changes"
done
grep -E 'timeline|CalendarSync' "$out/log" || true
echo "pictures: $out/frames"
