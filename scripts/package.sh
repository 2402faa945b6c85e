#!/usr/bin/env bash
# Builds the Debian package of Scribolt++ (installing what is missing) into
# build-package/, and prints its path.
#   scripts/package.sh      then: sudo apt install ./build-package/scribolt_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh package
cd build-package
cpack -G DEB >.package.log 2>&1 || { cat .package.log >&2; echo "error: cpack failed" >&2; exit 1; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' CMakeCache.txt)
deb=$PWD/scribolt_${version}_$(dpkg --print-architecture).deb
[[ -f $deb ]] || { cat .package.log >&2; echo "error: no $deb" >&2; exit 1; }
echo "$deb"
