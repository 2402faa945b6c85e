#!/usr/bin/env bash
# Two copies on one home folder that do not share a runtime folder (another
# login session, another machine): the second leaves the first one's
# documents alone, neither loses what the other typed, and after both close a
# start brings back the text of both.
source "$(dirname "$0")/lib.sh"
start_xvfb

home=$(new_home copies)
printf '{\n  "resume_on_launch": true\n}' >"$home/.scribolt_config.json"

# start_copy NAME: starts a copy with a runtime folder of its own; sets
# NAME_PID and NAME_WID.
start_copy() {
  local name=$1 runtime="$WORK/runtime-$1"
  mkdir -p "$runtime"
  chmod 700 "$runtime"
  HOME="$home" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$runtime" \
    QT_LOGGING_RULES='qt.qpa.*=false' "$BIN" >>"$WORK/app.log" 2>&1 &
  local pid=$! wid=""
  local deadline=$((SECONDS + 30))
  until [[ -n $wid ]]; do
    wid=$(xdotool search --all --onlyvisible --pid "$pid" --name '^Scribolt\+\+$' 2>/dev/null | head -1 || true)
    [[ -n $wid ]] && break
    kill -0 "$pid" 2>/dev/null || die "copy $name exited at start"
    ((SECONDS < deadline)) || die "copy $name showed no window"
    sleep 0.05
  done
  printf -v "${name}_PID" '%s' "$pid"
  printf -v "${name}_WID" '%s' "$wid"
}

# use NAME: the keyboard and the helpers act on that copy's window, once
# it has the focus.
use() {
  local pid_var="${1}_PID" wid_var="${1}_WID"
  APP_PID=${!pid_var}
  WID=${!wid_var}
  has_focus() { focus_main; [[ $(xdotool getwindowfocus) == "$WID" ]]; }
  poll 10 has_focus || die "copy $1 did not take the focus"
}

# A new tab from the button bar's "+" button: a click needs no focus.
new_tab() { xdotool mousemove --window "$WID" 960 55 click 1; }

# A snapshot in the home's snapshot folder holds exactly TEXT.
snapshot_holds() { grep -lxF -- "$1" "$home"/.scribolt_temp/temp_* >/dev/null 2>&1; }

start_copy first
use first
new_tab
click_editor
type_text "typed in the first"
poll 15 snapshot_holds "typed in the first" || die "the first copy wrote no snapshot"

start_copy second
use second
# No tab shows the first copy's buffer: with no editor, copying leaves the
# clipboard as it was.
printf 'nothing copied' | xclip -selection clipboard
got=$(editor_text)
[[ $got == "nothing copied" ]] && pass "the second copy left the first one's buffer alone" \
  || fail "the second copy shows '$got'"
new_tab
click_editor
type_text "typed in the second"
poll 15 snapshot_holds "typed in the second" || die "the second copy wrote no snapshot"

# The keyboard only: the second window lies on top, and a click would
# land there.
use first
keys ctrl+End
type_text ", and more"
poll 15 snapshot_holds "typed in the first, and more" \
  || fail "the first copy's later typing reached no snapshot"
snapshot_holds "typed in the second" && pass "the second copy's text is still kept" \
  || fail "the second copy's snapshot was overwritten"

use second
menu_exit
APP_PID=$second_PID
wait_exit 20 || fail "the second copy did not exit"
use first
menu_exit
APP_PID=$first_PID
wait_exit 20 || fail "the first copy did not exit"

# Two buffers, two snapshots: the second copy took nothing of the first's.
count=$(ls "$home"/.scribolt_temp/temp_* 2>/dev/null | wc -l)
[[ $count == 2 ]] && pass "one snapshot per buffer" || fail "$count snapshots for two buffers"

start_copy third
use third
texts=()
for _ in 1 2 3; do
  texts+=("$(editor_text)")
  keys ctrl+Tab
done
printf '%s\n' "${texts[@]}" | grep -qxF "typed in the first, and more" \
  && pass "the first copy's text came back" || fail "first copy's text missing: ${texts[*]}"
printf '%s\n' "${texts[@]}" | grep -qxF "typed in the second" \
  && pass "the second copy's text came back" || fail "second copy's text missing: ${texts[*]}"
kill -9 "$third_PID" 2>/dev/null || true
wait "$third_PID" 2>/dev/null || true
APP_PID=""
finish
