#!/usr/bin/env bash
# Quick Close with F8, answered Yes: no snapshot file is left.
source "$(dirname "$0")/lib.sh"
start_xvfb

home=$(new_home quick)
start_app "$home"
keys alt+f Return
click_editor
type_text "throwaway text"
poll 15 bash -c "ls '$home/.scribolt_temp'/temp_*.txt" || die "no snapshot was written"
pass "snapshot written after the pause"

keys F8
poll 10 xdotool search --onlyvisible --name '^Quick Close$' || die "Quick Close question not shown"
dialog=$(xdotool search --onlyvisible --name '^Quick Close$' | head -1)
xdotool windowfocus --sync "$dialog" 2>/dev/null || true
keys Tab space                   # focus starts on Cancel; Tab reaches Yes
poll 10 bash -c "[ -z \"\$(ls -A '$home/.scribolt_temp')\" ]" \
  && pass "no snapshot left" || fail "snapshots left: $(ls "$home/.scribolt_temp")"
menu_exit
wait_exit 20 || fail "File > Exit did not end the program"
finish
