#!/usr/bin/env bash
# Builds the Windows plug-ins, cursorcat, the tests and, for x86, the
# benchmark (built, not run: it is no test) for one architecture
# with mingw-w64 and runs every test under Wine of the same width, in a
# fresh temporary prefix; then shows what each DLL imports and exports.
#   scripts/test-windows.sh [x86|x64]   (x86, 32-bit, by default)
# x86 builds the windows preset in build-windows/, x64 the windows64 preset
# in build-windows64/.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
. scripts/wine.sh
. scripts/suite.sh
arch=${1:-x86}
case "$arch" in
  x86) preset=windows dir=build-windows objdump=i686-w64-mingw32-objdump ;;
  x64) preset=windows64 dir=build-windows64 objdump=x86_64-w64-mingw32-objdump ;;
  *) echo "usage: $0 [x86|x64]" >&2; exit 2 ;;
esac
need_build_packages
need_windows_packages "$arch"
start_wine "$arch"

# Under load Wine now and then fails to start a test program at all (it
# fails at once, printing nothing): such a test gets a second run, while a
# test that fails when it runs fails again.
run_suite "$preset" --repeat until-pass:2

for dll in "$dir"/bin/dbfcursor.dll "$dir"/bin/csvcursor.dll; do
  echo "== $dll: format, imported DLLs and exported names"
  "$objdump" -p "$dll" |
    sed -n '/file format/p; /^Magic/p; /^\[Ordinal\/Name Pointer\] Table/,/^$/p; /DLL Name:/p'
done
