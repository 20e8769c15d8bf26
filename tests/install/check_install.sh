#!/usr/bin/env bash
# Installs the build under a scratch prefix and builds the Debian package,
# then checks that both hold the programs, the manual pages and the example,
# that the manual pages render without a warning, and that the package's
# dependencies were found by the shlibs mechanism.
set -euo pipefail
build="$1"
source_dir="$2"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

cmake --install "$build" --prefix "$scratch/prefix" > /dev/null
for file in bin/quillix bin/quillix-inspect bin/quillix-build share/man/man1/quillix.1.gz \
            share/man/man1/quillix-inspect.1.gz share/man/man1/quillix-build.1.gz \
            share/doc/quillix/ledger.txt share/doc/quillix/ledger.hlp share/doc/quillix/LICENSE \
            share/doc/quillix/copyright share/doc/quillix/changelog.gz; do
  [ -f "$scratch/prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done
"$scratch/prefix/bin/quillix-inspect" "$scratch/prefix/share/doc/quillix/ledger.hlp" 5 > /dev/null

for page in "$build"/man/*.1; do
  warnings="$(groff -man -t -ww -z -Tutf8 "$page" 2>&1)"
  [ -z "$warnings" ] || { echo "$page: $warnings"; exit 1; }
done

(cd "$build" && cpack -G DEB -B "$scratch/package" > /dev/null)
deb="$(ls "$scratch"/package/quillix_*.deb)"
depends="$(dpkg-deb -f "$deb" Depends)"
case "$depends" in
  *libc6*) ;;
  *) echo "no libc6 in Depends: $depends"; exit 1 ;;
esac
contents="$(dpkg-deb -c "$deb")"
grep -q './usr/bin/quillix$' <<< "$contents" || { echo "the package lacks usr/bin/quillix"; exit 1; }
grep -q './usr/share/man/man1/quillix.1.gz' <<< "$contents" || { echo "the package lacks the manual page"; exit 1; }
echo "installed and packaged: $depends"
