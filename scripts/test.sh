#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
# A new build folder is made for Ninja, whose builds start sooner and
# check what is up to date in a moment; an existing one keeps its own.
export CMAKE_GENERATOR=${CMAKE_GENERATOR:-Ninja}
# Where ccache is installed, let clones in other folders share its results.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(pwd)}
echo "Configuring…"
# No debug information: it is a third of a cold build's time.
if ! configured=$(cmake -S . -B build -DCMAKE_BUILD_TYPE=Release 2>&1); then
  printf '%s\n' "$configured" >&2
  exit 1
fi
echo "Building Vandrel, its tests and its tools…"
cmake --build build -j"$(nproc)"
echo "Running the tests…"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 300
