#!/usr/bin/env bash
# Makes the release packages from the four builds the test scripts leave
# (build/, build-windows/, build-windows64/, build-arm64/): one archive per
# target in out/packages/, named with the version and the target, and
# SHA256SUMS over them; then checks what they hold with
# scripts/check-packages.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
rm -rf out/packages
mkdir -p out/packages
for dir in build build-windows build-windows64 build-arm64; do
  if [ ! -f "$dir/CPackConfig.cmake" ]; then
    echo "package.sh: $dir/ is not built; run the test scripts first (see README.md)" >&2
    exit 1
  fi
  # Only the shipped files, brought up to date: the tests are not packaged.
  cmake --build "$dir" -j"$(nproc)" --target dbfcursor csvcursor cursorcat >/dev/null
  rm -rf "$dir/cpack"
  cpack --config "$dir/CPackConfig.cmake" -B "$dir/cpack" >/dev/null
  mv "$dir"/cpack/vrixcursors-*.{zip,tar.gz} out/packages/ 2>/dev/null || true
done
cd out/packages
sha256sum -- *.zip *.tar.gz >SHA256SUMS
ls -l
cd ../..
bash scripts/check-packages.sh
