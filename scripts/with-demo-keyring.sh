#!/bin/sh
# Inside a session bus of the demo's own: starts a GNOME Keyring unlocked
# with a throw-away password, its files under $1, runs the rest of the
# command line, and stops the keyring when that ends.
set -eu
keyring_home=$1
shift
mkdir -p "$keyring_home/.local/share/keyrings"
printf demo | HOME="$keyring_home" XDG_DATA_HOME="$keyring_home/.local/share" \
  gnome-keyring-daemon --unlock --components=secrets --foreground >/dev/null 2>&1 &
keyring=$!
trap 'kill "$keyring" 2>/dev/null || true' EXIT
i=0
until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true"; do
  i=$((i + 1))
  if [ "$i" -gt 100 ]; then
    echo "the demo's keyring did not start" >&2
    exit 1
  fi
  sleep 0.1
done
status=0
"$@" || status=$?
exit "$status"
