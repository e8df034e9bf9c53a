# Sourced by the answers' scripts: the stand-in started from SCENARIO, a
# student signed in through vdata, and a cache of theirs written long ago,
# in $cache; $base is the stand-in's address and $work a folder removed at
# the end, with every process named in $pids. Needs VDATA and FAKEGOOGLE.
work=$(mktemp -d)
pids=
cleanup() {
  for pid in $pids; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "$*" >&2; exit 1; }
export TZ=UTC LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8

"$FAKEGOOGLE" --scenario "$SCENARIO" --ignore-stdin > "$work/fake.out" &
pids=$!
for _ in $(seq 50); do grep -q '^listening ' "$work/fake.out" && break; sleep 0.1; done
base=$(sed -n 's/^listening //p' "$work/fake.out")
[ -n "$base" ] || fail "the stand-in did not start"
export VANDREL_GOOGLE_BASE="$base"

out=$(timeout 30 "$VDATA" signin --browser=follow) || fail "signin failed: $out"
[ "$out" = "signed in: yes" ] || fail "signin printed: $out"

printf '[{"id":"old","title":"Old","start":"2000-01-01T09:00:00Z","end":"2000-01-01T10:00:00Z","isAllDay":false}]' > "$work/old.json"
"$VDATA" cache-save "$work/old.json" > /dev/null
cache=$(find "$XDG_DATA_HOME" -name events.json | head -n 1)
[ -n "$cache" ] || fail "no cache was written"
touch -d '2 hours ago' "$cache"
