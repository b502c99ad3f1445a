#!/usr/bin/env bash
# Builds the fuzz targets with clang (build-fuzz/) and runs each for a bounded time, from a
# copy of its seed corpus. An input that fails is kept in build-fuzz/crashes/TARGET/.
# Usage: scripts/fuzz.sh [SECONDS_EACH] [TARGET...]   (default 60 s, every target)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
((${#targets[@]})) || targets=(ansi_art manifest release_block table_check lzma_decoder x86_filter)

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DSFX_FUZZ=ON
cmake --build build-fuzz
status=0
for target in "${targets[@]}"; do
  work=build-fuzz/runs/$target
  crashes=build-fuzz/crashes/$target
  rm -rf "$work"
  mkdir -p "$work/corpus" "$crashes"
  cp tests/fuzz/corpus/"$target"/* "$work/corpus/"
  echo "fuzzing $target for $seconds s"
  if ! build-fuzz/tests/fuzz/fuzz_"$target" -max_total_time="$seconds" -print_final_stats=1 \
       -artifact_prefix="$crashes/" "$work/corpus" >"$work/log" 2>&1; then
    tail -n 60 "$work/log"
    echo "fuzz_$target failed; its input is in $crashes/: fix the fault and keep the input" \
         "in tests/fuzz/regressions/$target/"
    status=1
  fi
  grep -E '^stat::number_of_executed_units' "$work/log" || true
done
exit $status
