#!/usr/bin/env bash
# File > Reopen with Encoding through the keyboard, right after a start that
# restores the file: the menus were built before its tab existed.
source "$(dirname "$0")/lib.sh"
start_xvfb

home=$(new_home encoding)
printf 'caf\xc3\xa9' >"$home/cafe.txt"
printf '{\n  "open_files": ["%s"]\n}' "$home/cafe.txt" >"$home/.scribolt_config.json"
start_app "$home"
got=$(editor_text)
[[ $got == "café" ]] && pass "file read as UTF-8" || die "the file reads '$got'"

# From New: Open, Open Recent, Reopen Closed Tab, Save, Save As, Close
# Tab, Quick Close, Reload from Disk, then the submenu; in it UTF-8, UTF-8
# BOM, UTF-16 LE BOM, UTF-16 BE BOM, Windows-1252.
focus_main
keys alt+f Down Down Down Down Down Down Down Down Down Right Down Down Down Down Return
got=$(editor_text)
[[ $got == "cafÃ©" ]] && pass "reopened as Windows-1252 from the File menu" \
  || fail "after Reopen with Encoding the text is '$got'"

menu_exit
wait_exit 20 || fail "File > Exit did not end the program"
finish
