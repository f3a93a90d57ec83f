#!/usr/bin/env bash
# Builds the plug-ins, the in-process host, cursorcat, the benchmark (built, not
# run: it is no test) and the tests for Linux in build/ (the default preset),
# and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
. scripts/suite.sh
need_build_packages
run_suite default
