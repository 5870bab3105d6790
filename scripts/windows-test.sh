#!/bin/sh
# Proves the engine on Windows without Windows: cross-builds it with mingw-w64 (no Qt: the engine,
# its tests, and a probe that carries the program's resources), then runs the engine tests, the
# fuzz targets' replays and the resource test under Wine in a fresh Wine prefix that is thrown away
# afterwards. Fails when any test fails. Works as root on a fresh Debian 12 machine.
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

# libpng for mingw-w64, which Debian does not ship either (its zlib it does): Debian's source
# package, fetched by apt with a source list of its own made from the machine's (the machine's apt
# setup is left alone), built once into the build folder and kept there.
png=$build/libpng
if [ ! -f "$png/lib/libpng16.a" ]; then
  echo "windows-test.sh: building libpng for mingw-w64 from Debian's source package"
  apt_dir=$build/libpng-apt
  rm -rf "$apt_dir" "$build/libpng-build"
  mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/source"
  # The machine's binary sources, as source sources.
  for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$list" ] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$list" >>"$apt_dir/parts/debian.list"
  done
  for sources in /etc/apt/sources.list.d/*.sources; do
    [ -f "$sources" ] && sed 's/^Types:.*/Types: deb-src/' "$sources" >"$apt_dir/parts/$(basename "$sources")"
  done
  apt_private="-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts=$apt_dir/parts
    -o Dir::State::Lists=$apt_dir/lists -o Dir::Cache=$apt_dir/cache -o APT::Sandbox::User=root"
  # shellcheck disable=SC2086
  apt-get $apt_private -qq update
  # Every version that the lists offer, newest first: a mirror may list a version whose files it
  # does not serve yet, so the next one is tried then.
  # shellcheck disable=SC2086
  versions=$(apt-cache $apt_private showsrc libpng1.6 | sed -n 's/^Version: //p' | sort -urV)
  for version in $versions; do
    # shellcheck disable=SC2086
    (cd "$apt_dir/source" && apt-get $apt_private -qq source "libpng1.6=$version" >/dev/null 2>>"$apt_dir/fetch.log") &&
      break
    echo "windows-test.sh: libpng1.6 $version could not be fetched, trying the next version"
    rm -rf "$apt_dir/source" && mkdir -p "$apt_dir/source"
  done
  set -- "$apt_dir"/source/libpng1.6-*/CMakeLists.txt
  if [ ! -f "$1" ]; then
    cat "$apt_dir/fetch.log" >&2
    echo "windows-test.sh: no source package of libpng could be fetched" >&2
    exit 1
  fi
  cmake -S "$(dirname "$1")" -B "$build/libpng-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_USE_STATIC_LIBS=ON -DCMAKE_INSTALL_PREFIX="$png" >/dev/null
  cmake --build "$build/libpng-build" -j2 >/dev/null
  cmake --install "$build/libpng-build" >/dev/null
fi

cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DBRISKO_BUILD_GUI=OFF \
  -DBRISKO_BUILD_BENCH=OFF -DBRISKO_WERROR=ON -DGTest_DIR="$gtest/lib/cmake/GTest" \
  -DPNG_LIBRARY="$png/lib/libpng16.a" -DPNG_PNG_INCLUDE_DIR="$png/include" >/dev/null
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
run "$build/tests/engine/icon_fuzzer_replay.exe" fuzz/corpus/icon fuzz/regressions/icon_fuzzer
run "$build/tests/windows/resource_probe.exe"
run "$build/tests/windows/brisko_resource_tests.exe"
if [ "$status" -ne 0 ]; then
  echo "windows-test.sh: FAILED" >&2
  exit 1
fi
echo "windows-test.sh: every test passed under Wine"
