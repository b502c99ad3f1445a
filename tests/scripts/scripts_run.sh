#!/usr/bin/env bash
# Every script in scripts/ runs, with its smallest arguments, on this build; the few that would
# rebuild the tree, take minutes or need a terminal are named with the reason they are left out.
# Usage: scripts_run.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source=$(cd "$1" && pwd) build=$(cd "$2" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export SFX_BUILD=$build

declare -A left_out=(
  [test.sh]="builds the whole tree and runs this suite, this test included (.ci/run runs it)"
  [fuzz.sh]="builds a clang tree of its own in build-fuzz/ (.ci/run fuzzes each target a minute)"
  [bench-tools.sh]="three releases up to 1 GiB take minutes; bench-unpack.sh runs its program"
  [bench-size.sh]="compresses releases of a few MB at the strongest settings with three tools"
)

run() {
  local script=$1
  shift
  echo "== scripts/$script $*"
  "$source/scripts/$script" "$@" >"$scratch/$script.log" 2>&1 ||
    { cat "$scratch/$script.log" >&2; fail "scripts/$script $* failed"; }
}

for path in "$source"/scripts/*.sh; do
  script=$(basename "$path")
  case $script in
    install-deps.sh) run "$script" ;;
    doc-figures.sh) run "$script" "$build" ;;
    demo.sh)
      # Its smallest run: the demo installer's own check, which needs no terminal.
      run "$script" --check
      grep -q "the table and the package check out" "$scratch/$script.log" ||
        fail "the demo installer's --check said otherwise: $(cat "$scratch/$script.log")"
      ;;
    bench-unpack.sh)
      run "$script" --mib 1 --runs 1 --files few --dir "$scratch/bench"
      grep -q "mksfx list" "$scratch/$script.log" || fail "the benchmark timed no mksfx command"
      # On a fresh clone the script builds only this target: what it runs must come with it.
      if [[ -f $build/build.ninja ]]; then
        inputs=$(ninja -C "$build" -t inputs unpack_bench)
        for needed in bin/mksfx bin/sfx-stub; do
          grep -qx "$needed" <<<"$inputs" || fail "building unpack_bench does not build $needed"
        done
      fi
      ;;
    *)
      [[ -n ${left_out[$script]:-} ]] || fail "scripts/$script is neither run nor left out here"
      echo "== scripts/$script left out: ${left_out[$script]}"
      ;;
  esac
done
