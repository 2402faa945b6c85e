#!/usr/bin/env bash
# A 3 MB line without a space (after 40 MB of ordinary lines): it opens and
# comes back from its snapshot after a crash in seconds, keys pressed while
# it loads are not typed into it, and saving writes it exactly.
source "$(dirname "$0")/lib.sh"
start_xvfb

home=$(new_home longline)
# Ordinary lines first, so that the keys below certainly come while the
# file is still loading.
python3 - "$home/line.txt" <<'EOF'
import string, sys
letters = (string.ascii_lowercase * (3 * 1024 * 1024 // 26 + 1))[:3 * 1024 * 1024]
prose = "A line of a large file, long enough to look like prose. 0123456789\n"
open(sys.argv[1], "w").write(prose * (40 * 1024 * 1024 // len(prose)) + letters + "\n")
EOF
cp "$home/line.txt" "$WORK/original.txt"
printf '{\n  "open_files": ["%s"]\n}' "$home/line.txt" >"$home/.scribolt_config.json"

started=$SECONDS
start_app "$home"
# Typed at once: the line is still coming in, and the tab is read-only.
click_editor
type_text "typed while loading"
wait_idle "$(slow 60)" || die "still busy a minute after the start"
((SECONDS - started < $(slow 30))) && pass "the line opened in $((SECONDS - started)) s" \
  || fail "the line took $((SECONDS - started)) s to open"

click_editor
keys ctrl+s
poll 10 cmp -s "$home/line.txt" "$WORK/original.txt" || true
cmp -s "$home/line.txt" "$WORK/original.txt" && pass "keys typed while loading were not applied" \
  || fail "the file changed: keys typed while loading became edits"

# An edit after the line, kept by its journal (a text this large is not
# copied whole while it is typed into), then a crash.
click_editor
keys ctrl+End
type_text "!"
journal_holds() {
  local journal
  for journal in "$home"/.local/share/scribolt/journals/shadow_*.journal; do
    [[ -f $journal ]] && grep -qa '!' "$journal" && return 0
  done
  return 1
}
poll 20 journal_holds || die "the edit never reached the journal"
[[ -z $(find "$home/.scribolt_temp" -name 'shadow_*.txt' -size +1000k) ]] \
  && pass "no whole copy of the line was written while typing" \
  || fail "the line was copied whole into a snapshot"
kill_app

started=$SECONDS
start_app "$home"
wait_idle "$(slow 60)" || die "still busy a minute after the restart"
((SECONDS - started < $(slow 30))) && pass "restored from its journal in $((SECONDS - started)) s" \
  || fail "restoring took $((SECONDS - started)) s"
click_editor
keys ctrl+s
expected="$WORK/expected.txt"
{ cat "$WORK/original.txt"; printf '!'; } >"$expected"
poll 10 cmp -s "$home/line.txt" "$expected" || true
cmp -s "$home/line.txt" "$expected" && pass "saved back byte for byte" \
  || fail "the saved line differs ($(stat -c %s "$home/line.txt") bytes)"
kill_app
finish
