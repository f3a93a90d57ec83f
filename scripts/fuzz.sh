#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz preset, clang, address and undefined-
# behaviour sanitizers) in build-fuzz/ and runs every *_fuzz executable for a
# bounded time from its seed corpus in fuzz/corpus/<target>/, half of it with
# the cursors on the processor's own mask path and half on the word path
# (FUZZ_MASK_PATH=words). A crash, leak, hang or failed check fails the
# run; the input that caused it is kept in build-fuzz/findings/<target>/.
#   FUZZ_SECONDS  time per target (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
need_build_packages
need_packages clang libclang-rt-14-dev
seconds=${FUZZ_SECONDS:-60}
half=$(( (seconds + 1) / 2 ))  # per path; never 0, which libFuzzer takes as no limit
cmake --preset fuzz >/dev/null
cmake --build build-fuzz -j"$(nproc)" >/dev/null
status=0
for target in $(find build-fuzz -path '*/CMakeFiles' -prune -o -type f \
                  -name '*_fuzz' -perm -u+x -print | sort); do
  name=$(basename "$target")
  findings=build-fuzz/findings/$name
  mkdir -p "$findings"
  seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
  for path in own words; do
    work=build-fuzz/corpus/$name-$path
    rm -rf "$work"
    mkdir -p "$work"
    log=build-fuzz/$name-$path.log
    echo "== $name, $path mask path: ${half}s from ${seeds[*]:-an empty corpus}"
    if env FUZZ_MASK_PATH="$path" "$target" -max_total_time="$half" \
         -max_len=24576 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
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
