#!/usr/bin/env bash
# Crash: the same typing, then SIGKILL once the pause after the last key has
# put both texts into snapshots; both come back at the next start.
source "$(dirname "$0")/lib.sh"
start_xvfb

home=$(new_home crash)
prepare_notes_home "$home"

start_app "$home"
type_into_new_tab_and_file
snapshot_holds() { grep -qx -- "$2" "$1"/$3_*.txt 2>/dev/null; }
poll 15 snapshot_holds "$home/.scribolt_temp" "hello untitled" temp || die "untitled text never reached a snapshot"
poll 15 snapshot_holds "$home/.scribolt_temp" "line one edited" shadow || die "file edits never reached a snapshot"
kill_app

[[ "$(cat "$home/notes.txt")" == "line one" ]] && pass "file on disk unchanged" \
  || fail "file on disk changed"

start_app "$home"
check_both_restored
kill_app
finish
