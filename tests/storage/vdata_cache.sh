#!/bin/sh
# vdata cache-save and cache-load in a fresh data folder: the file holds
# escaped slashes, is private, and loads back the fixture's ids.
set -eu
vdata=$1
fixture=$2
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export XDG_DATA_HOME="$data/share"

"$vdata" cache-save "$fixture"
file=$(find "$XDG_DATA_HOME" -name events.json)
grep -q 'https:\\/\\/' "$file" || { echo "no escaped slashes in $file" >&2; exit 1; }
[ "$(stat -c %a "$file")" = 600 ] || { echo "events.json is not 600" >&2; exit 1; }
[ "$(stat -c %a "$(dirname "$file")")" = 700 ] || { echo "the shared folder is not 700" >&2; exit 1; }
[ "$("$vdata" cache-load)" = "$(printf 'lecture-1\ntask-2\nevent-3')" ] || { echo "cache-load gave other ids" >&2; exit 1; }

# A damaged file loads as nothing, and saving needs a readable list.
printf '[{"id":' > "$file"
[ -z "$("$vdata" cache-load)" ] || { echo "a damaged file loaded" >&2; exit 1; }
status=0
"$vdata" cache-save "$file" 2>/dev/null || status=$?
[ "$status" = 2 ] || { echo "cache-save of a damaged file exited $status" >&2; exit 1; }
# The shared keys with their stored types, known keys first.
printf '{"zExtra":1,"appleCalendarIDs":["a/b"],"hasLaunchedBefore":true,"appleCalendarsInWidgets":"no"}' \
  > "$(dirname "$file")/settings.json"
expected=$(printf 'hasLaunchedBefore\tBool\ttrue
grantedScopes\tabsent
googleAccountEmail\tabsent
appleCalendarIDs\tList\t["a/b"]
appleCalendarsHiddenInWindow\tabsent
appleCalendarsInWidgets\tString\t"no"
showMenuBar\tabsent
localCalendarAccess\tabsent
localCalendarRoot\tabsent
zExtra\tNumber\t1')
[ "$("$vdata" defaults)" = "$expected" ] || { echo "vdata defaults printed:" >&2; "$vdata" defaults >&2; exit 1; }

# A FIFO in place of the cache loads as nothing, at once.
rm "$file"
mkfifo "$file"
status=0
out=$(timeout 5 "$vdata" cache-load) || status=$?
[ "$status" = 0 ] || { echo "cache-load of a FIFO exited $status" >&2; exit 1; }
[ -z "$out" ] || { echo "cache-load of a FIFO printed: $out" >&2; exit 1; }
echo ok
