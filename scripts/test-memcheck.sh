#!/usr/bin/env bash
# Runs the scan tests of both cursors under valgrind memcheck on Linux
# x86-64 (default preset, build/): plugin_tests through the built plug-ins,
# which take the vector path, and the scripted-file tests, which link the
# cursors' sources and run every differential file on the vector path and
# on the word path. Any memcheck error, such as a branch on a byte no read
# has filled, fails the run; memcheck.supp names the one report from
# glibc's own loader that is not ours.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
need_build_packages
need_packages valgrind libc6-dbg
cmake --preset default >/dev/null
cmake --build build -j"$(nproc)" --target plugin_tests dbf_scripted_io_tests \
  csv_scripted_io_tests >/dev/null
status=0
for program in plugin_tests dbf_scripted_io_tests csv_scripted_io_tests; do
  log=build/memcheck-$program.log  # valgrind's report
  out=build/memcheck-$program.out  # what the tests print
  echo "== memcheck: $program"
  if valgrind --error-exitcode=1 --quiet --suppressions=scripts/memcheck.supp \
       --log-file="$log" \
       "build/bin/$program" --gtest_brief=1 >"$out" 2>&1; then
    grep -E '^\[(==========|  PASSED  |  SKIPPED )\]' "$out" || true
  else
    echo "FAILED: memcheck errors or failed tests ($log, $out):"
    head -n 40 "$log"
    grep -E '^\[  FAILED  \]' "$out" || true
    status=1
  fi
done
exit $status
