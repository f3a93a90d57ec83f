#!/usr/bin/env bash
# Builds the plug-ins, the test host, cursorcat, the benchmark (built, not
# run: it is no test) and the tests for Linux in build/, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
need_build_packages
cmake -S . -B build -DBUILD_TESTING=ON -DVRIX_BENCH=ON >/dev/null
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"
cmake -DLOG=build/Testing/Temporary/LastTest.log -P tests/skip_reasons.cmake
