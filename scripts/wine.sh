# Sourced by the scripts that run Windows programs. start_wine ARCH (x86 or
# x64) makes a throwaway Wine prefix for that architecture, starts its
# server and sets WINE to the loader that runs its programs; the prefix goes
# away when the calling shell exits (a script with an exit trap of its own
# calls stop_wine from it).
start_wine() {
  case "$1" in
    x86) export WINEARCH=win32; WINE=wine ;;
    # The 64-bit loader itself: the wine wrapper prefers the 32-bit one.
    x64) export WINEARCH=win64 WINELOADER=/usr/lib/wine/wine64; WINE=$WINELOADER ;;
    *) echo "start_wine: unknown architecture '$1'" >&2; return 2 ;;
  esac
  # Headless and without prompts: no debug chatter, no offer to install
  # Mono or Gecko.
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  WINEPREFIX="$(mktemp -d "${TMPDIR:-/tmp}/vrix-wine.XXXXXX")"
  export WINEPREFIX
  trap stop_wine EXIT
  # One server for the whole run, so each program starts quickly. Wine's
  # background processes keep the streams they start with: give them none.
  wineserver -p </dev/null >/dev/null 2>&1
  "$WINE" wineboot -i </dev/null >/dev/null 2>&1
}

# Stops the prefix's server and removes the prefix, and the folder of the
# server's socket, which Wine makes in the temporary folder, leaves there,
# and names in the prefix's file "wineserver".
stop_wine() {
  wineserver -k 2>/dev/null || true
  local socket_dir
  socket_dir=$(cat "$WINEPREFIX/wineserver" 2>/dev/null) || socket_dir=""
  case "$socket_dir" in
    wine-*) rm -rf "${TMPDIR:-/tmp}/$socket_dir" ;;
  esac
  rm -rf "$WINEPREFIX"
}
