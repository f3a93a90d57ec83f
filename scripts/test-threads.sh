#!/usr/bin/env bash
# Builds the plug-ins, the in-process host and the thread tests with
# ThreadSanitizer (tsan preset) in build-tsan/ and runs the thread tests:
# cursors of both plug-ins opened and scanned from several threads at once.
# Any report of a race fails the test.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
. scripts/suite.sh
need_build_packages
export TSAN_OPTIONS="halt_on_error=1:suppressions=$PWD/tests/tsan.supp"
run_suite tsan
