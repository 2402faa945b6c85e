#!/usr/bin/env bash
# Renders the README screenshots under Xvfb into docs/screenshots/: the main
# window in the six built-in variants, C++ coloured in a light and a dark
# theme, the theme editor, the find bar with its
# match count and the find-in-project panel.
# Usage: scripts/screenshots.sh   (after a build)
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=$PWD/build/bin/scribolt
OUT=$PWD/docs/screenshots
[[ -x $BIN ]] || { echo "build first (./run.sh or ./test.sh)" >&2; exit 1; }
mkdir -p "$OUT"

X_SCREEN=1280x900x24
source scripts/private_x.sh

# A small sample project with one open file.
project=$WORK/sample-project
mkdir -p "$project/docs" "$project/src"
cat >"$project/src/notes.txt" <<'TXT'
Scribolt++ keeps your unsaved text safe.

  * Close the window at any time: nothing is lost.
  * A single click in the tree previews a file.
  * Ctrl+F finds, Ctrl+S saves.

The quick brown fox jumps over the lazy dog.
TXT
printf 'Plans for the week\n\nFinish the find bar and the project search.\n' >"$project/docs/plan.txt"
printf 'TODO\n  - write the release notes\n' >"$project/todo.txt"
cat >"$project/src/words.cpp" <<'CPP'
// Counts the words of each line read from standard input.
#include <iostream>
#include <string>

namespace {

/* A word is a run of characters other than spaces and tabs. */
int count_words(const std::string &line)
{
    int words = 0;
    bool inside = false;
    for (const char c : line) {
        const bool space = c == ' ' || c == '\t';
        if (!space && !inside)
            ++words;
        inside = !space;
    }
    return words;
}

}  // namespace

int main()
{
    std::string line;
    while (std::getline(std::cin, line))
        std::cout << count_words(line) << " words\n";
    return 0;
}
CPP

wait_idle() {  # the window exists and the process has been idle for 300 ms
  until xdotool search --onlyvisible --name '^Scribolt\+\+$' >/dev/null 2>&1; do sleep 0.05; done
  local last=""; local same=0
  while ((same < 6)); do
    local cur; cur=$(awk '{print $14 + $15}' "/proc/$APP_PID/stat")
    [[ $cur == "$last" ]] && same=$((same + 1)) || same=0
    last=$cur; sleep 0.05
  done
}
start() {  # start THEME DARK [FILE]
  local home=$WORK/home-$1-$2-$RANDOM; mkdir -p "$home"
  cat >"$home/.scribolt_config.json" <<JSON
{"last_folder": "$project", "theme": "$1", "dark_mode": $2, "show_line_pattern": true,
 "open_files": ["${3:-$project/src/notes.txt}"]}
JSON
  HOME=$home "$BIN" >/dev/null 2>&1 &
  APP_PID=$!
  wait_idle
  WID=$(xdotool search --onlyvisible --name '^Scribolt\+\+$' | head -1)
  xdotool windowfocus --sync "$WID" 2>/dev/null || true
}
stop() { kill -9 "$APP_PID" 2>/dev/null || true; wait "$APP_PID" 2>/dev/null || true; APP_PID=""; }
shot() { import -window root -crop 1000x640+100+100 +repage "$OUT/$1.png"; }

for theme in standard professional retro; do
  for dark in false true; do
    start "$theme" "$dark"
    shot "$theme-$([[ $dark == true ]] && echo dark || echo light)"
    stop
  done
done

start standard false "$project/src/words.cpp"
shot code-light
stop
start retro true "$project/src/words.cpp"
shot code-dark
stop

start standard false
xdotool mousemove --window "$WID" 640 360 click 1
xdotool key ctrl+Home ctrl+f
xdotool type -- "the"
xdotool key Return
wait_idle
shot find-bar
stop

start standard false
xdotool mousemove --window "$WID" 640 360 click 1
xdotool key ctrl+shift+f
xdotool type -- "the"
xdotool key Return
wait_idle
# The results list is the sixth stop after the query field; the first match
# of the first file selected.
xdotool key Tab Tab Tab Tab Tab Tab Down Down
wait_idle
shot project-search
stop

start standard false
xdotool key alt+o Up Right Up Return   # Options > Themes > Customize...
until xdotool search --onlyvisible --name '^Theme Editor$' >/dev/null 2>&1; do sleep 0.05; done
wait_idle
import -window root -crop 1000x640+100+100 +repage "$OUT/theme-editor.png"
stop
echo "screenshots written to $OUT"
