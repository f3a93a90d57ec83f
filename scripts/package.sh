#!/usr/bin/env bash
# Makes the release packages from the four builds the test scripts leave
# (build/, build-windows/, build-windows64/, build-arm64/): one archive per
# target in out/packages/, named with the version and the target, and
# SHA256SUMS over them; then checks what they hold with
# scripts/check-packages.sh.
#
# The archives are reproducible: the same commit built with the same
# toolchains gives the same bytes, on any machine, in any folder, at any
# time. Entries are in byte order of their names, owned by user and group 0
# with no names, with modes rwxr-xr-x or rw-r--r--, dated at the commit
# (SOURCE_DATE_EPOCH, by default the commit's time, which also dates the
# PE header of the Windows files strip rewrites); the gzip header holds no
# name or time, and zip stores no Unix times or owners and its dates in UTC.
# The binaries themselves are built so (see CMakeLists.txt). To show it, every archive is made a second time, in another folder
# under another umask and time zone, and SHA256SUMS must come out the same.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
need_packages zip
builds=(build build-windows build-windows64 build-arm64)
: "${SOURCE_DATE_EPOCH:=$(git log -1 --format=%ct)}"
export SOURCE_DATE_EPOCH
work=$(mktemp -d "${TMPDIR:-/tmp}/vrix-package.XXXXXX")
trap 'rm -rf "$work"' EXIT

for dir in "${builds[@]}"; do
  if ! grep -qs '^VRIX_PACKAGE_NAME:' "$dir/CMakeCache.txt"; then
    echo "package.sh: $dir/ is not built; run the test scripts first (see README.md)" >&2
    exit 1
  fi
  # Only the shipped files, brought up to date: the tests are not packaged.
  cmake --build "$dir" -j"$(nproc)" --target dbfcursor csvcursor cursorcat >/dev/null
done

# Archives the package of build $1 into folder $2: its files installed,
# stripped, into a fresh folder named after the package, with fixed modes
# and times.
make_archive() {
  local build=$1 out=$2 name stage
  name=$(sed -n 's/^VRIX_PACKAGE_NAME:INTERNAL=//p' "$build/CMakeCache.txt")
  stage=$(mktemp -d "$work/stage.XXXXXX")
  cmake --install "$build" --component package --strip --prefix "$stage/$name" >/dev/null
  chmod -R u=rwX,go=rX "$stage/$name"
  find "$stage/$name" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  (
    cd "$stage"
    case "$name" in
      *-Windows-*)
        find "$name" | LC_ALL=C sort | TZ=UTC zip -X -9 -q -@ "$out/$name.zip" ;;
      *)
        find "$name" -print0 | LC_ALL=C sort -z |
          tar --create --no-recursion --null --files-from=- --format=gnu \
            --owner=0 --group=0 --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" |
          gzip -9 -n >"$out/$name.tar.gz" ;;
    esac
  )
  rm -rf "$stage"
}

# Makes every build's archive and SHA256SUMS in folder $1.
make_packages() {
  local out=$1 dir
  rm -rf "$out"
  mkdir -p "$out"
  for dir in "${builds[@]}"; do
    make_archive "$dir" "$out"
  done
  (cd "$out" && export LC_ALL=C && sha256sum -- *.zip *.tar.gz >SHA256SUMS)
}

make_packages "$PWD/out/packages"
(umask 077; TZ=Pacific/Kiritimati make_packages "$work/again")
if ! cmp -s out/packages/SHA256SUMS "$work/again/SHA256SUMS"; then
  echo "package.sh: a second run made different archives:" >&2
  diff out/packages/SHA256SUMS "$work/again/SHA256SUMS" >&2
  exit 1
fi
echo "packages made twice, the same bytes (SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH):"
cat out/packages/SHA256SUMS
bash scripts/check-packages.sh
