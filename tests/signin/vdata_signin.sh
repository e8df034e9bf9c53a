#!/bin/sh
# The probe's sign-in against the stand-in program, as a person would run it:
# a followed sign-in succeeds; a forged callback is refused while the
# listener waits, and nothing reaches the token endpoint; a callback
# without a code ends the sign-in at once, its page read whole; a sign-out
# everywhere revokes the stored token.
set -eu
vdata=$1
fakegoogle=$2
waiting_pid=
cleanup() {
  [ -n "$waiting_pid" ] && kill "$waiting_pid" 2>/dev/null || true
  stop_fakegoogle
}
trap cleanup EXIT
. "$(dirname "$0")/start_fakegoogle.sh"

out=$(timeout 30 "$vdata" --memory-keychain '' signin --browser=follow) || fail "signin --browser=follow failed: $out"
[ "$out" = "signed in: yes" ] || fail "signin --browser=follow printed: $out"
log | grep -q '"path":"/o/oauth2/v2/auth"' || fail "no authorization request in the log"
log | grep -q '"path":"/token"' || fail "no /token request in the log"

# A consent page that sends the browser back with the right state and no
# code (refused, or neither code nor error) ends the sign-in at once, well
# before its time-out, and the browser still gets the listener's page.
for mode in nocode deny; do
  curl -s -X POST -d "{\"authMode\":\"$mode\"}" "$base/_fake/options" > /dev/null
  status=0
  out=$(timeout 20 "$vdata" --memory-keychain '' signin --browser=follow 2> "$work/$mode.err") || status=$?
  [ "$status" = 1 ] || fail "signin ($mode) exited $status: $out"
  [ "$out" = "noCode" ] || fail "signin ($mode) printed: $out"
  [ ! -s "$work/$mode.err" ] || fail "signin ($mode): $(cat "$work/$mode.err")"
done
curl -s -X POST -d '{"authMode":"grant"}' "$base/_fake/options" > /dev/null

curl -s -X DELETE "$base/_fake/log" > /dev/null
timeout 20 "$vdata" --memory-keychain '' signin --browser=none > "$work/none.out" 2>&1 &
waiting_pid=$!
for _ in $(seq 50); do grep -q '^listening ' "$work/none.out" && break; sleep 0.1; done
port=$(sed -n 's/^listening //p' "$work/none.out")
[ -n "$port" ] || fail "signin --browser=none printed no port"
status=$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$port/?code=x&state=forged")
[ "$status" = 400 ] || fail "a forged callback got $status"
status=$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$port/?code=x&state=forged")
[ "$status" = 400 ] || fail "the listener stopped waiting after a forged callback ($status)"
log | grep -q '"path":"/token"' && fail "a forged callback reached the token endpoint"
kill "$waiting_pid"
waiting_pid=

token=$(curl -s -X POST "$base/_fake/mint" | sed -n 's/.*"refresh_token":"\([^"]*\)".*/\1/p')
[ -n "$token" ] || fail "the stand-in minted no token"
curl -s -X DELETE "$base/_fake/log" > /dev/null
out=$("$vdata" --memory-keychain "$token" signout --everywhere)
[ "$out" = "signed in: no" ] || fail "signout --everywhere printed: $out"
log | grep -q '"path":"/revoke".*"status":200' || fail "no successful revocation in the log"
echo "vdata signin and signout: ok"
