#!/usr/bin/env bash
# Builds the benchmark in build-bench/ and runs it: full scans of generated
# files through the plug-ins against the read floor, and the peak memory of
# a scan of a 1 MB and a 64 MB file. VRIX_BENCH_DIR and VRIX_BENCH_MB choose
# the folder and file size; extra arguments go to vrix_bench (--rounds=N).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
need_build_packages
dir="${VRIX_BENCH_DIR:-${TMPDIR:-/tmp}/vrix-bench}"
mb="${VRIX_BENCH_MB:-64}"
cmake -S . -B build-bench -DVRIX_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench -j"$(nproc)" --target vrix_bench >/dev/null
echo "Machine: $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) CPUs"
build-bench/bin/vrix_bench --dir="$dir" --mb="$mb" "$@"
