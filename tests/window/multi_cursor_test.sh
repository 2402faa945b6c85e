#!/usr/bin/env bash
# Cursors added with Ctrl+Alt+Down in a real window: typing goes in at each,
# and one Ctrl+Z takes all of it back and brings the cursors back.
source "$(dirname "$0")/lib.sh"
start_xvfb

home=$(new_home cursors)
printf 'one\ntwo\nthree' >"$home/notes.txt"
printf '{\n  "open_files": ["%s"]\n}' "$home/notes.txt" >"$home/.scribolt_config.json"
start_app "$home"

# file_holds TEXT: notes.txt holds exactly TEXT.
file_holds() { [[ "$(cat "$home/notes.txt")" == "$1" ]]; }

click_editor
keys ctrl+Home ctrl+alt+Down ctrl+alt+Down
type_text "X"
keys ctrl+s
poll 10 file_holds $'Xone\nXtwo\nXthree' && pass "typed at three cursors" \
  || fail "after typing the file holds '$(cat "$home/notes.txt")'"

keys ctrl+z
type_text "Y"
keys ctrl+s
poll 10 file_holds $'Yone\nYtwo\nYthree' && pass "one undo took every cursor's part back, and the cursors came back" \
  || fail "after undo and typing the file holds '$(cat "$home/notes.txt")'"

keys Escape
type_text "Z"
keys ctrl+s
poll 10 file_holds $'YZone\nYtwo\nYthree' && pass "Esc left the main cursor alone" \
  || fail "after Esc the file holds '$(cat "$home/notes.txt")'"
kill_app
finish
