#!/usr/bin/env bash
# Builds the demo installer, and only what it needs, then runs it in this terminal in a fresh folder.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
"$repo/scripts/install-deps.sh"
cmake -S "$repo" -B "$repo/build" -G Ninja >/dev/null
cmake --build "$repo/build" --target demo_installer
work="$(mktemp -d "${TMPDIR:-/tmp}/sfx-demo.XXXXXX")"
cd "$work"
echo "Installing the demo release from $work (Enter installs here; Esc leaves)."
sleep 1
status=0
"$repo/build/demo/INSTALL" || status=$?
echo "The installer ended with exit code $status; the installed files are in $work."
