#!/usr/bin/env bash
# Hot exit: text typed into a new tab and an opened file, the window closed
# at once; the next start shows both texts and the file on disk is untouched.
source "$(dirname "$0")/lib.sh"
start_xvfb

home=$(new_home hot)
prepare_notes_home "$home"

start_app "$home"
type_into_new_tab_and_file
menu_exit                       # at once: well under half a second
wait_exit 20 || die "File > Exit did not end the program"

[[ "$(cat "$home/notes.txt")" == "line one" ]] && pass "file on disk unchanged" \
  || fail "file on disk changed: $(cat "$home/notes.txt")"

start_app "$home"
check_both_restored
kill_app
finish
