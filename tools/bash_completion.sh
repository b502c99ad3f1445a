#!/usr/bin/env bash
# Writes the bash completion of mksfx from its own --help: the commands, and each command's
# options; other words complete as file names.
set -euo pipefail
mksfx=$1 output=$2

# A command is named at the start of its line; its description may continue below.
commands() { "$mksfx" "$@" --help | sed -n '/^Subcommands:/,/^$/p' | awk '/^  [^ ]/ {print $1}'; }
# Every name of every option: "-o,--output OUTPUT" gives -o and --output.
options() {
  "$mksfx" "$@" --help | sed -n '/^Options:/,/^$/p' | awk '/^  -/ {print $1}' | tr ',' '\n' |
    sed 's/[:=].*//' | tr '\n' ' ' | sed 's/ $//'
}
# "NAMES VALUES" for each option that takes one of a set of values: "--target host|dos" gives
# "--target host dos".
choices() {
  "$mksfx" "$@" --help | sed -n '/^Options:/,/^$/p' | awk '/^  -/ && $2 ~ /^[a-z]+(\|[a-z]+)+$/ {print $1 " " $2}' |
    tr '|' ' '
}
# The case lines that set the values of the option before the cursor, for one command.
value_cases() {
  local words=$1 names values name
  shift
  while read -r names values; do
    for name in ${names//,/ }; do echo "    '$words $name') values=\"$values\" ;;"; done
  done < <(choices "$@")
}

{
  echo "# bash completion for mksfx, written from mksfx --help at build time."
  echo "_mksfx() {"
  echo '  local cur=${COMP_WORDS[COMP_CWORD]} path="" i'
  echo '  # The command words so far: the first word that is no option, and picture'"'"'s own.'
  echo '  for ((i = 1; i < COMP_CWORD; i++)); do'
  echo '    case ${COMP_WORDS[i]} in -*) continue ;; esac'
  echo '    if [[ -z $path ]]; then path=${COMP_WORDS[i]}; elif [[ $path == picture ]]; then path+=" ${COMP_WORDS[i]}"; else break; fi'
  echo '  done'
  echo '  local options="" names=""'
  echo '  case $path in'
  echo "    '') options=\"$(options)\" names=\"$(commands | tr '\n' ' ' | sed 's/ $//')\" ;;"
  for command in $(commands); do
    subcommands=$(commands "$command" | tr '\n' ' ' | sed 's/ $//')
    echo "    '$command') options=\"$(options "$command")\" names=\"$subcommands\" ;;"
    for sub in $subcommands; do
      echo "    '$command $sub') options=\"$(options "$command" "$sub")\" ;;"
    done
  done
  echo '  esac'
  echo '  # The values of an option that takes one of a few; bash splits --target=d at the "=".'
  echo '  local values="" option=${COMP_WORDS[COMP_CWORD - 1]} value=$cur'
  echo '  if [[ $cur == = ]]; then value=""; elif [[ $option == = ]]; then option=${COMP_WORDS[COMP_CWORD - 2]}; fi'
  echo '  case "$path $option" in'
  for command in $(commands); do
    value_cases "$command" "$command"
    for sub in $(commands "$command"); do value_cases "$command $sub" "$command" "$sub"; done
  done
  echo '  esac'
  echo '  if [[ -n $values ]]; then'
  echo '    mapfile -t COMPREPLY < <(compgen -W "$values" -- "$value")'
  echo '    return'
  echo '  fi'
  echo '  # Options and command names from the lists; any other word as a file name.'
  echo '  COMPREPLY=()'
  echo '  if [[ $cur == -* ]]; then'
  echo '    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")'
  echo '  elif [[ -n $names ]]; then'
  echo '    mapfile -t COMPREPLY < <(compgen -W "$names" -- "$cur")'
  echo '  fi'
  echo '}'
  echo 'complete -o default -F _mksfx mksfx'
} >"$output"
