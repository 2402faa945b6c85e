#!/usr/bin/env bash
# Installs what is missing, then configures and builds into build/.
# Usage: scripts/setup.sh run|test|sanitize
#   sanitize: a Debug build with AddressSanitizer and UndefinedBehaviorSanitizer
#   into build-sanitize/.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-run}
packages=(g++ cmake make ccache pkg-config qtbase5-dev qtbase5-dev-tools nlohmann-json3-dev
          libuchardet-dev zlib1g-dev libkf5syntaxhighlighting-dev fonts-noto-color-emoji fonts-dejavu-core xdg-utils ripgrep
          qttools5-dev qttools5-dev-tools qttranslations5-l10n)
if [[ $mode == test || $mode == sanitize ]]; then
  packages+=(xvfb xauth xdotool x11-utils xclip jq imagemagick)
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
fi
mkdir -p "$dir"
cmake -S . -B "$dir" "${options[@]}" >"$dir/.configure.log" 2>&1 \
  || { cat "$dir/.configure.log" >&2; fail "cmake configure failed"; }
cmake --build "$dir" -j "$jobs" >"$dir/.build.log" 2>&1 \
  || { grep -E -B2 -A8 'error|Error' "$dir/.build.log" | head -80 >&2; fail "build failed (full log: $dir/.build.log)"; }
