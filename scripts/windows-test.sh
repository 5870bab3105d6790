#!/bin/sh
# Proves the engine on Windows without Windows: cross-builds it with mingw-w64 (no Qt: the engine,
# its tests, and a probe that carries the program's resources), then runs the engine tests and the
# resource test under Wine in a fresh Wine prefix that is thrown away afterwards. Fails when any
# test fails. Works as root on a fresh Debian 12 machine.
#
#   scripts/windows-test.sh [build folder]        default: build-windows
#
# Tests that need what Wine lacks (directory junctions, for one) report themselves as skipped,
# each with the missing feature named.
set -eu
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build-windows}
case $build in /*) ;; *) build=$root/$build ;; esac
toolchain=$root/cmake/mingw-w64-x86_64.cmake

scripts/install-deps.sh windows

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

cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DBRISKO_BUILD_GUI=OFF \
  -DBRISKO_BUILD_BENCH=OFF -DBRISKO_WERROR=ON -DGTest_DIR="$gtest/lib/cmake/GTest" >/dev/null
cmake --build "$build" -j2

# A Wine prefix of its own, without a display and without the Mono and Gecko installers.
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/brisko-wine.XXXXXX")
export WINEPREFIX WINEARCH=win64 WINEDEBUG=-all DISPLAY= WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT
echo "windows-test.sh: preparing a Wine prefix in $WINEPREFIX"
wineboot --init >/dev/null 2>&1
wineserver -w

status=0
run() {
  echo "windows-test.sh: wine $*"
  timeout 900 wine "$@" || status=1
}
run "$build/tests/engine/brisko_engine_tests.exe"
run "$build/tests/ui/brisko_ui_core_tests.exe"
run "$build/tests/engine/ini_fuzzer_replay.exe" fuzz/corpus/ini fuzz/regressions/ini_fuzzer
run "$build/tests/windows/resource_probe.exe"
run "$build/tests/windows/brisko_resource_tests.exe"
if [ "$status" -ne 0 ]; then
  echo "windows-test.sh: FAILED" >&2
  exit 1
fi
echo "windows-test.sh: every test passed under Wine"
