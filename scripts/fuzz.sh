#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, address and undefined-behaviour
# sanitizers) and runs every *_fuzz executable for a bounded time from its
# seed corpus in fuzz/corpus/<target>/, the time shared out among the mask
# paths this processor runs (FUZZ_MASK_PATH names each). A crash, hang or
# failed check fails the run; the input that caused it is kept in
# <build>/findings/<target>/.
#   scripts/fuzz.sh          Linux x86-64 (fuzz preset, build-fuzz/; AVX2
#                            where the processor has it, SSSE3 and the word
#                            path); leaks fail it too
#   scripts/fuzz.sh arm64    Linux ARM64 under qemu-user (fuzz-arm64 preset,
#                            build-fuzz-arm64/; NEON and the word path)
#   FUZZ_SECONDS  time per target (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
need_build_packages
need_packages clang libclang-rt-14-dev
target_arch=${1:-x86-64}
case "$target_arch" in
  x86-64)
    preset=fuzz runner=() limits=() paths=(ssse3 words)
    grep -qw avx2 /proc/cpuinfo && grep -qw bmi2 /proc/cpuinfo && paths=(avx2 "${paths[@]}")
    ;;
  arm64)
    need_arm64_packages
    need_packages libclang-rt-14-dev:arm64
    preset=fuzz-arm64 paths=(neon words)
    runner=(qemu-aarch64 -L /usr/aarch64-linux-gnu)
    # Under qemu-user libFuzzer's memory-watching thread never lets the run
    # start, and LeakSanitizer cannot run at all.
    limits=(-rss_limit_mb=0)
    export ASAN_OPTIONS=detect_leaks=0
    ;;
  *) echo "fuzz.sh: unknown target '$target_arch' (x86-64 or arm64)" >&2; exit 2 ;;
esac
build=$(cmake --preset "$preset" | sed -n 's/^-- Build files have been written to: //p')
cmake --build "$build" -j"$(nproc)" >/dev/null
seconds=${FUZZ_SECONDS:-60}
# per path; never 0, which libFuzzer takes as no limit
share=$(( (seconds + ${#paths[@]} - 1) / ${#paths[@]} ))
[ "${#limits[@]}" -gt 0 ] || limits=(-rss_limit_mb=2048)
status=0
# One target a line: the build folder's path may hold blanks.
mapfile -t targets < <(find "$build" -path '*/CMakeFiles' -prune -o -type f \
                         -name '*_fuzz' -perm -u+x -print | sort)
for target in "${targets[@]}"; do
  name=$(basename "$target")
  findings=$build/findings/$name
  mkdir -p "$findings"
  seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
  for path in "${paths[@]}"; do
    work=$build/corpus/$name-$path
    rm -rf "$work"
    mkdir -p "$work"
    log=$build/$name-$path.log
    echo "== $name ($target_arch), $path mask path: ${share}s from ${seeds[*]:-an empty corpus}"
    if env FUZZ_MASK_PATH="$path" "${runner[@]}" "$target" -max_total_time="$share" \
         -max_len=24576 -timeout=10 "${limits[@]}" -print_final_stats=1 \
         -artifact_prefix="$findings/" "$work" "${seeds[@]}" >"$log" 2>&1; then
      grep -E '^stat::number_of_executed_units|^Done' "$log" || true
    else
      echo "FINDING in $name (input kept in $findings/):"
      tail -n 40 "$log"
      status=1
    fi
  done
done
exit $status
