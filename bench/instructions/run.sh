#!/usr/bin/env bash
# Instructions per evaluation, counted by callgrind over tletrack_evaluations
# (a fixed amount of evaluations of the catalogue's sets): one At at a time
# and through the batch, on each vector target callgrind runs (it has no
# AVX-512). BUILD names the build folder (build).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD:-build}
command -v valgrind >/dev/null || { echo "instructions: valgrind is not installed" >&2; exit 1; }
cmake --build "$build" --target tletrack_evaluations >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
count() {  # family kind way [target]
  local out
  out=$(valgrind --tool=callgrind --callgrind-out-file="$work/out" --collect-atstart=no \
    --toggle-collect='*OneByOne*' --toggle-collect='*InOneCall*' \
    "$build/tletrack_evaluations" "$@" 2>&1)
  local collected evaluations target
  collected=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' <<<"$out")
  evaluations=$(sed -n 's/^\([0-9]*\) evaluations on \(.*\)$/\1/p' <<<"$out")
  target=$(sed -n 's/^[0-9]* evaluations on \(.*\)$/\1/p' <<<"$out")
  [[ $3 == one ]] && target=-
  printf '%-7s %-5s %-6s %-7s %8d\n' "$1" "$2" "$3" "$target" $((collected / evaluations))
}
printf '%-7s %-5s %-6s %-7s %8s\n' family kind way target instr
for family in sgp better; do
  for kind in near deep; do
    count "$family" "$kind" one
    for target in AVX2 SSE4 SSSE3 SCALAR EMU128; do
      if out=$("$build/tletrack_evaluations" "$family" "$kind" batch "$target" 2>/dev/null); then
        count "$family" "$kind" batch "$target"
      fi
    done
  done
done
