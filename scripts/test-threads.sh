#!/usr/bin/env bash
# Builds the plug-ins, the in-process host and the thread tests with
# ThreadSanitizer (tsan preset) in build-tsan/ and runs the thread tests:
# cursors of both plug-ins opened and scanned from several threads at once.
# Any report of a race fails the test (ThreadSanitizer's exit code 66), which
# still ends and cleans up after itself.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
. scripts/suite.sh
need_build_packages
run_suite tsan
