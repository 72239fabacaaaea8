#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need.
# A fast no-op when everything is present.
set -euo pipefail

packages=(
  # build tools
  cmake ninja-build g++ ccache clang-format pkg-config python3
  # the fuzz build: clang 14 with libFuzzer and the sanitizer runtimes, llvm-symbolizer for its reports
  clang libclang-rt-14-dev llvm
  # libraries
  nlohmann-json3-dev libexpected-dev libfmt-dev libspdlog-dev libicu-dev
  libharfbuzz-dev libfreetype-dev libfontconfig-dev libagg-dev libpixman-1-dev
  libpng-dev libjpeg62-turbo-dev libwebp-dev libgif-dev libtiff-dev libstb-dev
  liblcms2-dev zlib1g-dev libzstd-dev libdeflate-dev libpolyclipping-dev
  libxml2-dev libssl-dev ca-certificates libre2-dev
  libimgui-dev libsdl2-dev libgl-dev xvfb libgl1-mesa-dri wabt
  libgtest-dev libgmock-dev libbenchmark-dev
  # benchmark peers, never linked into the programs
  libsimdjson-dev
  # test oracles, never linked
  qpdf poppler-utils librsvg2-bin
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    sudo=(sudo)
  else
    echo "install-deps: not root and no sudo; install these packages: ${missing[*]}" >&2
    exit 1
  fi
fi

export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq || echo "install-deps: apt-get update failed; trying the cached lists" >&2
if ! "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"; then
  for p in "${missing[@]}"; do
    if ! apt-cache show "$p" >/dev/null 2>&1; then
      echo "install-deps: package $p cannot be had from the configured sources" >&2
    fi
  done
  echo "install-deps: apt-get install failed" >&2
  exit 1
fi
