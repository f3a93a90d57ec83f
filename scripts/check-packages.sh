#!/usr/bin/env bash
# Checks the release packages in out/packages/ (made by scripts/package.sh):
# SHA256SUMS matches the archives, there is one archive per target, each
# holds exactly the files a user gets, its text files are written for its
# target (see check_texts), and the cursorcat in each, unpacked
# into an empty folder and run on the samples beside it, on the corpus and
# on the test fixtures (under Wine or qemu-user where needed), prints byte
# for byte what the Linux build's cursorcat prints for the same files, its
# rows and its --info facts as text and as JSON (check-outputs.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
. scripts/wine.sh
root=$PWD
packages=$root/out/packages
reference=$root/build/bin/cursorcat
[ -x "$reference" ] || { echo "check-packages.sh: build/ is not built" >&2; exit 1; }
version=$(sed -n 's/^project(vrixcursors VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
work=$(mktemp -d "${TMPDIR:-/tmp}/vrix-packages.XXXXXX")
trap 'rm -rf "$work"' EXIT

(cd "$packages" && sha256sum --check --quiet SHA256SUMS)

# Checks the text files of the unpacked package in folder $1, of the
# plug-ins' suffix $2: the guide's first line names the version and the
# target, the guide names no other system's files, and every line ends with
# CR LF in a Windows package and with LF alone in a Linux one.
check_texts() {
  local dir=$1 suffix=$2 name target first file
  name=$(basename "$dir")
  target=${name#vrixcursors-"$version"-}
  first=$(head -n 1 "$dir/README.txt" | tr -d '\r')
  case "$first" in
    *"$version"*"$target"*) ;;
    *) echo "$name: README.txt begins '$first', without the version and target" >&2; return 1 ;;
  esac
  # A line naming another system's files, and one with the wrong line end.
  local foreign='\.(dll|exe)\b' wrong_end=(-e $'\r')
  [ "$suffix" = .dll ] && foreign='\.so\b|\./cursorcat' wrong_end=(-v -e $'\r$')
  if grep -nE "$foreign" "$dir/README.txt" >&2; then
    echo "$name: README.txt names another system's files (above)" >&2
    return 1
  fi
  for file in README.txt LICENSE CHANGES.txt; do
    if grep -q "${wrong_end[@]}" "$dir/$file"; then
      echo "$name: $file has line ends of another system" >&2
      return 1
    fi
  done
}

# Unpacks archive $1 into an empty folder, checks its file list against
# the plug-ins' suffix $2 and cursorcat's name $3, and compares the runs
# of its cursorcat, started by the command in the remaining arguments,
# with the reference's.
check_archive() {
  local archive=$1 suffix=$2 cat=$3
  shift 3
  local name dir
  name=$(basename "$archive")
  name=${name%.zip}
  name=${name%.tar.gz}
  dir=$work/$name
  mkdir "$dir"
  (cd "$dir" && cmake -E tar xf "$archive")
  local expected actual
  expected=$(printf '%s\n' "$name/LICENSE" "$name/README.txt" "$name/CHANGES.txt" "$name/$cat" \
    "$name/csvcursor$suffix" "$name/dbfcursor$suffix" \
    "$name/samples/notes.csv" "$name/samples/people.dbf" | sort)
  actual=$(cd "$dir" && find . -type f | sed 's|^\./||' | sort)
  if [ "$actual" != "$expected" ]; then
    printf '%s holds:\n%s\nexpected:\n%s\n' "$archive" "$actual" "$expected" >&2
    return 1
  fi
  check_texts "$dir/$name" "$suffix"
  bash scripts/check-outputs.sh "$name" "$dir/$name/$cat" "$@"
  echo "$name: $(wc -c <"$archive") bytes and its files as expected"
}

check_archive "$packages/vrixcursors-$version-Linux-x86_64.tar.gz" .so cursorcat
need_arm64_packages
check_archive "$packages/vrixcursors-$version-Linux-arm64.tar.gz" .so cursorcat \
  qemu-aarch64 -L /usr/aarch64-linux-gnu
for arch in x86 x64; do
  need_windows_packages "$arch"
  # A subshell per architecture: its Wine prefix goes away when it ends.
  (
    start_wine "$arch"
    check_archive "$packages/vrixcursors-$version-Windows-$arch.zip" .dll cursorcat.exe "$WINE"
  )
done
count=$(find "$packages" -maxdepth 1 \( -name '*.zip' -o -name '*.tar.gz' \) | wc -l)
[ "$count" -eq 4 ] || { echo "out/packages/ holds $count archives, not 4" >&2; exit 1; }
echo "all packages checked"
