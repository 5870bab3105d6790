#!/bin/sh
# Installs what is missing, builds Brisko and runs every test (engine and window).
# Safe to run again: it installs only missing packages and rebuilds only what changed.
#
#   scripts/test.sh [build folder]        default: build
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}

scripts/install-deps.sh gui-tools
cmake -S . -B "$build" -G Ninja -DBRISKO_WERROR=ON -DBRISKO_BUILD_GUI=ON -DBRISKO_BUILD_TESTS=ON >/dev/null
cmake --build "$build"
# As root, the tests that need permissions enforced run as an ordinary user.
if [ "$(id -u)" -eq 0 ]; then
  scripts/ensure-test-user.sh
fi
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
