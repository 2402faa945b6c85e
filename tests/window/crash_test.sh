#!/usr/bin/env bash
# Crash: the same typing, then SIGKILL once the pause after the last key has
# put both texts into snapshots and the view state holds the cursor and the
# current tab; all of it comes back at the next start.
source "$(dirname "$0")/lib.sh"
start_xvfb

home=$(new_home crash)
prepare_notes_home "$home"

start_app "$home"
type_into_new_tab_and_file
snapshot_holds() { grep -qx -- "$2" "$1"/$3_*.txt 2>/dev/null; }
poll 15 snapshot_holds "$home/.scribolt_temp" "hello untitled" temp || die "untitled text never reached a snapshot"
poll 15 snapshot_holds "$home/.scribolt_temp" "line one edited" shadow || die "file edits never reached a snapshot"
# The untitled tab current, its cursor after "hello"; the kill comes once
# that is on record.
keys ctrl+Tab
click_editor
keys ctrl+Home Right Right Right Right Right
view_state="$home/.local/share/scribolt/view_state.json"
view_holds() { grep -Eq '"current": *1' "$view_state" && grep -Eq '"cursor": *5,' "$view_state"; }
poll 15 view_holds || die "the cursor and the current tab never reached the view state"
kill_app

[[ "$(cat "$home/notes.txt")" == "line one" ]] && pass "file on disk unchanged" \
  || fail "file on disk changed"

# Typing at once, without a click, lands where the cursor was left, in the
# tab that was current.
start_app "$home"
type_text "X"
got=$(editor_text)
[[ $got == "helloX untitled" ]] && pass "current tab, focus and cursor restored" \
  || fail "the current tab shows '$got' after typing"
keys ctrl+Tab
got=$(editor_text)
[[ $got == "line one edited" ]] && pass "opened file's unsaved text restored" \
  || fail "opened file shows '$got'"
kill_app
finish
