#!/usr/bin/env bash
# Says which C++ files clang-format (with .clang-format) would change, and how many lines;
# exits 1 when any. With --fix, formats them in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [[ "${1:-}" == --fix ]]; then
  clang-format -i --style=file "${files[@]}"
  exit 0
fi
changed=0
lines=0
for file in "${files[@]}"; do
  n=$(clang-format --style=file "$file" | diff "$file" - | grep -c '^[<>]' || true)
  if ((n > 0)); then
    echo "$file: $n lines"
    changed=$((changed + 1))
    lines=$((lines + n))
  fi
done
if ((changed > 0)); then
  echo "check-format: $changed of ${#files[@]} files would change ($lines diff lines); scripts/check-format.sh --fix formats them"
  exit 1
fi
echo "check-format: all ${#files[@]} files are formatted"
