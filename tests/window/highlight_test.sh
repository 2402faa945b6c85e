#!/usr/bin/env bash
# Code is coloured in every theme variant, a text file is not, and opening a
# comment at the top of a large C++ file leaves the window answering.
source "$(dirname "$0")/lib.sh"
start_xvfb

code=$WORK/sample.cpp
cat >"$code" <<'CPP'
#include <vector>
// Counts the words of a line.
int count_words(const char *line)
{
    int words = 0;
    bool inside = false;
    for (const char *p = line; *p != '\0'; ++p) {
        if (*p == ' ') {
            inside = false;
        } else if (!inside) {
            inside = true;
            ++words;
        }
    }
    return words; /* the answer */
}
CPP
cp "$code" "$WORK/sample.txt"

# text_area NAME: the editor's text area (right of the gutter, below the
# tabs) as the window shows it now, kept as NAME.png.
text_area() {
  import -window "$WID" "$WORK/window.png"
  convert "$WORK/window.png" -crop 560x300+330+150 +repage "$WORK/$1.png"
}
# The pixels that differ between two captures.
differing() { compare -metric AE -fuzz 8% "$WORK/$1.png" "$WORK/$2.png" null: 2>&1 || true; }

# The same text as C++ and as a text file, side by side in two tabs of one
# window: what differs is the colouring.
for theme in standard professional retro; do
  for dark in false true; do
    home=$(new_home "$theme-$dark")
    printf '{\n  "theme": "%s",\n  "dark_mode": %s\n}' "$theme" "$dark" >"$home/.scribolt_config.json"
    start_app "$home" "$WORK/sample.txt" "$code"
    # The C++ tab is current; a capture is taken once two in a row agree,
    # and after a switch of tabs once the text area has changed at all (the
    # key may not have been taken yet). Code that looked like plain text
    # would leave these polls to run out, and fail below.
    settled() { text_area a; text_area b; [[ $(differing a b) -eq 0 ]]; }
    changed_from() { text_area now; [[ $(differing now "$1") -gt 0 ]]; }
    # Text drawn at all: more than a handful of colours in the area.
    painted() { text_area p; (($(convert "$WORK/p.png" -format %k info:) > 8)); }
    poll "$(slow 30)" painted || true
    poll 30 settled || true
    text_area cpp
    keys ctrl+Tab
    poll 30 changed_from cpp || true
    poll 30 settled || true
    text_area txt
    keys ctrl+Tab
    poll 30 changed_from txt || true
    poll 30 settled || true
    text_area cpp_again
    changed=$(differing cpp txt)
    if ((changed > 400)) && [[ $(differing cpp cpp_again) -eq 0 ]]; then
      pass "$theme, dark $dark: code is coloured ($changed pixels differ from the text file)"
    else
      fail "$theme, dark $dark: code looks like plain text ($changed pixels differ)"
    fi
    kill_app
  done
done

# About 10 MB of C++: a comment opened at its top changes how every line
# below reads.
big=$WORK/big.cpp
python3 - "$code" "$big" <<'PY'
import sys
text = open(sys.argv[1]).read()
with open(sys.argv[2], "w") as out:
    out.write(text * (10_000_000 // len(text)))
PY
home=$(new_home big)
start_app "$home" "$big"
poll 30 bash -c "xdotool getwindowname $WID | grep -qx 'Scribolt++'"
click_editor
keys ctrl+Home
type_text "/*"
# The window still answers: the go-to-line dialog opens and takes a line.
keys ctrl+g
poll 10 xdotool search --onlyvisible --name '^Go to Line$' \
  && pass "the window answers after a comment was opened at the top" \
  || fail "the window did not answer after a comment was opened at the top"
kill_app
finish
