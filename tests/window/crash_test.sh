#!/usr/bin/env bash
# Crash: the same typing, then SIGKILL two seconds after the last key; both
# texts come back at the next start.
source "$(dirname "$0")/lib.sh"
start_xvfb

home=$(new_home crash)
printf 'line one' >"$home/notes.txt"
printf '{\n  "open_files": ["%s"]\n}' "$home/notes.txt" >"$home/.scribolt_config.json"

start_app "$home"
keys alt+f Return
click_editor
type_text "hello untitled"
keys ctrl+Tab
click_editor
keys ctrl+End
type_text " edited"
sleep 2                          # the scenario: the kill comes two seconds later
kill_app

[[ "$(cat "$home/notes.txt")" == "line one" ]] && pass "file on disk unchanged" \
  || fail "file on disk changed"

start_app "$home"
got=$(editor_text)
[[ $got == "line one edited" ]] && pass "opened file's unsaved text survived the kill" \
  || fail "opened file shows '$got'"
keys ctrl+Tab
got=$(editor_text)
[[ $got == "hello untitled" ]] && pass "untitled text survived the kill" \
  || fail "untitled shows '$got'"
kill_app
finish
