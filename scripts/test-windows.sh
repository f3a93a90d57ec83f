#!/usr/bin/env bash
# Builds the 32-bit Windows plug-ins, cursorcat, the benchmark (built, not
# run: it is no test) and the tests in build-windows/ with mingw-w64, runs
# every test under Wine in a fresh temporary prefix, shows what each DLL
# imports and exports, lays out the package in out/windows/ and zips it
# (build-windows/vrixcursors-Windows-x86.zip).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
need_build_packages
need_windows_packages
start_wine

cmake --preset windows >/dev/null
cmake --build --preset windows -j"$(nproc)"
ctest --test-dir build-windows --output-on-failure -j"$(nproc)"

for dll in build-windows/bin/dbfcursor.dll build-windows/bin/csvcursor.dll; do
  echo "== $dll: imported DLLs and exported names"
  i686-w64-mingw32-objdump -p "$dll" |
    sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p; /DLL Name:/p'
done

# The folder a user drops into the host's plug-in folder, and its zip.
cmake --install build-windows --strip >/dev/null
cmake --build build-windows --target package
cmake -E tar tf build-windows/vrixcursors-Windows-x86.zip
