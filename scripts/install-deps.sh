#!/usr/bin/env bash
# Installs the Debian 12 packages Vandrel builds, tests and runs with.
# Idempotent: only missing packages are installed.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-httpserver-dev qcoro-qt6-dev
  libsecret-1-dev libicu-dev libical-dev libxcb1-dev libbenchmark-dev
  dbus dbus-x11 gnome-keyring libsecret-tools
  curl xauth tzdata xvfb espeak-ng desktop-file-utils
  adwaita-icon-theme libqt6svg6 x11-utils imagemagick
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
