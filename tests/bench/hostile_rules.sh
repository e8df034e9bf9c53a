#!/usr/bin/env bash
# The processor time that calendars on this computer with costly repeating
# rules take: each calendar read alone by `vdata local-events`, then all of
# them ticked in the window (`vandrel`) and in the widget (`tessaly`) under a
# virtual X server, each process's time after SETTLE seconds (10 by default)
# and what it took in the SETTLE seconds after that (nothing keeps spinning),
# beside the same with nothing ticked.
# Runs with a fresh home, no Secret Service (a keyring that cannot be read
# counts as signed in) and Google pointed at a closed loopback port.
#
#   tests/bench/hostile_rules.sh [build] [SETTLE]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(readlink -f "${1:-$root/build}")
settle=${2:-10}
home=$(mktemp -d)
trap 'kill "${xvfb:-}" 2>/dev/null || true; rm -rf "$home"' EXIT
mkdir -p "$home/run" && chmod 700 "$home/run"
export HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/run \
       VANDREL_GOOGLE_BASE=http://127.0.0.1:9 DBUS_SESSION_BUS_ADDRESS=unix:path=$home/run/no-bus TZ=Europe/Berlin
shared=$XDG_DATA_HOME/app.vandrel.shared.test
mkdir -p "$shared"

python3 - "$XDG_DATA_HOME/calendars" "$shared" <<'EOF'
import datetime, json, os, sys
root, shared = sys.argv[1], sys.argv[2]
today = datetime.date.today()
start = today.strftime("%Y%m%dT090000")

def wrap(body):
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Vandrel bench//EN\r\n" + body + "END:VCALENDAR\r\n"

def vevent(uid, lines):
    return "BEGIN:VEVENT\r\nUID:%s\r\nSUMMARY:%s\r\n%sEND:VEVENT\r\n" % (uid, uid, lines)

def zone(tzid, rule):
    return ("BEGIN:VTIMEZONE\r\nTZID:%s\r\nBEGIN:STANDARD\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0100\r\n"
            "DTSTART:19700101T000000\r\nRRULE:%s\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n" % (tzid, rule))

def rule(uid, text):
    return vevent(uid, "DTSTART:%sZ\r\nDURATION:PT1H\r\nRRULE:%s\r\n" % (start, text))

daily_zone = "FREQ=SECONDLY;BYHOUR=2;BYMINUTE=0;BYSECOND=0"
every = ";".join(["BYMONTH=" + ",".join(map(str, range(1, 13))), "BYMONTHDAY=" + ",".join(map(str, range(1, 32))),
                  "BYHOUR=" + ",".join(map(str, range(24))), "BYMINUTE=" + ",".join(map(str, range(60))),
                  "BYSECOND=" + ",".join(map(str, range(60)))])
calendars = {
    "march-classes": {"a": vevent("march", "DTSTART:%d0301T090000Z\r\nDURATION:PT1H\r\n"
                                  "RRULE:FREQ=DAILY;BYMONTH=3;BYHOUR=9,14\r\n" % (today.year - 1))},
    "leap-second": {"a": rule("leap", "FREQ=SECONDLY;BYSECOND=60")},
    "minutely-leap-seconds": {"f%d" % i: rule("leap%d" % i, "FREQ=MINUTELY;BYSECOND=60") for i in range(8)},
    "never-fifth-monday": {"a": rule("fifth", "FREQ=MONTHLY;BYDAY=5MO;BYMONTHDAY=1")},
    "secondly-zone": {"a": zone("Daily", daily_zone)
                      + vevent("zoned", "DTSTART;TZID=Daily:%s\r\nDURATION:PT1H\r\n" % start)},
    "sixteen-zones": {"a": "".join(zone("Daily%d" % i, daily_zone) for i in range(16))
                      + "".join(vevent("z%d" % i, "DTSTART;TZID=Daily%d:%s\r\nDURATION:PT1H\r\n" % (i, start))
                                for i in range(16))},
    "zone-every-second": {"a": zone("Busy", "FREQ=SECONDLY")
                          + vevent("busy", "DTSTART;TZID=Busy:%s\r\nDURATION:PT1H\r\n" % start)},
    "yearly-every-second": {"a": vevent("slow", "DTSTART:20200101T000000Z\r\nRRULE:FREQ=YEARLY;%s\r\n" % every)},
}
for name, files in calendars.items():
    os.makedirs(os.path.join(root, name))
    for file, body in files.items():
        with open(os.path.join(root, name, file + ".ics"), "w", newline="") as f:
            f.write(wrap(body))
now = datetime.datetime.now(datetime.timezone.utc).replace(microsecond=0)
json.dump([{"id": "c1", "title": "Thermodynamics II", "isAllDay": False,
            "start": (now + datetime.timedelta(hours=3)).strftime("%Y-%m-%dT%H:%M:%SZ"),
            "end": (now + datetime.timedelta(hours=4)).strftime("%Y-%m-%dT%H:%M:%SZ")}],
          open(os.path.join(shared, "events.json"), "w"))
json.dump({"hasLaunchedBefore": True, "localCalendarAccess": "granted", "appleCalendarIDs": sorted(calendars)},
          open(os.path.join(shared, "settings.json"), "w"))
EOF

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "vdata local-events, one calendar at a time (processor time, items, log):"
for folder in "$XDG_DATA_HOME"/calendars/*/; do
  name=$(basename "$folder")
  items=$( { /usr/bin/time -f "%U %S" "$build/bin/vdata" local-events --grant --tick "$name" >"$home/out" 2>"$home/err"; } 2>&1 || true)
  cpu=$(tail -1 "$home/err" | awk '{printf "%.2f", $1 + $2}')
  count=$(grep -c '^apple:' "$home/out" || true)
  logged=$(grep -o 'repeating rules.*' "$home/err" | head -1 || true)
  printf '  %-22s %5s s  %4d items  %s\n' "$name" "$cpu" "$count" "$logged"
done

# Processor time of a process so far, in seconds.
cpu_of() { awk '{printf "%.2f", ($14 + $15) / 100}' "/proc/$1/stat"; }

Xvfb -displayfd 3 -screen 0 1280x1024x24 -br -nolisten tcp 3>"$home/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$home/display" ] && break; sleep 0.05; done
export DISPLAY=":$(cat "$home/display")"
ticked=$(cat "$shared/settings.json")
# The same start with nothing ticked tells what the calendars add.
for calendars in ticked none; do
  if [ "$calendars" = none ]; then
    python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); d["appleCalendarIDs"]=[]; json.dump(d, open(sys.argv[1],"w"))' \
      "$shared/settings.json"
  else
    printf '%s' "$ticked" >"$shared/settings.json"
  fi
  for program in vandrel tessaly; do
    "$build/bin/$program" >/dev/null 2>&1 &
    pid=$!
    sleep "$settle"
    first=$(cpu_of "$pid")
    sleep "$settle"
    second=$(cpu_of "$pid")
    printf '%s, calendars %s: %s s of processor time in its first %s s, %s s in the %s s after\n' "$program" \
      "$calendars" "$first" "$settle" "$(awk -v a="$first" -v b="$second" 'BEGIN {printf "%.2f", b - a}')" "$settle"
    kill "$pid"; wait "$pid" 2>/dev/null || true
  done
done
