#!/bin/sh
# Times `vdata local-events` against `khal list` over the same calendar of
# 5,000 .ics files (each with its own VTIMEZONE, every tenth a weekly
# series with an exception), for the same window, as whole processes.
# khal is only compared with here, never used by Vandrel.
#
#   tests/bench/compare_khal.sh build/bin/vdata [runs]
set -eu

vdata=$(realpath "$1")
runs=${2:-3}
command -v khal >/dev/null || { echo "khal is not installed" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
folder="$work/data/calendars/uni/timetable"
mkdir -p "$folder" "$work/khal"

python3 - "$folder" <<'EOF'
import datetime, sys
folder = sys.argv[1]
zone = ("BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nX-LIC-LOCATION:Europe/Berlin\r\n"
        "BEGIN:DAYLIGHT\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nTZNAME:CEST\r\n"
        "DTSTART:19700329T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nEND:DAYLIGHT\r\n"
        "BEGIN:STANDARD\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nTZNAME:CET\r\n"
        "DTSTART:19701025T030000\r\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\n"
        "END:VTIMEZONE\r\n")
today = datetime.date.today()
for i in range(5000):
    day = today + datetime.timedelta(days=i % 150 - 30)
    hour = 8 + i % 10
    text = ("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Vandrel bench//EN\r\n" + zone +
            "BEGIN:VEVENT\r\nUID:bench-%d@vandrel\r\nDTSTAMP:20250101T000000Z\r\n"
            "SUMMARY:Lecture %d\r\nLOCATION:Room %d\r\nDESCRIPTION:Bring notes\\, and a pen.\r\n"
            "DTSTART;TZID=Europe/Berlin:%sT%02d0000\r\nDTEND;TZID=Europe/Berlin:%sT%02d0000\r\n"
            % (i, i, i % 300, day.strftime("%Y%m%d"), hour, day.strftime("%Y%m%d"), hour + 1))
    if i % 10 == 0:
        text += ("RRULE:FREQ=WEEKLY;COUNT=12\r\nEXDATE;TZID=Europe/Berlin:%sT%02d0000\r\n"
                 % ((day + datetime.timedelta(days=14)).strftime("%Y%m%d"), hour))
    text += "END:VEVENT\r\nEND:VCALENDAR\r\n"
    with open("%s/event-%d.ics" % (folder, i), "w", newline="") as f:
        f.write(text)
EOF

from=$(date -d "$(date +%Y-%m-01) -1 month" +%Y-%m-%d)
to=$(date -d "today +124 days" +%Y-%m-%d)
cat > "$work/khal/config" <<EOF
[calendars]
[[timetable]]
path = $folder
[sqlite]
path = $work/khal/khal.db
[locale]
timeformat = %H:%M
dateformat = %Y-%m-%d
longdateformat = %Y-%m-%d
datetimeformat = %Y-%m-%d %H:%M
longdatetimeformat = %Y-%m-%d %H:%M
local_timezone = Europe/Berlin
default_timezone = Europe/Berlin
EOF

seconds() { # command... -> wall-clock seconds of one run
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    echo "$end - $start" | bc
}
median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" TZ=Europe/Berlin
khal -c "$work/khal/config" list "$from" "$to" >/dev/null 2>&1 # khal's first run fills its cache
vdata_items=$("$vdata" local-events --grant --tick uni/timetable | wc -l)
khal_lines=$(khal -c "$work/khal/config" list "$from" "$to" | wc -l)

vdata_time=$(for _ in $(seq "$runs"); do seconds "$vdata" local-events --grant --tick uni/timetable; done | median)
khal_time=$(for _ in $(seq "$runs"); do seconds khal -c "$work/khal/config" list "$from" "$to"; done | median)

echo "window $from .. $to, 5000 files, median of $runs runs"
echo "vdata local-events: ${vdata_time}s ($vdata_items items)"
echo "khal list (warm):   ${khal_time}s ($khal_lines lines, day headings included)"
echo "khal / vdata: $(echo "scale=1; $khal_time / $vdata_time" | bc)"
