#!/bin/sh
# The probe's sign-out with a real keyring (run through with_keyring.sh): while
# the keyring is locked a sign-out fails with keychainLocked and changes
# nothing, here or at Google; once it is unlocked the sign-in still works.
set -eu
vdata=$1
fakegoogle=$2
keyring_control=$3
trap stop_fakegoogle EXIT
. "$(dirname "$0")/start_fakegoogle.sh"

out=$(timeout 30 "$vdata" signin --browser=follow) || fail "signin failed: $out"
[ "$out" = "signed in: yes" ] || fail "signin printed: $out"

"$keyring_control" lock || fail "the keyring could not be locked"
curl -s -X DELETE "$base/_fake/log" > /dev/null
for args in "signout" "signout --everywhere"; do
  status=0
  # shellcheck disable=SC2086
  out=$("$vdata" $args) || status=$?
  [ "$status" = 1 ] || fail "vdata $args with a locked keyring exited $status: $out"
  case "$out" in
    keychainLocked\(*\)) ;;
    *) fail "vdata $args with a locked keyring printed: $out" ;;
  esac
done
log | grep -q '"path":"/revoke"' && fail "a sign-out that failed sent a revocation"

"$keyring_control" unlock pw || fail "the keyring could not be unlocked"
out=$("$vdata" token) || fail "vdata token after unlocking failed: $out"
[ "$out" = ok ] || fail "vdata token after unlocking printed: $out"

out=$("$vdata" signout --everywhere) || fail "signout after unlocking failed: $out"
[ "$out" = "signed in: no" ] || fail "signout after unlocking printed: $out"
log | grep -q '"path":"/revoke".*"status":200' || fail "no successful revocation after unlocking"
echo "vdata signout with a locked keyring: ok"
