#!/bin/sh
# Builds Brisko's Debian package and tests it the way a user gets it:
#
#   scripts/package-test.sh
#
#  1. builds a release in build-package (prefix /usr, no tests) and installs it into a staging
#     folder, where the desktop entry and the AppStream metadata are validated and every
#     installed file is checked;
#  2. builds the package with cpack (build-package/brisko_<version>_<arch>.deb) and checks that
#     its dependencies were read from the binary and that it owns /etc/brisko with a postrm;
#  3. installs the package with apt-get; checks that the systemd units of the console program pass
#     systemd-analyze verify and are not enabled; runs the installed /usr/bin/brisko-cli as an
#     ordinary user (--version, and list, which must read ~/.config/brisko/brisko.ini); and starts
#     the installed /usr/bin/brisko twice, as an ordinary user (as root: the user brisko-test) with
#     a home of its own:
#       a) on the offscreen platform, with a settings file in ~/.config/brisko/: the program must
#          read it (which its main window does when it is first shown), end with exit code 0 on
#          SIGTERM, and leave the file as it was;
#       b) under Xvfb, with no settings file: its window "Brisko" must be mapped, and a close
#          request sent as a window manager sends it (WM_DELETE_WINDOW) must end it with exit
#          code 0 without creating a settings file;
#     and once more as root under Xvfb, with that user's HOME as sudo may leave it:
#       c) Settings, Add, a name and a folder, clicked and typed with xdotool: root's settings file
#          /etc/brisko/brisko.ini must hold the entry, and nothing under /usr or in the user's home
#          may have changed; the installed brisko-cli run as root must read that file;
#  4. removes the package (root's settings file must stay), then purges it (/etc/brisko must go).
#
# Safe to run again: the staging folder and old packages are cleared first, and the package is
# removed at the end, also when a step fails. Uses apt-get as root, or through sudo otherwise.
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
build=build-package
stage="$root/$build/stage"
app_id=io.github.brisko.Brisko
program=/usr/bin/brisko
console=/usr/bin/brisko-cli

say() { echo "package-test.sh: $*"; }
fail() {
  echo "package-test.sh: FAILED: $*" >&2
  exit 1
}

if [ "$(id -u)" -eq 0 ]; then
  as_root=""
elif command -v sudo >/dev/null 2>&1; then
  as_root="sudo"
else
  fail "installing the package needs root: run this script as root, or install sudo"
fi

scripts/install-deps.sh package gui-tools

scratch=$(mktemp -d "${TMPDIR:-/tmp}/brisko-package-XXXXXX")
chmod 755 "$scratch"
xvfb_pid=""
watch_pid=""
program_pid=""
installed_here=false
cleanup() {
  for pid in $program_pid $watch_pid $xvfb_pid; do kill "$pid" 2>/dev/null || true; done
  if $installed_here; then $as_root apt-get purge -y -qq brisko >/dev/null 2>&1 || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# --- 1. Build and stage ------------------------------------------------------------------------
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DBRISKO_BUILD_TESTS=OFF -DBRISKO_BUILD_BENCH=OFF -DBRISKO_WERROR=ON >/dev/null
cmake --build "$build"
rm -rf "$stage" "$build"/brisko_*.deb
DESTDIR="$stage" cmake --install "$build" >/dev/null

share="$stage/usr/share"
units="/usr/lib/systemd/system/brisko-clean.service /usr/lib/systemd/system/brisko-clean.timer"
user_units="/usr/lib/systemd/user/brisko-clean.service /usr/lib/systemd/user/brisko-clean.timer"
for file in "$stage$program" "$stage$console" "$share/applications/$app_id.desktop" "$share/metainfo/$app_id.metainfo.xml" \
  "$share/icons/hicolor/scalable/apps/$app_id.svg" "$share/doc/brisko/copyright"; do
  [ -f "$file" ] || fail "not installed: ${file#"$stage"}"
done
[ -d "$stage/etc/brisko" ] || fail "not installed: the folder of root's settings, /etc/brisko"
[ -z "$(ls -A "$stage/etc/brisko")" ] || fail "/etc/brisko is installed with files in it: $(ls -A "$stage/etc/brisko")"
for unit in $units $user_units; do
  [ -f "$stage$unit" ] || fail "not installed: $unit"
done
for size in 16 32 48 128; do
  icon="$share/icons/hicolor/${size}x${size}/apps/$app_id.png"
  file -b "$icon" | grep -q "PNG image data, $size x $size," || fail "not a $size x $size PNG: ${icon#"$stage"}"
done
desktop-file-validate "$share/applications/$app_id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --pedantic "$share/metainfo/$app_id.metainfo.xml" || fail "appstreamcli validate"
say "installed files are complete and valid"

# --- 2. The package ----------------------------------------------------------------------------
(cd "$build" && cpack -G DEB >/dev/null)
set -- "$root/$build"/brisko_*.deb
[ "$#" -eq 1 ] && [ -f "$1" ] || fail "cpack made no single package: $*"
deb=$1
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libpng16-16; do
  case "$depends" in
    *"$library"*) ;;
    *) fail "the package's dependencies were not read from the binary (no $library): '$depends'" ;;
  esac
