#!/bin/sh
# Builds Brisko with AddressSanitizer and UndefinedBehaviorSanitizer (engine, windows, program and
# every test) in a build folder of its own and runs the whole CTest suite, engine and window tests,
# so that any finding fails the run. Installs what is missing first.
#
#   scripts/sanitize.sh [build folder] [ctest arguments...]      default folder: build-sanitize
#
# e.g. scripts/sanitize.sh -R Storm   runs only the window storm.
#
# g++ builds it, the compiler of the ordinary build: Debian's Qt and GoogleTest are built with it,
# and its sanitizers need no other package. The fuzz targets need clang; scripts/fuzz.sh runs them,
# and their replay tests run here with the rest.
#
# LeakSanitizer runs on every test, the window tests included: on the offscreen platform Qt and
# fontconfig keep nothing unreachable at exit, so no suppressions are needed. Should a library
# update change that, suppress it by that library's own functions, never by a Qt library's name:
# every call of ours from an event handler has Qt frames in its stack, and such a rule would hide
# our leaks too.
set -eu
cd "$(dirname "$0")/.."
build=build-sanitize
case "${1:-}" in
  "" | -*) ;;
  *) build=$1; shift ;;
esac

scripts/install-deps.sh

sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
# Bounds checks in the standard containers: an index past the end but inside the capacity is no
# error to AddressSanitizer.
cmake -S . -B "$build" -G Ninja -DBRISKO_WERROR=ON -DBRISKO_BUILD_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="-O1 -D_GLIBCXX_ASSERTIONS $sanitize" \
  -DCMAKE_EXE_LINKER_FLAGS="$sanitize" >/dev/null
cmake --build "$build" -j "$(nproc)"

if [ "$(id -u)" -eq 0 ]; then
  scripts/ensure-test-user.sh
fi

# Any finding ends the test program at once with a stack trace and exit code 23, which fails its
# test. tests/run-unprivileged.sh passes these settings on to the user it runs as.
export ASAN_OPTIONS="halt_on_error=1:exitcode=23:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:exitcode=23"
export LSAN_OPTIONS="exitcode=23"

ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 600 "$@"
