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
            share/doc/quillix/examples/ledger.txt share/doc/quillix/examples/ledger.hlp \
            share/doc/quillix/examples/Makefile share/doc/quillix/examples/show-help.c share/doc/quillix/LICENSE \
            share/doc/quillix/copyright share/doc/quillix/changelog.gz; do
  [ -f "$scratch/prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done
"$scratch/prefix/bin/quillix-inspect" "$scratch/prefix/share/doc/quillix/examples/ledger.hlp" 5 > /dev/null

for page in "$build"/man/*.1; do
  warnings="$(groff -man -t -ww -z -Tutf8 "$page" 2>&1)"
  [ -z "$warnings" ] || { echo "$page: $warnings"; exit 1; }
done

# Every installed page, of both sections, carries the release's date and
# version on its .TH line (groff is silent on an empty date).
version="$(sed -n 's/^project(quillix VERSION \([0-9.]*\) .*/\1/p' "$source_dir/CMakeLists.txt")"
release_date="$(sed -n "s/^## \\[$version\\] - \\([0-9-]*\\)\$/\\1/p" "$source_dir/CHANGELOG.md")"
[ -n "$release_date" ] || { echo "CHANGELOG.md has no dated section for $version"; exit 1; }
sections=""
for page in "$scratch"/prefix/share/man/man*/*.gz; do
  [ -L "$page" ] && continue  # a link to a page of its own
  title="$(zcat "$page")"
  title="$(grep -m 1 '^\.TH ' <<< "$title" || true)"
  want="^\.TH [-A-Z_\\]+ [0-9] \"$release_date\" \"Quillix $version\" \"[A-Za-z ]+\"\$"
  [[ "$title" =~ $want ]] || { echo "${page#"$scratch"/prefix/}: $title"; exit 1; }
  base="${page%.gz}"
  sections="$sections ${base##*.}"
done
[[ "$sections " == *" 1 "* && "$sections " == *" 3 "* ]] || { echo "manual pages read:$sections"; exit 1; }

# Each page's SEE ALSO names every other page (a link names no page of its own).
for page in "$scratch"/prefix/share/man/man*/*.gz; do
  [ -L "$page" ] && continue
  text="$(zcat "$page")"
  see_also="${text##*.SH SEE ALSO}"
  for other in "$scratch"/prefix/share/man/man*/*.gz; do
    [ -L "$other" ] || [ "$other" = "$page" ] && continue
    base="${other##*/}"
    base="${base%.gz}"
    name="${base%.*}"
    grep -q -F ".BR ${name//-/\\-} (${base##*.})" <<< "$see_also" ||
      { echo "${page##*/}: SEE ALSO does not name $name(${base##*.})"; exit 1; }
  done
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
