#!/bin/sh
# The tessaly command line: its declarations, one printed timeline over a
# fixture and one at a time that a clock change skips, a calendar on this
# computer at a time outside today, a reload with no widget running, --help
# and bad arguments.
set -u
TESSALY=$1
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

[ "$("$TESSALY" --list)" = "$(printf 'CalendarWidget\nVandrel\nClass timetable, events and daily tasks.\nsmall medium large')" ] \
  || fail "--list"

mkdir -p "$WORK/data/app.vandrel.shared" "$WORK/run"
chmod 700 "$WORK/run"
printf '[{"id":"c1","title":"Lecture","start":"2026-03-02T09:00:00Z","end":"2026-03-02T10:00:00Z","isAllDay":false}]' \
  > "$WORK/data/app.vandrel.shared/events.json"
export XDG_DATA_HOME="$WORK/data" XDG_CONFIG_HOME="$WORK/config" XDG_RUNTIME_DIR="$WORK/run" TZ=Europe/Berlin
out=$("$TESSALY" --print-timeline medium --now 2026-03-02T08:30:00) || fail "--print-timeline exit"
dates=$(echo "$out" | sed -n 's/ signedIn=.* events=1$//p' | sed 's/^2026-03-0//' | tr '\n' ' ')
[ "$dates" = "2T08:30:00+01:00 2T08:35:00+01:00 2T08:40:00+01:00 2T08:45:00+01:00 2T08:50:00+01:00 2T08:55:00+01:00 2T09:00:00+01:00 2T10:00:00+01:00 2T11:00:00+01:00 3T00:00:00+01:00 " ] \
  || fail "entries: $out"
[ "$(echo "$out" | tail -1)" = "reload 2026-03-02T09:00:00+01:00" ] || fail "reload line: $out"

# A local time that the clock change skips is the first instant after the gap.
out=$("$TESSALY" --print-timeline small --now 2025-03-30T02:30:00) || fail "--now in a clock-change gap: $out"
[ "$(echo "$out" | head -1 | cut -d' ' -f1)" = "2025-03-30T03:00:00+02:00" ] || fail "gap: $out"

# A TZ that reads as no zone (a bare word, which names no zone file and
# carries no offset), or as an offset no zone has: the entries are
# dated in UTC, and one line says so.
for tz in 'XYZ+-19:-46' 'ABC+99' garbage xyz nonsense123; do
  out=$(TZ=$tz "$TESSALY" --print-timeline medium --now 2026-03-02T08:30:00Z 2>"$WORK/err") || fail "TZ=$tz: exit"
  [ "$(echo "$out" | head -1 | sed 's/ signedIn=.* events=/ /')" = "2026-03-02T08:30:00+00:00 1" ] || fail "TZ=$tz: $out"
  [ "$(echo "$out" | tail -1)" = "reload 2026-03-02T09:00:00+00:00" ] || fail "TZ=$tz, reload line: $out"
  [ "$(cat "$WORK/err")" = "The system time zone (TZ=$tz) cannot be read; times are in UTC" ] \
    || fail "TZ=$tz, log: $(cat "$WORK/err")"
  out=$(TZ=$tz "$TESSALY" --print-timeline small 2>/dev/null) || fail "TZ=$tz, now: exit"
  echo "$out" | grep -Eq '^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:]{8}[+]00:00 signedIn=' || fail "TZ=$tz, now: $out"
  echo "$out" | grep -q '^ ' && fail "TZ=$tz, now: an entry without a date: $out"
done

# A calendar on this computer with an event on a day long past, asked about
# at that day: the printed timeline and the drawing both hold it. Signed in:
# a token in a keyring of the test's own. Where no Secret Service answers,
# nobody is signed in and nothing shows.
keyring_script="$(dirname "$0")/../../scripts/with-own-keyring.sh"
signed_in() {
  dbus-run-session -- sh "$keyring_script" "$WORK/keyring" sh -c \
    'printf rt | secret-tool store --label=t service app.vandrel.Vandrel account refresh_token && exec "$@"' sh "$@" \
    2>>"$WORK/keyring.err"
}
mkdir -p "$WORK/calendars/mine"
printf '%s\r\n' BEGIN:VCALENDAR VERSION:2.0 PRODID:-//t//EN BEGIN:VEVENT UID:loc1 SUMMARY:Choir \
  DTSTART:20240304T120000 DTEND:20240304T130000 END:VEVENT END:VCALENDAR > "$WORK/calendars/mine/e.ics"
settings="$WORK/data/app.vandrel.shared/settings.json"
local_calendars() {
  printf '{"hasLaunchedBefore":true,"localCalendarAccess":"granted","localCalendarRoot":"%s","appleCalendarIDs":%s}' \
    "$WORK/calendars" "$1" > "$settings"
}
printf '[]' > "$WORK/data/app.vandrel.shared/events.json"
past=2024-03-04T08:00:00
local_calendars '["mine"]'
out=$(DBUS_SESSION_BUS_ADDRESS="unix:path=$WORK/no-bus" "$TESSALY" --print-timeline medium --now $past) \
  || fail "no Secret Service: exit"
[ "$(echo "$out" | head -1)" = "2024-03-04T08:00:00+01:00 signedIn=false events=0" ] \
  || fail "no Secret Service, printed: $out"
if command -v gnome-keyring-daemon >/dev/null && command -v dbus-run-session >/dev/null \
    && command -v secret-tool >/dev/null; then
  for ids in '["mine"]' '[]'; do
    local_calendars "$ids"
    name=$(echo "$ids" | tr -dc a-z)
    out=$(signed_in "$TESSALY" --print-timeline medium --now $past) \
      || fail "local calendar $ids: exit: $(cat "$WORK/keyring.err")"
    want=0; [ "$name" = mine ] && want=1
    [ "$(echo "$out" | head -1)" = "2024-03-04T08:00:00+01:00 signedIn=true events=$want" ] \
      || fail "local calendar $ids, printed: $out"
    QT_QPA_PLATFORM=offscreen signed_in "$TESSALY" --render medium --now $past "$WORK/local-$name.png" \
      || fail "local calendar $ids: render"
  done
  cmp -s "$WORK/local-mine.png" "$WORK/local-.png" && fail "the render leaves out the local event"
else
  echo "skipped the signed-in local calendar: gnome-keyring-daemon, dbus-run-session or secret-tool is missing"
fi
rm -f "$settings"

"$TESSALY" --reload; [ $? -eq 1 ] || fail "--reload without a widget"
out=$("$TESSALY" --help 2>"$WORK/err") || fail "--help: exit"
[ -s "$WORK/err" ] && fail "--help wrote to stderr: $(cat "$WORK/err")"
[ "$(echo "$out" | head -1 | cut -c1-15)" = "usage: tessaly " ] || fail "--help printed: $out"
for bad in "--print-timeline huge" "--print-timeline small --now yesterday" "--family" "--render small" "--bogus"; do
  # shellcheck disable=SC2086
  err=$("$TESSALY" $bad 2>&1 >/dev/null); code=$?
  [ $code -eq 2 ] || fail "$bad: exit $code"
  [ "$(echo "$err" | head -1 | cut -c1-9)" = "tessaly: " ] || fail "$bad: $err"
done
echo PASS
