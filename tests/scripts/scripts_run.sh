#!/usr/bin/env bash
# Every script in scripts/ runs, with its smallest arguments, on this build (doc-figures.sh
# on a fresh folder too); the few that would rebuild the tree, take minutes or need a terminal
# are named with the reason they are left out.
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

# Writes a stand-in cmake for a fresh build folder into a folder of its own, and prints that
# folder. Each call is logged in cmake.log.
fresh_build_cmake() {
  local fresh=$1 shim=$scratch/shim
  mkdir -p "$shim"
  cat >"$shim/cmake" <<SHIM
#!/usr/bin/env bash
set -euo pipefail
echo "cmake \$*" >>"$scratch/cmake.log"
targets=\$(ninja -C "$build" -t targets all | sed 's/:.*//')
case "\$1 \${2:-} \${3:-} \${4:-}" in
  "-S $source -B $fresh") mkdir -p "$fresh" && touch "$fresh/CMakeCache.txt" ;;
  "--build $fresh --target help") echo "\$targets" ;;
  "--build $fresh --target "*)
    shift 3
    for target in "\$@"; do
      grep -qx "\$target" <<<"\$targets" || { echo "no target \$target" >&2; exit 1; }
      case \$target in
        sfx-stub) file=bin/sfx-stub ;;
        dos_stub) file=bin/SFXSTUB.EXE ;;
        demo_installer) file=demo/INSTALL ;;
        footprint_tests) file=tests/installer/footprint/footprint_tests ;;
        *) echo "no file for \$target" >&2; exit 1 ;;
      esac
      mkdir -p "\$(dirname "$fresh/\$file")" && cp "$build/\$file" "$fresh/\$file"
    done ;;
  *) echo "cmake \$*: not a call this stand-in knows" >&2; exit 1 ;;
esac
SHIM
  chmod +x "$shim/cmake"
  echo "$shim"
}

for path in "$source"/scripts/*.sh; do
  script=$(basename "$path")
  case $script in
    install-deps.sh) run "$script" ;;
    doc-figures.sh)
      run "$script" "$build"
      cp "$scratch/$script.log" "$scratch/figures"
      # On a fresh clone it configures a folder and builds what it measures first. A cmake
      # ahead on PATH stands in for that build: it takes only this build's real targets (as
      # Ninja lists them) and hands over this build's files for them.
      if [[ -f $build/build.ninja ]]; then
        fresh=$scratch/fresh-build
        PATH=$(fresh_build_cmake "$fresh"):$PATH run "$script" "$fresh"
        grep -q "^cmake -S $source -B $fresh " "$scratch/cmake.log" ||
          fail "doc-figures.sh configured no folder"
        grep -q "^cmake --build $fresh --target sfx-stub demo_installer footprint_tests" \
          "$scratch/cmake.log" || fail "doc-figures.sh built nothing: $(cat "$scratch/cmake.log")"
        diff <(grep -v DOSBox "$scratch/figures") <(grep -v DOSBox "$scratch/$script.log") >&2 ||
          fail "doc-figures.sh on a fresh folder measured other figures"
      else
        echo "== scripts/$script on a fresh folder left out: this build is not Ninja's"
      fi
      ;;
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
