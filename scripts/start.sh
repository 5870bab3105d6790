#!/bin/sh
# Installs what is missing, builds Brisko and starts it. Needs a display (X11 or Wayland), or a
# Qt platform chosen with QT_QPA_PLATFORM.
#
#   scripts/start.sh [build folder]        default: build
#
# The settings file is the executable's name with ".ini": <build folder>/app/brisko.ini.
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}

scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DBRISKO_BUILD_GUI=ON >/dev/null
cmake --build "$build" --target brisko
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "start.sh: built $build/app/brisko, but there is no display to show it on." >&2
  echo "start.sh: set DISPLAY, or try: xvfb-run $build/app/brisko" >&2
  exit 1
fi
exec "$build/app/brisko"
