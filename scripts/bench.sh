#!/usr/bin/env bash
# Builds the benchmark for Linux in build-bench/ and for 32-bit Windows in
# build-bench-windows/, with plug-ins whose mask path VRIX_MASK_PATH
# chooses, writes the generated files once in build-bench/files/, and
# runs both on them on each mask path this processor has (AVX2, SSSE3,
# words; VRIX_BENCH_PATHS names others), the Linux one twice, the second
# time with its host taking each value into a string object (--strings),
# the Windows one under Wine:
# floor, full scan, replay and the design-floor stand-in of each file in
# interleaved rounds (7 on Linux, 5 under Wine), by a host taking every
# value and by one taking one column in ten, scan / (floor + replay),
# stand-in / (floor + replay) and the plug-in's own time per byte, and the
# peak memory of a scan of a 1 MB and a full-size file.
# Ends with every path's figures on both platforms side by side, joined
# from the tab-separated summaries the runs write. The files are removed at
# the end. VRIX_BENCH_MB chooses the file size; extra arguments go to every
# run of vrix_bench (--rounds=N). Each run's tables and summary are kept in
# build-bench/ as linux-PATH.md, linux-PATH.tsv, strings-PATH.md,
# strings-PATH.tsv, windows-PATH.md and windows-PATH.tsv. VRIX_JOBS sets
# the parallel build jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
. scripts/wine.sh
need_build_packages
need_windows_packages x86
mb="${VRIX_BENCH_MB:-64}"
results=$PWD/build-bench
files=$results/files
jobs=${VRIX_JOBS:-$(nproc)}

# The mask paths of this processor, fastest first, as the plug-ins name
# them: AVX2 needs BMI1, BMI2 and POPCNT too.
machine_paths() {
  local has
  has=" $(grep -m 1 '^flags' /proc/cpuinfo) "
  if [[ $has == *" avx2 "* && $has == *" bmi1 "* && $has == *" bmi2 "* &&
        $has == *" popcnt "* ]]; then echo avx2; fi
  if [[ $has == *" ssse3 "* ]]; then echo ssse3; fi
  echo words
}
read -r -a paths <<<"${VRIX_BENCH_PATHS:-$(machine_paths | tr '\n' ' ')}"

# Configures build folder $1, taking the toolchain file $2 (if any) on the
# first configure only: CMake reads it then and keeps it in the cache.
configure() {
  local toolchain=()
  [ -n "${2:-}" ] && [ ! -f "$1/CMakeCache.txt" ] && toolchain=(--toolchain "$2")
  cmake -S . -B "$1" "${toolchain[@]}" -DVRIX_BENCH=ON -DBUILD_TESTING=OFF \
    -DVRIX_MASK_PATH_ENV=ON >/dev/null
  cmake --build "$1" -j"$jobs" --target vrix_bench >/dev/null
}
configure build-bench
configure build-bench-windows cmake/mingw-i686.cmake
start_wine x86
trap 'rm -rf "$files"; stop_wine' EXIT

echo "Machine: $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) CPUs," \
  "Linux $(uname -r), $(date -u '+%Y-%m-%d %H:%M UTC')"
echo
# The files are written before any run, so no run times files the
# generator has only just written.
build-bench/bin/vrix_bench --generate --dir="$files" --mb="$mb"
for path in "${paths[@]}"; do
  VRIX_MASK_PATH=$path build-bench/bin/vrix_bench --reuse --dir="$files" \
    --mb="$mb" --summary="$results/linux-$path.tsv" "$@" |
    tee "$results/linux-$path.md"
  echo
  VRIX_MASK_PATH=$path build-bench/bin/vrix_bench --reuse --strings --dir="$files" \
    --mb="$mb" --summary="$results/strings-$path.tsv" "$@" |
    tee "$results/strings-$path.md"
  echo
  VRIX_MASK_PATH=$path "$WINE" build-bench-windows/bin/vrix_bench.exe --reuse \
    --rounds=5 --dir="$(winepath -w "$files")" --mb="$mb" \
    --summary="$(winepath -w "$results/windows-$path.tsv")" "$@" </dev/null |
    tr -d '\r' | tee "$results/windows-$path.md"
  echo
done

# Every run side by side, each summary's columns found by their names; the
# path and platform come from the summary's file name (strings-PATH: the
# Linux run whose host takes each value into a string object, --strings). Below each file's
# paths, the design's floor: the stand-in cursor's time over floor + replay.
echo "scan / (floor + replay) of each mask path, both platforms from this run"
echo
summaries=()
for path in "${paths[@]}"; do
  summaries+=("$results/linux-$path.tsv" "$results/strings-$path.tsv"
              "$results/windows-$path.tsv")
done
awk -F'\t' '
  FNR == 1 {
    delete col; for (i = 1; i <= NF; i++) col[$i] = i
    name = FILENAME; sub(/.*\//, "", name); sub(/\.tsv$/, "", name)
    split(name, part, "-"); os = part[1]; path = part[2]
    if (!(path in seen)) { seen[path] = 1; paths[++np] = path }
    next
  }
  {
    file = $col["what"]
    if (!(file in known)) { known[file] = 1; order[++n] = file }
    ratio[os, path, file] = $col["scan_over_floor_replay"]
    if (path == paths[1]) design[os, file] = $col["stand_in_over_floor_replay"]
    own[os, path, file] = $col["own_ns_per_byte"]
    target[os, file] = $col["target"]
    platform[os] = $col["platform"]
  }
  function verdict(o, p, f) {
    if (target[o, f] == 0) return sprintf("%.2f", ratio[o, p, f])
    return sprintf("%.2f (<= %.2f %s)", ratio[o, p, f], target[o, f],
                   ratio[o, p, f] <= target[o, f] ? "met" : "NOT met")
  }
  END {
    sub(/, [a-z0-9]+ path$/, "", platform["linux"])
    sub(/, [a-z0-9]+ path$/, "", platform["windows"])
    printf "| file | path | %s | %s, each value into a string | %s | own ns/byte, Linux | own ns/byte, Wine |\n",
           platform["linux"], platform["linux"], platform["windows"]
    print "|---|---|---:|---:|---:|---:|---:|"
    for (i = 1; i <= n; i++) {
      for (j = 1; j <= np; j++) {
        f = order[i]; p = paths[j]
        printf "| %s | %s | %s | %.2f | %s | %.2f | %.2f |\n", j == 1 ? f : "", p,
               verdict("linux", p, f), ratio["strings", p, f],
               verdict("windows", p, f), own["linux", p, f], own["windows", p, f]
      }
      # The stand-in makes no use of the path: its figure of the first run.
      printf "| | design floor | %.2f | %.2f | %.2f | | |\n", design["linux", f],
             design["strings", f], design["windows", f]
    }
  }' "${summaries[@]}"
