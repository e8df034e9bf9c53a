#!/bin/sh
# Runs a test (a program and its arguments) against a real Secret Service: a session bus of its own, a
# fresh home and a GNOME Keyring unlocked with a throw-away password. Headless
# and as root is fine.
set -eu
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/run"
chmod 700 "$home/run"

# VANDREL_TEST_OWN_KEYRING tells a test that this bus and keyring are its own.
env VANDREL_TEST_OWN_KEYRING=1 HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" \
    XDG_RUNTIME_DIR="$home/run" dbus-run-session -- \
    sh "$(dirname "$0")/../../scripts/with-own-keyring.sh" "$home" "$@"
