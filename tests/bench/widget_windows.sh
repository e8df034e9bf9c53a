#!/bin/sh
# The widget's windows under a virtual X server: three families over a fresh
# cache of 2,000 items. Prints, for ten starts, the time from the program's
# start (its main) to the first timeline
# and the peak resident memory, then their medians.
# usage: tests/bench/widget_windows.sh build/bin/tessaly   (needs Xvfb)
set -eu
TESSALY=$(realpath "$1")
WORK=$(mktemp -d)
trap 'kill $XVFB 2>/dev/null; rm -rf "$WORK"' EXIT
Xvfb :98 -screen 0 1280x900x24 >/dev/null 2>&1 & XVFB=$!
sleep 1
mkdir -p "$WORK/data/app.vandrel.shared" "$WORK/run" && chmod 700 "$WORK/run"
python3 - "$WORK/data/app.vandrel.shared/events.json" <<'PY'
import json, sys, datetime as dt
today = dt.datetime.now().astimezone().replace(hour=0, minute=0, second=0, microsecond=0)
items = []
for i in range(2000):
    start = today + dt.timedelta(days=i % 120 - 10, hours=8 + (i % 5) * 2)
    items.append({"id": f"i{i}", "title": f"CS{100 + i % 7} Lecture {i}", "location": "Room 4",
                  "start": start.astimezone(dt.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ"),
                  "end": (start + dt.timedelta(minutes=90)).astimezone(dt.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ"),
                  "isAllDay": False})
json.dump(items, open(sys.argv[1], "w"))
PY
for run in 1 2 3 4 5 6 7 8 9 10; do
  rm -rf "$WORK/config"
  env DISPLAY=:98 XDG_DATA_HOME="$WORK/data" XDG_CONFIG_HOME="$WORK/config" XDG_RUNTIME_DIR="$WORK/run" \
    QT_LOGGING_RULES=tessaly.timeline.debug=true QT_MESSAGE_PATTERN='%{time hh:mm:ss.zzz} %{message}' \
    "$TESSALY" --family small --family medium --family large 2>"$WORK/log" & PID=$!
  for _ in $(seq 50); do [ "$(grep -c timeline "$WORK/log" || true)" -ge 3 ] && break; sleep 0.1; done
  MS=$(grep -m1 'first timeline' "$WORK/log" | awk '{print $4}')
  PEAK=$(grep VmHWM /proc/$PID/status | awk '{print $2}')
  kill $PID; wait $PID 2>/dev/null || true
  echo "run $run: first timeline $MS ms, peak RSS $((PEAK / 1024)) MB"
done | tee "$WORK/runs"
echo "median first timeline: $(awk '{print $5}' "$WORK/runs" | sort -n | sed -n 5,6p | awk '{s+=$1} END {print s/2}') ms"
echo "median peak RSS: $(awk '{print $9}' "$WORK/runs" | sort -n | sed -n 5,6p | awk '{s+=$1} END {print s/2}') MB"
