#!/usr/bin/env bash
# Builds the demo installer, and only what it needs, then runs it in this terminal in a fresh
# folder. Arguments go to the installer (--help, --list, --check answer without the screen).
# The build folder is build/, or $SFX_BUILD.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
"$repo/scripts/install-deps.sh"
build=$(realpath -m "${SFX_BUILD:-$repo/build}")
# A folder configured before keeps its generator.
[[ -f $build/CMakeCache.txt ]] || cmake -S "$repo" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target demo_installer >&2  # the standard output is the installer's
work="$(mktemp -d "${TMPDIR:-/tmp}/sfx-demo.XXXXXX")"
cd "$work"
if (($#)); then
  status=0
  "$build/demo/INSTALL" "$@" || status=$?
  rmdir "$work" 2>/dev/null || true  # an answer writes nothing
  exit $status
fi
echo "Installing the demo release from $work (Enter installs here; Esc leaves)."
sleep 1
status=0
"$build/demo/INSTALL" || status=$?
echo "The installer ended with exit code $status; the installed files are in $work."
