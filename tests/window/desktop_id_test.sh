#!/usr/bin/env bash
# Under Wayland the program names itself by its desktop entry's id, which is
# how the desktop matches its windows with the launcher, the icon and the
# name in the entry. Driven on a headless Weston; the id is read from the
# protocol log that the Wayland client library writes.
source "$(dirname "$0")/lib.sh"

WESTON_PID=""
trap '[[ -n $WESTON_PID ]] && kill "$WESTON_PID" 2>/dev/null; cleanup' EXIT

desktop=$(find "$(dirname "$0")/../../packaging" -maxdepth 1 -name '*.desktop')
[[ $(wc -w <<<"$desktop") == 1 ]] || die "expected one desktop entry in packaging/, found: $desktop"
id=$(basename "$desktop" .desktop)

runtime=$WORK/runtime
mkdir -m 700 "$runtime"
# The kiosk shell and no input method: Weston starts no helper programs.
printf '[core]\nshell=kiosk-shell.so\n[input-method]\npath=\n' >"$WORK/weston.ini"
XDG_RUNTIME_DIR=$runtime weston --config="$WORK/weston.ini" --backend=headless-backend.so \
  --socket=wayland-test --idle-time=0 >"$WORK/weston.log" 2>&1 &
WESTON_PID=$!
poll 20 test -S "$runtime/wayland-test" || { cat "$WORK/weston.log" >&2; die "Weston did not start"; }

home=$(new_home wayland)
HOME="$home" XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=wayland-test QT_QPA_PLATFORM=wayland \
  WAYLAND_DEBUG=client "$BIN" >"$WORK/app.log" 2>&1 &
APP_PID=$!
app_id() { grep -o 'set_app_id("[^"]*")' "$WORK/app.log" | head -1 | sed 's/^set_app_id("//; s/")$//'; }
has_app_id() { [[ -n $(app_id) ]]; }
poll "$(slow 30)" has_app_id || die "no window named itself"
[[ $(app_id) == "$id" ]] && pass "app id is the desktop entry's: $id" \
  || fail "app id '$(app_id)', desktop entry '$id.desktop'"
kill_app
finish
