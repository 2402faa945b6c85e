#!/usr/bin/env bash
# Installs what is missing, then configures and builds into build/.
# Usage: scripts/setup.sh run|test|sanitize|package
#   sanitize: a Debug build with AddressSanitizer and UndefinedBehaviorSanitizer
#   into build-sanitize/.
#   package: a Release build of the program alone, installed under /usr, into
#   build-package/ (scripts/package.sh makes the Debian package from it).
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-run}
packages=(g++ cmake make ccache pkg-config qtbase5-dev qtbase5-dev-tools nlohmann-json3-dev
          libuchardet-dev zlib1g-dev libkf5syntaxhighlighting-dev fonts-noto-color-emoji fonts-dejavu-core xdg-utils ripgrep
          qttools5-dev qttools5-dev-tools qttranslations5-l10n)
# The Debian package: dpkg-shlibdeps computes its Depends; gzip compresses
# the manual page.
packages+=(dpkg-dev gzip)
if [[ $mode == test || $mode == sanitize ]]; then
  packages+=(xvfb xauth xdotool x11-utils xclip jq imagemagick)
  # The package's checks: the two validators, the manual page's renderer,
  # file for what the package holds; Weston and Qt's Wayland plugin for the
  # window's desktop id.
  packages+=(appstream desktop-file-utils man-db groff-base file weston qtwayland5)
  # Several tests read XML, JSON or large fixtures with it.
  packages+=(python3)
fi

fail() { echo "error: $*" >&2; exit 1; }

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=()
  if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || fail "missing packages (${missing[*]}) and no sudo to install them"
    sudo=(sudo)
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq >/dev/null || fail "apt-get update failed"
  "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null \
    || fail "apt-get install ${missing[*]} failed"
fi

jobs=$(nproc 2>/dev/null || echo 2)
dir=build
options=(-DCMAKE_BUILD_TYPE=Release)
if [[ $mode == sanitize ]]; then
  dir=build-sanitize
  options=(-DCMAKE_BUILD_TYPE=Debug -DSCRIBOLT_SANITIZE=ON)
elif [[ $mode == package ]]; then
  dir=build-package
  # Built as Debian builds its own packages: fortified functions, a stack
  # protector, relocations made read-only at start.
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  options=(-DCMAKE_BUILD_TYPE=Release -DSCRIBOLT_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr
           "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
           "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)")
fi
mkdir -p "$dir"
cmake -S . -B "$dir" "${options[@]}" >"$dir/.configure.log" 2>&1 \
  || { cat "$dir/.configure.log" >&2; fail "cmake configure failed"; }
cmake --build "$dir" -j "$jobs" >"$dir/.build.log" 2>&1 \
  || { grep -E -B2 -A8 'error|Error' "$dir/.build.log" | head -80 >&2; fail "build failed (full log: $dir/.build.log)"; }
