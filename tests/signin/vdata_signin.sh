#!/bin/sh
# The probe's sign-in against the stand-in program, as a person would run it:
# a followed sign-in succeeds; a forged callback is refused while the
# listener waits, and nothing reaches the token endpoint; a sign-out
# everywhere revokes the stored token.
set -eu
vdata=$1
fakegoogle=$2
work=$(mktemp -d)
fake_pid=
waiting_pid=
cleanup() {
  [ -n "$waiting_pid" ] && kill "$waiting_pid" 2>/dev/null || true
  [ -n "$fake_pid" ] && kill "$fake_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_DATA_HOME="$work/share" XDG_CONFIG_HOME="$work/config"
fail() { echo "$*" >&2; exit 1; }

"$fakegoogle" --client-id vandrel-desktop.apps.googleusercontent.com --ignore-stdin > "$work/fake.out" &
fake_pid=$!
for _ in $(seq 50); do grep -q '^listening ' "$work/fake.out" && break; sleep 0.1; done
base=$(sed -n 's/^listening //p' "$work/fake.out")
[ -n "$base" ] || fail "the stand-in did not start"
export VANDREL_GOOGLE_BASE="$base"
log() { curl -s "$base/_fake/log"; }

out=$(timeout 30 "$vdata" --memory-keychain '' signin --browser=follow) || fail "signin --browser=follow failed: $out"
[ "$out" = "signed in: yes" ] || fail "signin --browser=follow printed: $out"
log | grep -q '"path":"/o/oauth2/v2/auth"' || fail "no authorization request in the log"
log | grep -q '"path":"/token"' || fail "no /token request in the log"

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
