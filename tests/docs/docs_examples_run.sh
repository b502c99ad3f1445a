#!/usr/bin/env bash
# Every shell example in README.md and docs/*.md runs as written, command by command, and every
# manifest shown builds; each page in a fresh folder holding the example release (docs/example).
# Usage: docs_examples_run.sh SOURCE_DIR BUILD_DIR WEB_PLAYER(ON|OFF)
set -uo pipefail
source=$(cd "$1" && pwd) build=$(cd "$2" && pwd) web_player=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mksfx=$build/bin/mksfx

# The commands that cannot run here, as (page|command prefix|why); each must still match one.
left_out=(
  "README.md|scripts/demo.sh|runs the demo installer full-screen (scripts_run runs it with --check)"
  "README.md|scripts/test.sh|builds the tree and runs this suite, this test included"
  "README.md|./ACME-SFX|takes the terminal over full-screen (the guide's ./ACME-SFX --check runs)"
  "README.md|cmake -S . -B build|builds the tree this test runs on"
  "README.md|cmake --install|installs into the home folder (installed_mksfx_prefix installs one)"
  "README.md|cd build && cpack|installs the package as root (installed_mksfx_deb checks it)"
  "docs/guide.md|cd /some/empty/folder|takes the terminal over full-screen"
  "docs/dos.md|dosbox|opens DOSBox's window (the dosbox_ tests run installers in DOSBox)"
  "docs/fuzzing.md|scripts/fuzz.sh|builds a clang tree of its own and fuzzes for minutes"
  "docs/fuzzing.md|CC=clang|builds a clang tree of its own"
  "docs/fuzzing.md|build-fuzz/|needs that clang tree"
  "docs/performance.md|scripts/bench-|takes minutes (scripts_run runs bench-unpack.sh small)"
)
if [[ $web_player != ON ]]; then
  left_out+=("docs/recording.md|mksfx record ACME-SFX -o acme.gif --html|this mksfx has no web player")
fi
if [[ ! -f $build/bin/SFXSTUB.EXE ]]; then
  left_out+=("docs/dos.md|mksfx build|this build has no DOS stub"
             "docs/guide.md|mksfx build --from acme -o INSTALL.EXE|this build has no DOS stub"
             "docs/manifest.md|mksfx build both.toml --target dos|this build has no DOS stub")
fi
declare -A used=()

failures=0 ran=0 built=0 skipped=0
fail() {
  echo "FAIL $1" >&2
  [[ -n ${2:-} ]] && sed 's/^/    /' <<<"$2" >&2
  ((failures++))
}

# Sets why to the reason a command is left out, or to nothing.
left_out_reason() {
  local page=$1 command=$2 i p prefix reason
  why=""
  for i in "${!left_out[@]}"; do
    IFS='|' read -r p prefix reason <<<"${left_out[$i]}"
    if [[ $p == "$page" && $command == "$prefix"* ]]; then
      used[$i]=1 why=$reason
      return
    fi
  done
}

# A fresh folder like a clone after its build: build/ as the real build's outputs, the
# example release in docs/example. README.md runs at its top, docs/ pages in the example.
# Sets folder to it.
fresh_folder() {
  local page=$1 top
  top=$(mktemp -d "$scratch/page.XXXX")
  mkdir "$top/build" "$top/docs"
  for part in bin generated demo; do ln -s "$build/$part" "$top/build/$part"; done
  cp -r "$source/docs/example" "$top/docs/example"
  folder=$top
  [[ $page == README.md ]] && return
  # Pages other than the guide start from the installer the guide builds.
  if [[ $page != docs/guide.md ]]; then
    output=$(cd "$top/docs/example" && "$mksfx" build acme.toml -o ACME-SFX -q 2>&1) ||
      fail "$page: the example release does not build" "$output"
  fi
  folder=$top/docs/example
}

