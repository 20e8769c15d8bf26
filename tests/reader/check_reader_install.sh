#!/usr/bin/env bash
# libquillix-help as an application developer meets it: the project
# installed under a scratch prefix; examples/show-help.c built with cc and a
# C++ program with c++, each with only what pkg-config finds under that
# prefix, show-help.c also linked statically with pkg-config --static and
# built by a CMake project with find_package(quillix-help CONFIG); both run on the example help file, and show-help on stopped runs,
# damaged files and wrong arguments, and compared with what quillix-inspect
# writes and the status it exits with in each case. The library
# installed has its SONAME, exports only the qxh_ functions, needs no C++
# runtime, and its manual pages render without a warning.
set -euo pipefail
build="$1"
source_dir="$2"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "reader install: $*" >&2; exit 1; }

prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" > /dev/null
pc="$(find "$prefix" -name quillix-help.pc)"
[ -n "$pc" ] || fail "no quillix-help.pc under the prefix"
# pkg-config looks in the scratch prefix and nowhere else.
export PKG_CONFIG_LIBDIR="${pc%/*}" PKG_CONFIG_PATH=
read -r -a flags <<< "$(pkg-config --cflags --libs quillix-help)"
libdir="$(pkg-config --variable=libdir quillix-help)"
for flag in "${flags[@]}"; do
  case "$flag" in
    -I"$prefix"/* | -L"$prefix"/* | -l*) ;;
    *) fail "pkg-config gives $flag, outside the prefix" ;;
  esac
done
# The build's own flags (the sanitizers' in a sanitized build), no paths.
read -r -a build_flags <<< "${BUILD_FLAGS:-}"
"${CC:-cc}" -std=c99 -Wall -Wextra -pedantic -Werror "${build_flags[@]}" "$source_dir/examples/show-help.c" \
  "${flags[@]}" -Wl,-rpath,"$libdir" -o "$scratch/show-help" || fail "show-help.c does not build"
"${CXX:-c++}" -std=c++11 -Wall -Wextra -pedantic -Werror "${build_flags[@]}" "$source_dir/tests/reader/show_help_text.cpp" \
  "${flags[@]}" -Wl,-rpath,"$libdir" -o "$scratch/show-help-text" || fail "the C++ program does not build"
loads() {  # loads PROGRAM: whether it loads libquillix-help.so.1 from the prefix
  local libraries
  libraries="$(ldd "$1")"
  [[ "$libraries" == *"libquillix-help.so.1 => $libdir/"* ]] || fail "$1 loads $libraries"
}
loads "$scratch/show-help"

library="$libdir/libquillix-help.so.1"
soname="$(readelf -d "$library" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')"
[ "$soname" = libquillix-help.so.1 ] || fail "SONAME $soname"
others="$(nm -D --defined-only "$library" | awk '{print $3}' | grep -v -E '^(qxh_[a-z_]+@@QUILLIX_HELP_1|QUILLIX_HELP_1)$' || true)"
[ -z "$others" ] || fail "exports more than the API: $others"
# The sanitizers bring the C++ runtime into a sanitized build's library.
case "${BUILD_FLAGS:-}" in
  *-fsanitize*) ;;
  *)
    dynamic="$(readelf -d "$library")"
    ! grep -q 'NEEDED.*libstdc++' <<< "$dynamic" || fail "needs the C++ runtime"
    ;;
esac
for page in "$build"/man/*.3; do
  warnings="$(groff -man -t -ww -z -Tutf8 "$page" 2>&1)"
  [ -z "$warnings" ] || fail "$page: $warnings"
done
for link in "$prefix"/share/man/man3/*.3.gz; do
  [ -e "$link" ] || fail "$link leads nowhere"
done

# The static library, as pkg-config --static gives it: the program needs no
# library of the project's at run time. A sanitized build's archive needs
# the sanitizers' runtimes, which link only dynamically, and the C++ one.
sanitized=OFF
case "${BUILD_FLAGS:-}" in *-fsanitize*) sanitized=ON ;; esac
more_programs=()
case "$sanitized" in
  ON) ;;
  *)
    read -r -a static_flags <<< "$(pkg-config --static --cflags --libs quillix-help)"
    "${CC:-cc}" -std=c99 -Wall -Wextra -pedantic -Werror -static "$source_dir/examples/show-help.c" \
      "${static_flags[@]}" -o "$scratch/show-help-static" || fail "show-help.c does not link statically"
    needed="$(readelf -d "$scratch/show-help-static")"
    [[ "$needed" != *NEEDED* ]] || fail "the static program needs libraries: $needed"
    more_programs+=("$scratch/show-help-static")
    ;;
esac

# A CMake project's: find_package(quillix-help CONFIG) under the prefix and
# nothing else, the shared and the static target (tests/reader/consumer).
cmake -S "$source_dir/tests/reader/consumer" -B "$scratch/consumer" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
  -DCMAKE_C_COMPILER="${CC:-cc}" -DCMAKE_C_FLAGS="${BUILD_FLAGS:-}" -DCMAKE_EXE_LINKER_FLAGS="${BUILD_FLAGS:-}" \
  -DQUILLIX_SANITIZED="$sanitized" -DCMAKE_CXX_COMPILER="${CXX:-c++}" -DCMAKE_CXX_FLAGS="${BUILD_FLAGS:-}" \
  -DSHOW_HELP_SOURCE="$source_dir/examples/show-help.c" > "$scratch/consumer.log" 2>&1 &&
  cmake --build "$scratch/consumer" >> "$scratch/consumer.log" 2>&1 ||
  { cat "$scratch/consumer.log" >&2; fail "the CMake project does not build against the installed package"; }
loads "$scratch/consumer/show-help"
needed="$(readelf -d "$scratch/consumer/show-help-static")"
[[ "$needed" != *libquillix-help* ]] || fail "the static target's program needs the shared library: $needed"
more_programs+=("$scratch/consumer/show-help" "$scratch/consumer/show-help-static")

inspect="$prefix/bin/quillix-inspect"
example="$source_dir/examples/ledger.hlp"
"$inspect" "$example" 5 2 > "$scratch/inspected"
for program in "${more_programs[@]}"; do
  "$program" "$example" 5 2 > "$scratch/shown" || fail "$program exits $?"
  cmp -s "$scratch/inspected" "$scratch/shown" || fail "$program differs from quillix-inspect"
done
compare() {  # compare STATUS FILE N K: the same bytes, and both exit with STATUS
  local want="$1" status=0 expected=0
  shift
  "$scratch/show-help" "$@" > "$scratch/shown" 2> /dev/null || status=$?
  "$inspect" "$@" > "$scratch/inspected" 2> /dev/null || expected=$?
  cmp -s "$scratch/shown" "$scratch/inspected" || fail "show-help $* differs from quillix-inspect"
  [ "$status" = "$want" ] && [ "$expected" = "$want" ] ||
    fail "show-help $* exits $status, quillix-inspect $expected, not $want"
}
for k in 1 2 3 4 5; do
  compare 0 "$example" 5 "$k"
  # The text as the C++ program gets it, and as quillix-inspect shows it
  # (no line of the example is wider than the 80 columns it wraps at).
  diff <("$scratch/show-help-text" "$example" 5 "$k"; echo) <("$inspect" "$example" 5 "$k" --glyphs) > /dev/null ||
    fail "show-help-text $k differs from quillix-inspect --glyphs"
done
# Help files of a run that stopped: between its passes (blanks for its
# table), and between an entry's offset and its length.
printf '        /\r\nx\r\n' > "$scratch/stopped.hlp"
printf '\007\000  /\r\nab\r\n' > "$scratch/half.hlp"
# The installed quillix-build's help file whose one entry holds the same
# words as the blanks: (8224, 8224).
{ head -c 8215 /dev/zero | tr '\0' x; printf '\r\n/\r\n'; head -c 8224 /dev/zero | tr '\0' y; printf '\r\n'; } > "$scratch/blanks.txt"
"$prefix/bin/quillix-build" -q -n 1 -o "$scratch/blanks.hlp" "$scratch/blanks.txt"
mkdir "$scratch/folder.hlp"
# Every way the two can end, with the status both give.
while read -r want file n k; do
  compare "$want" "${file/#@/$scratch/}" "$n" "$k"
done <<CASES
0 @blanks.hlp 1 1
1 @stopped.hlp 2 1
1 @half.hlp 1 1
1 $example 200 1
1 /dev/null 1 1
2 $example 5 0
2 $example 5 6
2 $example 0 1
2 $example 16384 1
2 $example five 1
2 $example 5 +1
2 @absent.hlp 5 1
2 @folder.hlp 5 1
CASES
# A file this user may not read: root may read it all the same.
if [ "$(id -u)" -ne 0 ]; then
  cp "$example" "$scratch/locked.hlp"
  chmod 000 "$scratch/locked.hlp"
  compare 2 "$scratch/locked.hlp" 5 1
fi
echo "reader installed: show-help and the C++ program built against $prefix agree with quillix-inspect"
