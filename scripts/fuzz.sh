#!/bin/sh
# Builds the fuzz targets with clang (libFuzzer with the address and undefined-behaviour
# sanitizers) in build-fuzz and runs each one for a bounded time. Installs what is missing first.
#
#   scripts/fuzz.sh [target ...]        default: every target that fuzz/CMakeLists.txt adds
#
# FUZZ_SECONDS (default 30) bounds each target's run. A run starts from a scratch copy of
# fuzz/corpus/<name>/ (<name> being the target without "_fuzzer"), so the committed corpus never
# changes. The inputs kept in fuzz/regressions/<target>/ are replayed first. Every crash, leak or
# timeout found is kept in fuzz/regressions/<target>/, and the script fails after all targets ran.
set -eu
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-30}
build=build-fuzz

scripts/install-deps.sh fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DBRISKO_FUZZ=ON -DBRISKO_WERROR=ON \
  -DBRISKO_BUILD_GUI=OFF -DBRISKO_BUILD_TESTS=OFF -DBRISKO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target brisko_fuzzers

if [ "$#" -gt 0 ]; then
  targets=$*
else
  targets=$(cat "$build/fuzz-targets.txt")
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/brisko-fuzz-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
status=0
for target in $targets; do
  program="$build/fuzz/$target"
  if [ ! -x "$program" ]; then
    echo "fuzz.sh: no fuzz target '$target' in $build/fuzz" >&2
    exit 2
  fi
  seeds="fuzz/corpus/${target%_fuzzer}"
  regressions="fuzz/regressions/$target"
  corpus="$scratch/$target/corpus"
  artifacts="$scratch/$target/artifacts"
  mkdir -p "$corpus" "$artifacts"
  if [ -d "$seeds" ]; then cp -R "$seeds/." "$corpus/"; fi

  found=0
  if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
    echo "fuzz.sh: $target: replaying $regressions"
    "$program" -artifact_prefix="$artifacts/" "$regressions"/* || found=1
  fi
  echo "fuzz.sh: $target: fuzzing for $seconds s"
  "$program" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$corpus" || found=1

  for artifact in "$artifacts"/*; do
    [ -e "$artifact" ] || continue
    mkdir -p "$regressions"
    cp "$artifact" "$regressions/"
    echo "fuzz.sh: $target: kept $regressions/$(basename "$artifact")" >&2
  done
  if [ "$found" -ne 0 ]; then
    echo "fuzz.sh: $target FAILED" >&2
    status=1
  fi
done
exit "$status"
