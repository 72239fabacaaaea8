#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need.
# A fast no-op when everything is present.
set -euo pipefail

packages=(
  # build tools
  cmake ninja-build g++ ccache clang-format pkg-config python3
  # the sanitised build of the tests and fuzz targets: clang 14 with libFuzzer and the sanitizer
  # runtimes, llvm-symbolizer for its reports
  clang libclang-rt-14-dev llvm
  # the linker of the clang builds
  lld
  # libraries
  nlohmann-json3-dev libexpected-dev libfmt-dev libspdlog-dev libicu-dev
  libharfbuzz-dev libfreetype-dev libfontconfig-dev libagg-dev libpixman-1-dev
  libpng-dev libjpeg62-turbo-dev libwebp-dev libgif-dev libtiff-dev libstb-dev
  liblcms2-dev zlib1g-dev libzstd-dev libdeflate-dev libpolyclipping-dev
  libxml2-dev libssl-dev ca-certificates libre2-dev libjemalloc-dev
  libimgui-dev libsdl2-dev libgl-dev xvfb libgl1-mesa-dri wabt
  # the window's file-drag hover and clipboard formats (X11), the desktop's portals and logind (D-Bus)
  libx11-dev libdbus-1-dev
  # a private session bus for the portal and logind tests, and the accessibility bus of the
  # screen-reader test (at-spi-bus-launcher)
  dbus-daemon at-spi2-core
  # the desktop's screen-reader setting in a user's dconf, which the accessibility test turns on and off
  dconf-service libglib2.0-bin gsettings-desktop-schemas
  libgtest-dev libgmock-dev libbenchmark-dev
  # benchmark peers, never linked into the programs (xmllint: the SVG reading benchmark; hb-view: the
  # font preview benchmark; jq: the .json convert benchmark)
  libsimdjson-dev libxml2-utils libharfbuzz-bin jq
  # keeps every core busy while scripts/stress-tests.sh runs the suite; never linked
  stress-ng
  # test oracles, never linked (node runs the MCP client test)
  qpdf poppler-utils mupdf-tools librsvg2-bin nodejs
  # WebSocket peers of the live-session network tests (run by /usr/bin/python3), and openssl, which
  # makes their certificates; never linked
  python3-websockets python3-wsproto openssl
  # oracles of generated code (CSS, HTML, TSX, Rust): about 9 MB, never linked
  node-css-tree tidy esbuild rustfmt
  # lays out generated page code headless, to compare with our own export; never linked
  chromium
  # SVG test corpora (W3C SVG 1.1 files, crash files, icons), read where installed, never copied
  librsvg2-tests adwaita-icon-theme
  # interface fonts the program does not carry (Hebrew, Bengali and others), found through fontconfig
  fonts-noto-core
  # Han and Hangul for the Japanese, Korean and Chinese interfaces and documents
  fonts-noto-cjk
)

# The real MCP client of the tests: the TypeScript SDK from npm, into the git-ignored .cache/mcp-client
# (never committed). Its test skips when node or the package is missing.
install_mcp_client() {
  local root
  root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  local dir="$root/.cache/mcp-client"
  [ -f "$dir/node_modules/@modelcontextprotocol/sdk/package.json" ] && return 0
  command -v npm >/dev/null 2>&1 || { echo "install-deps: no npm; the MCP client test will be skipped" >&2; return 0; }
  mkdir -p "$dir"
  npm install --prefix "$dir" --no-audit --no-fund --silent @modelcontextprotocol/sdk@1.32.2 ||
    echo "install-deps: npm install of @modelcontextprotocol/sdk failed; the MCP client test will be skipped" >&2
}

# The TypeScript compiler and React's types that type-check the generated React code, the same way into
# .cache/ts-check; the oracle test skips without them.
install_ts_check() {
  local root
  root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  local dir="$root/.cache/ts-check"
  [ -f "$dir/node_modules/typescript/package.json" ] && [ -f "$dir/node_modules/@types/react/package.json" ] && return 0
  command -v npm >/dev/null 2>&1 || { echo "install-deps: no npm; the TypeScript check will be skipped" >&2; return 0; }
  mkdir -p "$dir"
  npm install --prefix "$dir" --no-audit --no-fund --silent typescript@5.9.3 @types/react@19.3.4 ||
    echo "install-deps: npm install of typescript failed; the TypeScript check will be skipped" >&2
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  install_mcp_client
  install_ts_check
  exit 0
fi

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
install_mcp_client
install_ts_check
