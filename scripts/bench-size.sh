#!/usr/bin/env bash
# The package sizes of compressed installers beside zip -9 and 7-Zip (7zz a -mx9) on the same
# files in the same run: a host release of a few MB and a DOS-sized one of a few hundred KB
# (25 entries at most), each of texts (licences, change logs), executables, ANSI art, console
# fonts and images, gathered from this machine and the build. With --dosbox, also the time the
# DOS installer takes in DOSBox to install its release compressed and stored.
#   scripts/bench-size.sh [--dir DIR] [--dosbox]   (the build folder: build/, or $SFX_BUILD)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${SFX_BUILD:-$root/build}")
work=$build/bench-size
dosbox=""
while (($#)); do
  case $1 in
    --dir) work=$2; shift 2 ;;
    --dosbox) dosbox=1; shift ;;
    *) echo "usage: $0 [--dir DIR] [--dosbox]" >&2; exit 2 ;;
  esac
done
# What the releases are made with, built first: on a fresh clone the folder is configured
# (one configured before keeps its generator).
[[ -f $build/CMakeCache.txt ]] || cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target mksfx sfx-stub default_picture dos_stub dos_demo_viewer \
  dos_viewer_probe dos_keys dos_platform_check >&2
mksfx=$build/bin/mksfx
for tool in "$mksfx" zip 7zz perl; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/install-deps.sh)" >&2; exit 1; }
done
rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)

# Colour-escape art: blocks, shades and box lines over a few colours, with a title line, the
# way BBS art repeats its escapes. Deterministic for a seed.
ansi_art() {
  perl -e 'srand($ARGV[0]); my @c = (30..37); my @g = ("\xdb", "\xb2", "\xb1", "\xb0", " ");
    print "\e[0;1;37m  -=[ release art $ARGV[0] ]=-\r\n";
    for my $row (1 .. $ARGV[1]) { my $colour = -1;
      for my $col (1 .. 79) { my $n = int((sin($row / 3 + $ARGV[0]) + cos($col / 7)) * 2 + 2.5 + rand(1.2));
        $n = 4 if $n > 4; my $c = $c[($row + int($col / 10)) % 8];
        if ($c != $colour) { print "\e[", ($col % 3 ? "0;" : "1;"), $c, "m"; $colour = $c; }
        print $g[$n]; }
      print "\e[0m\r\n"; }' "$1" "$2"
}

# copy SOURCE NAME: one file of a release, under its 8.3 name.
copy() { cp "$1" "$dir/$2"; }
# changelog PACKAGE BYTES NAME: the first bytes of a package's upstream change log.
changelog() { { zcat "/usr/share/doc/$1/changelog.gz" || true; } | head -c "$2" >"$dir/$3" || true; }

# A manifest of every file in $dir, in name order, with $1 as the viewer.
manifest() {
  {
    printf 'releaser = "BENCH"\ndate = "25-12-26"\ntime = "12:00"\nviewer = %s\n' "'\\$1'"
    for f in $(cd "$dir" && ls); do
      printf '\n[[entry]]\nname = "%s"\nsource = "%s/%s"\n' "$f" "$(basename "$dir")" "$f"
    done
  } >"$work/$(basename "$dir").toml"
}

# The host release: a few MB.
dir=$work/host
mkdir -p "$dir"
for l in GPL-3 GPL-2 LGPL-2.1 Apache-2.0 MPL-2.0 Artistic GFDL-1.3; do
  copy "/usr/share/common-licenses/$l" "$(echo "$l" | tr -d .- | tr a-z A-Z | cut -c1-8).TXT"
done
for p in bash coreutils tar grep sed gzip findutils diffutils; do
  changelog "$p" 400000 "$(echo "$p" | tr a-z A-Z | cut -c1-8).LOG"
done
for p in bash tar find grep sed diff gzip; do copy "/usr/bin/$p" "$(echo "$p" | tr a-z A-Z).EXE"; done
copy "$build/bin/sfx-stub" SFXSTUB.BIN
for f in default8x16 default8x9 LatArCyrHeb-08 LatArCyrHeb-14 LatArCyrHeb-16 Cyr_a8x16; do
  [[ -f /usr/share/consolefonts/$f.psf.gz ]] &&
    zcat "/usr/share/consolefonts/$f.psf.gz" >"$dir/$(echo "$f" | tr -d '_-' | tr a-z A-Z | cut -c1-8).PSF"
done
for s in 1 2 3; do ansi_art "$s" 120 >"$dir/ART$s.ANS"; done
cp "$build/generated/default_picture.bin" "$dir/PICTURE.BIN"
cp "$root/docs/images/demo-install.gif" "$dir/DEMO.GIF"
cp /usr/share/doc/bash/changelog.gz "$dir/BASHLOG.GZ"  # an archive: stored, not streamed
manifest TAR.EXE
"$mksfx" build -q "$work/host.toml" -o "$work/HOST.INS" --compression none
for state in picture info done; do
  "$mksfx" preview "$work/HOST.INS" --state "$state" -o "$dir/$(echo "$state" | tr a-z A-Z | cut -c1-8).PNG"
done
manifest TAR.EXE

