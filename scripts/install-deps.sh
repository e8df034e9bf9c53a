#!/usr/bin/env bash
# Installs the Debian 12 packages Vandrel builds, tests and runs with.
# Idempotent: only missing packages are installed.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-httpserver-dev qcoro-qt6-dev
  libsecret-1-dev libicu-dev libical-dev libxcb1-dev libbenchmark-dev
  dbus dbus-x11 gnome-keyring libsecret-tools
  curl xauth tzdata xvfb espeak-ng desktop-file-utils
  adwaita-icon-theme libqt6svg6 x11-utils imagemagick qt6-wayland
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

install_line="apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
count="${#missing[@]} package"
[ ${#missing[@]} -eq 1 ] || count+=s
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "$count missing and no sudo to install them; as root, run: $install_line" >&2
    exit 1
  fi
  sudo=(sudo)
fi

# apt-get's and dpkg's progress goes to a log, shown only when a step fails.
log=$(mktemp "${TMPDIR:-/tmp}/vandrel-apt.XXXXXX.log")
step() {
  if ! "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "$@" >>"$log" 2>&1; then
    tail -n 30 "$log" >&2
    echo "install-deps: apt-get $1 failed (the whole log: $log)" >&2
    [ ${#sudo[@]} -eq 0 ] || echo "As root, run: $install_line" >&2
    exit 1
  fi
}
echo "Updating the package lists…"
step update -q
echo "Installing $count (a few minutes; apt-get's log: $log)…"
step install -y -q --no-install-recommends "${missing[@]}"
rm -f "$log"
