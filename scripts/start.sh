#!/bin/sh
# Installs what is missing, builds Brisko and starts it. Needs a display (X11 or Wayland).
#
#   scripts/start.sh [build folder]        default: build
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}

scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target brisko_engine
echo "start.sh: built $(ls "$build"/engine/libbrisko_engine.a); the window comes with the program's first release."
