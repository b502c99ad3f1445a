#!/usr/bin/env bash
# Runs DOS programs in DOSBox, unattended: dosbox_run DRIVE LIMIT COMMAND... mounts DRIVE
# (a host folder) as C:, runs the commands there as a batch file, and ends DOSBox after
# them or after LIMIT seconds. The display and sound are dummies; the speed is fixed
# (DOSBOX_CYCLES, for a benchmark, sets another).
# Sourced by the scenario scripts.

# ERRORLEVEL becomes the file EXITCODE.TXT: the last "if errorlevel" that holds sets the
# variable (a redirection inside an IF would create the file even when the IF fails).
dosbox_exit_code_lines() {
  local n
  for ((n = 0; n <= 255; n++)); do
    printf 'if errorlevel %d set EXITCODE=%d\r\n' "$n" "$n"
  done
  printf 'echo %%EXITCODE%% >EXITCODE.TXT'
}

dosbox_run() {
  local drive=$1 limit=$2
  shift 2
  local work
  work=$(mktemp -d)
  cat >"$work/dosbox.conf" <<CONF
[sdl]
output=surface
[dosbox]
machine=svga_s3
memsize=16
[cpu]
core=normal
cputype=386
cycles=${DOSBOX_CYCLES:-fixed 20000}
[mixer]
nosound=true
[sblaster]
sbtype=none
[gus]
gus=false
[speaker]
pcspeaker=false
tandy=off
disney=false
[dos]
keyboardlayout=none
CONF
  {
    printf '@echo off\r\n'
    local line
    for line in "$@"; do printf '%s\r\n' "$line"; done
    printf 'exit\r\n'
  } >"$drive/RUNTEST.BAT"
  local status=0
  # DOSBox writes a configuration of its own under HOME: keep it in the scratch folder.
  HOME="$work" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout "$limit" \
    dosbox -conf "$work/dosbox.conf" -c "mount c \"$drive\"" -c "c:" -c "call RUNTEST.BAT" \
    </dev/null >"$work/dosbox.log" 2>&1 || status=$?
  rm -f "$drive/RUNTEST.BAT"
  if ((status == 124)); then
    echo "DOSBox did not finish within $limit seconds; its log:" >&2
    cat "$work/dosbox.log" >&2
  fi
  rm -rf "$work"
  return $status
}

# The KEYS.EXE command line for typed text: every character as itself, with {Enter}, {Esc}
# and {Right} for those keys. dosbox_keys 'C:\DEST{Enter}'.
dosbox_keys() {
  local text=$1 out="" i ch
  for ((i = 0; i < ${#text}; i++)); do
    ch=${text:i:1}
    case ${text:i} in
      "{Enter}"*) out+=" 1C0D"; i=$((i + 6)); continue ;;
      "{Esc}"*) out+=" 011B"; i=$((i + 4)); continue ;;
      "{Right}"*) out+=" 4D00"; i=$((i + 6)); continue ;;
    esac
    out+=" $(printf '00%02X' "'$ch")"
  done
  echo "${out# }"
}
