#!/usr/bin/env bash
# Times cursorcat against the readers a user would otherwise pick (Python's
# csv module, dbfread, GDAL's ogr2ogr) on the benchmark's generated files,
# whole process against whole process in one run, and prints the table:
# every reader on every file. The files are written in build-bench/files/
# and removed at the end. VRIX_BENCH_MB chooses the file size; extra
# arguments go to bench/compare.py (e.g. --rounds=5).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
need_build_packages
need_packages python3 python3-dbfread gdal-bin util-linux
dir=build-bench/files
mb="${VRIX_BENCH_MB:-64}"
cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)" --target cursorcat >/dev/null
cmake -S . -B build-bench -DVRIX_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench -j"$(nproc)" --target vrix_bench >/dev/null
trap 'rm -rf "$dir"' EXIT
build-bench/bin/vrix_bench --generate --dir="$dir" --mb="$mb"
/usr/bin/python3 bench/compare.py --dir="$dir" --mb="$mb" \
  --cursorcat=build/bin/cursorcat "$@"
