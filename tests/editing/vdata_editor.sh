#!/bin/sh
# vdata editor-new, repeat-rule and local-time as a person uses them, bad input included.
set -eu
vdata=$1
fail() { echo "$1" >&2; exit 1; }
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config"

[ "$(TZ=Europe/Berlin "$vdata" repeat-rule --day 2025-03-20 --days MO,WE --until 2025-06-30)" = \
  "$(printf 'first 2025-03-24\nRRULE:FREQ=WEEKLY;INTERVAL=1;BYDAY=MO,WE;UNTIL=20250630T215959Z')" ] \
  || fail "repeat-rule, Berlin"
[ "$(TZ=America/New_York "$vdata" repeat-rule --day 2025-03-20 --days th --until 2025-06-30 --every 2 --all-day)" = \
  "$(printf 'first 2025-03-20\nRRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=TH;UNTIL=20250630')" ] \
  || fail "repeat-rule, every two weeks, all day"
[ "$(TZ=America/New_York "$vdata" local-time 2025-03-09 02:30)" = '2025-03-09T03:00:00-04:00' ] \
  || fail "local-time in the gap"
[ "$(TZ=America/New_York "$vdata" local-time 2025-11-02 01:30)" = '2025-11-02T01:30:00-04:00' ] \
  || fail "local-time, repeated hour"
[ "$(TZ=Europe/Berlin "$vdata" editor-new --now 2025-03-20T23:30 --day 2025-03-20)" = \
  'day 2025-03-21 start 00:00 end 01:00 until 2025-06-21' ] || fail "editor-new after 23:00"
[ "$(TZ=Europe/Berlin "$vdata" editor-new --now 2025-03-20T22:15 --day 2025-03-20)" = \
  'day 2025-03-20 start 23:00 end 23:59 until 2025-06-20' ] || fail "editor-new at 22:15"

for args in "repeat-rule --day 2025-03-20 --days XX --until 2025-06-30" \
            "repeat-rule --day 2025-03-20 --days MO" \
            "repeat-rule --day 2025-03-20 --days MO --until 2025-06-30 --every 3" \
            "local-time 2025-02-30 10:00" "local-time 2025-03-01" \
            "editor-new --now tomorrow" "editor-new --day 2025-13-01" "editor-new --colour 5"; do
  status=0
  # shellcheck disable=SC2086
  "$vdata" $args 2> "$home/err" > /dev/null || status=$?
  [ "$status" = 2 ] || fail "vdata $args exited $status"
  [ "$(wc -l < "$home/err")" = 1 ] || fail "vdata $args did not print one error line"
done
