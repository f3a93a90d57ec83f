#!/usr/bin/env bash
# Cross-builds the plug-ins, cursorcat and the tests for Linux on 64-bit ARM
# in build-arm64/ (the arm64 preset) and runs every test under qemu-user;
# then shows the plug-ins' ELF headers.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
. scripts/suite.sh
need_build_packages
need_arm64_packages
run_suite arm64
for so in build-arm64/bin/dbfcursor.so build-arm64/bin/csvcursor.so; do
  echo "== $so"
  readelf -h "$so" | sed -n '/Class:/p; /Type:/p; /Machine:/p'
done
