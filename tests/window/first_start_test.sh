#!/usr/bin/env bash
# First start with no settings file, then File > Exit: the default record is
# written byte for byte and the private folders exist, owner-only; the start
# loads no GL driver.
source "$(dirname "$0")/lib.sh"
start_xvfb

home=$(new_home first)
start_app "$home"
# The window paints without OpenGL, so the GL driver is never loaded.
if grep -qE 'libGLX_mesa|_dri\.so' "/proc/$APP_PID/maps"; then
  fail "the GL driver was loaded: $(grep -oE '[^/]*(libGLX_mesa|_dri\.so)[^ ]*' "/proc/$APP_PID/maps" | sort -u | tr '\n' ' ')"
else
  pass "no GL driver loaded"
fi
menu_exit
wait_exit 20 || die "File > Exit did not end the program"

expected=$(printf '{\n  "last_folder": "%s",\n  "default_zoom": 100,\n  "show_line_numbers": true,\n  "show_line_pattern": false,\n  "theme": "standard",\n  "dark_mode": false,\n  "resume_on_launch": true,\n  "start_with_new_file": false,\n  "open_files": [],\n  "shadow_files": []\n}' "$home")
actual_file="$home/.scribolt_config.json"
[[ -f $actual_file ]] || die "no settings file written"
if [[ "$(cat "$actual_file"; echo x)" == "${expected}x" ]]; then
  pass "settings file is the default record"
else
  fail "settings file differs:"; diff <(echo "$expected") "$actual_file" >&2 || true
fi

[[ -s "$home/.scribolt_themes/custom_theme.json" ]] && pass "custom theme file exists" \
  || fail "custom theme file missing"
grep -q '"pane": "#EFEFF0"' "$home/.scribolt_themes/custom_theme.json" \
  && pass "custom theme holds the standard colours" || fail "custom theme colours"
for dir in .scribolt_themes .scribolt_temp; do
  mode=$(stat -c %a "$home/$dir" 2>/dev/null || echo missing)
  [[ $mode == 700 ]] && pass "$dir is 0700" || fail "$dir mode is $mode"
done
finish
