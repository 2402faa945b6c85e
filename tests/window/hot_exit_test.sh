#!/usr/bin/env bash
# Hot exit: text typed into a new tab and an opened file, the window closed
# at once; the next start shows both texts and the file on disk is untouched.
source "$(dirname "$0")/lib.sh"
start_xvfb

home=$(new_home hot)
printf 'line one' >"$home/notes.txt"
printf '{\n  "open_files": ["%s"]\n}' "$home/notes.txt" >"$home/.scribolt_config.json"

start_app "$home"
keys alt+f Return               # File > New
click_editor
type_text "hello untitled"
keys ctrl+Tab                   # back to notes.txt
click_editor
keys ctrl+End
type_text " edited"
menu_exit                       # at once: well under half a second
wait_exit 20 || die "File > Exit did not end the program"

[[ "$(cat "$home/notes.txt")" == "line one" ]] && pass "file on disk unchanged" \
  || fail "file on disk changed: $(cat "$home/notes.txt")"

start_app "$home"
got=$(editor_text)
[[ $got == "line one edited" ]] && pass "opened file's unsaved text restored" \
  || fail "opened file shows '$got'"
keys ctrl+Tab
got=$(editor_text)
[[ $got == "hello untitled" ]] && pass "untitled text restored" || fail "untitled shows '$got'"
kill_app
finish
