#!/usr/bin/env bash
# The installed mksfx works from anywhere, on its own: `cmake --install` into a scratch
# prefix that is then moved, or the Debian package unpacked into a scratch root. Each builds,
# verifies and extracts installers of a small release from a folder of its own.
# Usage: installed_mksfx.sh prefix|deb BUILD_DIR
set -euo pipefail
mode=$1 build=$(cd "$2" && pwd) source=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

case $mode in
  prefix)
    cmake --install "$build" --prefix "$scratch/first" >/dev/null
    mv "$scratch/first" "$scratch/moved"
    root=$scratch/moved
    ;;
  deb)
    (cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/pkg" >/dev/null)
    debs=("$scratch"/pkg/sfx_*.deb)
    [[ -f ${debs[0]} ]] || fail "cpack made no sfx_*.deb"
    depends=$(dpkg-deb -f "${debs[0]}" Depends)
    for library in libc6 libstdc++6 libpng16-16 zlib1g libzstd1; do
      [[ $depends == *"$library "* || $depends == *"$library" ]] || fail "Depends lacks $library: $depends"
    done
    # Debian's own check of the package. The maintainer's address is the publisher's to give
    # (SFX_PACKAGE_CONTACT), so only its placeholder may be faulted.
    report=$(lintian --fail-on error,warning "${debs[0]}" \
      --suppress-tags bogus-mail-host,bogus-mail-host-in-debian-changelog 2>&1) ||
      fail "lintian finds fault with the package: $report"
    dpkg-deb -x "${debs[0]}" "$scratch/root"
    root=$scratch/root/usr
    ;;
  *) fail "mode $mode" ;;
esac

mksfx=$root/bin/mksfx
for file in bin/mksfx libexec/sfx/sfx-stub share/man/man1/mksfx.1.gz share/doc/sfx/README.md \
            share/doc/sfx/changelog.gz share/doc/sfx/copyright \
            share/bash-completion/completions/mksfx \
            share/doc/sfx/docs/manifest.md share/doc/sfx/docs/example/acme.toml; do
  [[ -f $root/$file ]] || fail "$file was not installed"
done
# The copyright file's own licence is LICENSE's, word for word.
licence=$(awk -v RS= '/^License: Expat\n/' "$root/share/doc/sfx/copyright" | sed '1d; s/^ //; s/^\.$//')
[[ -n $licence && $licence == "$(sed '1,4d' "$source/LICENSE")" ]] ||
  fail "the copyright file's Expat licence is not LICENSE's text"
[[ ! -f $build/bin/SFXSTUB.EXE || -f $root/libexec/sfx/SFXSTUB.EXE ]] || fail "no SFXSTUB.EXE"
zgrep -q '^\.SS mksfx build$' "$root/share/man/man1/mksfx.1.gz" || fail "the manual lacks build"

mkdir -p "$scratch/work/rel/DOCS"
cd "$scratch/work"
printf 'A release.\r\n' >rel/README.TXT
printf '#!/bin/sh\necho viewer\n' >rel/VIEW.EXE
head -c 5000 /dev/urandom >rel/DOCS/DATA.BIN
[[ $("$mksfx" --version) == "mksfx "* ]] || fail "--version"
"$mksfx" build --from rel --viewer VIEW.EXE -o INSTALL
"$mksfx" verify INSTALL
"$mksfx" extract INSTALL -C out -q
diff -r rel out || fail "extracted files differ from the release"
"$mksfx" build --from rel --viewer VIEW.EXE -o BYSTUB --stub "$root/libexec/sfx/sfx-stub"
cmp INSTALL BYSTUB || fail "--stub with the installed stub gives another installer"
if [[ -f $root/libexec/sfx/SFXSTUB.EXE ]]; then
  rm rel/VIEW.EXE
  printf '\xb4\x4c\xcd\x21' >rel/VIEW.COM  # mov ah,4Ch; int 21h
  "$mksfx" build --from rel --viewer VIEW.COM --target dos -o INSTALL.EXE
  "$mksfx" verify INSTALL.EXE
  [[ $(head -c 2 INSTALL.EXE) == MZ ]] || fail "the DOS installer is no MZ program"
fi
# The guide's example release, as installed beside it, builds.
cp -r "$root/share/doc/sfx/docs/example" example
"$mksfx" build example/acme.toml -o ACME-SFX -q
"$mksfx" verify ACME-SFX >/dev/null
if [[ -f $root/libexec/sfx/SFXSTUB.EXE ]]; then
  "$mksfx" build example/both.toml --target dos -o ACME-DOS.EXE -q
  "$mksfx" verify ACME-DOS.EXE >/dev/null
fi
echo "the installed mksfx works ($mode)"
