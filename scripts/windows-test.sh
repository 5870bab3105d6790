#!/bin/sh
# Proves the Windows program without Windows: cross-builds it with mingw-w64 (the engine, the
# shared window layer, the Win32 windows and brisko.exe, the console program brisko-cli.exe, their
# tests, and a probe that carries the program's resources), then runs under Wine, in a fresh Wine
# prefix that is thrown away afterwards, the engine tests, the shared window layer's tests, the
# console program's tests, the fuzz targets' replays, the resource test and, on a virtual X
# display, the window tests at 96 and at 144 dots per inch.
# Fails when any test fails. Works as root on a fresh Debian 12 machine.
#
#   scripts/windows-test.sh [build folder]        default: build-windows
#
# Tests that need what Wine lacks (directory junctions, for one) report themselves as skipped,
# each with the missing feature named.
set -eu
cd "$(dirname "$0")/.."
root=$PWD
. scripts/wine-prefix.sh
. scripts/mingw-deps.sh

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
  # brisko.exe in each language: Wine takes the interface language from the Unix locale of the
  # program it starts, so each run has a locale of its own, compiled into a private folder
  # (LOCPATH) rather than into the machine's.
  locales=$(mktemp -d "${TMPDIR:-/tmp}/brisko-locales.XXXXXX")
  for pair in de_DE:de fr_FR:fr es_ES:es pt_BR:pt-BR zh_CN:zh-CN ja_JP:ja fi_FI:fi; do
    locale=${pair%%:*}
    localedef -i "$locale" -f UTF-8 "$locales/$locale.UTF-8" || status=1
    echo "windows-test.sh: wine $build/tests/windows/brisko_language_tests.exe in $locale.UTF-8"
    LOCPATH=$locales LC_ALL=$locale.UTF-8 LANGUAGE= timeout 300 wine "$build/tests/windows/brisko_language_tests.exe" \
      "$(winepath -w "$build/app/brisko.exe")" "${pair#*:}" || status=1
  done
  rm -rf "$locales"
  exit "$status"
fi

build=${1:-build-windows}
case $build in /*) ;; *) build=$root/$build ;; esac

scripts/install-deps.sh windows gui-tools
mingw_googletest "$build" "$mingw_toolchain"
mingw_configure "$build" -DBRISKO_BUILD_GUI=ON -DBRISKO_WERROR=ON -DGTest_DIR="$build/googletest/lib/cmake/GTest"
cmake --build "$build" -j2

echo "windows-test.sh: preparing a Wine prefix"
wine_prefix_create
trap 'wine_prefix_remove' EXIT
echo "windows-test.sh: Wine prefix in $WINEPREFIX"

status=0
run() {
  printf 'windows-test.sh: wine %s\n' "$*"
  DISPLAY= timeout 900 wine "$@" || status=1
}
run "$build/tests/engine/brisko_engine_tests.exe"
run "$build/tests/ui/brisko_ui_core_tests.exe"
run "$build/tests/cli/brisko_cli_tests.exe"
run "$build/tests/engine/ini_fuzzer_replay.exe" fuzz/corpus/ini fuzz/regressions/ini_fuzzer
run "$build/tests/engine/icon_fuzzer_replay.exe" fuzz/corpus/icon fuzz/regressions/icon_fuzzer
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
