# Helpers for the scripts that run Brisko's Windows programs under Wine; sourced, never run.
#
#   . scripts/wine-prefix.sh
#   wine_prefix_create                 a fresh prefix in a new temporary folder (WINEPREFIX)
#   wine_prefix_desktop 1280x1024      every window inside one Wine desktop of that size
#   wine_prefix_dpi 144                the resolution that programs started afterwards see
#   wine_prefix_remove                 ends the prefix's processes and removes it
#
# The prefix has no display until DISPLAY is set, and neither the Mono nor the Gecko installer.

wine_prefix_create() {
  WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/brisko-wine.XXXXXX")
  export WINEPREFIX WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  DISPLAY= wineboot --init >/dev/null 2>&1
  wineserver -w
  # Debian keeps Wine's own fonts (Tahoma, and Marlett for the title bars' buttons) where its
  # Wine 8 does not look: they go into the prefix's font folder, where it does.
  if [ -d /usr/share/wine/fonts ]; then
    cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
  fi
}

# wine_set <key> <value name> <type> <data>: one registry value; the prefix's processes are
# ended, so that the next program reads the registry afresh.
wine_set() {
  DISPLAY= wine reg add "$1" /v "$2" /t "$3" /d "$4" /f >/dev/null 2>&1
  wineserver -k 2>/dev/null || true
  wineserver -w
}

# Without a window manager Wine waits two seconds for one whenever a window is hidden; inside a
# Wine desktop it draws the frames itself and waits for nothing.
wine_prefix_desktop() {
  DISPLAY= wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "$1" /f >/dev/null 2>&1
  wine_set 'HKCU\Software\Wine\Explorer' Desktop REG_SZ Default
}

wine_prefix_dpi() {
  wine_set 'HKCU\Control Panel\Desktop' LogPixels REG_DWORD "$1"
}

wine_prefix_remove() {
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
