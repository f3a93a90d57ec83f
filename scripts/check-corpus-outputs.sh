#!/usr/bin/env bash
# Runs one target's cursorcat over every table of the corpus, as CSV, as
# JSON and as JSON decoded from GBK (every table through a double-byte
# table), and for the names --encoding takes; compares its output, its
# messages and its exit code with those of the Linux build in build/, byte
# for byte. Messages are compared with Windows' CR LF line ends taken as LF.
#   scripts/check-corpus-outputs.sh NAME CURSORCAT [RUNNER...]
# NAME names the target in messages; RUNNER starts its programs (Wine,
# qemu-user). The corpus is tests/corpus/, or the folder VRIX_CORPUS
# names; without it the check says so and passes.
set -euo pipefail
cd "$(dirname "$0")/.."
name=$1 cat=$2
shift 2
reference=$PWD/build/bin/cursorcat
corpus=${VRIX_CORPUS:-$PWD/tests/corpus}
if [ ! -d "$corpus/dbf" ]; then
  echo "$name: no corpus at $corpus, its tables not compared"
  exit 0
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/vrix-corpus.XXXXXX")
trap 'rm -rf "$work"' EXIT

modes=("" "--json" "--json --encoding=gbk")

# Runs a cursorcat (the command in the arguments) into $work/$1.out and
# $1.err, its exit code the last line of the latter.
run() {
  local into=$1 code=0
  shift
  "$@" </dev/null >"$work/$into.out" 2>"$work/$into.err" || code=$?
  sed -i 's/\r$//' "$work/$into.err"
  echo "exit code $code" >>"$work/$into.err"
}

runs=0 failed=0
# Compares the runs of both builds with the arguments.
compare() {
  run expected "$reference" "$@"
  run actual "${runner[@]}" "$cat" "$@"
  runs=$((runs + 1))
  local stream
  for stream in out err; do
    if ! cmp -s "$work/expected.$stream" "$work/actual.$stream"; then
      echo "$name: cursorcat $* differs from the Linux build's (std$stream):" >&2
      diff "$work/expected.$stream" "$work/actual.$stream" | head -10 >&2 || true
      failed=$((failed + 1))
    fi
  done
}

runner=("$@")
cd "$corpus"
compare --list-encodings
for table in dbf/*.dbf; do
  for mode in "${modes[@]}"; do
    # shellcheck disable=SC2086  # a mode is options
    compare $mode "$table"
  done
done
[ "$failed" -eq 0 ] || exit 1
echo "$name: $runs cursorcat runs over the whole corpus as on Linux"
