#!/usr/bin/env bash
# Fails when a folder of tools/ includes a folder of tools/ that its row below does not list
# (one sideways or upward), when tools/ reaches into a backend's internals, and when the
# programs' own code includes tools/ at all.
# Usage: tools_layers.sh SOURCE_DIR
set -euo pipefail
cd "$1"

# Each folder and the folders it may include besides itself, from the bottom up; "." is the
# programs' main files at the top of tools/. mzhead/ is a program of its own.
declare -A allowed=(
  [common]=""
  [pictures]="common"
  [manifests]="common"
  [installers]="common pictures manifests"
  [engine]="common pictures manifests installers"
  [record]="common pictures manifests installers engine"
  [commands]="common pictures manifests installers engine record"
  [.]="common pictures manifests installers engine record commands"
  [mzhead]=""
)

status=0
while IFS= read -r file; do
  from=$(dirname "${file#tools/}")
  if [[ ! -v allowed[$from] ]]; then
    echo "$file: tools/$from/ has no row in this check's table"
    status=1
    continue
  fi
  while IFS= read -r included; do
    to=$(dirname "${included#tools/}")
    [[ "$to" == "$from" ]] && continue
    if [[ " ${allowed[$from]} " != *" $to "* ]]; then
      echo "$file includes $included: tools/$from/ may include only ${allowed[$from]:-itself}"
      status=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\(tools\/[^"]*\)".*/\1/p' "$file")
done < <(find tools -name '*.h' -o -name '*.cpp' | sort)

# Of the platform, tools/ includes the interface (platform/*.h), the shared host code of
# charset/ and system/, and these few public headers, never a backend's internals.
platform_public="platform/pc/display.h platform/virtual/virtual_backend.h
  platform/host/screen_presenter.h platform/posix/creation_mode.h platform/posix/open_beneath.h"
while IFS=: read -r file included; do
  case "$included" in
    platform/*/*) ;;
    *) continue ;;
  esac
  case "$included" in
    platform/charset/* | platform/system/*) continue ;;
  esac
  if [[ " $(echo $platform_public) " != *" $included "* ]]; then
    echo "$file includes $included: tools/ sees the platform through its interface and" \
         "$(echo $platform_public)"
    status=1
  fi
done < <(grep -rHo -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"platform/[^"]*"' tools |
         sed 's/#[[:space:]]*include[[:space:]]*"\(.*\)"/\1/; s/:[[:space:]]*/:/')

# The logic, the platform and the programs' entry points include nothing of the builder.
if found=$(grep -rn -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"tools/' \
             release package screen installer stub platform dos_programs demo); then
  echo "$found" | sed 's/$/: only tools\/, the tests and the benchmarks include tools\//'
  status=1
fi

((status == 0)) && echo "tools/ keeps its layers"
exit $status
