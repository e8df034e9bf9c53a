#!/usr/bin/env bash
# Walks the real vandrel as a screen reader does, over AT-SPI, against the
# loopback Google stand-in with the demo term, and says what held: see
# walk.py. Not run by the test suite (it needs python3-pyatspi, xdotool,
# at-spi2-core, gnome-keyring, Xvfb and a built tree).
#   xvfb-run -a -s "-screen 0 1366x768x24" dbus-run-session -- tests/tools/atspi/walk.sh
set -u
cd "$(dirname "$0")/../../.."
root=$(pwd)
demo=$root/build/atspi-walk
rm -rf "$demo"
mkdir -p "$demo/data" "$demo/config" "$demo/cache" "$demo/run"
chmod 700 "$demo" "$demo/run"
export XDG_DATA_HOME=$demo/data XDG_CONFIG_HOME=$demo/config XDG_CACHE_HOME=$demo/cache XDG_RUNTIME_DIR=$demo/run
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
launcher=$!
trap 'kill "$launcher" 2>/dev/null' EXIT
coproc FAKE { exec "$root/build/bin/fakegoogle" --scenario "$root/tests/fakegoogle/scenarios/demo.json"; }
read -r -t 10 first_line <&"${FAKE[0]}" || { echo "walk.sh: the Google stand-in did not start" >&2; exit 1; }
export VANDREL_GOOGLE_BASE=${first_line#listening }
export DEFAULT_BROWSER=$root/scripts/demo-browser.sh
export LANG=en_US.UTF-8 QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export VANDREL_BIN=$root/build/bin/vandrel VANDREL_LOG=$demo/vandrel.log
"$root/scripts/with-own-keyring.sh" "$demo/keyring" /usr/bin/python3 "$root/tests/tools/atspi/walk.py"
