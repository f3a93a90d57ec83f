# Sourced by the target scripts. run_suite PRESET [CTEST_OPTIONS...]
# configures the CMake preset PRESET of CMakePresets.json, builds it, runs
# every test of its build folder (the preset's binaryDir) with ctest and
# lists the tests that were skipped and why (ctest itself only says
# "Skipped"). VRIX_JOBS sets the parallel jobs (default: every core). When
# VRIX_SKIPPED names a file, as under CI, the list is added to that file
# instead, each test labelled with the preset, for CI to print once at the
# end.
run_suite() {
  local preset=$1 jobs=${VRIX_JOBS:-$(nproc)} dir
  shift
  dir=$(cmake --preset "$preset" | sed -n 's/^-- Build files have been written to: //p')
  [ -n "$dir" ] || { echo "run_suite: preset $preset did not configure" >&2; return 1; }
  # Without a line per compiled file or started test: warnings, errors,
  # each target built and each test's outcome remain.
  cmake --build --preset "$preset" -j"$jobs" |
    sed -E '/^\[ *[0-9]+%\] (Building|Linking) /d'
  ctest --test-dir "$dir" --output-on-failure -j"$jobs" "$@" |
    sed -E '/^ +Start +[0-9]+: /d'
  local log=$dir/Testing/Temporary/LastTest.log
  if [ -n "${VRIX_SKIPPED:-}" ]; then
    cmake -DLOG="$log" -DOUT="$VRIX_SKIPPED" -DLABEL="$preset" -P tests/skip_reasons.cmake
  else
    cmake -DLOG="$log" -P tests/skip_reasons.cmake 2>&1
  fi
}
