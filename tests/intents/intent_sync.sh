#!/bin/sh
# A stale cache is synced from the Google stand-in before the answer, which
# then names what the sync brought; run inside a keyring of its own
# (tests/storage/with_keyring.sh) with the vandrel program, vdata, the
# stand-in and its scenario in VANDREL, VDATA, FAKEGOOGLE and SCENARIO.
set -eu
. "$(dirname "$0")/stale_cache_session.sh"

curl -s -X DELETE "$base/_fake/log" > /dev/null
answer=$(timeout 60 "$VANDREL" intent tasks-today) || fail "the intent failed"
first=$(printf '%s\n' "$answer" | head -n 1)
[ "$first" = "2 tasks due today: Quiz and Essay." ] || fail "the answer was: $answer"
curl -s "$base/_fake/log" | grep -q '"path":"/token"' || fail "no token was asked for"

# Now fresh: a second answer sends nothing.
curl -s -X DELETE "$base/_fake/log" > /dev/null
"$VANDREL" intent tasks-today > /dev/null
curl -s "$base/_fake/log" | grep -q '"path"' && fail "a fresh cache was synced again"
echo "intent after a sync: ok"
