#!/usr/bin/env bash
# Builds the 32-bit Windows plug-ins, cursorcat and the tests in
# build-windows/ with mingw-w64, runs every test under Wine in a fresh
# temporary prefix, shows what each DLL imports and exports, lays out the
# package in out/windows/ and zips it (build-windows/vrixcursors-Windows-x86.zip).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
need_build_packages
# Wine for 32-bit programs comes from the i386 architecture.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo dpkg --add-architecture i386
fi
need_packages g++-mingw-w64-i686-posix wine wine32:i386

# Headless and without prompts: no debug chatter, no offer to install Mono
# or Gecko, a 32-bit prefix of our own that goes away at the end.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win32
WINEPREFIX="$(mktemp -d "${TMPDIR:-/tmp}/vrix-wine.XXXXXX")"
export WINEPREFIX
trap 'wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT
# One server for the whole run, so each test starts quickly. Wine's
# background processes keep the streams they start with: give them none.
wineserver -p </dev/null >/dev/null 2>&1
wineboot -i </dev/null >/dev/null 2>&1

cmake --preset windows >/dev/null
cmake --build --preset windows -j"$(nproc)"
ctest --test-dir build-windows --output-on-failure -j"$(nproc)"
cmake -DLOG=build-windows/Testing/Temporary/LastTest.log -P tests/skip_reasons.cmake

for dll in build-windows/bin/dbfcursor.dll build-windows/bin/csvcursor.dll; do
  echo "== $dll: imported DLLs and exported names"
  i686-w64-mingw32-objdump -p "$dll" |
    sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p; /DLL Name:/p'
done

# The folder a user drops into the host's plug-in folder, and its zip.
cmake --install build-windows --strip >/dev/null
cmake --build build-windows --target package
cmake -E tar tf build-windows/vrixcursors-Windows-x86.zip
