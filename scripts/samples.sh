#!/usr/bin/env bash
# Builds the plug-ins and cursorcat in build/ (the default preset) and prints
# the bundled samples as the host application would read them.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
need_build_packages
cmake --preset default >/dev/null
cmake --build build -j"$(nproc)" --target cursorcat >/dev/null
for f in samples/people.dbf samples/notes.csv; do
  echo "== $f"
  build/bin/cursorcat "$f"
done
