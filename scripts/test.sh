#!/usr/bin/env bash
# Builds everything and runs every test. With SANITIZE=1 the build uses
# AddressSanitizer and UndefinedBehaviorSanitizer, in a build folder of its own;
# with WERROR=1 (as CI runs it) every compiler warning is an error. JOBS=N
# limits the parallel build and test jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
if [[ "${SANITIZE:-0}" == 1 ]]; then
  build=build-sanitize
  flags=(-DTLETRACK_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DTLETRACK_BUILD_BENCHMARKS=OFF)
else
  build=build
  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
fi
if [[ "${WERROR:-0}" == 1 ]]; then
  flags+=(-DTLETRACK_WERROR=ON)
else
  flags+=(-DTLETRACK_WERROR=OFF)
fi
jobs=${JOBS:-$(nproc)}
cmake -S . -B "$build" "${flags[@]}" >/dev/null
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 300