done
contents=$(dpkg-deb -c "$deb")
for file in "/usr/share/applications/$app_id.desktop" "$console" $units $user_units /etc/brisko/; do
  printf '%s\n' "$contents" | grep -q " \.$file\$" || fail "the package lacks $file"
done
# Nothing else of /etc: the package owns only the folder of root's settings.
others=$(printf '%s\n' "$contents" | grep ' \./etc/' | grep -v -e ' \./etc/$' -e ' \./etc/brisko/$' || true)
[ -z "$others" ] || fail "the package installs more under /etc: $others"
dpkg-deb -I "$deb" postrm >/dev/null 2>&1 || fail "the package has no postrm, which purges /etc/brisko"
say "built $(basename "$deb") (Depends: $depends)"

# --- 3. Install and start ----------------------------------------------------------------------
installed_here=true
$as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null
[ -x "$program" ] || fail "$program is not there after installing"
[ ! -e "$program.ini" ] || fail "$program.ini exists before the program ran; remove it and run again"
root_ini=/etc/brisko/brisko.ini
[ ! -e "$root_ini" ] || fail "$root_ini exists before the program ran; remove it and run again"
[ -d /etc/brisko ] || fail "installing did not make /etc/brisko"
[ "$(dpkg-query -S /etc/brisko 2>/dev/null)" = "brisko: /etc/brisko" ] || fail "/etc/brisko is not the package's"

# The timers' units are valid, for the system's manager and a user's, and not enabled. Any word
# from systemd-analyze (an unknown key, say, which it only warns about) fails.
mkdir -m 700 "$scratch/analyze-runtime"
# shellcheck disable=SC2086
verified=$(systemd-analyze verify $units 2>&1) || fail "systemd-analyze verify: $verified"
[ -z "$verified" ] || fail "systemd-analyze verify: $verified"
# shellcheck disable=SC2086
verified=$(XDG_RUNTIME_DIR="$scratch/analyze-runtime" systemd-analyze --user verify $user_units 2>&1) ||
  fail "systemd-analyze --user verify: $verified"
[ -z "$verified" ] || fail "systemd-analyze --user verify: $verified"
for wants in /etc/systemd/system/timers.target.wants /etc/systemd/user/timers.target.wants; do
  [ ! -e "$wants/brisko-clean.timer" ] || fail "installing enabled $wants/brisko-clean.timer"
done
say "the console program's systemd units pass systemd-analyze verify and are not enabled"

# The program runs as an ordinary user, as on a desktop, with only the environment given here.
if [ "$(id -u)" -eq 0 ]; then
  scripts/ensure-test-user.sh
  user=${BRISKO_TEST_USER:-brisko-test}
  as_user="setpriv --reuid=$user --regid=$(id -g "$user") --clear-groups --inh-caps=-all"
else
  user=$(id -un)
  as_user=""
fi

# A fresh home for one run, owned by the user; prints its path.
new_home() {
  home="$scratch/$1"
  mkdir -p "$home/runtime"
  chmod 700 "$home/runtime"
  [ -z "$as_user" ] || chown -R "$user:$(id -g "$user")" "$home"
  echo "$home"
}

# Waits up to a minute for the command "$2..." to succeed while process $1 lives.
wait_for() {
  pid=$1
  shift
  for _ in $(seq 600); do
    if "$@"; then return 0; fi
    # Also for a process of root's when this script runs through sudo.
    [ -e "/proc/$pid" ] || return 1
    sleep 0.1
  done
  return 1
}

# Waits for process $1 and fails unless it ended with exit code 0.
expect_clean_exit() {
  status=0
  wait "$1" || status=$?
  program_pid=""
  [ "$status" -eq 0 ] || fail "$2: the program ended with exit code $status"
}

