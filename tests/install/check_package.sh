#!/usr/bin/env bash
# The Debian packages as a distribution takes them: quillix (the programs),
# libquillix-help1 (the shared library) and libquillix-help-dev (what a
# developer builds with). Built twice from the same sources in two different
# folders, with SOURCE_DATE_EPOCH from the last commit (the release date in a
# tarball), each pair of .deb
# files is byte for byte the same; lintian finds no error and no warning in
# any; the licence, the copyright files and the changelogs are inside; the
# library's symbols file lists what it exports; the installed programs run
# and carry the version of project(), and the example program builds
# against the unpacked library packages and reads what the programs wrote.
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
architecture="$(dpkg --print-architecture)"
multiarch="$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
packages=(quillix libquillix-help1 libquillix-help-dev)
[ "$(cd "$scratch/one/package" && ls ./*.deb | wc -l)" = "${#packages[@]}" ] ||
  fail "made $(cd "$scratch/one/package" && ls ./*.deb)"
debs=()
for package in "${packages[@]}"; do
  name="${package}_${version}_${architecture}.deb"
  deb="$scratch/one/package/$name"
  [ -f "$deb" ] || fail "no $name among $(ls "$scratch/one/package")"
  cmp -s "$deb" "$scratch/two/package/$name" || fail "the two builds of $package differ: $(cmp "$deb" "$scratch/two/package/$name")"
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "$package version $(dpkg-deb -f "$deb" Version)"
  # Each package it depends on is named once (a second, looser relation
  # came from the scan where the library was installed).
  named="$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ *//; s/[ (].*//' | sort)"
  [ -z "$(uniq -d <<< "$named")" ] || fail "$package depends twice on $(uniq -d <<< "$named"): $(dpkg-deb -f "$deb" Depends)"
  debs+=("$deb")
done
one="${debs[0]}"

# What each package holds.
has() {  # has DEB FILE...
  local deb="$1" file contents
  shift
  contents="$(dpkg-deb -c "$deb")"
  for file in "$@"; do
    grep -q "\./$file\$\| \./$file -> " <<< "$contents" || fail "$(basename "$deb") lacks $file"
  done
}
has "$one" usr/bin/quillix usr/bin/quillix-inspect usr/bin/quillix-build usr/share/man/man1/quillix-build.1.gz \
  usr/share/doc/quillix/LICENSE \
  usr/share/doc/quillix/copyright usr/share/doc/quillix/changelog.gz
has "${debs[1]}" "usr/lib/$multiarch/libquillix-help.so.1" "usr/lib/$multiarch/libquillix-help.so.$version" \
  usr/share/doc/libquillix-help1/copyright usr/share/doc/libquillix-help1/changelog.gz
has "${debs[2]}" usr/include/quillix/help.h "usr/lib/$multiarch/libquillix-help.so" \
  "usr/lib/$multiarch/libquillix-help.a" "usr/lib/$multiarch/cmake/quillix-help/quillix-help-config.cmake" \
  "usr/lib/$multiarch/cmake/quillix-help/quillix-help-config-version.cmake" \
  "usr/lib/$multiarch/pkgconfig/quillix-help.pc" usr/share/man/man3/quillix-help.3.gz \
  usr/share/man/man3/qxh_open.3.gz usr/share/man/man3/qxh_message.3.gz \
  usr/share/doc/libquillix-help-dev/copyright usr/share/doc/libquillix-help-dev/changelog.gz
# The library's packages install side by side for several architectures.
for deb in "${debs[1]}" "${debs[2]}"; do
  [ "$(dpkg-deb -f "$deb" Multi-Arch)" = same ] || fail "$(basename "$deb") is not Multi-Arch: same"
done
contents="$(dpkg-deb -c "$one")"
! grep -q 'libquillix-help\|quillix/help.h' <<< "$contents" || fail "the programs' package holds the library"
[ "$(dpkg-deb -f "${debs[2]}" Depends)" = "libquillix-help1 (= $version)" ] ||
  fail "libquillix-help-dev depends on $(dpkg-deb -f "${debs[2]}" Depends)"
# quillix loads tinfo only when it has a terminal, so the dependency is
# named rather than found; quillix-inspect needs the library of its version.
case "$(dpkg-deb -f "$one" Depends)" in
  libtinfo[0-9]*", libquillix-help1 (= $version), libc6"*) ;;
  *) fail "quillix depends on $(dpkg-deb -f "$one" Depends)" ;;
esac
case "$(dpkg-deb -f "${debs[1]}" Depends)" in
  libc6*) ;;
  *) fail "libquillix-help1 depends on $(dpkg-deb -f "${debs[1]}" Depends)" ;;
esac