# The DOS release: a few hundred KB in at most 25 entries.
dir=$work/dos
mkdir -p "$dir"
for l in GPL-3 LGPL-2.1 Apache-2.0 MPL-2.0; do
  copy "/usr/share/common-licenses/$l" "$(echo "$l" | tr -d .- | tr a-z A-Z | cut -c1-8).TXT"
done
changelog tar 60000 TAR.LOG
changelog grep 60000 GREP.LOG
cp "$root/README.md" "$dir/README.TXT"
for e in SFXVIEW PROBE KEYS CHECK; do copy "$build/dos_programs/$e.EXE" "$e.EXE"; done
copy "$build/bin/SFXSTUB.EXE" SFXSTUB.EXE
for f in default8x16 default8x9 LatArCyrHeb-14; do
  zcat "/usr/share/consolefonts/$f.psf.gz" >"$dir/$(echo "$f" | tr -d '-' | tr a-z A-Z | cut -c1-8).PSF"
done
for s in 4 5; do ansi_art "$s" 60 >"$dir/ART$s.ANS"; done
cp "$build/generated/default_picture.bin" "$dir/PICTURE.BIN"
cp "$work/host/INFO.PNG" "$dir/INFO.PNG"
cp /usr/share/doc/tar/changelog.Debian.gz "$dir/TARDEB.GZ"
manifest SFXVIEW.EXE

# package NAME INSTALLER: the bytes behind the stub image.
package_bytes() {
  local stub
  stub=$("$mksfx" list --json "$1" | sed -n 's/.*"stub_size": \([0-9]*\).*/\1/p')
  echo $(($(stat -c %s "$1") - stub))
}
ratio() { perl -e 'printf "%.3f", $ARGV[0] / $ARGV[1]' "$1" "$2"; }
grouped() { echo "$1" | rev | sed -E 's/([0-9]{3})/\1,/g; s/,$//' | rev; }

echo "$(nproc) cores, $(uname -r), $(date -u +%Y-%m-%d); $(zip -v | sed -n 2p | cut -c1-40); 7-Zip $(7zz | sed -n 2p | awk '{print $3}')"
printf '%-6s %8s %9s %12s %12s %12s %12s %12s %6s %6s\n' release entries streamed installed \
  stored zip-9 7zz-mx9 package /zip /7zz
for release in host dos; do
  dir=$work/$release
  target=host
  [[ $release == dos ]] && target=dos
  "$mksfx" build -q "$work/$release.toml" -o "$work/$release-lzma.exe" --target "$target"
  "$mksfx" build -q "$work/$release.toml" -o "$work/$release-none.exe" --target "$target" --compression none
  "$mksfx" verify -q "$work/$release-lzma.exe" >/dev/null
  (cd "$dir" && zip -9 -q -r "$work/$release.zip" .)
  (cd "$dir" && 7zz a -mx9 -bd -bso0 "$work/$release.7z" . >/dev/null)
  installed=$(du -cb "$dir"/* | tail -1 | cut -f1)
  packed=$(package_bytes "$work/$release-lzma.exe")
  stored=$(package_bytes "$work/$release-none.exe")
  zipped=$(stat -c %s "$work/$release.zip")
  sevened=$(stat -c %s "$work/$release.7z")
  printf '%-6s %8s %9s %12s %12s %12s %12s %12s %6s %6s\n' "$release" \
    "$(ls "$dir" | wc -l)" "$(grep -cE '"storage": "(filtered )?stream"' <("$mksfx" list --json "$work/$release-lzma.exe"))" \
    "$(grouped "$installed")" "$(grouped "$stored")" "$(grouped "$zipped")" "$(grouped "$sevened")" \
    "$(grouped "$packed")" "$(ratio "$packed" "$zipped")" "$(ratio "$packed" "$sevened")"
done
echo "(streamed: the entries in the LZMA stream, the rest stored; stored: the package of"
echo " --compression none; package: the installer less its stub, compressed)"
echo "DOS stub: $(grouped "$(stat -c %s "$build/bin/SFXSTUB.EXE")") bytes"

[[ -n $dosbox ]] || exit 0
# The DOS release installed in DOSBox at the DOS scenarios' speed (fixed 20,000 cycles) and at
# DOSBox's own default (cycles=auto), compressed and stored; each run from start to the
# viewer's end, fades and waits for keys included, timed on the host's clock.
# shellcheck source=../tests/dosbox/dosbox.sh
source "$root/tests/dosbox/dosbox.sh"
for cycles in "fixed 20000" "auto"; do
  for form in lzma none; do
    drive=$work/drive-$form
    rm -rf "$drive"
    mkdir -p "$drive"
    cp "$work/dos-$form.exe" "$drive/INSTALL.EXE"
    cp "$build/dos_programs/KEYS.EXE" "$drive/"
    start=$(date +%s.%N)
    DOSBOX_CYCLES=$cycles dosbox_run "$drive" 600 "KEYS.EXE $(dosbox_keys 'C:\DEST{Enter}  {Esc}')" \
      "INSTALL.EXE > OUT.TXT" "$(dosbox_exit_code_lines)"
    end=$(date +%s.%N)
    diff -r -q "$drive/DEST" "$work/dos" >/dev/null || { echo "DOSBox: $form did not install the release"; exit 1; }
    printf 'DOSBox, cycles %s, %s: %.1f s\n' "$cycles" "$form" "$(perl -e "print $end - $start")"
  done
done