# a) Offscreen: the first show reads the settings file; SIGTERM closes the window.
home=$(new_home offscreen)
ini="$home/.config/brisko/brisko.ini"
mkdir -p "$(dirname "$ini")"
printf '[Logs]\r\nPath=/nowhere\r\n' >"$ini"
cp -p "$ini" "$scratch/ini-before"
[ -z "$as_user" ] || chown -R "$user:$(id -g "$user")" "$home/.config"

# The console program: its version, and the same settings file as the window program beside it.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
said=$($as_user env -i HOME="$home" PATH=/usr/bin:/bin "$console" --version) || fail "$console --version failed"
[ "$said" = "brisko-cli $version" ] || fail "$console --version says '$said', not 'brisko-cli $version'"
# An ordinary user's list says that the system's own lines need root, so it ends with 1.
status=0
listed=$($as_user env -i HOME="$home" PATH=/usr/bin:/bin "$console" list --json) || status=$?
[ "$status" -le 1 ] || fail "$console list ended with $status"
case "$listed" in
  *'"settings_file":"'"$ini"'"'*'{"name":"Logs","builtin":false,"folder":"/nowhere"'*) ;;
  *) fail "$console list did not read $ini: $listed" ;;
esac
say "brisko-cli: $said, reads ~/.config/brisko/brisko.ini"
inotifywait -m -e close_nowrite --format %e "$ini" >"$scratch/reads" 2>"$scratch/watch.log" &
watch_pid=$!
wait_for "$watch_pid" grep -q "Watches established" "$scratch/watch.log" || fail "inotifywait did not start"
$as_user env -i HOME="$home" XDG_RUNTIME_DIR="$home/runtime" PATH=/usr/bin:/bin LANG=C.UTF-8 \
  QT_QPA_PLATFORM=offscreen "$program" &
program_pid=$!
wait_for "$program_pid" test -s "$scratch/reads" ||
  fail "offscreen: the program never read $ini (its main window was not shown, or the file is not where it looks)"
kill -TERM "$program_pid"
expect_clean_exit "$program_pid" "offscreen, SIGTERM"
kill "$watch_pid"
watch_pid=""
cmp -s "$ini" "$scratch/ini-before" || fail "offscreen: the settings file changed"
[ "$(stat -c %Y "$ini")" = "$(stat -c %Y "$scratch/ini-before")" ] || fail "offscreen: the settings file was rewritten"
[ "$(ls -A "$(dirname "$ini")")" = brisko.ini ] || fail "offscreen: files appeared beside the settings file"
say "offscreen: started, read ~/.config/brisko/brisko.ini on showing its window, ended with 0 on SIGTERM"

# b) Xvfb: the window is mapped, and a window manager's close request ends the program.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb_pid=$!
wait_for "$xvfb_pid" test -s "$scratch/display" || fail "Xvfb did not start: $(cat "$scratch/xvfb.log")"
display=":$(cat "$scratch/display")"
home=$(new_home xvfb)
$as_user env -i HOME="$home" XDG_RUNTIME_DIR="$home/runtime" PATH=/usr/bin:/bin LANG=C.UTF-8 \
  DISPLAY="$display" QT_QPA_PLATFORM=xcb "$program" &
program_pid=$!
find_window() { DISPLAY="$display" xdotool search --onlyvisible --name '^Brisko$' >"$scratch/window" 2>/dev/null; }
wait_for "$program_pid" find_window || fail "Xvfb: no visible window \"Brisko\" appeared"
window=$(head -n 1 "$scratch/window")
# What a window manager does when the user clicks the close box.
wm_class=$(DISPLAY="$display" /usr/bin/python3 - "$window" <<'EOF'
import sys
from Xlib import X, display, protocol

screen = display.Display()
window = screen.create_resource_object("window", int(sys.argv[1]))
wm_class = window.get_wm_class()
print(wm_class[1] if wm_class else "")
protocols = screen.intern_atom("WM_PROTOCOLS")
delete = screen.intern_atom("WM_DELETE_WINDOW")
if delete not in (window.get_wm_protocols() or []):
    sys.exit("the window does not take WM_DELETE_WINDOW")
window.send_event(protocol.event.ClientMessage(
    window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0])))
screen.flush()
EOF
) || fail "Xvfb: could not send the close request"
expect_clean_exit "$program_pid" "Xvfb, close request"
# The desktop entry's StartupWMClass lets the desktop tie this window to the entry.
grep -qx "StartupWMClass=$wm_class" "$share/applications/$app_id.desktop" ||
  fail "Xvfb: the window's class '$wm_class' is not the desktop entry's StartupWMClass"
