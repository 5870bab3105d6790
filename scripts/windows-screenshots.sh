#!/bin/sh
# Takes the screenshots of the Windows program and proves it whole on the way: starts brisko.exe
# under Wine, on a virtual X display, on a made-up set of junk locations (a settings file beside it
# and files in a prefix of its own), clicks through it with xdotool and saves
#   windows-main-window-analyzed.png   the main window after Analyze, one line unticked, one selected
#   windows-details-window.png         the details window of the first line, opened by a double click
#   windows-settings-window.png        the settings window with the custom locations
#   windows-about-box.png              the About box
# Then it cleans, and fails unless the ticked locations' files are gone, the unticked one's are
# all there, the settings file is unchanged, and the program ends with exit code 0 when its main
# window is closed.
#
#   scripts/windows-screenshots.sh [build folder] [picture folder] [language]
#                                                       defaults: build-windows, docs, English
#
# With a language (a locale's name without its encoding, of a language in po/LINGUAS: de_DE,
# fr_FR, pt_BR, ja_JP, ...) Wine gives the program that interface language, from a locale compiled
# into the prefix, and each picture is named <name>-<language>.png.
set -eu
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build-windows}
pictures=${2:-docs}
language=${3:-}
case $build in /*) ;; *) build=$root/$build ;; esac
case $pictures in /*) ;; *) pictures=$root/$pictures ;; esac
. scripts/wine-prefix.sh

if [ -z "${BRISKO_SCREENSHOTS_DISPLAY:-}" ]; then
  scripts/install-deps.sh windows gui-tools
  if [ ! -f "$build/CMakeCache.txt" ]; then
    . scripts/mingw-deps.sh
    mingw_configure "$build" -DBRISKO_BUILD_TESTS=OFF
  fi
  cmake --build "$build" -j2 --target brisko
  export BRISKO_SCREENSHOTS_DISPLAY=1
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$build" "$pictures" "$language"
fi

wine_prefix_create
pid=""
cleanup() {
  [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
  wine_prefix_remove
}
trap cleanup EXIT
wine_prefix_desktop 1024x768

# A file of $2 bytes at $1.
junk() {
  mkdir -p "$(dirname "$1")"
  head -c "$2" /dev/zero >"$1"
}

# Drive D: holds the program with its settings file and two custom locations; the user profile and
# the Windows folder of the prefix hold the built-in ones.
demo=$WINEPREFIX/demo
mkdir -p "$demo/Brisko"
ln -s "$demo" "$WINEPREFIX/dosdevices/d:"
cp "$build/app/brisko.exe" "$demo/Brisko/brisko.exe"
printf '[Browser cache]\r\nPath=D:\\Junk\\Browser cache\r\n\r\n[Build leftovers]\r\nPath=D:\\Junk\\Build\r\n' \
  >"$demo/Brisko/brisko.ini"
cp "$demo/Brisko/brisko.ini" "$demo/settings-before"
junk "$demo/Junk/Browser cache/a1" 350000
junk "$demo/Junk/Browser cache/b2/c3" 1200000
junk "$demo/Junk/Build/main.o" 81920
# The built-in locations live in the profile's known folders. Recent's shortcuts go whatever their
# age; the temporary locations keep what was used within a day, as these files were (a file's
# status-change time cannot be set back), so they must survive Clean.
profile=$WINEPREFIX/drive_c/users/$(id -un)
recent=$profile/AppData/Roaming/Microsoft/Windows/Recent
junk "$recent/report.lnk" 2048
junk "$recent/notes.lnk" 3072
junk "$profile/AppData/Local/Microsoft/Windows/INetCache/index.dat" 4500000
junk "$WINEPREFIX/drive_c/windows/Temp/setup.log" 60000
junk "$WINEPREFIX/drive_c/windows/Temp2/cab/data.cab" 700000
# What else fills a lived-in profile: the browsers' caches beside the profiles that must stay, the
# thumbnail cache, crash dumps, error reports and compiled shaders.
local=$profile/AppData/Local
junk "$local/Google/Chrome/User Data/Default/Cache/Cache_Data/f_000a1b" 3100000
junk "$local/Google/Chrome/User Data/Default/Code Cache/js/9c1e" 840000
junk "$local/Google/Chrome/User Data/Default/History" 500000
junk "$local/Microsoft/Edge/User Data/Default/Cache/Cache_Data/data_1" 2400000
junk "$local/Microsoft/Edge/User Data/Profile 1/GPUCache/data_0" 300000
junk "$local/Mozilla/Firefox/Profiles/k3x9.default-release/cache2/entries/4A1F" 4500000
junk "$profile/AppData/Roaming/Mozilla/Firefox/Profiles/k3x9.default-release/places.sqlite" 5200000
junk "$local/Microsoft/Windows/Explorer/thumbcache_256.db" 1800000
junk "$local/Microsoft/Windows/Explorer/iconcache_32.db" 400000
junk "$local/CrashDumps/notepad.exe.4120.dmp" 900000
junk "$local/Microsoft/Windows/WER/ReportArchive/AppCrash_notepad.exe_1f2e/Report.wer" 20000
junk "$local/D3DSCache/5a1b9c/data.idx" 650000

# Waits for a window whose title matches $1 and prints its id.
window() {
  for _ in $(seq 150); do
    id=$(xdotool search --name "$1" 2>/dev/null | head -n 1 || true)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  echo "windows-screenshots.sh: no window \"$1\" appeared" >&2
  return 1
}

# Clicks at x, y of the main window's client area (pixels at 96 dots per inch); the frame that
# Wine draws round it is $border pixels wide with a caption of $caption pixels. The window is
# looked up each time: Wine may give it a new X window when another one has closed over it.
click() {
  main=$(window '^Brisko( 2.0)?$')
  xdotool mousemove --window "$main" $(($1 + border)) $(($2 + caption)) click 1
  sleep 0.3
}

# Unticks the second line: in English with a click in its tick square; in another language, whose
# longer captions may widen the buttons and move the list to the right, by selecting the line with
# a click on its text and pressing the space bar.
untick_second_line() {
  if [ -z "$language" ]; then
    click $((112 + 2 + 16)) $((48 + 2 + 32 + 16))
  else
    click 400 $((48 + 2 + 32 + 16))
    xdotool key space
    sleep 0.3
  fi
}

shoot() {
  sleep 0.5  # let the last repaint reach the screen
  import -window "$1" "$pictures/$2$suffix.png"
  echo "windows-screenshots.sh: $pictures/$2$suffix.png"
}

# The titles that the program gives its windows, in its language.
suffix=""
title_settings=Settings
title_about=Information
if [ -n "$language" ]; then
  export LOCPATH="$WINEPREFIX/locales"
  mkdir -p "$LOCPATH"
  localedef -i "$language" -f UTF-8 "$LOCPATH/$language.UTF-8"
  export LC_ALL="$language.UTF-8" LANGUAGE=
  suffix="-$language"
  catalogue=po/$language.po
  [ -f "$catalogue" ] || catalogue=po/${language%%_*}.po
  translated() {
    python3 - "$catalogue" "$1" <<'PY'
import re, sys
text = open(sys.argv[1], encoding="utf-8").read()
for entry in text.split("\n\n"):
    if "msgctxt" in entry:
        continue
    def joined(key):
        m = re.search(r'^' + key + r' ((?:".*"\n?)+)', entry, re.M)
        return "".join(re.findall(r'"(.*)"', m.group(1))) if m else None
    if joined("msgid") == sys.argv[2] and joined("msgstr"):
        print(joined("msgstr"))
        break
else:
    print(sys.argv[2])
PY
  }
  title_settings=$(translated Settings)
  title_about=$(translated Information)
fi

mkdir -p "$pictures"
(cd "$demo/Brisko" && exec wine 'D:\Brisko\brisko.exe') &
pid=$!

main=$(window '^Brisko$')
sleep 1
frame=$(xdotool getwindowgeometry "$main" | sed -n 's/.*Geometry: //p')
border=$(((${frame%x*} - 529) / 2))
caption=$((${frame#*x} - 372 - border))

click 53 23                           # Analyze
window '^Brisko 2.0$' >/dev/null
untick_second_line
click 300 $((48 + 2 + 3 * 32 + 16))                  # select the fourth line
# The pointer leaves the list, so that no line's tooltip covers the picture.
xdotool mousemove --window "$main" $((53 + border)) $((200 + caption))
sleep 0.5
shoot "$(window '^Brisko 2.0$')" windows-main-window-analyzed

# A double click on the first line's text opens its details window; the pointer then leaves it, so
# that no row's tooltip covers the picture.
main=$(window '^Brisko 2.0$')
xdotool mousemove --window "$main" $((300 + border)) $((48 + 2 + 16 + caption)) click --repeat 2 --delay 80 1
details=$(window '^Browser cache$')
xdotool mousemove 1 1
shoot "$details" windows-details-window
xdotool key Escape

click 53 295                          # Settings
settings=$(window "^$title_settings\$")
xdotool key Down                      # select the first row
shoot "$settings" windows-settings-window
xdotool key Escape

click 53 329                          # About
about=$(window "^$title_about\$")
shoot "$about" windows-about-box
xdotool key Return

# Settings rebuilt the list: Analyze again, untick the second line, Clean.
click 53 23
sleep 1
untick_second_line
click 53 55                           # Clean
sleep 2
failed=0
check() {
  if ! eval "$1"; then
    echo "windows-screenshots.sh: expected $2" >&2
    failed=1
  fi
}
check '[ ! -e "$demo/Junk/Browser cache/a1" ] && [ ! -e "$demo/Junk/Browser cache/b2" ]' \
  "the ticked location \"Browser cache\" to be emptied"
check '[ -d "$demo/Junk/Browser cache" ]' "the folder of \"Browser cache\" to stay"
check '[ -e "$demo/Junk/Build/main.o" ]' "the unticked location \"Build leftovers\" to stay whole"
check '[ ! -e "$recent/report.lnk" ] && [ ! -e "$recent/notes.lnk" ]' "Recent's shortcuts to be cleaned"
check '[ -e "$WINEPREFIX/drive_c/windows/Temp/setup.log" ] && [ -e "$WINEPREFIX/drive_c/windows/Temp2/cab/data.cab" ]' \
  "the temporary files used within a day to stay"
check '[ ! -e "$local/Google/Chrome/User Data/Default/Cache/Cache_Data/f_000a1b" ] && [ ! -e "$local/Mozilla/Firefox/Profiles/k3x9.default-release/cache2/entries/4A1F" ] && [ ! -e "$local/Microsoft/Windows/Explorer/thumbcache_256.db" ]' \
  "the browsers' and Explorer's caches to be cleaned"
check '[ -e "$local/Google/Chrome/User Data/Default/History" ] && [ -e "$profile/AppData/Roaming/Mozilla/Firefox/Profiles/k3x9.default-release/places.sqlite" ]' \
  "the browsers' profiles to stay"
check 'cmp -s "$demo/Brisko/brisko.ini" "$demo/settings-before"' "the settings file to stay as it was"

# Alt+F4 on the main window, as the user closes it: the program must end with exit code 0.
click 300 12                          # the label: the main window becomes the active one
xdotool key alt+F4
code=0
wait "$pid" || code=$?
pid=""
check '[ "$code" -eq 0 ]' "exit code 0 after the main window closed, not $code"
[ "$failed" -eq 0 ] || exit 1
echo "windows-screenshots.sh: brisko.exe analysed, cleaned and closed as expected"
