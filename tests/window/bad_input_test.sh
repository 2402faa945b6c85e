#!/usr/bin/env bash
# Broken settings, settings of the wrong shapes and odd snapshot folders: the
# window appears and a normal close writes a well-formed record.
source "$(dirname "$0")/lib.sh"
start_xvfb

well_formed() {
  jq -e 'type == "object" and (.default_zoom | type == "number")
         and (.open_files | type == "array") and (.shadow_files | type == "array")
         and (.theme | type == "string")' "$1/.scribolt_config.json" >/dev/null
}

run_case() {
  local name=$1 home=$2
  start_app "$home"
  menu_exit
  wait_exit 20 || { fail "$name: File > Exit did not end the program"; return; }
  well_formed "$home" && pass "$name: well-formed record written" \
    || fail "$name: record: $(head -c 400 "$home/.scribolt_config.json")"
}

home=$(new_home broken)
printf '{"theme": "retro", oops' >"$home/.scribolt_config.json"
run_case "not JSON" "$home"

home=$(new_home shapes)
cat >"$home/.scribolt_config.json" <<'JSON'
{"default_zoom": "abc", "open_files": 5, "shadow_files": {"real": 1},
 "theme": 7, "dark_mode": "yes", "last_folder": ["x"], "resume_on_launch": "on",
 "show_line_numbers": null, "start_with_new_file": {}}
JSON
run_case "wrong shapes" "$home"

home=$(new_home oddtemp)
mkdir -p "$home/.scribolt_temp/temp_folder.txt" "$home/.scribolt_temp/shadow_dir"
printf '\xff\xfe\x00bad' >"$home/.scribolt_temp/temp_binary.txt"
printf '   \n\t ' >"$home/.scribolt_temp/temp_blank.txt"
printf 'kept text' >"$home/.scribolt_temp/temp_good.TXT"
printf 'orphan' >"$home/.scribolt_temp/shadow_0123.txt"
cat >"$home/.scribolt_config.json" <<JSON
{"shadow_files": [5, {"shadow": 3}, {"real": null, "shadow": "$home/.scribolt_temp/temp_folder.txt"},
 {"real": "$home", "shadow": "$home/.scribolt_temp/temp_binary.txt"}],
 "open_files": ["$home", "$home/missing.txt", 12, null]}
JSON
run_case "odd snapshot folder" "$home"
[[ -d "$home/.scribolt_temp/temp_folder.txt" ]] && [[ -f "$home/.scribolt_temp/temp_binary.txt" ]] \
  && pass "unreadable entries left in place" || fail "odd entries were removed"
[[ -f "$home/.scribolt_temp/shadow_0123.txt" ]] && pass "unnamed shadow left alone" \
  || fail "unnamed shadow removed"
finish