run_command() {
  local page=$1 line=$2 shell=$3 folder=$4 command=$5 why output status
  left_out_reason "$page" "$command"
  if [[ -n $why ]]; then
    echo "-- $page:$line left out, $why: $command"
    ((skipped++))
    return
  fi
  echo "== $page:$line: $command"
  # README.md's commands name build/bin/mksfx; the pages' find mksfx on the PATH.
  local path=$PATH
  [[ $page != README.md ]] && path=$build/bin:$PATH
  output=$(cd "$folder" && PATH=$path timeout 120 "$shell" -c "$command" </dev/null 2>&1)
  status=$?
  ((ran++))
  ((status == 0)) || fail "$page:$line: $command (exit $status)" "$output"
}

# A manifest shown is built, also for DOS when it has a [dos] table. One whose first line is
# "# FILE.toml" must be that file as the example holds it, word for word.
build_manifest() {
  local page=$1 line=$2 folder=$3 text=$4 first name file output
  first=${text%%$'\n'*}
  if [[ $first =~ ^#\ ([^ ]+\.toml)$ ]]; then
    name=${BASH_REMATCH[1]} file=$folder/${BASH_REMATCH[1]}
    if [[ ! -f $file ]]; then
      fail "$page:$line: the manifest shown names $name, which the example does not hold"
      return
    fi
    output=$(diff <(tail -n +2 <<<"$text") "$file")
    [[ -z $output ]] || fail "$page:$line: the manifest shown is not $name as the example holds it" "$output"
  else
    file=$folder/shown-$line.toml
    printf '%s\n' "$text" >"$file"
  fi
  local targets=(host) target status
  [[ $'\n'$text$'\n' == *$'\n[dos]\n'* && -f $build/bin/SFXSTUB.EXE ]] && targets+=(dos)
  for target in "${targets[@]}"; do
    output=$(cd "$folder" && "$mksfx" build "$file" --target "$target" -o "$scratch/BUILT.EXE" -q 2>&1)
    status=$?
    ((built++))
    ((status == 0)) ||
      fail "$page:$line: the manifest shown does not build for $target (exit $status)" "$output"
    rm -f "$scratch/BUILT.EXE"
  done
}

run_page() {
  local page=$1 folder number=0 line kind="" start=0 text="" command="" command_line=0 output
  local indent=""
  fresh_folder "$page"
  while IFS= read -r line || [[ -n $line ]]; do
    ((number++))
    if [[ -z $kind ]]; then
      # A block may be indented, as in a list: its lines lose that indentation.
      [[ $line =~ ^([[:space:]]*)\`\`\`(.*)$ ]] || continue
      indent=${BASH_REMATCH[1]} kind=${BASH_REMATCH[2]%% *} start=$number text=""
      case $kind in
        sh | bash | toml | text) ;;
        *) fail "$page:$number: say what the block is (\`\`\`sh, \`\`\`toml or \`\`\`text), not '$kind'"
           kind=text ;;
      esac
      continue
    fi
    line=${line#"$indent"}
    if [[ $line == '```' ]]; then
      [[ $kind == toml ]] && build_manifest "$page" "$start" "$folder" "$text"
      kind=""
      continue
    fi
    case $kind in
      toml) text+=${text:+$'\n'}$line ;;
      sh | bash)
        # A line ending in a backslash goes on in the next one.
        ((command_line)) || command_line=$number
        if [[ $line == *\\ ]]; then
          command+=${line%\\}
          continue
        fi
        command+=$line
        [[ $command =~ ^[[:space:]]*(#.*)?$ ]] ||
          run_command "$page" "$command_line" "$kind" "$folder" "$command"
        command="" command_line=0
        ;;
    esac
  done <"$source/$page"
  [[ -z $kind ]] || fail "$page:$start: the block is never closed"
}

cd "$source" || exit 1
run_page README.md
for page in docs/*.md; do run_page "$page"; done

for i in "${!left_out[@]}"; do
  [[ -n ${used[$i]:-} ]] || fail "the left-out entry '${left_out[$i]}' matches no command"
done
echo "$ran commands ran, $built manifests built, $skipped commands left out"
((ran > 0 && built > 0)) || fail "no example found"
((failures == 0)) || { echo "$failures of the docs' examples fail" >&2; exit 1; }
