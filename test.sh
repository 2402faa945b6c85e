#!/usr/bin/env bash
# Builds Scribolt++ and its tests (installing what is missing) and runs every test.
#   ./test.sh [ctest options]             the Release build in build/
#   ./test.sh --sanitize [ctest options]  a Debug build with AddressSanitizer and
#                                         UndefinedBehaviorSanitizer in build-sanitize/
set -euo pipefail
cd "$(dirname "$0")"
if [[ ${1:-} == --sanitize ]]; then
  shift
  scripts/setup.sh sanitize
  # Leaks inside the system's libraries (fonts, the X client) are theirs.
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:fast_unwind_on_malloc=0:abort_on_error=1:strict_init_order=1}
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
  cd build-sanitize
else
  scripts/setup.sh test
  cd build
fi
ctest --output-on-failure -j "$(nproc 2>/dev/null || echo 2)" "$@"
