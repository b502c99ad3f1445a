#!/usr/bin/env bash
# The documentation's figures, measured on a build: the stubs' and the demo installer's sizes,
# the logic's stack during a complete installation, the number of DOSBox scenarios.
#   scripts/doc-figures.sh [BUILD]            prints them
#   scripts/doc-figures.sh --update [BUILD]   writes them into docs/design.md and docs/dos.md
#   scripts/doc-figures.sh --check [BUILD]    fails when those say otherwise (a test)
set -euo pipefail
mode=print
[[ ${1:-} == --update || ${1:-} == --check ]] && { mode=${1#--}; shift; }
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build}")
footprint=$build/tests/installer/footprint/footprint_tests
# On a fresh clone, what is measured is built first (a folder configured before keeps its
# generator); a build that has it is measured as it stands.
if [[ ! -f $build/bin/sfx-stub || ! -f $build/demo/INSTALL || ! -x $footprint ]]; then
  [[ -f $build/CMakeCache.txt ]] || cmake -S "$root" -B "$build" -G Ninja >/dev/null
  targets=(sfx-stub demo_installer footprint_tests)
  # grep reads the whole list: one that stopped early could fail the listing under pipefail.
  cmake --build "$build" --target help | grep -w dos_stub >/dev/null && targets+=(dos_stub)
  cmake --build "$build" --target "${targets[@]}" >&2
fi

# 1234567 as 1,234,567.
grouped() { echo "$1" | rev | sed -E 's/([0-9]{3})/\1,/g; s/,$//' | rev; }

host_stub=$(grouped "$(stat -c %s "$build/bin/sfx-stub")")
demo=$(grouped "$(stat -c %s "$build/demo/INSTALL")")
stack=$("$footprint" \
          --gtest_filter='Footprint.CompleteInstallation*' |
        sed -n 's/^logic stack: \([0-9]*\) of .*/\1/p')
[[ -n $stack ]] || { echo "the footprint test printed no stack figure" >&2; exit 1; }
stack=$(grouped "$stack")
dos_stub="" scenarios=""
if [[ -f $build/bin/SFXSTUB.EXE ]]; then
  dos_stub=$(grouped "$(stat -c %s "$build/bin/SFXSTUB.EXE")")
  scenarios=$(ctest --test-dir "$build" -N -R '^dosbox_' | grep -c 'Test *#' || true)
fi

if [[ $mode == print ]]; then
  echo "host stub: $host_stub bytes"
  echo "DOS stub: ${dos_stub:-(not built)} bytes"
  echo "demo installer: $demo bytes"
  echo "logic stack: $stack bytes"
  echo "DOSBox scenarios: ${scenarios:-(none)}"
  exit 0
fi

n='[0-9][0-9,]*'
edits=(-e "s/^(\\| host stub \`build\\/bin\\/sfx-stub\` [^|]*\\| )$n bytes/\\1$host_stub bytes/"
       -e "s/^(\\| demo installer \`build\\/demo\\/INSTALL\` \\| )$n bytes/\\1$demo bytes/"
       -e "s/^(\\| the logic's stack during a complete installation \\| )$n of/\\1$stack of/")
if [[ -n $dos_stub ]]; then
  edits+=(-e "s/^(\\| DOS stub \`build\\/bin\\/SFXSTUB.EXE\` [^|]*\\| )$n bytes/\\1$dos_stub bytes/"
          -e "s/(The DOS stub is )$n bytes/\\1$dos_stub bytes/"
          -e "s/(headless \\(tests\\/dosbox\\/scenario.sh\\), in )[0-9]+ scenarios/\\1$scenarios scenarios/")
fi
# Every figure has its place in its document; a place reworded away is an error, not a pass.
design_places=("sfx-stub\` (stripped, 255 table rows) | $host_stub bytes |"
               "INSTALL\` | $demo bytes |" "installation | $stack of its")
dos_places=()
if [[ -n $dos_stub ]]; then
  design_places+=("rows) | $dos_stub bytes |")
  dos_places+=("The DOS stub is $dos_stub bytes" "scenario.sh), in $scenarios scenarios")
fi
status=0
for document in design dos; do
  file=$root/docs/$document.md
  measured=$(sed -E "${edits[@]}" "$file")
  places_name="${document}_places[@]"
  for place in "${!places_name}"; do
    grep -qF -- "$place" <<<"$measured" ||
      { echo "docs/$document.md has no place for \"$place\"" >&2; exit 1; }
  done
  if [[ $mode == update ]]; then
    printf '%s\n' "$measured" >"$file"
  elif ! diff <(cat "$file") <(printf '%s\n' "$measured") >&2; then
    echo "docs/$document.md's figures are not this build's (above: < document, > measured);" \
         "scripts/doc-figures.sh --update writes them" >&2
    status=1
  fi
done
exit $status
