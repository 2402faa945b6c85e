#!/usr/bin/env bash
# Crash: the same typing, then SIGKILL two seconds after the last key; both
# texts come back at the next start.
source "$(dirname "$0")/lib.sh"
start_xvfb

home=$(new_home crash)
prepare_notes_home "$home"

start_app "$home"
type_into_new_tab_and_file
sleep 2                          # the scenario: the kill comes two seconds later
kill_app

[[ "$(cat "$home/notes.txt")" == "line one" ]] && pass "file on disk unchanged" \
  || fail "file on disk changed"

start_app "$home"
check_both_restored
kill_app
finish
