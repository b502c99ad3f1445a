#!/usr/bin/env bash
# Builds and runs the unpacking benchmark; arguments go to it (--runs N, --mib M, --dir D,
# --files many|few). scripts/bench-tools.sh runs it on every release docs/performance.md reports.
# The build folder is build/, or $SFX_BUILD.
set -euo pipefail
build=$(realpath -m "${SFX_BUILD:-$(dirname "$0")/../build}")
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# A folder configured before keeps its generator.
[[ -f $build/CMakeCache.txt ]] || cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target unpack_bench
cd "$build"
exec bench/unpack_bench "$@"
