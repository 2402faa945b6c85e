#!/usr/bin/env bash
# Builds Scribolt++ and its tests (installing what is missing) and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh test
cd build
ctest --output-on-failure -j "$(nproc 2>/dev/null || echo 2)" "$@"
