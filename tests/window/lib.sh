# Shared helpers for the real-window tests: a private Xvfb, a private home,
# the program started as its own process, xdotool to drive it.
# Every wait is a bounded poll; every process started here is stopped by PID.

set -euo pipefail

BIN=$(realpath "${1:?usage: $0 path/to/scribolt}")
WORK=$(mktemp -d)
XVFB_PID=""
APP_PID=""
FAILURES=0
# Bounds on time are guards against a window that hangs, set for a release
# build; a sanitizer's build runs several times slower and says how much.
SLOWNESS=${SCRIBOLT_TEST_SLOWNESS:-1}
slow() { echo $(($1 * SLOWNESS)); }

cleanup() {
  [[ -n $APP_PID ]] && kill -9 "$APP_PID" 2>/dev/null || true
  [[ -n $XVFB_PID ]] && kill "$XVFB_PID" 2>/dev/null || true
  wait 2>/dev/null || true
  chmod -R u+rwx "$WORK" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; FAILURES=$((FAILURES + 1)); }
die() { echo "FAIL: $*" >&2; exit 1; }
pass() { echo "ok: $*"; }

# poll SECONDS COMMAND...: runs COMMAND every 50 ms until it succeeds.
poll() {
  local limit=$1; shift
  local deadline=$((SECONDS + limit))
  until "$@" >/dev/null 2>&1; do
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}

# -noreset: by default the server resets when its last client leaves, and a
# program connecting during that reset fails to start.
start_xvfb() {
  : >"$WORK/display"
  Xvfb -displayfd 9 -screen 0 1280x1024x24 -dpi 96 -noreset -nolisten tcp 9>"$WORK/display" \
    >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  poll 20 test -s "$WORK/display" || die "Xvfb did not start"
  export DISPLAY=":$(tr -dc '0-9' <"$WORK/display")"
  poll 10 xdpyinfo || die "Xvfb display $DISPLAY not answering"
}

# new_home NAME: a fresh home folder; prints its path.
new_home() {
  local home="$WORK/$1"
  mkdir -p "$home"
  echo "$home"
}

# start_app HOME [ARGUMENTS...]: starts the program; sets APP_PID and WID.
start_app() {
  local home=$1
  shift
  HOME="$home" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$WORK" \
    QT_LOGGING_RULES='qt.qpa.*=false' "$BIN" "$@" >>"$WORK/app.log" 2>&1 &
  APP_PID=$!
  WID=""
  local deadline=$((SECONDS + $(slow 30)))
  while [[ -z $WID ]]; do
    WID=$(xdotool search --onlyvisible --name '^Scribolt\+\+$' 2>/dev/null | head -1 || true)
    [[ -n $WID ]] && break
    kill -0 "$APP_PID" 2>/dev/null || { cat "$WORK/app.log" >&2; die "program exited at start"; }
    ((SECONDS < deadline)) || die "main window did not appear"
    sleep 0.05
  done
  focus_main
}

# wait_exit SECONDS: waits for the program to end by itself.
wait_exit() {
  local limit=$1
  poll "$limit" bash -c "! kill -0 $APP_PID 2>/dev/null" || {
    kill -9 "$APP_PID" 2>/dev/null || true
    APP_PID=""
    return 1
  }
  wait "$APP_PID" 2>/dev/null || true
  APP_PID=""
}

kill_app() {
  kill -9 "$APP_PID" 2>/dev/null || true
  wait "$APP_PID" 2>/dev/null || true
  APP_PID=""
}

# CPU ticks (hundredths of a second) of the program so far.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$APP_PID/stat"; }
# wait_idle SECONDS: until the program has used no CPU for a second. A slow
# build spends a little at each blink of the cursor (a long line's is shaped
# again to be drawn): there, up to SLOWNESS - 1 ticks in the second count as
# idle.
wait_idle() {
  local deadline=$((SECONDS + $1)) allowed=$((SLOWNESS - 1)) first=-1 samples=0 now
  while ((SECONDS < deadline)); do
    now=$(cpu_ticks)
    if ((first < 0 || now - first > allowed)); then
      first=$now
      samples=0
    elif ((++samples >= 10)); then
      return 0
    fi
    sleep 0.1
  done
  return 1
}

keys() { xdotool key --clearmodifiers --delay 30 "$@"; }
type_text() { xdotool type --clearmodifiers --delay 20 -- "$1"; }

# File > Exit through the keyboard, as a user would.
# Without a window manager nothing hands focus back after a dialog closes.
focus_main() { xdotool windowfocus --sync "$WID" 2>/dev/null || xdotool windowfocus "$WID"; }
menu_exit() { focus_main; keys alt+f Up Return; }

# Clicks into the current editor (window-relative coordinates).
click_editor() {
  xdotool mousemove --window "$WID" 640 360 click 1
}

# The current editor's whole text, through the clipboard.
editor_text() {
  click_editor
  keys ctrl+a ctrl+c
  local out=""
  local deadline=$((SECONDS + 5))
  while ((SECONDS < deadline)); do
    out=$(xclip -o -selection clipboard 2>/dev/null || true)
    [[ -n $out ]] && break
    sleep 0.05
  done
  printf '%s' "$out"
}

# A home whose session record opens notes.txt ("line one").
prepare_notes_home() {
  local home=$1
  printf 'line one' >"$home/notes.txt"
  printf '{\n  "open_files": ["%s"]\n}' "$home/notes.txt" >"$home/.scribolt_config.json"
}

# File > New, type into it, then switch to notes.txt and type at its end.
type_into_new_tab_and_file() {
  keys alt+f Return
  click_editor
  type_text "hello untitled"
  keys ctrl+Tab
  click_editor
  keys ctrl+End
  type_text " edited"
}

# After a restart: notes.txt is current, the untitled buffer follows it.
check_both_restored() {
  local got
  got=$(editor_text)
  [[ $got == "line one edited" ]] && pass "opened file's unsaved text restored" \
    || fail "opened file shows '$got'"
  keys ctrl+Tab
  got=$(editor_text)
  [[ $got == "hello untitled" ]] && pass "untitled text restored" || fail "untitled shows '$got'"
}

finish() {
  if ((FAILURES)); then
    echo "$FAILURES check(s) failed" >&2
    echo "--- program log ---" >&2
    cat "$WORK/app.log" >&2 || true
    exit 1
  fi
  echo "all checks passed"
}
