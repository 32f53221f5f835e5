#!/usr/bin/env bash
# Runs a libFuzzer campaign over the fuzz targets (tests/fuzz) and reports,
# per target, the executions, the executions per second and any finding.
#
#   ./scripts/fuzz-campaign.sh SECONDS [TARGET...] [-j PARALLEL] [-n MAX_EXECUTIONS]
#
# SECONDS is the time per target. Without targets every one runs. Targets run
# PARALLEL at a time (default 2). -n stops a target after that many executions
# (libFuzzer's -runs), so "10 million without a finding" is one call:
#   ./scripts/fuzz-campaign.sh 1800 -n 10000000 -j 4
# Builds with clang in build/fuzz (-DMF_FUZZ=ON). Each target starts from the
# seed corpus and grows its own working corpus in build/fuzz/corpus/TARGET;
# a crashing input is written to build/fuzz/findings/TARGET/ and the script
# exits 1. Copy a finding into tests/fuzz/crashes/TARGET/ once it is fixed,
# so the suite replays it from then on.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 1 ]; then
  sed -n 2,16p "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
seconds=$1
shift
parallel=2
runs=-1
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    -j) parallel=$2; shift 2 ;;
    -n) runs=$2; shift 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
if [ ${#targets[@]} -eq 0 ]; then
  targets=($(ls tests/fuzz/targets | sed 's/\.cpp$//'))
fi

build=build/fuzz
if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMF_FUZZ=ON \
    -DMF_BUILD_TESTS=OFF -DMF_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$build" -j "${MF_FUZZ_BUILD_JOBS:-4}" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

run_one() {
  local target=$1
  local work="$build/corpus/$target"
  local findings="$build/findings/$target"
  mkdir -p "$work" "$findings"
  local dictionary=()
  [ -f "tests/fuzz/dictionaries/$target.dict" ] && dictionary=(-dict="tests/fuzz/dictionaries/$target.dict")
  set +e
  "$build/tests/fuzz/fuzz_$target" "$work" "tests/fuzz/corpus/$target" "${dictionary[@]}" \
    -max_total_time="$seconds" -runs="$runs" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/" >"$build/findings/$target.log" 2>&1
  local status=$?
  set -e
  local executions seconds_used
  executions=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/findings/$target.log" | grep -o '[0-9]*$' || echo 0)
  seconds_used=$(grep -o 'Done [0-9]* runs in [0-9]* second' "$build/findings/$target.log" | grep -o 'in [0-9]*' | grep -o '[0-9]*' || echo "$seconds")
  [ -z "$seconds_used" ] || [ "$seconds_used" -eq 0 ] && seconds_used=1
  local verdict="no finding"
  [ $status -ne 0 ] && verdict="FINDING (see $findings/, log $build/findings/$target.log)"
  printf '%-18s %12s executions %8s per second  %s\n' "$target" "${executions:-0}" \
    "$(( ${executions:-0} / seconds_used ))" "$verdict"
  return $status
}

failed=0
pids=()
names=()
for target in "${targets[@]}"; do
  run_one "$target" &
  pids+=($!)
  names+=("$target")
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do sleep 1; done
done
for pid in "${pids[@]}"; do
  wait "$pid" || failed=1
done
exit $failed
