#!/usr/bin/env bash
# A 2 MB line without a space, shown unwrapped: it opens, scrolls to its end
# and takes typing there without a long stall, and saves exactly.
source "$(dirname "$0")/lib.sh"
start_xvfb

home=$(new_home unwrapped)
python3 - "$home/line.txt" <<'PY'
import string, sys
letters = (string.ascii_lowercase * (2 * 1024 * 1024 // 26 + 1))[:2 * 1024 * 1024]
open(sys.argv[1], "w").write("first line\n" + letters + "\nlast line\n")
PY
cp "$home/line.txt" "$WORK/original.txt"
printf '{\n  "open_files": ["%s"]\n}' "$home/line.txt" >"$home/.scribolt_config.json"
mkdir -p "$home/.config/scribolt"
printf '{\n  "word_wrap": false\n}\n' >"$home/.config/scribolt/editor.json"

started=$SECONDS
start_app "$home"
wait_idle "$(slow 60)" || die "still busy a minute after the start"
((SECONDS - started < $(slow 20))) && pass "the line opened unwrapped in $((SECONDS - started)) s" \
  || fail "the line took $((SECONDS - started)) s to open"

# To the long line's end, then type there.
click_editor
keys ctrl+Home Down End
wait_idle "$(slow 30)" || die "still busy after moving to the line's end"
before=$(cpu_ticks)
type_text "typed at the end"
wait_idle "$(slow 30)" || die "still busy after typing"
used=$(($(cpu_ticks) - before))
echo "typing 16 keys at the end of the line took $used ticks of CPU"
((used < $(slow 300))) && pass "typing at the end of the unwrapped line costs $used ticks" \
  || fail "typing at the end of the unwrapped line took $used ticks (3 s and more)"

# Near the line's start, far from the rows already laid out.
keys ctrl+Home Down Home Right Right Right
before=$(cpu_ticks)
keys BackSpace BackSpace
type_text "mid"
wait_idle "$(slow 30)" || die "still busy after typing near the start"
used=$(($(cpu_ticks) - before))
((used < $(slow 300))) && pass "editing near the start of the unwrapped line costs $used ticks" \
  || fail "editing near the start of the unwrapped line took $used ticks"

keys ctrl+s
# The same three lines, with the long one edited where the keys were.
saved_as_expected() {
  python3 - "$WORK/original.txt" "$home/line.txt" <<'PY'
import sys
original = open(sys.argv[1]).read().split("\n")
saved = open(sys.argv[2]).read().split("\n")
assert len(saved) == len(original), len(saved)
assert saved[0] == original[0] and saved[2:] == original[2:]
line = saved[1]
assert line.count("typed at the end") == 1
assert line.replace("typed at the end", "", 1) == "amid" + original[1][3:]
PY
}
poll 10 saved_as_expected || true
saved_as_expected && pass "saved with both edits, still one line" \
  || fail "the saved file is not the original with the two edits"

# The program read that file: View > Word Wrap, its first entry, turns
# wrapping back on and says so there.
focus_main
keys alt+v Return
poll 10 grep -q '"word_wrap": true' "$home/.config/scribolt/editor.json" \
  && pass "View > Word Wrap was off, and writes the preference when turned on" \
  || fail "the preferences file says: $(cat "$home/.config/scribolt/editor.json")"
wait_idle "$(slow 30)" || fail "still busy after wrapping the line again"
kill_app
finish
