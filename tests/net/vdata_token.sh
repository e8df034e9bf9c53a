#!/bin/sh
# vdata token against the stand-in started as a program, as a person would
# run it: a scenario token gives "ok", an unknown one "notSignedIn", and the
# token endpoint refuses an unknown refresh token with 400.
set -eu
fake=$1
vdata=$2
scenario=$3
work=$(mktemp -d)
mkfifo "$work/stdin"
"$fake" --scenario "$scenario" < "$work/stdin" > "$work/out" 2>&1 &
exec 3> "$work/stdin" # the stand-in runs while this stays open
trap 'exec 3>&-; wait; rm -rf "$work"' EXIT

for _ in $(seq 50); do
  grep -q '^listening ' "$work/out" && break
  sleep 0.1
done
base=$(sed -n 's/^listening //p' "$work/out" | head -n 1)
[ -n "$base" ] || { echo "the stand-in did not start" >&2; exit 1; }
export VANDREL_GOOGLE_BASE="$base"

if command -v curl > /dev/null; then
  status=$(curl -s -o /dev/null -w '%{http_code}' \
    -d 'grant_type=refresh_token&client_id=vandrel-desktop.apps.googleusercontent.com&refresh_token=nope' "$base/token")
  [ "$status" = 400 ] || { echo "an unknown refresh token got $status" >&2; exit 1; }
fi

[ "$("$vdata" --memory-keychain rt-basic token)" = ok ] || { echo "a scenario token did not give ok" >&2; exit 1; }

status=0
out=$("$vdata" --memory-keychain nope token) || status=$?
[ "$status" = 1 ] && [ "$out" = notSignedIn ] || { echo "an unknown token gave $status: $out" >&2; exit 1; }

status=0
out=$("$vdata" --memory-keychain "" token) || status=$?
[ "$status" = 1 ] && [ "$out" = notSignedIn ] || { echo "an empty store gave $status: $out" >&2; exit 1; }

status=0
"$vdata" --memory-keychain 2> /dev/null || status=$?
[ "$status" = 2 ] || { echo "a missing token argument exited $status" >&2; exit 1; }
