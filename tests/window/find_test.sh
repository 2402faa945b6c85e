#!/usr/bin/env bash
# The find features driven by the keyboard in a real window: a pattern
# replaced everywhere from the bar, go to line, and a find-in-project result
# opened and typed over. Each is checked through the editor's text.
source "$(dirname "$0")/lib.sh"
start_xvfb

home=$(new_home find)
project="$home/project"
mkdir -p "$project/sub"
printf 'first line\nsecond line\nthird line' >"$project/notes.txt"
printf 'nothing\nthe needle is here' >"$project/sub/other.txt"
printf '{\n  "last_folder": "%s",\n  "open_files": ["%s"]\n}' "$project" "$project/notes.txt" \
  >"$home/.scribolt_config.json"
start_app "$home"

# Regex on (eighth stop after the find field: the replace field, Match Case,
# the four buttons, Whole word, Regex), then Replace All from the replace
# field (fourth stop after it).
click_editor
keys ctrl+f
type_text 's\w+d'
keys Tab Tab Tab Tab Tab Tab Tab Tab space
keys ctrl+h
type_text "2nd"
keys Tab Tab Tab Tab space
got=$(editor_text)
[[ $got == $'first line\n2nd line\nthird line' ]] && pass "pattern replaced from the bar" \
  || fail "after Replace All the text is '$got'"

click_editor
keys ctrl+g
poll 10 xdotool search --onlyvisible --name '^Go to Line$' || die "Go to Line did not open"
type_text "3:7"
keys Return
poll 10 bash -c "! xdotool search --onlyvisible --name '^Go to Line$'" || die "Go to Line stayed open"
focus_main
type_text "ZZ"
got=$(editor_text)
[[ $got == $'first line\n2nd line\nthird ZZline' ]] && pass "went to line 3, column 7" \
  || fail "after Go to Line the text is '$got'"

# The results list is the sixth stop after the query field once the search
# is done (Stop is off then). A slow or busy build may still be searching
# when the keys come: they wait for ripgrep to have come and gone, and for
# the window to be idle.
keys ctrl+shift+f
type_text "needle"
keys Return
poll "$(slow 2)" pgrep -P "$APP_PID" -x rg || true
poll "$(slow 10)" bash -c "! pgrep -P $APP_PID -x rg" || die "the project search did not end"
wait_idle "$(slow 10)" || die "still busy after the project search"
keys Tab Tab Tab Tab Tab Tab Down Down Return
type_text "pin"
got=$(editor_text)
[[ $got == $'nothing\nthe pin is here' ]] && pass "project result opened with its match selected" \
  || fail "the opened result reads '$got'"

kill_app
finish
