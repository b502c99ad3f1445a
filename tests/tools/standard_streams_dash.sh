#!/usr/bin/env bash
# "-" as an output is the standard output when that is no terminal, and is refused on a
# terminal; it never makes a file named "-". "-" as the manifest is the standard input. A file
# or folder named "-" is neither stream; the standard output is checked as the file it is on.
# What a command prints that cannot be written (a full disk) fails it.
# Usage: standard_streams_dash.sh MKSFX INSTALLER MANIFEST
set -euo pipefail
mksfx=$1 installer=$2 manifest=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
status=0
fail() { echo "FAIL: $*" >&2; status=1; }
# Case table: the command's words, then the bytes its output starts with (as od prints them).
while IFS='|' read -r words magic; do
  # shellcheck disable=SC2086
  "$mksfx" $words </dev/null >out 2>err || fail "mksfx $words: exit $?: $(cat err)"
  [[ $(head -c 4 out | od -An -tx1 | tr -d ' ') == "$magic" ]] || fail "mksfx $words wrote no such file"
  [[ ! -e - ]] || fail "mksfx $words made a file named -"
  # shellcheck disable=SC2086
  script -qec "$mksfx $words" /dev/null </dev/null >tty 2>&1 && fail "mksfx $words wrote to a terminal"
  grep -q "the standard output is a terminal" tty || fail "mksfx $words on a terminal: $(cat tty)"
  rm -f ./-
done <<CASES
preview $installer -o -|89504e47
preview $installer --state done -o -|89504e47
record $installer --keys Esc -o -|47494638
build $manifest -o -|7f454c46
CASES
# The installer built to the standard output is the one built to a file.
"$mksfx" build "$manifest" -o - >piped 2>err || fail "build -o -: $(cat err)"
"$mksfx" build "$manifest" -o INSTALL >/dev/null 2>err || fail "build -o INSTALL: $(cat err)"
cmp -s piped INSTALL || fail "build -o - wrote another installer than build -o INSTALL"
# The manifest as "-" is read from the standard input, its paths from the current folder.
(cd "$(dirname "$manifest")" && "$mksfx" build - -o "$work/FROMIN" <"$manifest" >/dev/null) 2>err ||
  fail "build - <MANIFEST: $(cat err)"
cmp -s FROMIN INSTALL || fail "build - <MANIFEST wrote another installer than build MANIFEST"
# A file or a folder named - in the current folder is not what - means where it names a
# standard stream, and the standard output is checked as the file it is open on.
for dash in file folder; do
  rm -rf ./-
  if [[ $dash == file ]]; then cp "$installer" ./-; else mkdir ./-; fi
  "$mksfx" build - -o - <"$manifest" >piped 2>err || fail "build - -o - beside a $dash -: $(cat err)"
  cmp -s piped INSTALL || fail "build - -o - beside a $dash - wrote another installer"
done
rm -rf ./-
cp "$installer" ./-
"$mksfx" preview ./- -o - >out 2>err || fail "preview ./- -o -: $(cat err)"
[[ $(head -c 4 out | od -An -tx1 | tr -d ' ') == 89504e47 ]] || fail "preview ./- -o - wrote no PNG"
"$mksfx" build - -o ./- <"$manifest" >/dev/null 2>err || fail "build - -o ./-: $(cat err)"
cmp -s ./- INSTALL || fail "build - -o ./- wrote another installer"
"$mksfx" record "$installer" --keys Esc -o - --cast ./- >out 2>err || fail "record -o - --cast ./-: $(cat err)"
head -c 1 ./- | grep -q '{' || fail "record --cast ./- wrote no cast"
cp "$manifest" own.toml
# shellcheck disable=SC2094 # the point: the standard output appends to the manifest
"$mksfx" build own.toml -o - >>own.toml 2>err && fail "build -o - added the installer to its manifest"
grep -q "^mksfx build: -o - (the standard output) is own.toml, the manifest;" err || fail "build -o - >>MANIFEST: $(cat err)"
cmp -s own.toml "$manifest" || fail "build -o - >>MANIFEST changed the manifest"
# Two outputs cannot both be the standard output.
"$mksfx" record "$installer" --keys Esc -o - --cast - >out 2>err && fail "two outputs on -"
grep -q "each output needs its own" err || fail "two outputs on -: $(cat err)"
[[ ! -s out ]] || fail "two outputs on - wrote something"
# A listing or a help cut short by a full disk fails, and says why.
while read -r words; do
  # shellcheck disable=SC2086
  "$mksfx" $words </dev/null >/dev/full 2>err && fail "mksfx $words >/dev/full: exit 0"
  grep -q "cannot write .*standard output" err || fail "mksfx $words >/dev/full: $(cat err)"
done <<CASES
list $installer
list --json $installer
verify $installer
--help
build --help
preview $installer -o -
CASES
exit $status
