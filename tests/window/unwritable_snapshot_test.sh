#!/usr/bin/env bash
# A snapshot folder that cannot be made: closing asks about the text it could
# not keep instead of losing it.
source "$(dirname "$0")/lib.sh"
start_xvfb

home=$(new_home blocked)
printf 'a file where the snapshot folder belongs' >"$home/.scribolt_temp"
start_app "$home"
keys alt+f Return
click_editor
type_text "only here"
menu_exit
if poll 10 xdotool search --onlyvisible --name '^Unsaved$'; then
  pass "closing asks about the text no snapshot holds"
  dialog=$(xdotool search --onlyvisible --name '^Unsaved$' | head -1)
  xdotool windowfocus --sync "$dialog" 2>/dev/null || true
  keys Escape
  poll 10 bash -c "! xdotool search --onlyvisible --name '^Unsaved\$'" || fail "question still open"
  kill -0 "$APP_PID" 2>/dev/null && pass "Cancel keeps the window open" || fail "the window closed"
else
  fail "closed without a question"
fi
kill_app
finish
