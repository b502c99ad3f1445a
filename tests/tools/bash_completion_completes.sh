#!/usr/bin/env bash
# mksfx's bash completion, as built, completes the commands, picture's own commands and each
# command's options as `mksfx --help` lists them.
# Usage: bash_completion_completes.sh MKSFX COMPLETION
set -euo pipefail
mksfx=$1
# shellcheck source=/dev/null
source "$2"
status=0
# What completing the last of these words offers, one line.
offered() {
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  _mksfx
  echo "${COMPREPLY[*]:-}"
}
expect() {
  local want=$1
  shift
  local got
  got=$(offered "$@")
  [[ $got == "$want" ]] || { echo "FAIL: mksfx ${*:2}<TAB> offers \"$got\", not \"$want\"" >&2; status=1; }
}
expect "build" mksfx b
expect "preview picture" mksfx p
expect "check convert default" mksfx picture ""
expect "--accept-any-picture --accept-any-viewer" mksfx build --acc
expect "--accept-any-picture --accept-any-viewer" mksfx build m.toml -o OUT --acc
expect "--house" mksfx picture check --ho
expect "" mksfx list INST
# The values of the options that take one of a few; a file name elsewhere.
expect "host dos" mksfx build --target ""
expect "dos" mksfx build m.toml -o OUT --target d
expect "lzma none" mksfx build --compression ""
expect "picture prompt info progress done" mksfx preview --state ""
expect "prompt progress" mksfx preview INST -o OUT.png --state pr
expect "" mksfx build --target dos -o ""
# --target=d reaches the completion split at the "=".
expect "host dos" mksfx build --target = ""
expect "host dos" mksfx build --target =
expect "dos" mksfx build m.toml --target = d
expect "done" mksfx preview INST --state = d
expect "" mksfx build --target = dos -o ""
expect "" mksfx preview --stub ""
# Every option of every command's help is offered for that command.
for command in build list verify extract preview "picture check" "picture convert" "picture default" record; do
  for option in $("$mksfx" $command --help | sed -n '/^Options:/,/^$/p' | awk '/^  -/ {print $1}' |
                  tr ',' '\n' | sed 's/[:=].*//'); do
    # shellcheck disable=SC2086
    [[ " $(offered mksfx $command -) " == *" $option "* ]] ||
      { echo "FAIL: mksfx $command - does not offer $option" >&2; status=1; }
  done
done
# Every option whose help lists its values offers them, under each of its names, after a
# blank or an "=".
found=0
for command in build preview; do
  while read -r names values; do
    for name in ${names//,/ }; do
      # shellcheck disable=SC2086
      [[ $(offered mksfx $command "$name" "") == "${values//|/ }" ]] ||
        { echo "FAIL: mksfx $command $name <TAB> does not offer $values" >&2; status=1; }
      # shellcheck disable=SC2086
      [[ $(offered mksfx $command "$name" = "") == "${values//|/ }" ]] ||
        { echo "FAIL: mksfx $command $name=<TAB> does not offer $values" >&2; status=1; }
      found=$((found + 1))
    done
  done < <("$mksfx" $command --help | sed -n 's/^  \(-[^ ]*\) \([a-z]*|[a-z|]*\)\( .*\)\{0,1\}$/\1 \2/p')
done
# The options with values were found: --target, --compression, --state.
[[ $found -ge 3 ]] || { echo "FAIL: only $found options with values found in the helps" >&2; status=1; }
exit $status
