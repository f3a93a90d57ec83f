#!/usr/bin/env bash
# Builds the benchmark for Linux in build-bench/ and for 32-bit Windows in
# build-bench-windows/, and runs both, the Windows one under Wine on the
# files the Linux one wrote: floor, full scan and ceiling of each generated
# file in interleaved rounds, the plug-in's own time in read floors, and
# the peak memory of a scan of a 1 MB and a full-size file. Ends with the
# DLLs' own time against the Linux build's. VRIX_BENCH_DIR and
# VRIX_BENCH_MB choose the folder and file size; extra arguments go to
# both runs of vrix_bench (--rounds=N). Each run's tables are kept in
# build-bench/linux.md and build-bench/windows.md.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
. scripts/wine.sh
need_build_packages
need_windows_packages x86
dir="${VRIX_BENCH_DIR:-${TMPDIR:-/tmp}/vrix-bench}"
mb="${VRIX_BENCH_MB:-64}"
cmake -S . -B build-bench -DVRIX_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench -j"$(nproc)" --target vrix_bench >/dev/null
cmake -S . -B build-bench-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
  -DVRIX_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench-windows -j"$(nproc)" --target vrix_bench >/dev/null
start_wine x86
results=build-bench  # the two runs' tables are kept as linux.md, windows.md

echo "Machine: $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) CPUs," \
  "Linux $(uname -r), $(date -u '+%Y-%m-%d %H:%M UTC')"
echo
build-bench/bin/vrix_bench --dir="$dir" --mb="$mb" "$@" | tee "$results/linux.md"
echo
"$WINE" build-bench-windows/bin/vrix_bench.exe --reuse \
  --dir="$(winepath -w "$dir")" --mb="$mb" "$@" </dev/null |
  tr -d '\r' | tee "$results/windows.md"

# Own time is the seventh column of the throughput tables' rows.
echo
echo "Own time of the 32-bit Windows DLLs under Wine against Linux x86-64"
echo "(target: within 1.5 times the Linux figure)"
echo
awk -F'|' '
  NF == 10 && $8 ~ /[0-9]/ { own[FILENAME, $2] = $8 + 0; if (FILENAME ~ /linux.md$/) order[++n] = $2 }
  END {
    print "| file | Linux | Wine | Wine / Linux | target |"
    print "|---|---:|---:|---:|---|"
    for (i = 1; i <= n; i++) {
      f = order[i]; l = own[ARGV[1], f]; w = own[ARGV[2], f]
      printf "|%s| %.2f | %.2f | %.2f | <= 1.5 %s |\n", f, l, w, w / l,
             w <= 1.5 * l ? "met" : "NOT met"
    }
  }' "$results/linux.md" "$results/windows.md"
