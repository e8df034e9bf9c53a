#!/bin/sh
# A stale cache is synced from the Google stand-in before the answer, which
# then names what the sync brought; run inside a keyring of its own
# (tests/storage/with_keyring.sh) with the vandrel program, vdata, the
# stand-in and its scenario in VANDREL, VDATA, FAKEGOOGLE and SCENARIO.
set -eu
work=$(mktemp -d)
fake_pid=
cleanup() {
  [ -n "$fake_pid" ] && kill "$fake_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "$*" >&2; exit 1; }
export TZ=UTC LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8

"$FAKEGOOGLE" --scenario "$SCENARIO" --ignore-stdin > "$work/fake.out" &
fake_pid=$!
for _ in $(seq 50); do grep -q '^listening ' "$work/fake.out" && break; sleep 0.1; done
base=$(sed -n 's/^listening //p' "$work/fake.out")
[ -n "$base" ] || fail "the stand-in did not start"
export VANDREL_GOOGLE_BASE="$base"

out=$(timeout 30 "$VDATA" signin --browser=follow) || fail "signin failed: $out"
[ "$out" = "signed in: yes" ] || fail "signin printed: $out"

# Yesterday's cache, written long ago.
printf '[{"id":"old","title":"Old","start":"2000-01-01T09:00:00Z","end":"2000-01-01T10:00:00Z","isAllDay":false}]' > "$work/old.json"
"$VDATA" cache-save "$work/old.json" > /dev/null
cache=$(find "$XDG_DATA_HOME" -name events.json | head -n 1)
[ -n "$cache" ] || fail "no cache was written"
touch -d '2 hours ago' "$cache"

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
