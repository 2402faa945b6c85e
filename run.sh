#!/usr/bin/env bash
# Builds Scribolt++ (installing what is missing) and starts it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh run
exec build/bin/scribolt "$@"
