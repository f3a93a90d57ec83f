# Sourced by the project's scripts: installs Debian packages that are
# missing, quietly and without prompts (CI runs as root with no terminal),
# and starts Wine for the scripts that run the 32-bit Windows builds.
need_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# The packages every Linux build needs.
need_build_packages() {
  need_packages cmake make g++ libgtest-dev googletest binutils
}

# The mingw-w64 i686 toolchain and 32-bit Wine, which comes from the i386
# architecture.
need_windows_packages() {
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo dpkg --add-architecture i386
  fi
  need_packages g++-mingw-w64-i686-posix wine wine32:i386
}

# Headless and without prompts: no debug chatter, no offer to install Mono
# or Gecko, a 32-bit prefix of our own that goes away when the script ends.
# One server for the whole run, so each program starts quickly. Wine's
# background processes keep the streams they start with: give them none.
start_wine() {
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win32
  WINEPREFIX="$(mktemp -d "${TMPDIR:-/tmp}/vrix-wine.XXXXXX")"
  export WINEPREFIX
  trap 'wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT
  wineserver -p </dev/null >/dev/null 2>&1
  wineboot -i </dev/null >/dev/null 2>&1
}
