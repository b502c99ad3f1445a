#!/usr/bin/env bash
# Builds the benchmark and runs it on each release docs/performance.md's figures come from: 64 MiB
# of 3,010 entries (the installer's data path beside the self-extractors), then 64 MiB and
# 1 GiB of 205 entries (few enough for mksfx's stubs: the builder's commands as well).
#   scripts/bench-tools.sh [--runs N] [--dir DIR]    (the build folder: build/, or $SFX_BUILD)
set -euo pipefail
build=$(realpath -m "${SFX_BUILD:-$(dirname "$0")/../build}")
cd "$(dirname "$0")/.."
scripts/install-deps.sh
[[ -f $build/CMakeCache.txt ]] || cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target unpack_bench
cd "$build"
echo "$(nproc) cores, $(uname -r), $(date -u +%Y-%m-%d)"
for release in "--mib 64 --files many" "--mib 64 --files few" "--mib 1024 --files few"; do
  # shellcheck disable=SC2086
  bench/unpack_bench $release "$@"
done
