#!/usr/bin/env bash
# Runs a test program as the unprivileged user "nobody". Run as root, the
# permission cases of a test skip themselves (root reads and writes anything);
# this run gives them a user they apply to. Not root: exits 77 (skipped),
# because the ordinary run already covers them.
set -euo pipefail
bin=$1; shift
if [[ $(id -u) -ne 0 ]]; then
  echo "not running as root: the ordinary run covers the permission cases"
  exit 77
fi
command -v setpriv >/dev/null || { echo "setpriv missing"; exit 77; }
uid=$(id -u nobody) gid=$(id -g nobody)

# A copy the user can reach, wherever the build tree lives (a clone under
# /root is closed to others).
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$bin" "$dir/"
[[ -d "$(dirname "$bin")/assets" ]] && cp -r "$(dirname "$bin")/assets" "$dir/"
mkdir "$dir/runtime"
chown "$uid:$gid" "$dir/runtime"
chmod 700 "$dir/runtime"
chmod 755 "$dir"
cd "$dir"
exec setpriv --reuid="$uid" --regid="$gid" --clear-groups \
  env HOME="$dir" XDG_RUNTIME_DIR="$dir/runtime" "$dir/$(basename "$bin")" "$@"
