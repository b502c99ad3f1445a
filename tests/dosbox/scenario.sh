#!/usr/bin/env bash
# One DOSBox scenario of the DOS programs, each in a fresh folder mounted as C:.
# scenario.sh NAME PROGRAMS MKSFX WORK: PROGRAMS holds the tests' DOS programs, MKSFX is the
# builder (the DOS stub SFXSTUB.EXE beside it), WORK a folder for this scenario's drive.
set -euo pipefail
name=$1 programs=$2 mksfx=$3 work=$4
here=$(cd "$(dirname "$0")" && pwd)
source "$here/dosbox.sh"
limit=90

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

drive="$work/$name"
rm -rf "$drive"
mkdir -p "$drive"

exit_code() { tr -d ' \r\n' <"$drive/EXITCODE.TXT"; }

expect_exit_code() {
  [[ -f $drive/EXITCODE.TXT ]] || fail "no exit code recorded"
  [[ $(exit_code) == "$1" ]] || fail "exit code $(exit_code), want $1"
}

# The test release built into an installer for DOS, in $drive/INSTALL.EXE; an argument is
# more of the manifest, appended to it.
build_installer() {
  local release="$work/$name.release"
  rm -rf "$release"
  cp -r "$here/release" "$release"
  if (($# > 0)); then printf '%s\n' "$1" >>"$release/release.toml"; fi
  cp "$programs/PROBE.EXE" "$release/probe.exe"
  # Every byte value, in an order that no run of equal bytes hides.
  perl -e 'print map { chr(($_ * 7 + int($_ / 256)) % 256) } 0 .. 19999' >"$release/data.bin"
  "$mksfx" build "$release/release.toml" -o "$drive/INSTALL.EXE" --target dos \
    --compression "${compression:-lzma}"
  cp "$programs/KEYS.EXE" "$drive/"
}

# The installer and KEYS run from C:\START by a batch file that then writes its own current
# directory to C:\CWD.TXT (DOS keeps one for the shell and every program): it must be the
# start folder however the run ended. The exit code and the report are moved up to $drive.
run_from_start_folder() {
  mkdir -p "$drive/START"
  mv "$drive/INSTALL.EXE" "$drive/KEYS.EXE" "$drive/START/"
  dosbox_run "$drive" $limit 'CD START' "KEYS.EXE $(dosbox_keys "$1")" "INSTALL.EXE > OUT.TXT" \
    "$(dosbox_exit_code_lines)" 'CD > C:\CWD.TXT'
  [[ -f $drive/CWD.TXT ]] || fail "the batch file did not go on after the installer"
  [[ $(tr -d '\r\n' <"$drive/CWD.TXT") == 'C:\START' ]] ||
    fail "the batch file went on in $(cat "$drive/CWD.TXT"), not in C:\START"
  mv "$drive/START/EXITCODE.TXT" "$drive/START/OUT.TXT" "$drive/"
}

# The run ended with 100 and its one report names package/SOURCE.cpp (a pattern): where the
# damage was found. A second argument says which run it was.
expect_damage_report() {
  expect_exit_code 100
  grep -qE '^Runtime error 100 at package/'"$1"'\.cpp:[0-9]+\.'$'\r''$' "$drive/OUT.TXT" ||
    fail "${2:+$2 }report: $(cat "$drive/OUT.TXT")"
}

# The report "Runtime error CODE at package/unpack.cpp:LINE.", and the source line it names
# must hold the word given: where the run stopped.
expect_unpack_report() {
  local code=$1 word=$2 report line
  report=$(tr -d '\r' <"$drive/OUT.TXT")
  [[ $report =~ ^"Runtime error $code at package/unpack.cpp:"([0-9]+)\.$ ]] ||
    fail "report: $report"
  line=$(sed -n "${BASH_REMATCH[1]}p" "$here/../../package/unpack.cpp")
  [[ $line == *"$word"* ]] ||
    fail "the run stopped at line ${BASH_REMATCH[1]} ($line), not at a $word"
}

case $name in
  platform_check)
    # The platform layer's own checks, then Ctrl-Break in a second run, which ends in the
    # directory it started in.
    cp "$programs/CHECK.EXE" "$programs/PROBE.EXE" "$programs/KEYS.EXE" "$drive/"
    dosbox_run "$drive" $limit "KEYS.EXE $(dosbox_keys '{Right}a')" "CHECK.EXE > OUT.TXT" \
      "$(dosbox_exit_code_lines)"
    [[ -f $drive/CHECKS.TXT ]] || fail "CHECK wrote no results"
    if grep -v '^ok ' "$drive/CHECKS.TXT" | grep -v '^end' >&2; then fail "checks failed"; fi
    grep -q '^end' "$drive/CHECKS.TXT" || fail "the checks did not run to their end"
    grep -qE '^Runtime error 002 at tests/dosbox/programs/platform_check\.cpp:[0-9]+\.'$'\r''$' \
      "$drive/OUT.TXT" || fail "report: $(cat "$drive/OUT.TXT")"
    expect_exit_code 2
    rm -f "$drive/CHECKS.TXT" "$drive/EXITCODE.TXT"
    dosbox_run "$drive" $limit "CHECK.EXE BREAK > OUT.TXT" "$(dosbox_exit_code_lines)" \
      'CD > C:\CWD.TXT'
    [[ $(tr -d '\r\n' <"$drive/CWD.TXT") == 'C:\' ]] ||
      fail "after Ctrl-Break the batch file went on in $(cat "$drive/CWD.TXT")"
    expect_exit_code 255
    grep -q '^ok a break is only noted' "$drive/CHECKS.TXT" || fail "the break run did not start"
    [[ ! -s $drive/OUT.TXT ]] || fail "Ctrl-Break wrote a report: $(cat "$drive/OUT.TXT")"
    ;;

  lzma_check)
    # The decoder with its window in memory from DOS, on streams that liblzma wrote.
    cp "$programs/LZCHECK.EXE" "$drive/"
    "$LZMA_STREAMS" "$drive"
    dosbox_run "$drive" $limit "LZCHECK.EXE > OUT.TXT" "$(dosbox_exit_code_lines)"
    [[ -f $drive/CHECKS.TXT ]] || fail "LZCHECK wrote no results"
    if grep -v '^ok ' "$drive/CHECKS.TXT" | grep -vE '^(end|ticks)' >&2; then fail "checks failed"; fi
    grep -q '^end' "$drive/CHECKS.TXT" || fail "the checks did not run to their end"
    grep '^ticks' "$drive/CHECKS.TXT" | tr -d '\r' | sed 's/^/300,000 bytes decoded in BIOS /'
    expect_exit_code 0
    ;;

  bare_stub)
    # Nothing appended: the first message, then exit code 0 and nothing on standard output.
    cp "$(dirname "$mksfx")/SFXSTUB.EXE" "$drive/"
    dosbox_run "$drive" $limit "SFXSTUB.EXE > OUT.TXT" "$(dosbox_exit_code_lines)"
    expect_exit_code 0
    [[ ! -s $drive/OUT.TXT ]] || fail "standard output: $(cat "$drive/OUT.TXT")"
    ;;

  complete_install)
    # Typed relative and in lower case: the destination expands to C:\DEST and is made.
    # PROBE also runs before and after the installer: the cursor shape that DOS had is the
    # one the viewer and the DOS prompt get back.
    build_installer
    cp "$programs/PROBE.EXE" "$drive/"
    dosbox_run "$drive" $limit "PROBE.EXE" "ren VIEWED.TXT BEFORE.TXT" \
      "KEYS.EXE $(dosbox_keys 'dest{Enter}  ')" "INSTALL.EXE > OUT.TXT" \
      "$(dosbox_exit_code_lines)" "ren VIEWED.TXT DURING.TXT" "PROBE.EXE" "ren VIEWED.TXT AFTER.TXT" \
      "ren DURING.TXT VIEWED.TXT"
    expect_exit_code 0
    shape() { sed -n 3p "$drive/$1" | tr -d '\r'; }
    [[ -n $(shape BEFORE.TXT) && $(shape VIEWED.TXT) == $(shape BEFORE.TXT) ]] ||
      fail "the viewer got cursor shape $(shape VIEWED.TXT), DOS had $(shape BEFORE.TXT)"
    [[ $(shape AFTER.TXT) == $(shape BEFORE.TXT) ]] ||
      fail "DOS got cursor shape $(shape AFTER.TXT) back, it had $(shape BEFORE.TXT)"
    release="$work/$name.release"
    for pair in README.TXT:readme.txt DATA.BIN:data.bin WORDS.DOC:words.doc \
      PROBE.EXE:probe.exe SUB/NOTES.TXT:notes.txt; do
      cmp "$drive/DEST/${pair%%:*}" "$release/${pair#*:}" || fail "${pair%%:*} differs"
    done
    [[ ! -e $drive/DEST/WORDS.DO_ && ! -e $drive/DEST/TEMPUNP.TMP ]] ||
      fail "the word decoder left its input or scratch file"
    [[ $(find "$drive/DEST" -type f | wc -l) == 5 ]] || fail "unexpected files: $(find "$drive/DEST")"
    [[ ! -e $drive/TEMPINST.TRV ]] || fail "TEMPINST.TRV is left behind"
    [[ -f $drive/VIEWED.TXT ]] || fail "the viewer did not run"
    [[ $(sed -n 1p "$drive/VIEWED.TXT" | tr -d '\r') == 'C:\DEST\PROBE.EXE' ]] ||
      fail "viewer started as $(sed -n 1p "$drive/VIEWED.TXT")"
    [[ $(sed -n 2p "$drive/VIEWED.TXT" | tr -d '\r') == 'C:\' ]] ||
      fail "viewer started in $(sed -n 2p "$drive/VIEWED.TXT")"
    [[ ! -s $drive/OUT.TXT ]] || fail "standard output: $(cat "$drive/OUT.TXT")"
    ;;

  com_name)
    # An installer under a .COM name: DOS loads it by its MZ header all the same.
    build_installer
    mv "$drive/INSTALL.EXE" "$drive/SETUP.COM"
    dosbox_run "$drive" $limit "KEYS.EXE $(dosbox_keys 'dest{Enter}  ')" "SETUP.COM > OUT.TXT" \
      "$(dosbox_exit_code_lines)"
    expect_exit_code 0
    cmp "$drive/DEST/README.TXT" "$work/$name.release/readme.txt" || fail "README.TXT differs"
    [[ -f $drive/VIEWED.TXT ]] || fail "the viewer did not run"
    [[ ! -s $drive/OUT.TXT ]] || fail "standard output: $(cat "$drive/OUT.TXT")"
    ;;

  escape)
    # Esc at the prompt: the temporary package is erased, nothing is installed, exit code 0.
    build_installer
    dosbox_run "$drive" $limit "KEYS.EXE $(dosbox_keys '{Esc}')" "INSTALL.EXE > OUT.TXT" \
      "$(dosbox_exit_code_lines)"
    expect_exit_code 0
    [[ ! -e $drive/TEMPINST.TRV ]] || fail "TEMPINST.TRV is left behind"
    [[ $(cd "$drive" && ls | sort | tr '\n' ' ') == "EXITCODE.TXT INSTALL.EXE KEYS.EXE OUT.TXT " ]] ||
      fail "left on the drive: $(ls "$drive")"
    [[ ! -s $drive/OUT.TXT ]] || fail "standard output: $(cat "$drive/OUT.TXT")"
    ;;

  retry_prompt)
    # A destination that cannot be made (its parent is missing) brings the prompt back; Esc
    # there ends the run with nothing made.
    build_installer
    dosbox_run "$drive" $limit "KEYS.EXE $(dosbox_keys 'C:\NO\DEST{Enter}{Esc}')" \
      "INSTALL.EXE > OUT.TXT" "$(dosbox_exit_code_lines)"
    expect_exit_code 0
    [[ ! -e $drive/NO ]] || fail "a directory was made"
    [[ ! -e $drive/TEMPINST.TRV ]] || fail "TEMPINST.TRV is left behind"
    [[ ! -s $drive/OUT.TXT ]] || fail "standard output: $(cat "$drive/OUT.TXT")"
    ;;

  truncated)
    # The last bytes of the package missing: the index check stops with a short read.
    build_installer
    size=$(stat -c %s "$drive/INSTALL.EXE")
    head -c $((size - 10)) "$drive/INSTALL.EXE" >"$drive/CUT.EXE"
    rm "$drive/INSTALL.EXE"
    dosbox_run "$drive" $limit "CUT.EXE > OUT.TXT" "$(dosbox_exit_code_lines)"
    expect_damage_report '[a-z_]+'
    [[ $(wc -l <"$drive/OUT.TXT") == 1 ]] || fail "more than the report: $(cat "$drive/OUT.TXT")"
    [[ ! -e $drive/TEMPINST.TRV ]] || fail "the failed run left TEMPINST.TRV behind"
    # One bit flipped in the middle of the package, stored and compressed: its length is
    # right, its CRC is not, and the run stops before the prompt with nothing made.
    for compression in none lzma; do
      rm -f "$drive/OUT.TXT" "$drive/EXITCODE.TXT" "$drive/CUT.EXE"
      build_installer
      size=$(stat -c %s "$drive/INSTALL.EXE")
      stub=$("$mksfx" list --json "$drive/INSTALL.EXE" | sed -n 's/.*"stub_size": \([0-9]*\).*/\1/p')
      at=$(((stub + size) / 2))
      perl -0777 -pe "substr(\$_, $at, 1) ^= chr(8)" "$drive/INSTALL.EXE" >"$drive/FLIP.EXE"
      rm "$drive/INSTALL.EXE"
      dosbox_run "$drive" $limit "KEYS.EXE $(dosbox_keys 'dest{Enter}  ')" "FLIP.EXE > OUT.TXT" \
        "$(dosbox_exit_code_lines)"
      expect_damage_report separation "$compression, flipped:"
      [[ ! -e $drive/DEST && ! -e $drive/TEMPINST.TRV ]] || fail "written: $(ls -R "$drive")"
      rm "$drive/FLIP.EXE"
    done
    ;;

  damaged_stream)
    # A byte of the stream changed and the block's CRC recorded anew, so that only the
    # decoder can tell: the run stops with a short read in unpacking, in the entry where the
    # stream went wrong. The entries written are a prefix of the table, none larger than its
    # source, and the window's memory goes back with the run.
    build_installer
    size=$(stat -c %s "$drive/INSTALL.EXE")
    json=$("$mksfx" list --json "$drive/INSTALL.EXE")
    stub=$(sed -n 's/.*"stub_size": \([0-9]*\).*/\1/p' <<<"$json")
    packed=$(sed -n 's/.*"packed_bytes": \([0-9]*\).*/\1/p' <<<"$json")
    [[ -n $packed ]] || fail "the installer has no stream"
    perl -MCompress::Zlib -0777 -e '
      my ($stub, $at) = @ARGV[0, 1]; my $b = <STDIN>;
      substr($b, $at, 1) ^= chr(0x55);
      my $block = index($b, "SFX-RELEASE-BLK\x1a");
      substr($b, $block + 140, 4) = pack("V", crc32(substr($b, $stub)));
      print $b;' "$stub" $((size - packed / 2)) <"$drive/INSTALL.EXE" >"$drive/BAD.EXE"
    mv "$drive/BAD.EXE" "$drive/INSTALL.EXE"
    run_from_start_folder 'C:\DEST{Enter}  '
    expect_damage_report unpack
    release="$work/$name.release"
    missing=""
    for pair in README.TXT:readme.txt DATA.BIN:data.bin WORDS.DOC:words.doc PROBE.EXE:probe.exe \
      SUB/NOTES.TXT:notes.txt; do
      file=$drive/DEST/${pair%%:*}
      if [[ ! -e $file ]]; then
        missing=1
        continue
      fi
      [[ -z $missing ]] || fail "${pair%%:*} was written after an entry that was not"
      (($(stat -c %s "$file") <= $(stat -c %s "$release/${pair#*:}"))) ||
        fail "${pair%%:*} is larger than its source"
    done
    [[ ! -e $drive/START/TEMPINST.TRV ]] || fail "the failed run left TEMPINST.TRV behind"
    ;;

  damaged_table)
    # A table changed after the build so that its first entry leaves the destination: the
    # index check stops with a short read before the prompt, and nothing is written.
    build_installer
    perl -0777 -pi -e 's/\x0AREADME\.TXT/\x0A..\\ESC.TXT/ or die "no README.TXT row\n"' \
      "$drive/INSTALL.EXE"
    dosbox_run "$drive" $limit "KEYS.EXE $(dosbox_keys 'dest{Enter}  ')" "INSTALL.EXE > OUT.TXT" \
      "$(dosbox_exit_code_lines)"
    expect_damage_report separation
    [[ ! -e $drive/DEST && ! -e $drive/ESC.TXT ]] || fail "written: $(ls -R "$drive")"
    [[ ! -e $drive/TEMPINST.TRV ]] || fail "the failed run left TEMPINST.TRV behind"
    # A viewer changed to start a program outside the destination, in the field's own bytes.
    rm -f "$drive/OUT.TXT" "$drive/EXITCODE.TXT"
    build_installer
    cp "$programs/PROBE.EXE" "$drive/"
    perl -0777 -pi -e 's/\x0A\\PROBE\.EXE\0\0\0/\x0D\\..\\PROBE.EXE/ or die "no viewer\n"' \
      "$drive/INSTALL.EXE"
    dosbox_run "$drive" $limit "KEYS.EXE $(dosbox_keys 'dest{Enter}  ')" "INSTALL.EXE > OUT.TXT" \
      "$(dosbox_exit_code_lines)"
    expect_damage_report separation viewer
    [[ ! -e $drive/DEST ]] || fail "written: $(ls -R "$drive")"
    ;;

  demo_install)
    # The demo release for DOS, as a releaser tries it: installed, then its viewer left by Esc.
    build=$(dirname "$(dirname "$mksfx")")
    cp "$build/demo/INSTALL.EXE" "$programs/KEYS.EXE" "$drive/"
    dosbox_run "$drive" $limit "KEYS.EXE $(dosbox_keys 'C:\DEMO{Enter}  {Esc}')" \
      "INSTALL.EXE > OUT.TXT" "$(dosbox_exit_code_lines)"
    expect_exit_code 0
    demo="$here/../../demo/files"
    for pair in FILE_ID.DIZ:file_id.diz README.TXT:readme.txt HISTORY.DOC:history.doc \
      INFO/NOTES.TXT:notes/notes.txt; do
      cmp "$drive/DEMO/${pair%%:*}" "$demo/${pair#*:}" || fail "${pair%%:*} differs"
    done
    cmp "$drive/DEMO/SFXVIEW.EXE" "$programs/SFXVIEW.EXE" || fail "SFXVIEW.EXE differs"
    [[ ! -e $drive/TEMPINST.TRV ]] || fail "TEMPINST.TRV is left behind"
    ;;

  final_screen)
    # What the screen shows at the final key: KEYS captures it when the installer asks for
    # that key, then gives it.
    build_installer
    dosbox_run "$drive" $limit "KEYS.EXE $(dosbox_keys 'C:\FINAL{Enter} ') - $(dosbox_keys ' ')" \
      "INSTALL.EXE > OUT.TXT" "$(dosbox_exit_code_lines)"
    expect_exit_code 0
    [[ -f $drive/SCREEN.BIN ]] || fail "no screen captured"
    "$SCREEN_CHECK" "$drive/SCREEN.BIN" "$PICTURE" || fail "the screen differs from the layout"
    ;;

  batch_viewer)
    # A viewer that DOS cannot start: a batch file needs the command interpreter, which the
    # installer does not run, and EXEC would take its text for machine code. The build
    # refuses one, so the installer is patched after it: the run still ends with exit code 0.
    release="$work/$name.release"
    rm -rf "$release"
    mkdir -p "$release"
    printf 'echo ran >C:\\RAN.TXT\r\n' >"$release/view.com"
    cat >"$release/release.toml" <<'TOML'
