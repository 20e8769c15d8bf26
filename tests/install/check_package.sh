#!/usr/bin/env bash
# The Debian package as a distribution takes it: built twice from the same
# sources in two different folders, with SOURCE_DATE_EPOCH from the last
# commit (the release date in a tarball), the two .deb files are byte for
# byte the same; lintian finds no error and no warning; the licence, the copyright file and the changelog
# are inside; the installed programs run and carry the version of
# project().
set -euo pipefail
source_dir="$(cd "${1:-$(dirname "$0")/../..}" && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "package: $*" >&2; exit 1; }

cd "$source_dir"
version="$(sed -n 's/^project(quillix VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)"
[ -n "$version" ] || fail "no version in project()"
# The time stamps inside the package: the last commit's in a clone, the
# release's date from the changelog in a tarball, which has no history.
release_date="$(sed -n "s/^## \\[$version\\] - \\([0-9-]*\\)\$/\\1/p" CHANGELOG.md)"
if [ -e .git ] && SOURCE_DATE_EPOCH="$(git log -1 --format=%ct 2>/dev/null)"; then :; else
  SOURCE_DATE_EPOCH="$(date -u -d "$release_date" +%s)"
fi
export SOURCE_DATE_EPOCH

# Two copies of the sources as they stand, each built in its own folder.
for copy in one two; do
  mkdir -p "$scratch/$copy/src"
  tools/source-files | xargs -0 cp --parents -t "$scratch/$copy/src"
  cmake -S "$scratch/$copy/src" -B "$scratch/$copy/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUILLIX_TESTS=OFF > "$scratch/$copy.log" 2>&1 || { cat "$scratch/$copy.log"; fail "configure failed"; }
  cmake --build "$scratch/$copy/build" >> "$scratch/$copy.log" 2>&1 || { cat "$scratch/$copy.log"; fail "build failed"; }
  (cd "$scratch/$copy/build" && cpack -G DEB -B "$scratch/$copy/package" >> "$scratch/$copy.log" 2>&1) ||
    { cat "$scratch/$copy.log"; fail "cpack failed"; }
done
one="$(ls "$scratch"/one/package/quillix_*.deb)"
two="$(ls "$scratch"/two/package/quillix_*.deb)"
[ "$(basename "$one")" = "quillix_${version}_$(dpkg --print-architecture).deb" ] || fail "named $(basename "$one")"
cmp -s "$one" "$two" || fail "the two builds differ: $(cmp "$one" "$two")"
[ "$(dpkg-deb -f "$one" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$one" Version)"

contents="$(dpkg-deb -c "$one")"
for file in usr/bin/quillix usr/bin/quillix-inspect usr/share/doc/quillix/LICENSE \
            usr/share/doc/quillix/copyright usr/share/doc/quillix/changelog.gz; do
  grep -q "\./$file\$" <<< "$contents" || fail "the package lacks $file"
done

# lintian: no error and no warning; the informational tags the README
# lists are the only ones left.
lintian_args=(--no-cfg --display-info)
[ "$(id -u)" -ne 0 ] || lintian_args+=(--allow-root)
tags="$(lintian "${lintian_args[@]}" "$one" 2>&1 || true)"
if grep -E '^[EW]: ' <<< "$tags"; then fail "lintian reports errors or warnings"; fi
while read -r tag; do
  [ -n "$tag" ] || continue
  grep -q -F "\`$tag\`" README.md || fail "lintian reports $tag, which the README does not explain"
done < <(sed -n 's/^I: [^ ]* [^ ]*: \([^ ]*\).*/\1/p' <<< "$tags" | sort -u)

# The installed programs run and carry the version.
dpkg-deb -x "$one" "$scratch/root"
[ "$("$scratch/root/usr/bin/quillix-inspect" --version)" = "quillix-inspect $version" ] ||
  fail "quillix-inspect --version: $("$scratch/root/usr/bin/quillix-inspect" --version)"
[ "$("$scratch/root/usr/bin/quillix" --version)" = "quillix $version" ] ||
  fail "quillix --version: $("$scratch/root/usr/bin/quillix" --version)"
printf '/\r\nabc\r\n' > "$scratch/help.txt"
(cd "$scratch" && printf 'help.txt\r\nhelp.hlp\r\n1\r\n' | "$scratch/root/usr/bin/quillix" > /dev/null) ||
  fail "the installed quillix did not complete a run"
[ "$("$scratch/root/usr/bin/quillix-inspect" "$scratch/help.hlp" 1 1)" = "abc" ] || fail "wrong help file"
zcat "$scratch/root/usr/share/doc/quillix/changelog.gz" | head -n 1 | grep -q "^quillix ($version) " ||
  fail "the changelog's newest entry is not $version"
echo "package: quillix_$version reproducible, lintian clean, $(wc -l <<< "$contents") entries"
