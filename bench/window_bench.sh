#!/usr/bin/env bash
# Measures Scribolt++ against the toolkit's floor (a bare QPlainTextEdit
# window) under Xvfb: start-up, opening a 20 MB file, resident memory, and
# CPU per keystroke. Usage: bench/window_bench.sh [runs]
# Builds both programs into build-bench/ (benchmarks are off in ./test.sh's build).
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:-5}
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DSCRIBOLT_BENCH=ON -DSCRIBOLT_TESTS=OFF >/dev/null
cmake --build build-bench -j"$(nproc)" --target scribolt floor >/dev/null
OURS=$PWD/build-bench/bin/scribolt
FLOOR=$PWD/build-bench/bin/floor

source scripts/private_x.sh

TICK=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rss_kb() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }
now_ms() { date +%s%3N; }

# Waits until the window titled $1 is mapped and the process has used no CPU
# for 300 ms; prints "wall_ms cpu_ms" counted from the launch.
settle() {
  local title=$1 start=$2
  until xdotool search --onlyvisible --name "^${title}\$" >/dev/null 2>&1; do
    kill -0 "$APP_PID" 2>/dev/null || { echo "the program exited; its log:" >&2; cat "$WORK/app.log" >&2; exit 1; }
    sleep 0.02
  done
  local last; last=$(cpu_ticks "$APP_PID"); local quiet_since; quiet_since=$(now_ms)
  while :; do
    sleep 0.05
    local cur; cur=$(cpu_ticks "$APP_PID")
    if [[ $cur != "$last" ]]; then last=$cur; quiet_since=$(now_ms); fi
    (( $(now_ms) - quiet_since >= 300 )) && break
  done
  echo "$((quiet_since - start)) $((last * 1000 / TICK))"
}

# launch KIND FILE: starts ours (with the file in the session record) or the floor.
launch() {
  local kind=$1 file=${2:-}
  local home="$WORK/home-$RANDOM$RANDOM"; mkdir -p "$home"
  if [[ $kind == ours ]]; then
    [[ -n $file ]] && printf '{"open_files": ["%s"]}' "$file" >"$home/.scribolt_config.json"
    HOME=$home "$OURS" >>"$WORK/app.log" 2>&1 &
  else
    HOME=$home "$FLOOR" ${file:+"$file"} >>"$WORK/app.log" 2>&1 &
  fi
  APP_PID=$!
}
title_of() { [[ $1 == ours ]] && echo 'Scribolt\+\+' || echo floor; }
stop() { kill -9 "$APP_PID" 2>/dev/null || true; wait "$APP_PID" 2>/dev/null || true; APP_PID=""; }

# Types 200 characters into the focused editor; prints CPU ms per keystroke x1000 (µs).
keystroke_us() {
  local wid; wid=$(xdotool search --onlyvisible --name "^$(title_of "$1")\$" | head -1)
  xdotool windowfocus --sync "$wid" 2>/dev/null || true
  xdotool mousemove --window "$wid" 640 360 click 1
  # The same place in both programs, whatever their widths and fonts: the
  # middle of line 21, so that typing re-wraps the line as real edits do.
  xdotool key ctrl+Home && xdotool key --repeat 20 --delay 5 Down
  xdotool key End && xdotool key --repeat 37 --delay 5 Left
  settle "$(title_of "$1")" 0 >/dev/null
  local before; before=$(cpu_ticks "$APP_PID")
  xdotool type --delay 15 -- "$(printf 'abcdefghij%.0s' {1..20})"
  settle "$(title_of "$1")" 0 >/dev/null
  local after; after=$(cpu_ticks "$APP_PID")
  echo $(( (after - before) * 1000000 / TICK / 200 ))
}

python3 - "$WORK/big.txt" "$WORK/small.txt" <<'PY'
import sys
line = "The quick brown fox jumps over the lazy dog while the editor keeps up. 0123\n"
with open(sys.argv[1], "w") as f:
    f.write(line * (20 * 1024 * 1024 // len(line)))
with open(sys.argv[2], "w") as f:
    f.write(line * (20 * 1024 // len(line)))
PY

stats() { sort -n | awk '{a[NR]=$1} END {printf "%d %d", a[1], a[int((NR+1)/2)]}'; }
declare -A R
for kind in floor ours; do
  : >"$WORK/$kind.start"; : >"$WORK/$kind.open"; : >"$WORK/$kind.rss"
  : >"$WORK/$kind.key_big"; : >"$WORK/$kind.key_small"
  for ((i = 0; i < RUNS; i++)); do
    t0=$(now_ms); launch "$kind"; read -r wall cpu < <(settle "$(title_of $kind)" "$t0")
    echo "$cpu" >>"$WORK/$kind.start"; stop
    t0=$(now_ms); launch "$kind" "$WORK/big.txt"; read -r wall cpu < <(settle "$(title_of $kind)" "$t0")
    echo "$wall" >>"$WORK/$kind.open"; rss_kb "$APP_PID" >>"$WORK/$kind.rss"
    keystroke_us "$kind" >>"$WORK/$kind.key_big"; stop
    launch "$kind" "$WORK/small.txt"; settle "$(title_of $kind)" "$(now_ms)" >/dev/null
    keystroke_us "$kind" >>"$WORK/$kind.key_small"; stop
  done
  for m in start open rss key_big key_small; do R[$kind.$m]=$(stats <"$WORK/$kind.$m"); done
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b == 0) print "n/a"; else printf "%.2f", a / b }'; }
med() { echo "${R[$1]}" | awk '{print $2}'; }
printf '%-34s %16s %16s %8s %8s\n' "measure (min / median, $RUNS runs)" floor ours ratio target
row() {
  printf '%-34s %16s %16s %8s %8s\n' "$1" "${R[floor.$2]/ / / }" "${R[ours.$2]/ / / }" \
    "$(ratio "$(med ours.$2)" "$(med floor.$2)")" "$3"
}
row "start-up CPU (ms)" start "<=1.30"
row "20 MB open, to settled (ms)" open "<=1.10"
row "resident memory, 20 MB (KiB)" rss "<=1.10"
row "CPU per keystroke, 20 MB (us)" key_big "<=1.30"
row "CPU per keystroke, 20 KB (us)" key_small ""
printf '%-34s %16s %16s %8s %8s\n' "ours: 20 MB / 20 KB keystroke" "" "" \
  "$(ratio "$(med ours.key_big)" "$(med ours.key_small)")" "<=1.20"
