#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for SECONDS (default 60) on a copy
# of its seed corpus and its kept crash inputs. New crash, hang and leak inputs
# go to build-fuzz/artifacts/TARGET/; keep each as fuzz/regressions/TARGET/NAME
# once its fault is mended. Exits non-zero when any target found something.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
scripts/install-deps.sh
build=build-fuzz
# With WERROR=1 (as CI runs it) every compiler warning is an error.
werror=OFF
[[ "${WERROR:-0}" == 1 ]] && werror=ON
cmake -S . -B "$build" -DTLETRACK_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTLETRACK_BUILD_BENCHMARKS=OFF \
  -DTLETRACK_WERROR="$werror" >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}"
targets=$(sed -n 's/^set(TLETRACK_FUZZ_TARGETS \(.*\))$/\1/p' CMakeLists.txt)
failed=()
for target in $targets; do
  work="$build/corpus/$target"
  artifacts="$build/artifacts/$target"
  mkdir -p "$work" "$artifacts"
  seeds=(fuzz/corpus/"$target")
  [[ -d fuzz/regressions/$target ]] && seeds+=(fuzz/regressions/"$target")
  # Element files nest and run long: the default bound of 4096 bytes kept
  # their nesting shallow. The dictionary holds the OMM forms' words.
  options=()
  case $target in
    element_reader | omm_reader) options=(-max_len=262144 -dict=fuzz/omm.dict) ;;
  esac
  echo "== $target for ${seconds}s"
  # New inputs go to the working copy only: the seed corpus stays as kept.
  if ! "$build/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$artifacts/" "${options[@]}" "$work" "${seeds[@]}" \
      >"$build/$target.log" 2>&1; then
    failed+=("$target")
    grep -E "ERROR|SUMMARY|property failed|Test unit written" "$build/$target.log" | head -20 || true
  fi
  grep -E "^stat::number_of_executed_units|^stat::new_units_added" "$build/$target.log" || true
done
if ((${#failed[@]})); then
  echo "fuzzing found faults in: ${failed[*]} (logs in $build/, inputs in $build/artifacts/)"
  exit 1
fi
