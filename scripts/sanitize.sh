#!/usr/bin/env bash
# Builds everything under AddressSanitizer and UBSan into build-asan (or the
# folder given) and runs every test there; any report fails its test.
# Extra arguments go to ctest (e.g. -R test_main_window).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-asan}
[ $# -gt 0 ] && shift
flags="-fsanitize=address,undefined -fno-omit-frame-pointer"
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(pwd)}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined"
cmake --build "$build" -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 900 "$@"
