#!/bin/sh
# Runs a test (a program and its arguments) against a real Secret Service: a session bus of its own, a
# fresh home and a GNOME Keyring unlocked with a throw-away password. Headless
# and as root is fine.
set -eu
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/.local/share/keyrings" "$home/run"
chmod 700 "$home/run"

env HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" \
    XDG_RUNTIME_DIR="$home/run" dbus-run-session -- sh -c '
  set -eu
  # In the foreground (as a child of this shell) so that it can be stopped
  # by its process id once the test is done.
  printf pw | gnome-keyring-daemon --unlock --components=secrets --foreground >/dev/null &
  keyring=$!
  i=0
  until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
          org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true"; do
    i=$((i + 1))
    if [ "$i" -gt 100 ]; then
      echo "the keyring did not start" >&2
      kill "$keyring" 2>/dev/null || true
      exit 1
    fi
    sleep 0.1
  done
  status=0
  "$@" || status=$?
  kill "$keyring" 2>/dev/null || true
  wait "$keyring" 2>/dev/null || true
  exit "$status"' sh "$@"