[ ! -e "$home/.config/brisko" ] || fail "Xvfb: starting and closing created $home/.config/brisko"
[ ! -e "$program.ini" ] || fail "Xvfb: starting and closing created $program.ini"
say "Xvfb: window \"Brisko\" (class $wm_class) mapped, closed like a window manager, ended with 0, no settings file"

# c) As root, with the user's HOME and XDG_CONFIG_HOME as sudo may leave them: Add writes root's
#    settings file in /etc/brisko, and nothing under /usr or in that home. The program starts in
#    the folder to add, where the folder chooser opens, so that Return chooses it.
added="$scratch/root's logs"
mkdir -p "$added" "$scratch/root-runtime"
chmod 700 "$scratch/root-runtime"
$as_root chown 0:0 "$scratch/root-runtime"
touch "$scratch/before-root-run"
(cd "$added" && exec $as_root env -i HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$scratch/root-runtime" \
  PATH=/usr/bin:/bin LANG=C.UTF-8 DISPLAY="$display" QT_QPA_PLATFORM=xcb "$program") &
program_pid=$!
# Waits for a visible window whose title is exactly $1 and gives it the keyboard; prints its id.
window() {
  find_titled() { DISPLAY="$display" xdotool search --onlyvisible --name "^$1\$" >"$scratch/window" 2>/dev/null; }
  wait_for "$program_pid" find_titled "$1" || fail "as root: no visible window \"$1\" appeared"
  id=$(head -n 1 "$scratch/window")
  DISPLAY="$display" xdotool windowfocus --sync "$id"
  echo "$id"
}
press() { DISPLAY="$display" xdotool "$@"; }
main=$(window Brisko)
press mousemove --window "$main" 53 295 click 1                  # Settings
settings=$(window Settings)
press mousemove --window "$settings" 12 30 click 1               # Add, the toolbar's first button
window "Enter Name" >/dev/null
press type --delay 20 "Root logs"
press key Return
window "Select custom clean path" >/dev/null
press key Return                                                 # the folder it opened in
wait_for "$program_pid" test -s "$root_ini" || fail "as root: Add did not write $root_ini"
$as_root kill -TERM "$program_pid"
expect_clean_exit "$program_pid" "as root, SIGTERM"
printf '[Root logs]\r\nPath=%s\r\n' "$added" >"$scratch/root-expected.ini"
cmp -s "$root_ini" "$scratch/root-expected.ini" || fail "as root: $root_ini holds: $(od -An -c "$root_ini")"
[ "$(ls -A /etc/brisko)" = brisko.ini ] || fail "as root: files beside $root_ini: $(ls -A /etc/brisko)"
[ ! -e "$program.ini" ] || fail "as root: Add created $program.ini"
changed=$(find /usr -xdev \( -newer "$scratch/before-root-run" -o -cnewer "$scratch/before-root-run" \) -print 2>/dev/null | head -n 5)
[ -z "$changed" ] || fail "as root: the program changed files under /usr: $changed"
[ ! -e "$home/.config/brisko" ] || fail "as root: the program wrote into the user's home: $home/.config/brisko"
kill "$xvfb_pid"
xvfb_pid=""
say "as root: Add wrote $root_ini and nothing under /usr or in the user's home; ended with 0 on SIGTERM"

# The console program run as root (the system timer's way) reads root's settings file.
status=0
listed=$($as_root env -i HOME="$home" PATH=/usr/bin:/bin "$console" list --json) || status=$?
[ "$status" -le 1 ] || fail "$console list as root ended with $status"
case "$listed" in
  *'"settings_file":"'"$root_ini"'"'*'{"name":"Root logs","builtin":false,"folder":"'"$added"'"'*) ;;
  *) fail "$console list as root did not read $root_ini: $listed" ;;
esac
say "brisko-cli as root reads $root_ini"

# --- 4. Remove and purge ------------------------------------------------------------------------
# dpkg says that /etc/brisko is not empty and so stays: that is the point.
$as_root env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq brisko >/dev/null 2>"$scratch/remove.log" ||
  fail "apt-get remove: $(cat "$scratch/remove.log")"
[ ! -e "$program" ] || fail "$program is still there after removing the package"
[ -f "$root_ini" ] || fail "removing the package took root's settings file $root_ini"
$as_root env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq brisko >/dev/null
installed_here=false
[ ! -e /etc/brisko ] || fail "purging the package left /etc/brisko: $(ls -A /etc/brisko)"
[ -f "$scratch/offscreen/.config/brisko/brisko.ini" ] || fail "purging the package took a user's settings file"
say "removed the package (root's settings stayed), purged it (/etc/brisko went); all checks passed"
