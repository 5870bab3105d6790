#!/bin/sh
# Installs the Debian packages that building and testing Brisko need, and only those that are
# missing, so that it is cheap to run again. Uses apt-get as root, or through sudo otherwise.
#
#   scripts/install-deps.sh [group ...]
#
# Groups: build (always), gui-tools (Xvfb, screenshots, a font for Chinese and Japanese, and a
#         session bus with the AT-SPI registry and its Python client, to read the program as a screen
#         reader does), fuzz (clang and libFuzzer),
#         windows (the mingw-w64 C++ compiler with POSIX threads, Wine, GoogleTest's sources, zlib
#         for mingw-w64, dpkg-source, which unpacks libpng's source package, and the locales'
#         sources, from which the tests compile the languages that they start brisko.exe in),
#         package (packaging, desktop and systemd unit validators and the tools of
#         scripts/package-test.sh).
set -eu

packages_for() {
  case "$1" in
    build) echo "cmake ninja-build ccache g++ pkg-config gettext libgtest-dev libgmock-dev libpng-dev zlib1g-dev nlohmann-json3-dev qt6-base-dev qt6-base-dev-tools libgl-dev util-linux passwd" ;;
    gui-tools) echo "xvfb xauth x11-apps imagemagick librsvg2-bin xdotool fonts-wqy-microhei dbus dbus-daemon at-spi2-core python3-pyatspi" ;;
    fuzz) echo "clang libclang-rt-14-dev llvm" ;;
    windows) echo "g++-mingw-w64-x86-64-posix wine wine64 fonts-wine googletest libz-mingw-w64-dev dpkg-dev locales" ;;
    package) echo "dpkg-dev file desktop-file-utils appstream inotify-tools python3-xlib systemd" ;;
    *) echo "install-deps.sh: unknown group '$1'" >&2; exit 2 ;;
  esac
}

wanted=$(packages_for build)
for group in "$@"; do
  [ "$group" = build ] || wanted="$wanted $(packages_for "$group")"
done

missing=""
for pkg in $wanted; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)
  [ "$status" = installed ] || missing="$missing $pkg"
done
[ -n "$missing" ] || exit 0

if [ "$(id -u)" -eq 0 ]; then
  as_root=""
elif command -v sudo >/dev/null 2>&1; then
  as_root="sudo"
else
  echo "install-deps.sh: these packages are missing:$missing" >&2
  echo "install-deps.sh: run this script as root, or install sudo." >&2
  exit 1
fi

echo "install-deps.sh: installing$missing"
export DEBIAN_FRONTEND=noninteractive
# A fresh machine has no package lists yet; an old list may name versions that are gone.
$as_root apt-get update -qq
# shellcheck disable=SC2086
$as_root apt-get install -y -qq --no-install-recommends $missing