releaser = "DOSTEST"
date = "22-12-26"
time = "14:30"
viewer = '\VIEW.COM'
[[entry]]
name = "VIEW.COM"
source = "view.com"
TOML
    "$mksfx" build "$release/release.toml" -o "$drive/INSTALL.EXE" --target dos
    perl -0777 -pi -e '(s/VIEW\.COM/VIEW.BAT/g == 2) or die "no two VIEW.COM\n"' "$drive/INSTALL.EXE"
    cp "$programs/KEYS.EXE" "$drive/"
    dosbox_run "$drive" $limit "KEYS.EXE $(dosbox_keys 'C:\DEST{Enter}  ')" "INSTALL.EXE > OUT.TXT" \
      "$(dosbox_exit_code_lines)" || fail "DOSBox ended with status $?"
    expect_exit_code 0
    cmp "$drive/DEST/VIEW.BAT" "$release/view.com" || fail "VIEW.BAT was not installed"
    [[ ! -e $drive/RAN.TXT ]] || fail "the batch file ran"
    [[ ! -s $drive/OUT.TXT ]] || fail "standard output: $(cat "$drive/OUT.TXT")"
    ;;

  device_entry)
    # An entry named after a driver DOSBox has loaded (EMMXXXX0, its EMS driver), placed in a
    # directory entry and given an extension: DOS opens the driver for that name anywhere.
    # The run stops at the entry's create with access denied, before a byte goes to it.
    # Stored, and compressed, where the entry's file is made for the stream's bytes.
    for form in none:CreateByteStream lzma:CreateRecordFile; do
      compression=${form%%:*}
      rm -rf "$drive/DEST" "$drive/OUT.TXT" "$drive/EXITCODE.TXT"
      build_installer $'[[entry]]\nname = "EMMXXXX0.TXT"\nsource = "readme.txt"'
      run_from_start_folder 'C:\DEST{Enter}  '
      expect_exit_code 5
      expect_unpack_report 005 "${form#*:}"
      cmp "$drive/DEST/SUB/NOTES.TXT" "$work/$name.release/notes.txt" ||
        fail "the entries before the driver's name were not installed"
      [[ ! -e $drive/DEST/SUB/EMMXXXX0.TXT ]] || fail "a file EMMXXXX0.TXT was made"
      [[ ! -e $drive/START/TEMPINST.TRV ]] || fail "the failed run left TEMPINST.TRV behind"
    done
    ;;

  full_destination)
    # The destination a small file system that DATA.BIN does not fit: the run stops with a
    # short write while it unpacks, inside the destination. The mount is made in a mount
    # namespace of this script's own, entered first.
    if [[ -z ${SFX_OWN_MOUNTS:-} ]]; then
      for flags in -m -rm; do
        if unshare "$flags" true 2>/dev/null; then SFX_OWN_MOUNTS=1 exec unshare "$flags" "$0" "$@"; fi
      done
      echo "SKIP: no mount namespace of its own can be made here"
      exit 77
    fi
    # Stored, and compressed, where the stream's bytes are written to the entry's file.
    for form in none:CopyStreamBytes lzma:WriteRecords; do
      compression=${form%%:*}
      rm -rf "$drive/OUT.TXT" "$drive/EXITCODE.TXT"
      build_installer
      mkdir "$drive/DEST"
      if ! mount -t tmpfs -o size=12k tmpfs "$drive/DEST"; then
        echo "SKIP: no small file system can be mounted here"
        exit 77
      fi
      run_from_start_folder 'C:\DEST{Enter}  '
      expect_exit_code 101
      expect_unpack_report 101 "${form#*:}"
      cmp "$drive/DEST/README.TXT" "$work/$name.release/readme.txt" || fail "README.TXT differs"
      [[ ! -e $drive/START/TEMPINST.TRV ]] || fail "the failed run left TEMPINST.TRV behind"
      umount "$drive/DEST"
      rmdir "$drive/DEST"
    done
    ;;

  *)
    fail "no scenario $name"
    ;;
esac
echo "scenario $name passed"
