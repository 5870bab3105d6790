#!/bin/sh
# Takes the screenshots in docs/: starts Brisko on a small made-up set of junk locations under a
# virtual X server, clicks through it with xdotool and saves
#   docs/main-window.png            the main window as it opens
#   docs/main-window-analyzed.png   after Analyze, one line unticked and one selected
#   docs/details-window.png         the details window of the first location
#   docs/settings-window.png        the settings window with the custom locations
#   docs/about-box.png              the About box
#
#   scripts/screenshots.sh [build folder] [language]        default: build, English
#
# With a language (the name of one of po/LINGUAS' catalogues: de, fr, pt_BR, ...) the program
# speaks it and each picture is named <name>-<language>.png, in SCREENSHOTS_DIR (default docs).
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
language=${2:-}
out=${SCREENSHOTS_DIR:-docs}

if [ -z "${BRISKO_SCREENSHOTS_DISPLAY:-}" ]; then
  scripts/install-deps.sh gui-tools
  cmake -S . -B "$build" -G Ninja >/dev/null
  cmake --build "$build" --target brisko
  export BRISKO_SCREENSHOTS_DISPLAY=1
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$build" "$language"
fi

fixture=$(mktemp -d "${TMPDIR:-/tmp}/brisko-demo.XXXXXX")
pid=""
cleanup() {
  [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
  rm -rf "$fixture"
}
trap cleanup EXIT

# A file of $2 bytes at $1.
junk() {
  mkdir -p "$(dirname "$1")"
  head -c "$2" /dev/zero >"$1"
}

# The executable with its settings file beside it, and a lived-in home: thumbnails, the caches of
# browsers, applications and tools, the trash (the temporary-file lines show the machine's own /tmp
# and /var/tmp).
mkdir -p "$fixture/bin"
cp "$build/app/brisko" "$fixture/bin/brisko"
printf '[Browser cache]\r\nPath=%s\r\n\r\n[Build leftovers]\r\nPath=%s\r\n' \
  "$fixture/junk/browser-cache" "$fixture/junk/build" >"$fixture/bin/brisko.ini"
junk "$fixture/junk/browser-cache/a1" 350000
junk "$fixture/junk/browser-cache/b2/c3" 1200000
junk "$fixture/junk/browser-cache/index.dat" 65536
junk "$fixture/junk/browser-cache/b2/c4" 4096
junk "$fixture/junk/browser-cache/b2/c5" 812
junk "$fixture/junk/browser-cache/fonts/cache-1.bin" 230000
junk "$fixture/junk/browser-cache/fonts/cache-2.bin" 180000
junk "$fixture/junk/browser-cache/thumbnails/large/0f3a.png" 48000
junk "$fixture/junk/browser-cache/thumbnails/large/9b21.png" 52000
junk "$fixture/junk/browser-cache/thumbnails/normal/0f3a.png" 12000
# Modification times spread over a few weeks, the same on every run.
i=0
find "$fixture/junk/browser-cache" -type f | sort | while read -r f; do
  i=$((i + 1))
  touch -d "2026-11-$((10 + i)) $((8 + i)):$((i * 7 % 60)):00" "$f"
done
junk "$fixture/junk/build/main.o" 81920
junk "$fixture/home/.cache/thumbnails/normal/0123456789abcdef0123456789abcdef.png" 24000
junk "$fixture/home/.cache/thumbnails/large/fedcba9876543210fedcba9876543210.png" 61000
junk "$fixture/home/.cache/mozilla/firefox/demo.default-release/cache2/entries/4A1F" 4500000
junk "$fixture/home/.local/share/Trash/files/old-report.odt" 700000
# What else fills a lived-in home: other browsers' and applications' caches, developer tools'
# downloads and builds, compiled shaders, a Flatpak application's cache, the last session's log.
junk "$fixture/home/.cache/google-chrome/Default/Cache/Cache_Data/f_000a1b" 3100000
junk "$fixture/home/.cache/google-chrome/Default/Code Cache/js/9c1e" 840000
junk "$fixture/home/.cache/thunderbird/demo.default/cache2/entries/77AC" 620000
junk "$fixture/home/.config/Code/Cache/Cache_Data/data_1" 1500000
junk "$fixture/home/.config/Code/CachedData/1a2b3c/main.js.code" 2200000
junk "$fixture/home/.config/Code/User/settings.json" 300
junk "$fixture/home/.config/discord/Cache/Cache_Data/f_0001" 950000
junk "$fixture/home/.cache/pip/http-v2/a/b/c/0f1e2d" 5400000
junk "$fixture/home/.npm/_cacache/content-v2/sha512/ab/cd/ef01" 2600000
junk "$fixture/home/.cache/go-build/3f/3f2a-d" 1800000
junk "$fixture/home/.cargo/registry/cache/index.crates.io-6f17d22bba15001f/serde-1.0.200.crate" 77000
junk "$fixture/home/.cargo/registry/src/index.crates.io-6f17d22bba15001f/serde-1.0.200/src/lib.rs" 410000
junk "$fixture/home/.cache/mesa_shader_cache_db/part0/mesa_cache.db" 1300000
junk "$fixture/home/.var/app/org.gimp.GIMP/cache/gimp/2.10/thumb.png" 260000
junk "$fixture/home/.xsession-errors.old" 45000
mkdir -p "$fixture/home/.local/share/Trash/info"
printf '[Trash Info]\nPath=/home/demo/old-report.odt\nDeletionDate=2024-01-01T10:00:00\n' \
  >"$fixture/home/.local/share/Trash/info/old-report.odt.trashinfo"
export HOME="$fixture/home"
unset XDG_CACHE_HOME XDG_DATA_HOME XDG_CONFIG_HOME LANGUAGE LC_ALL LC_MESSAGES
if [ -n "$language" ]; then
  export LANG="$language.UTF-8"
  suffix="-$language"
else
  export LANG=C.UTF-8
  suffix=""
fi

# Waits for a visible window whose title matches $1 and prints its id. Analyze reads the machine's
# own /tmp and /var/tmp, which can take a while.
window() {
  for _ in $(seq 600); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  echo "screenshots.sh: no window \"$1\" appeared" >&2
  return 1
}

# Waits for a visible window of the program other than those given, a window that a command of $1
# opened, and prints its id. Its title is in the program's language, which xdotool may not match.
dialog() {
  for _ in $(seq 600); do
    for id in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true); do
      case " $* " in *" $id "*) continue ;; esac
      if [ -n "$(xdotool getwindowname "$id" 2>/dev/null)" ]; then
        echo "$id"
        return 0
      fi
    done
    sleep 0.1
  done
  echo "screenshots.sh: no window over $1 appeared" >&2
  return 1
}

