#!/usr/bin/env bash
# Another program changes an open file: a clean tab takes the new text in; a
# tab with unsaved text keeps it and its Save asks before overwriting.
source "$(dirname "$0")/lib.sh"
start_xvfb

home=$(new_home disk)
printf 'version one' >"$home/notes.txt"
printf '{\n  "resume_on_launch": false\n}' >"$home/.scribolt_config.json"
start_app "$home" "$home/notes.txt"

printf 'version two' >"$home/notes.txt"
poll 10 bash -c "[[ \"\$(xclip -o -selection clipboard 2>/dev/null)\" == 'version two' ]] || { xdotool mousemove --window $WID 640 360 click 1 key --clearmodifiers ctrl+a ctrl+c; false; }" \
  && pass "a clean tab took in the outside change" || fail "the tab kept the old text"

click_editor
keys ctrl+End
type_text " mine"
printf 'version three' >"$home/notes.txt"
keys ctrl+s
if poll 10 xdotool search --onlyvisible --name '^File Changed$'; then
  pass "Save over a changed file asks first"
  dialog=$(xdotool search --onlyvisible --name '^File Changed$' | head -1)
  xdotool windowfocus --sync "$dialog" 2>/dev/null || true
  keys Escape
else
  fail "no question before overwriting"
fi
poll 10 bash -c "! xdotool search --onlyvisible --name '^File Changed\$'" || fail "question still open"
[[ "$(cat "$home/notes.txt")" == "version three" ]] && pass "cancelled: the other program's version stays" \
  || fail "file now holds '$(cat "$home/notes.txt")'"
got=$(editor_text)
[[ $got == "version two mine" ]] && pass "the unsaved text is kept" || fail "tab shows '$got'"
kill_app
finish
