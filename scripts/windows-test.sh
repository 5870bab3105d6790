#!/bin/sh
# Proves the Windows program without Windows: cross-builds it with mingw-w64 (the engine, the
# shared window layer, the Win32 windows and brisko.exe, their tests, and a probe that carries the
# program's resources), then runs under Wine, in a fresh Wine prefix that is thrown away
# afterwards, the engine tests, the shared window layer's tests, the resource test and, on a
# virtual X display, the window tests at 96 and at 144 dots per inch. Fails when any test fails.
# Works as root on a fresh Debian 12 machine.
#
#   scripts/windows-test.sh [build folder]        default: build-windows
#
# Tests that need what Wine lacks (directory junctions, for one) report themselves as skipped,
# each with the missing feature named.
set -eu
cd "$(dirname "$0")/.."
root=$PWD
. scripts/wine-prefix.sh

# The window tests, run again by this script on a virtual X display in the prefix made below.
if [ "${1:-}" = --window-tests ]; then
  build=$2
  status=0
  wine_prefix_desktop 1280x1024
  for dpi in 96 144; do
    wine_prefix_dpi "$dpi"
    echo "windows-test.sh: wine $build/tests/ui/win32/brisko_ui_win32_tests.exe at $dpi dots per inch"
    timeout 600 wine "$build/tests/ui/win32/brisko_ui_win32_tests.exe" || status=1
  done
  exit "$status"
fi

build=${1:-build-windows}
case $build in /*) ;; *) build=$root/$build ;; esac
toolchain=$root/cmake/mingw-w64-x86_64.cmake

scripts/install-deps.sh windows gui-tools

# GoogleTest for mingw-w64, which Debian does not ship: built once from Debian's source package
# into the build folder and kept there.
gtest=$build/googletest
if [ ! -f "$gtest/lib/cmake/GTest/GTestConfig.cmake" ]; then
  echo "windows-test.sh: building GoogleTest for mingw-w64"
  cmake -S /usr/src/googletest -B "$build/googletest-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON -DCMAKE_INSTALL_PREFIX="$gtest" >/dev/null
  cmake --build "$build/googletest-build" -j2 >/dev/null
  cmake --install "$build/googletest-build" >/dev/null
fi

cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DBRISKO_BUILD_GUI=ON \
  -DBRISKO_BUILD_BENCH=OFF -DBRISKO_WERROR=ON -DGTest_DIR="$gtest/lib/cmake/GTest" >/dev/null
cmake --build "$build" -j2

echo "windows-test.sh: preparing a Wine prefix"
wine_prefix_create
trap 'wine_prefix_remove' EXIT
echo "windows-test.sh: Wine prefix in $WINEPREFIX"

status=0
run() {
  printf "windows-test.sh: wine %s\n" "$*"
  DISPLAY= timeout 900 wine "$@" || status=1
}
run "$build/tests/engine/brisko_engine_tests.exe"
run "$build/tests/ui/brisko_ui_core_tests.exe"
run "$build/tests/engine/ini_fuzzer_replay.exe" fuzz/corpus/ini fuzz/regressions/ini_fuzzer
run "$build/tests/windows/resource_probe.exe"
run "$build/tests/windows/brisko_resource_tests.exe"
run "$build/tests/windows/brisko_resource_tests.exe" "$(winepath -w "$build/app/brisko.exe")"

# The windows need a display: a virtual X server of their own.
xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --window-tests "$build" || status=1

if [ "$status" -ne 0 ]; then
  echo "windows-test.sh: FAILED" >&2
  exit 1
fi
echo "windows-test.sh: every test passed under Wine"
