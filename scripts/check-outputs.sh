#!/usr/bin/env bash
# Runs one target's packaged cursorcat on the samples in its package
# folder (rows, counts, --skip and --limit, --info as text and JSON,
# --row-numbers and --summary), over every table of the corpus as CSV, as
# JSON, as JSON decoded from GBK (every table through a double-byte
# table), counted (--count), with --info as text and JSON, and with
# --row-numbers and --summary, and for the names --encoding takes, and
# with --info as text and JSON over the test fixtures (tests/cli/files:
# refused tables, long lines, bytes that are no text); compares its
# output, its messages and its exit code with those of the Linux build in
# build/ on the same files, byte for byte. Messages are compared with Windows' CR LF line ends taken as LF.
#   scripts/check-outputs.sh NAME CURSORCAT [RUNNER...]
# NAME names the target in messages; CURSORCAT is the packaged one, beside
# its samples/; RUNNER starts its programs (Wine, qemu-user). The corpus is
# tests/corpus/, or the folder VRIX_CORPUS names; without it the check
# says so and compares the samples only.
set -euo pipefail
cd "$(dirname "$0")/.."
name=$1 cat=$2
shift 2
runner=("$@")
root=$PWD
reference=$root/build/bin/cursorcat
package=$(cd "$(dirname "$cat")" && pwd)
corpus=${VRIX_CORPUS:-$root/tests/corpus}
work=$(mktemp -d "${TMPDIR:-/tmp}/vrix-outputs.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Runs a cursorcat (the command in the remaining arguments) in folder $2,
# into $work/$1.out and $1.err, its exit code the last line of the latter.
run() {
  local into=$1 dir=$2 code=0
  shift 2
  (cd "$dir" && "$@" </dev/null >"$work/$into.out" 2>"$work/$into.err") || code=$?
  sed -i 's/\r$//' "$work/$into.err"
  echo "exit code $code" >>"$work/$into.err"
}

runs=0 failed=0
# Compares the runs of both builds with the arguments, the reference's in
# folder $1 and the target's in folder $2.
compare() {
  local reference_dir=$1 target_dir=$2
  shift 2
  run expected "$reference_dir" "$reference" "$@"
  run actual "$target_dir" "${runner[@]}" "$cat" "$@"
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

# The samples: the package's own against the sources'.
for run in "samples/people.dbf" "--json samples/people.dbf" "samples/notes.csv" \
           "--json samples/notes.csv" "--json --latin1 samples/people.dbf" "--version" \
           "--count samples/people.dbf" "--count --json samples/notes.csv" \
           "--skip 1 --limit 2 samples/people.dbf" \
           "--info samples/people.dbf" "--info --json samples/people.dbf" \
           "--info samples/notes.csv" "--info --json samples/notes.csv" \
           "--row-numbers --summary samples/people.dbf" "--row-numbers --json samples/notes.csv"; do
  # shellcheck disable=SC2086  # each run is options and a path
  compare "$root" "$package" $run
done
if [ -d "$corpus/dbf" ]; then
  compare "$corpus" "$corpus" --list-encodings
  for table in "$corpus"/dbf/*.dbf; do
    for mode in "" "--json" "--json --encoding=gbk" "--count" "--info" "--info --json" \
                "--row-numbers --summary"; do
      # shellcheck disable=SC2086  # a mode is options
      compare "$corpus" "$corpus" $mode "dbf/$(basename "$table")"
    done
  done
else
  echo "$name: no corpus at $corpus, its tables not compared"
fi
# The facts of the fixtures, refused and damaged files among them.
fixtures=$root/tests/cli/files
for file in "$fixtures"/*.dbf "$fixtures"/*.csv; do
  for mode in "--info" "--info --json"; do
    # shellcheck disable=SC2086  # a mode is options
    compare "$fixtures" "$fixtures" $mode "$(basename "$file")"
  done
done
[ "$failed" -eq 0 ] || exit 1
echo "$name: $runs cursorcat runs over the samples, the corpus and the fixtures as on Linux"
