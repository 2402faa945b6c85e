#!/usr/bin/env bash
# Two launches on one settings file: the second hands its file to the running
# copy and ends with status 0, no second window; a launch names a file.
source "$(dirname "$0")/lib.sh"
start_xvfb

home=$(new_home launches)
printf 'first file' >"$home/first.txt"
printf 'second file' >"$home/second.txt"
printf '{\n  "resume_on_launch": false\n}' >"$home/.scribolt_config.json"

# A launch with a file: the file is the current tab.
start_app "$home" "$home/first.txt"
got=$(editor_text)
[[ $got == "first file" ]] && pass "file named on the command line opened" || fail "shows '$got'"

# A second launch, from another folder with a relative path.
status=0
(cd "$home" && HOME="$home" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$WORK" timeout 20 "$BIN" second.txt \
  >"$WORK/second.log" 2>&1) || status=$?
[[ $status -eq 0 ]] && pass "second launch ended with status 0" \
  || fail "second launch status $status: $(cat "$WORK/second.log")"
windows=$(xdotool search --onlyvisible --name '^Scribolt\+\+$' | wc -l)
[[ $windows -eq 1 ]] && pass "still one window" || fail "$windows windows"
poll 10 bash -c "[[ \"\$(xdotool getactivewindow getwindowname)\" == 'Scribolt++' ]]" || true
got=$(editor_text)
[[ $got == "second file" ]] && pass "the running copy opened the second file" || fail "shows '$got'"
# Ctrl+W closes its tab; Ctrl+Shift+T brings it back.
keys ctrl+w
got=$(editor_text)
[[ $got == "first file" ]] || fail "after Ctrl+W the current tab shows '$got'"
keys ctrl+shift+t
got=$(editor_text)
[[ $got == "second file" ]] && pass "Ctrl+Shift+T brought the closed tab back" \
  || fail "after Ctrl+Shift+T the current tab shows '$got'"
kill_app

# A copy that does not answer: the later launch says so and fails, no window.
home2=$(new_home silent)
start_app "$home2"
kill -STOP "$APP_PID"                    # frozen: holds the lock, answers nothing
status=0
(HOME="$home2" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$WORK" timeout 30 "$BIN" >"$WORK/third.log" 2>&1) \
  || status=$?
kill -CONT "$APP_PID"
[[ $status -ne 0 && $status -ne 124 ]] && pass "a launch that gets no answer fails (status $status)" \
  || fail "status $status"
grep -q . "$WORK/third.log" && pass "and says why: $(head -1 "$WORK/third.log")" || fail "said nothing"
kill_app
finish
