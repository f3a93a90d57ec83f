#!/usr/bin/env bash
# Runs the scan tests of both cursors under valgrind memcheck on Linux
# x86-64, in build-memcheck/ with plug-ins whose mask path VRIX_MASK_PATH
# chooses: plugin_tests through the built plug-ins once on each mask path
# this processor has (AVX2, SSSE3, words), and the scripted-file tests,
# which link the cursors' sources and run every differential file on every
# path themselves. Any memcheck error, such as a branch on a byte no read
# has filled, fails the run; memcheck.supp names the one report from
# glibc's own loader that is not ours. VRIX_JOBS sets the build jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
need_build_packages
need_packages valgrind libc6-dbg
build=build-memcheck
cmake -S . -B $build -DBUILD_TESTING=ON -DVRIX_MASK_PATH_ENV=ON >/dev/null
cmake --build $build -j"${VRIX_JOBS:-$(nproc)}" --target plugin_tests \
  dbf_scripted_io_tests csv_scripted_io_tests >/dev/null
flags=" $(grep -m 1 '^flags' /proc/cpuinfo) "
paths=()
[[ $flags == *" avx2 "* && $flags == *" bmi2 "* ]] && paths+=(avx2)
[[ $flags == *" ssse3 "* ]] && paths+=(ssse3)
paths+=(words)
runs=()
for path in "${paths[@]}"; do runs+=("plugin_tests:$path"); done
runs+=(dbf_scripted_io_tests: csv_scripted_io_tests:)
status=0
for run in "${runs[@]}"; do
  program=${run%%:*} path=${run#*:}
  log=$build/memcheck-$program${path:+-$path}.log  # valgrind's report
  out=$build/memcheck-$program${path:+-$path}.out  # what the tests print
  echo "== memcheck: $program${path:+ on the $path path}"
  if env ${path:+VRIX_MASK_PATH=$path} valgrind --error-exitcode=1 --quiet \
       --suppressions=scripts/memcheck.supp --log-file="$log" \
       "$build/bin/$program" --gtest_brief=1 >"$out" 2>&1; then
    grep -E '^\[(==========|  PASSED  |  SKIPPED )\]' "$out" || true
  else
    echo "FAILED: memcheck errors or failed tests ($log, $out):"
    head -n 40 "$log"
    grep -E '^\[  FAILED  \]' "$out" || true
    status=1
  fi
done
exit $status
