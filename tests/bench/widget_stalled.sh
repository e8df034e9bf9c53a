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
rm -rf "$out" && mkdir -p "$out/frames"
home=$(mktemp -d)
trap 'kill "${xvfb:-}" "${FAKE_PID:-}" 2>/dev/null || true; rm -rf "$home"' EXIT
cc -O2 -o "$home/region_watch" "$root/tests/bench/region_watch.c" -lX11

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

Xvfb -displayfd 3 -screen 0 1280x1024x24 -br -nolisten tcp 3>"$home/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$home/display" ] && break; sleep 0.05; done

# The windows' first places on a 1280-pixel-wide screen: a column at the top right.
cat >"$home/inside.sh" <<INSIDE
#!/usr/bin/env bash
printf '%s' '$token' | secret-tool store --label=bench service app.vandrel.Vandrel.test account refresh_token
start=\${EPOCHREALTIME/./}
QT_LOGGING_RULES=tessaly.timeline.debug=true QT_MESSAGE_PATTERN='%{time hh:mm:ss.zzz} %{message}' \
  "$build/bin/tessaly" --family small --family medium --family large 2>"$out/log" &
pid=\$!
"$home/region_watch" "\$start" $seconds "$out/frames" small:1085,24,170,170 medium:891,210,364,170 \
  large:891,396,364,382 >"$out/changes"
kill "\$pid"; wait "\$pid" 2>/dev/null || true
INSIDE
chmod +x "$home/inside.sh"
env HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run" \
  DISPLAY=":$(cat "$home/display")" VANDREL_GOOGLE_BASE="$base" \
  dbus-run-session -- "$root/scripts/with-own-keyring.sh" "$home/keyring" "$home/inside.sh" 2>/dev/null

for f in "$out"/frames/*.ppm; do convert "$f" "${f%.ppm}.png" && rm "$f"; done
for window in small medium large; do
  awk -v w="$window" '$2 == w {t = $1} END {printf "%s: last change %s s after the start\n", w, t}' "$out/changes"
done
grep -E 'timeline|CalendarSync' "$out/log" || true
echo "pictures: $out/frames"
