#!/usr/bin/env bash
# Builds the benchmark for Linux in build-bench/ and for 32-bit Windows in
# build-bench-windows/, writes the generated files once in
# build-bench/files/, and runs both on them, the Windows one under Wine:
# floor, full scan and replay of each file in interleaved rounds (7 on
# Linux, 5 under Wine), scan / (floor + replay) and the plug-in's own time
# per byte, and the peak memory of a scan of a 1 MB and a full-size file.
# Ends with both platforms' figures side by side, joined from the
# tab-separated summaries the two runs write. The files are removed at the
# end. VRIX_BENCH_MB chooses the file size; extra arguments go to both runs
# of vrix_bench (--rounds=N). Each run's tables and summary are kept in
# build-bench/ as linux.md, linux.tsv, windows.md and windows.tsv.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
. scripts/wine.sh
need_build_packages
need_windows_packages x86
mb="${VRIX_BENCH_MB:-64}"
results=$PWD/build-bench
files=$results/files

# Configures build folder $1, taking the toolchain file $2 (if any) on the
# first configure only: CMake reads it then and keeps it in the cache.
configure() {
  local toolchain=()
  [ -n "${2:-}" ] && [ ! -f "$1/CMakeCache.txt" ] && toolchain=(--toolchain "$2")
  cmake -S . -B "$1" "${toolchain[@]}" -DVRIX_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$1" -j"$(nproc)" --target vrix_bench >/dev/null
}
configure build-bench
configure build-bench-windows cmake/mingw-i686.cmake
start_wine x86
trap 'rm -rf "$files"; stop_wine' EXIT

echo "Machine: $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) CPUs," \
  "Linux $(uname -r), $(date -u '+%Y-%m-%d %H:%M UTC')"
echo
build-bench/bin/vrix_bench --dir="$files" --mb="$mb" \
  --summary="$results/linux.tsv" "$@" | tee "$results/linux.md"
echo
"$WINE" build-bench-windows/bin/vrix_bench.exe --reuse --rounds=5 \
  --dir="$(winepath -w "$files")" --mb="$mb" \
  --summary="$(winepath -w "$results/windows.tsv")" "$@" </dev/null |
  tr -d '\r' | tee "$results/windows.md"

# Both runs side by side, each summary's columns found by their names.
echo
echo "scan / (floor + replay), both platforms from this run"
echo
awk -F'\t' '
  FNR == 1 { delete col; for (i = 1; i <= NF; i++) col[$i] = i; run++; next }
  {
    file = $col["what"]
    if (run == 1) order[++n] = file
    ratio[run, file] = $col["scan_over_floor_replay"]
    own[run, file] = $col["own_ns_per_byte"]
    target[run] = $col["target"]
    platform[run] = $col["platform"]
  }
  function verdict(r, f) {
    if (target[r] == 0) return ratio[r, f]
    return sprintf("%.2f (<= %.2f %s)", ratio[r, f], target[r],
                   ratio[r, f] <= target[r] ? "met" : "NOT met")
  }
  END {
    printf "| file | %s | %s | own ns/byte, Linux | own ns/byte, Wine |\n",
           platform[1], platform[2]
    print "|---|---:|---:|---:|---:|"
    for (i = 1; i <= n; i++) {
      f = order[i]
      printf "| %s | %s | %s | %.2f | %.2f |\n", f, verdict(1, f),
             verdict(2, f), own[1, f], own[2, f]
    }
  }' "$results/linux.tsv" "$results/windows.tsv"
