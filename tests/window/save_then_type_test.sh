#!/usr/bin/env bash
# Typing after Ctrl+S: the later edits survive a SIGKILL and a normal close,
# while the file keeps what was saved.
source "$(dirname "$0")/lib.sh"
start_xvfb

# snapshot_holds DIR TEXT: some shadow snapshot in DIR holds exactly TEXT.
snapshot_holds() {
  local f
  for f in "$1"/shadow_*.txt; do
    [[ -f $f && "$(cat "$f")" == "$2" ]] && return 0
  done
  return 1
}

save_then_type() {
  click_editor
  keys ctrl+End
  type_text " saved"
  keys ctrl+s
  poll 10 bash -c "[[ \"\$(cat '$1/notes.txt')\" == 'line one saved' ]]" || die "Ctrl+S did not save"
  type_text " after"
}

for ending in kill close; do
  home=$(new_home "after-save-$ending")
  prepare_notes_home "$home"
  start_app "$home"
  save_then_type "$home"
  if [[ $ending == kill ]]; then
    poll 15 snapshot_holds "$home/.scribolt_temp" "line one saved after" \
      || die "no snapshot of the edits typed after the save"
    kill_app
  else
    menu_exit
    wait_exit 20 || die "File > Exit did not end the program"
  fi
  [[ "$(cat "$home/notes.txt")" == "line one saved" ]] && pass "$ending: file keeps what was saved" \
    || fail "$ending: file holds '$(cat "$home/notes.txt")'"
  start_app "$home"
  got=$(editor_text)
  [[ $got == "line one saved after" ]] && pass "$ending: edits after the save restored" \
    || fail "$ending: restored text is '$got'"
  kill_app
done
finish
