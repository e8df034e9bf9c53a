#!/bin/sh
# A sign-out while the answers' sync waits for its access token: the sync
# began before it and stores nothing, so the cache stays empty and a later
# answer knows nothing of the account; its e-mail and scopes stay gone. Run
# inside a keyring of its own (tests/storage/with_keyring.sh) with the
# vandrel program, vdata, the stand-in and its scenario in VANDREL, VDATA,
# FAKEGOOGLE and SCENARIO.
set -eu
. "$(dirname "$0")/stale_cache_session.sh"

curl -s -X POST "$base/_fake/fault" \
  -d '{"kind":"stall","method":"POST","path":"/token","delayMs":3000,"times":1}' > /dev/null
timeout 60 "$VANDREL" intent tasks-today > "$work/answer.out" 2>&1 &
answer_pid=$!
pids="$pids $answer_pid"
for _ in $(seq 50); do curl -s "$base/_fake/log" | grep -q '"path":"/token"' && break; sleep 0.1; done
out=$("$VDATA" signout) || fail "signout failed: $out"
[ "$out" = "signed in: no" ] || fail "signout printed: $out"
wait "$answer_pid" || fail "the answer failed: $(cat "$work/answer.out")"

[ "$(cat "$cache")" = "[]" ] || fail "the cache holds: $(cat "$cache")"
answer=$("$VANDREL" intent tasks-today)
case "$answer" in *Essay*|*Quiz*|*Old*) fail "the answer still knows the account: $answer" ;; esac
defaults=$(find "$XDG_DATA_HOME" -name settings.json | head -n 1)
if [ -n "$defaults" ] && grep -q 'student@example.com\|grantedScopes' "$defaults"; then
  fail "the account came back into the shared settings: $(cat "$defaults")"
fi
echo "a sign-out during the answers' sync: ok"
