#!/usr/bin/env bash
# Builds the tracker and starts it on the bundled sample; any arguments
# replace the default option words.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target tletrack
if (($#)); then
  exec build/tletrack "$@"
fi
exec build/tletrack better sun moon keps data/sample.tle station data/station.txt