# Waits until window $1 is no longer shown.
gone() {
  for _ in $(seq 100); do
    xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -qx "$1" || return 0
    sleep 0.1
  done
}

# Clicks at x, y inside window $1.
click() {
  xdotool mousemove --window "$1" "$2" "$3" click 1
}

shoot() {
  sleep 0.5  # let the last repaint reach the screen
  import -window "$1" "$out/$2$suffix.png"
  echo "screenshots.sh: $out/$2$suffix.png"
}

mkdir -p "$out"
"$fixture/bin/brisko" &
pid=$!

main=$(window '^Brisko$')
shoot "$main" main-window

click "$main" 53 23            # Analyze
main=$(window '^Brisko 2.0$')
click "$main" 300 $((48 + 2 + 32 + 16))    # select the second line,
xdotool key --window "$main" space         # untick it with the space bar
click "$main" 300 $((48 + 2 + 3 * 32 + 16))  # select the fourth line
shoot "$main" main-window-analyzed

xdotool mousemove --window "$main" 300 $((48 + 2 + 16)) click --repeat 2 --delay 60 1  # double click the first line
details=$(window '^Browser cache$')
shoot "$details" details-window
xdotool key --window "$details" Escape
gone "$details"

click "$main" 53 295           # Settings
settings=$(dialog "$main" "$details")
click "$settings" 100 75       # select the first row
shoot "$settings" settings-window
xdotool mousemove --window "$settings" 200 200 key Escape

main=$(window '^Brisko 2.0$')
click "$main" 53 329           # About
about=$(dialog "$main" "$details" "$settings")
shoot "$about" about-box
xdotool mousemove --window "$about" 20 20 key Return
