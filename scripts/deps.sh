# Sourced by the project's scripts: installs Debian packages that are
# missing, quietly and without prompts (CI runs as root with no terminal).
need_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "installing: ${missing[*]}"
  local sudo="" log
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  # apt and debconf talk on both streams even when quiet; their words are
  # shown only when the install fails.
  log=$(mktemp "${TMPDIR:-/tmp}/vrix-apt.XXXXXX")
  if ! { $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq &&
         $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
           --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    return 1
  fi
  rm -f "$log"
}

# The packages every Linux build needs.
need_build_packages() {
  need_packages cmake make g++ libgtest-dev googletest binutils
}

# Lets apt install packages of Debian architecture $1 beside the machine's.
need_foreign_architecture() {
  dpkg --print-foreign-architectures | grep -qx "$1" && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo dpkg --add-architecture "$1"
}

# The mingw-w64 compilers and the Wine that runs Windows programs of one
# architecture: x86 (32-bit) or x64 (64-bit).
need_windows_packages() {
  case "$1" in
    x86)
      # Wine for 32-bit programs comes from the i386 architecture.
      need_foreign_architecture i386
      need_packages g++-mingw-w64-i686-posix wine wine32:i386
      ;;
    x64) need_packages g++-mingw-w64-x86-64-posix wine wine64 ;;
    *) echo "need_windows_packages: unknown architecture '$1'" >&2; return 2 ;;
  esac
}

# The aarch64 cross compiler and binutils, qemu-user to run what they
# build, and the arm64 C library itself: the cross compiler's copy lacks
# the character-set converters (gconv modules) that iconv loads.
need_arm64_packages() {
  need_foreign_architecture arm64
  need_packages g++-aarch64-linux-gnu binutils-aarch64-linux-gnu qemu-user \
    libc6:arm64
}
