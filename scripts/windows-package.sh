#!/bin/sh
# Cross-builds the Windows program with mingw-w64 and packs it for download:
#
#   scripts/windows-package.sh [build folder]        default: build-windows-release
#
# Writes <build folder>/brisko-<version>-win64.zip: brisko.exe and the console program
# brisko-cli.exe (linked statically against the C and C++ runtimes, stripped), README.md,
# LICENSE and the pages of docs/ that README.md links to (their text, without the pictures).
# Checks that the programs need no DLL but the system's own, and that brisko-cli.exe is a console
# program and brisko.exe a windowed one. A build folder that exists already (the one
# scripts/windows-test.sh made, say) is built as it is configured; a new one is configured without
# the tests.
set -eu
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build-windows-release}
case $build in /*) ;; *) build=$root/$build ;; esac

scripts/install-deps.sh windows
if [ ! -f "$build/CMakeCache.txt" ]; then
  . scripts/mingw-deps.sh
  mingw_configure "$build" -DCMAKE_BUILD_TYPE=Release -DBRISKO_BUILD_TESTS=OFF
fi
cmake --build "$build" -j2 --target brisko brisko-cli
(cd "$build" && cpack -G ZIP >/dev/null)

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
zip=$build/brisko-$version-win64.zip
[ -f "$zip" ] || { echo "windows-package.sh: cpack made no $zip" >&2; exit 1; }

# The zip holds exactly the two programs, the README, the licence and the documentation's pages,
# and the programs only the system's DLLs.
# (oleacc and oleaut32 serve screen readers: Windows has carried both since Windows 2000.)
listing=$(python3 -c 'import sys, zipfile; print(" ".join(sorted(n for n in zipfile.ZipFile(sys.argv[1]).namelist() if not n.endswith("/"))))' "$zip")
expected=$(cd "$root" && ls LICENSE README.md docs/*.md | sed '$a brisko-cli.exe\nbrisko.exe' | LC_ALL=C sort | tr '\n' ' ')
if [ "$listing " != "$expected" ]; then
  echo "windows-package.sh: the zip holds $listing; expected $expected" >&2
  exit 1
fi
system_dlls="advapi32.dll comctl32.dll gdi32.dll kernel32.dll msimg32.dll msvcrt.dll ole32.dll oleacc.dll oleaut32.dll shell32.dll user32.dll"
for program in brisko brisko-cli; do
  for dll in $(x86_64-w64-mingw32-objdump -p "$build/app/$program.exe" | sed -n 's/^\tDLL Name: //p' | tr 'A-Z' 'a-z'); do
    case " $system_dlls " in
      *" $dll "*) ;;
      *) echo "windows-package.sh: $program.exe needs $dll, which Windows does not bring" >&2; exit 1 ;;
    esac
  done
done
# A console program opens a console when started from Explorer and writes to the one it was started
# from; a windowed one does neither.
for kind in "brisko Windows GUI" "brisko-cli Windows CUI"; do
  program=${kind%% *}
  subsystem=${kind#* }
  x86_64-w64-mingw32-objdump -p "$build/app/$program.exe" | grep -q "^Subsystem.*($subsystem)" || {
    echo "windows-package.sh: $program.exe is not a $subsystem program" >&2
    exit 1
  }
done
echo "windows-package.sh: $zip ($(wc -c <"$zip") bytes)"
