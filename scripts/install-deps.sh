#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
set -euo pipefail
packages=(g++ cmake ninja-build pkg-config googletest libgtest-dev libgmock-dev
          libbenchmark-dev libvterm-dev libcli11-dev libtomlplusplus-dev libpng-dev libssl-dev
          libgif-dev nlohmann-json3-dev  # mksfx record's animated GIFs and asciicasts
          liblzma-dev  # raw LZMA: mksfx build compresses with it; the decoder's tests check against it
          zlib1g-dev  # the gzipped console fonts of mksfx preview
          libzstd-dev  # mksfx build's quick test of whether an entry shrinks at all
          npm chromium  # record --html: the web player from npm; the tests open its page
          makeself zip unzip openssl 7zip  # the benchmarks' peers
          console-data  # the VGA font of mksfx preview
          g++-multilib dosbox  # the DOS build (16-bit code) and its DOSBox scenarios
          dpkg-dev file lintian  # cpack -G DEB: its dependencies (dpkg-shlibdeps), its check
          clang libclang-rt-14-dev llvm)  # the fuzz targets: libFuzzer, readable reports
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" && continue
  # A Node.js from outside Debian brings its own npm and conflicts with Debian's package.
  [[ $p == npm ]] && command -v npm >/dev/null && continue
  missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  $sudo apt-get update
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
fi
