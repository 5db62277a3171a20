#!/usr/bin/env bash
# Installs the build in ./build to a fresh prefix, as the README says, then uses only what was
# installed: the program, its man page and completion, and the library from an outside project,
# examples/, built once through find_package(tletrack) and once through pkg-config. Last, the
# same program in a project that takes this tree with add_subdirectory (the library alone).
# Run after scripts/test.sh (CI runs it from .ci/run).
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --build build -j 4 >/dev/null
cmake --install build --prefix "$prefix" >/dev/null

for file in bin/tletrack include/tletrack.h include/tletrack/batch.h include/tletrack/observer.h \
  include/tletrack/passes.h include/tletrack/time.h share/man/man1/tletrack.1 \
  share/bash-completion/completions/tletrack share/doc/tletrack/LICENSE \
  share/tletrack/coastlines.bin share/doc/tletrack/coastlines.txt \
  share/doc/tletrack/coastlines-copyright; do
  [[ -f $prefix/$file ]] || { echo "install-check: $file was not installed" >&2; exit 1; }
done
libdir=$(dirname "$(find "$prefix" -name libtletrack_orbit.a)")

"$prefix/bin/tletrack" --version
"$prefix/bin/tletrack" --once better keps data/sample.tle station data/station.txt \
  --clock 2026-12-22T03:00:00Z >/dev/null
# The map finds its coastlines in the prefix the program was installed to.
"$prefix/bin/tletrack" --map "$work/map.svg" keps data/sample.tle --clock 2026-12-22T03:00:00Z
grep -q 'data-marker="object:25544"' "$work/map.svg"
# The manual page reads as roff and names every long option of --help.
man_text=$(MANWIDTH=100 man -l "$prefix/share/man/man1/tletrack.1" 2>/dev/null)
for option in $("$prefix/bin/tletrack" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
  grep -qF -- "$option" <<<"$man_text" || { echo "install-check: man page lacks $option" >&2; exit 1; }
done

# An outside project, warnings as errors, as a user would build it.
flags="-Wall -Wextra -Wpedantic -Werror"
cmake -S examples -B "$work/with-cmake" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_FLAGS="$flags" \
  >/dev/null
cmake --build "$work/with-cmake" >/dev/null
export PKG_CONFIG_PATH=$libdir/pkgconfig
for example in where_now next_passes; do
  # shellcheck disable=SC2046,SC2086  # the flags are words
  g++ -std=c++20 $flags "examples/$example.cpp" $(pkg-config --cflags --libs tletrack) \
    -o "$work/$example-pkg-config"
done

# Both builds print the same look angles; the ISS row shows the library really ran.
args=(data/sample.tle 52.2053 0.1218 1798599600)
"$work/with-cmake/where_now" "${args[@]}" >"$work/cmake.txt"
"$work/where_now-pkg-config" "${args[@]}" >"$work/pkg-config.txt"
cmp "$work/cmake.txt" "$work/pkg-config.txt"
passes=(data/sample.tle 52.2053 0.1218 20 2026-12-22T00:00:00Z)
"$work/with-cmake/next_passes" "${passes[@]}" >"$work/passes-cmake.txt"
"$work/next_passes-pkg-config" "${passes[@]}" | cmp - "$work/passes-cmake.txt"
# The ISS's passes of that day as the program lists them at 10 degrees.
"$prefix/bin/tletrack" --passes keps data/sample.tle station data/station.txt better geodetic \
  --select 25544 --min-el 10 --from 2026-12-22T00:00:00Z | cut -d, -f3 | tail -n +2 \
  >"$work/passes-program.txt"
cut -d' ' -f1 "$work/passes-cmake.txt" | cmp - "$work/passes-program.txt"

# Inside another project only the library is built: no ncurses, GoogleTest or Benchmark asked for.
mkdir "$work/outer"
cat >"$work/outer/CMakeLists.txt" <<OUTER
cmake_minimum_required(VERSION 3.25)
project(outer LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 20)
add_subdirectory("$PWD" tletrack)
add_executable(where_now "$PWD/examples/where_now.cpp")
target_link_libraries(where_now PRIVATE tletrack::orbit)
OUTER
cmake -S "$work/outer" -B "$work/outer/build" -DCMAKE_CXX_FLAGS="$flags" >"$work/outer.log"
if grep -qE '^(CURSES|GTEST|GTest|benchmark|CURL)[A-Za-z_]*:' "$work/outer/build/CMakeCache.txt"; then
  echo "install-check: add_subdirectory looked for what only the program needs" >&2
  exit 1
fi
cmake --build "$work/outer/build" -j 4 >/dev/null
"$work/outer/build/where_now" "${args[@]}" | cmp - "$work/cmake.txt"
grep -qE '^ISS \(ZARYA\) +az +[0-9.]+ el +-?[0-9.]+ range +[0-9.]+ km$' "$work/cmake.txt"
echo "install-check: installed to a prefix; examples/ built with find_package, pkg-config and add_subdirectory"
