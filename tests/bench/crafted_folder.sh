#!/bin/sh
# Five calendars on this computer, one of them filled with crafted files
# (minutely rules, rules counted in the millions, huge EXDATE and
# RECURRENCE-ID lists, a long TZID, tens of thousands of zone blocks, a long
# line, a file over the size limit, a link within the calendar): times
# `vdata local-events` over all five as a whole process and gives its peak
# memory, and checks that the other four calendars' items are all listed.
#
#   tests/bench/crafted_folder.sh build/bin/vdata [runs]
set -eu

vdata=$(realpath "$1")
runs=${2:-3}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root="$work/data/calendars"

python3 - "$root" <<'EOF'
import datetime, os, sys
root = sys.argv[1]
first = datetime.date.today().replace(day=1) - datetime.timedelta(days=1)
start = first.replace(day=1)  # the window opens at the start of last month

def stamp(hour):
    t = datetime.datetime(start.year, start.month, start.day) + datetime.timedelta(hours=hour)
    return t.strftime("%Y%m%dT%H%M%SZ")

def wrap(body):
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Vandrel bench//EN\r\n" + body + "END:VCALENDAR\r\n"

def vevent(uid, lines):
    return "BEGIN:VEVENT\r\nUID:%s\r\nSUMMARY:%s\r\n%sEND:VEVENT\r\n" % (uid, uid, lines)

def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", newline="") as f:
        f.write(text)

minutely = "DTSTART:%s\r\nRRULE:FREQ=MINUTELY\r\n" % stamp(0)
crafted = {
    "forty-minutely": wrap("".join(vevent("m%d" % i, minutely) for i in range(40))),
    "ten-minutely": wrap("".join(vevent("t%d" % i, minutely) for i in range(10))),
    "one-minutely": wrap(vevent("one", minutely)),
    "many-rules": wrap(vevent("many", "DTSTART:%s\r\n" % stamp(0)
                              + "RRULE:FREQ=SECONDLY;COUNT=100000000\r\n" * 300)),
    "never": wrap("".join(vevent("never%d" % i, "DTSTART:%s\r\nRRULE:FREQ=MONTHLY;BYMONTH=4;BYMONTHDAY=31\r\n"
                                 % stamp(9)) for i in range(50))),
    "exdates": wrap(vevent("x", "DTSTART:%s\r\nDURATION:PT30M\r\nRRULE:FREQ=MINUTELY;COUNT=20000\r\n" % stamp(0)
                           + "".join("EXDATE:%s\r\n" % stamp(i) for i in range(10000)))),
    "moved": wrap(vevent("r", "DTSTART:%s\r\nDURATION:PT30M\r\nRRULE:FREQ=HOURLY;COUNT=10000\r\n" % stamp(0))
                  + "".join("BEGIN:VEVENT\r\nUID:r\r\nSUMMARY:moved\r\nRECURRENCE-ID:%s\r\nDTSTART:%s\r\n"
                            "DURATION:PT15M\r\nEND:VEVENT\r\n" % (stamp(i), stamp(i).replace("0000Z", "3000Z"))
                            for i in range(10000))),
    "long-tzid": wrap(vevent("long", "DTSTART;TZID=%s:%s\r\n" % ("/ab/" * 10000, stamp(9)[:-1]))
                      + vevent("fine", "DTSTART:%s\r\n" % stamp(10))),
    "zones": wrap("".join("BEGIN:VTIMEZONE\r\nTZID:Z%d\r\nEND:VTIMEZONE\r\n" % i for i in range(50000))
                  + vevent("zoned", "DTSTART:%s\r\n" % stamp(11))),
    "long-line": wrap(vevent("big", "DTSTART:%s\r\nDESCRIPTION:%s\r\n" % (stamp(12), "x" * 100 * 1024))),
    "one-line": "BEGIN:VCALENDAR" + "x" * 16 * 1024 * 1024 + "\r\n",
}
for name, text in crafted.items():
    write("%s/crafted/%s.ics" % (root, name), text)
os.symlink("%s/crafted/forty-minutely.ics" % root, "%s/crafted/link.ics" % root)

# Four ordinary calendars of 200 single events each, spread over the window.
for c in range(4):
    for i in range(200):
        day = datetime.date.today() + datetime.timedelta(days=i % 100 - 20)
        write("%s/plain%d/e%d.ics" % (root, c, i),
              wrap(vevent("p%d-%d" % (c, i), "DTSTART:%sT%02d0000Z\r\nDURATION:PT1H\r\n"
                          % (day.strftime("%Y%m%d"), 8 + i % 10))))
EOF

export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" TZ=Europe/Berlin
ticks="crafted plain0 plain1 plain2 plain3"
plain=$("$vdata" local-events --grant --tick $ticks 2>/dev/null | grep -c '/p[0-3]-' || true)
echo "items of the four plain calendars listed: $plain (of 800)"
[ "$plain" -eq 800 ] || { echo "the crafted calendar cost the others their items" >&2; exit 1; }

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
for _ in $(seq "$runs"); do
    /usr/bin/time -f "wall %es  user %Us  sys %Ss  peak RSS %M KB" \
        "$vdata" local-events --grant --tick $ticks >/dev/null 2>"$work/err" || true
    tail -1 "$work/err"
done