# lintian: no error and no warning; the informational tags the README
# lists are the only ones left.
lintian_args=(--no-cfg --display-info --show-overrides)
[ "$(id -u)" -ne 0 ] || lintian_args+=(--allow-root)
tags="$(lintian "${lintian_args[@]}" "${debs[@]}" 2>&1 || true)"
if grep -E '^[EW]: ' <<< "$tags"; then fail "lintian reports errors or warnings"; fi
# The informational tags lintian shows are the rows of the README's table
# of them, no more and no fewer; every override is used, and the README
# names each tag overridden.
shown="$(sed -n 's/^I: [^:]*: \([^ ]*\).*/\1/p' <<< "$tags" | sort -u)"
[ -n "$shown" ] || fail "no informational tag read from lintian's output: $tags"
! grep -q '^unused-override$' <<< "$shown" || fail "an override is not used: $(grep unused-override <<< "$tags")"
explained="$(awk '/^\| tag \| why it stays \|$/ { table = 1; next }
                  table && /^\|---/ { next }
                  table && /^\| `/ { sub(/^\| `/, ""); sub(/`.*/, ""); print; next }
                  table { exit }' README.md | sort -u)"
[ "$shown" = "$explained" ] ||
  fail "lintian shows: $(tr '\n' ' ' <<< "$shown"); the README's table explains: $(tr '\n' ' ' <<< "$explained")"
while read -r tag; do
  [ -n "$tag" ] || continue
  grep -q -F "\`$tag\`" README.md || fail "the README does not say why $tag is overridden"
done < <(sed -n 's/^O: [^:]*: \([^ ]*\).*/\1/p' <<< "$tags" | sort -u)

# The installed programs run and carry the version.
for deb in "${debs[@]}"; do dpkg-deb -x "$deb" "$scratch/root"; done
[ "$("$scratch/root/usr/bin/quillix-inspect" --version)" = "quillix-inspect $version" ] ||
  fail "quillix-inspect --version: $("$scratch/root/usr/bin/quillix-inspect" --version)"
[ "$("$scratch/root/usr/bin/quillix-build" --version)" = "quillix-build $version" ] ||
  fail "quillix-build --version: $("$scratch/root/usr/bin/quillix-build" --version)"
[ "$("$scratch/root/usr/bin/quillix" --version)" = "quillix $version" ] ||
  fail "quillix --version: $("$scratch/root/usr/bin/quillix" --version)"
printf '/\r\nabc\r\n' > "$scratch/help.txt"
(cd "$scratch" && printf 'help.txt\r\nhelp.hlp\r\n1\r\n' | "$scratch/root/usr/bin/quillix" > /dev/null) ||
  fail "the installed quillix did not complete a run"
[ "$("$scratch/root/usr/bin/quillix-inspect" "$scratch/help.hlp" 1 1)" = "abc" ] || fail "wrong help file"
"$scratch/root/usr/bin/quillix-build" -q -o "$scratch/built.hlp" "$scratch/help.txt" ||
  fail "the installed quillix-build did not build"
cmp -s "$scratch/help.hlp" "$scratch/built.hlp" || fail "the installed quillix-build built another help file"
newest="$(zcat "$scratch/root/usr/share/doc/quillix/changelog.gz")"
newest="${newest%%$'\n'*}"
[[ "$newest" == "quillix ($version) "* ]] || fail "the changelog's newest entry is not $version: $newest"

# The symbols file names exactly what the library exports.
dpkg-deb -e "${debs[1]}" "$scratch/control"
library="$scratch/root/usr/lib/$multiarch/libquillix-help.so.1"
# nm names the version node alone; a symbols file names it as NODE@NODE.
exported="$(nm -D --defined-only "$library" | awk '{if (!sub(/@@/, "@", $3)) $3 = $3 "@" $3; print $3}' | sort)"
listed="$(sed -n 's/^ \([^ ]*\) .*/\1/p' "$scratch/control/symbols" | sort)"
[ "$exported" = "$listed" ] || fail "the symbols file does not match the library: $(diff <(echo "$listed") <(echo "$exported"))"
grep -q '^activate-noawait ldconfig$' "$scratch/control/triggers" || fail "libquillix-help1 has no ldconfig trigger"

# An application built against the unpacked development package reads the
# help file the packaged quillix wrote.
export PKG_CONFIG_LIBDIR="$scratch/root/usr/lib/$multiarch/pkgconfig" PKG_CONFIG_SYSROOT_DIR="$scratch/root"
read -r -a flags <<< "$(pkg-config --cflags --libs quillix-help)"
"${CC:-cc}" -Wall -Wextra -Werror examples/show-help.c "${flags[@]}" -o "$scratch/show-help" ||
  fail "show-help.c does not build against the packages"
[ "$(LD_LIBRARY_PATH="$scratch/root/usr/lib/$multiarch" "$scratch/show-help" "$scratch/help.hlp" 1 1)" = "abc" ] ||
  fail "show-help does not read the help file through the packaged library"
echo "package: ${packages[*]} $version reproducible, lintian clean"
