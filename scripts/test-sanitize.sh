#!/usr/bin/env bash
# Builds the plug-ins, the in-process host and the tests with the address and
# undefined-behaviour sanitizers (sanitize preset) in build-sanitize/ and runs
# every test. Any sanitizer report, leaks included, fails its test.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
. scripts/suite.sh
need_build_packages
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run_suite sanitize
