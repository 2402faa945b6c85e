#!/usr/bin/env bash
# Measures Scribolt++ against the toolkit's floor (a bare QPlainTextEdit
# window with the same editor font) in real windows under Xvfb, the two
# programs taking turns in every run.
#
#   bench/window_bench.sh [runs] [part...]     figures, 5 runs by default
#   bench/window_bench.sh [runs] profile       start-up profiles of both
#   bench/window_bench.sh [runs] instructions  instructions executed (callgrind)
#                                              at start-up and per keystroke
#   bench/window_bench.sh summarize FILE...    one table from the figures of
#                                              several invocations, kept with
#                                              KEEP_RESULTS=FILE
#
# Parts (all by default):
#   startup   no file: first frame, time to idle, CPU to idle
#   small     a 20 KB file: CPU per keystroke
#   samewidth the same, with the floor's text area as wide as ours (which the
#             sidebar and gutter make narrower), so lines wrap alike
#   big       a 20 MB file: time to idle, resident memory, CPU per keystroke
#   longline  one 2 MB line: first frame with text, time to idle, CPU per
#             keystroke in the middle of the line and per cursor move
#   load      20 MB and 100 MB files with an event-loop heartbeat: first frame
#             with text, whole text in, the event loop's first turn (all
#             before it blocks), the longest stall after it while loading,
#             peak memory, CPU per keystroke and the longest stall while
#             typing (snapshot writes included); LOAD_SIZES="20" for one size
#   journal   the 20 KB file typed into by ours with its edit journal and
#             without it (SCRIBOLT_BENCH_JOURNAL=off, read only by the
#             benchmark build), and by the floor: CPU per keystroke
#   steady    about 25 s of steady typing into the 20 MB file (STEADY_CHARS,
#             40 ms apart; periodic snapshot and journal writes fall inside),
#             ours with and without the journal and the floor: CPU per
#             keystroke until idle after the last snapshot, longest stall;
#             STEADY_AT=end types at the end of the file instead of line 21;
#             STEADY_PERF=DIR keeps a perf profile of each typing
#   restore   a home folder whose session brings the 20 MB file back with
#             RESTORE_EDITS (10,000) journal records (bench/journal_home.cpp),
#             started: first frame with text, the event loop's first turn,
#             the longest stall after it, whole text in; next to the floor
#             opening the restored text, and ours opening it as a file
#   code      ours with colours, ours without them (SCRIBOLT_BENCH_HIGHLIGHT=off:
#             no highlighter at all) and the floor: CPU per keystroke in a
#             20 KB C++ file; a 20 MB C++ file opened with a heartbeat (first
#             frame with text and its coloured lines, whole text in, longest
#             stall, time to idle, peak memory), then scrolled to the bottom
#             by Page Down and by dragging the scroll bar's handle (longest
#             stall, time and CPU to idle, memory); a 2 MB JSON line (first
#             frame with text, time and CPU to idle, CPU per keystroke);
#             CODE_PERF=DIR keeps perf profiles of ours and plain
#   codekeys  only the first of these: CPU per keystroke in 20 KB of C++
#
# bench/window_bench.sh [runs] journal-instructions
#             instructions per keystroke in the 20 KB file (callgrind), the
#             floor and ours with and without the journal
# bench/window_bench.sh [runs] code-instructions
#             instructions per keystroke in the 20 KB C++ file (callgrind),
#             ours without a highlighter and with it
#
# Timings come from the probe both programs carry in the benchmark build
# (src/app/bench_probe.h) and from the process CPU clock (bench/proc_clock.cpp).
# Builds into build-bench/ (benchmarks are off in ./test.sh's build).
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=5
SUMMARIZE=()
if [[ ${1:-} == summarize ]]; then shift; SUMMARIZE=("$@"); set --; fi
if [[ ${1:-} =~ ^[0-9]+$ ]]; then RUNS=$1; shift; fi
PARTS=("$@")
[[ ${#PARTS[@]} -eq 0 ]] && PARTS=(startup small big longline load journal steady restore code)

# summarize FILE RUNS: the table of medians, spreads and ratios.
summarize() {
  python3 - "$1" "$2" <<'PY'
import collections, statistics, sys
rows = collections.defaultdict(dict)
for line in open(sys.argv[1]):
    part, metric, kind, run, value = line.split()
    rows[(part, metric)].setdefault(kind, {})[int(run)] = float(value)
names = {
    ("startup", "first_frame_ms"): "start-up: first frame (ms)",
    ("startup", "idle_ms"): "start-up: time to idle (ms)",
    ("startup", "idle_cpu_ms"): "start-up: CPU to idle (ms)",
    ("small", "key_us"): "20 KB: CPU per keystroke (us)",
    ("samewidth", "key_us"): "20 KB, floor as wide as ours: CPU per keystroke (us)",
    ("big", "idle_ms"): "20 MB: time to idle (ms)",
    ("big", "rss_kb"): "20 MB: resident memory (KiB)",
    ("big", "key_us"): "20 MB: CPU per keystroke (us)",
    ("longline", "text_frame_ms"): "2 MB line: first frame with text (ms)",
    ("longline", "idle_ms"): "2 MB line: time to idle (ms)",
    ("longline", "idle_cpu_ms"): "2 MB line: CPU to idle (ms)",
    ("longline", "cursor_permille"): "2 MB line: typed at (per mille of it)",
    ("longline", "key_us"): "2 MB line: CPU per keystroke (us)",
    ("longline", "move_us"): "2 MB line: CPU per cursor move (us)",
    ("instructions", "start_m"): "start-up to idle (millions of instructions)",
    ("instructions", "key_k"): "20 KB: per keystroke (thousands of instructions)",
    ("instructions", "key_same_k"): "20 KB, floor as wide as ours: per keystroke (thousands)",
}
for size in (20, 100):
    p = f"load{size}"
    names.update({
        (p, "text_frame_ms"): f"{size} MB load: first frame with text (ms)",
        (p, "whole_ms"): f"{size} MB load: whole text in (ms)",
        (p, "idle_ms"): f"{size} MB load: time to idle (ms)",
        (p, "loop_ms"): f"{size} MB load: event loop's first turn (ms)",
        (p, "load_stall_ms"): f"{size} MB load: longest stall, loading (ms)",
        (p, "peak_kb"): f"{size} MB load: peak memory (KiB)",
        (p, "key_us"): f"{size} MB load: CPU per keystroke (us)",
        (p, "type_stall_ms"): f"{size} MB load: longest stall, typing (ms)",
        (p, "peak_after_typing_kb"): f"{size} MB load: peak memory after typing (KiB)",
    })
# Rows that pair two runs of ours instead of ours and the floor: the journal
# switched off against on, a restore against opening the same text as a file.
extra = [
    ("journal", "key_us", "20 KB, journal off | on: CPU per keystroke (us)", "off", "ours"),
    ("steady", "key_us", "20 MB steady, journal off | on: CPU per keystroke (us)", "off", "ours"),
    ("steady", "type_stall_ms", "20 MB steady, journal off | on: longest stall (ms)", "off", "ours"),
    ("instructions", "journal_key_k", "20 KB, journal off | on: per keystroke (thousands)", "off", "ours"),
    ("instructions", "code_key_k", "20 KB C++, plain | colours: per keystroke (thousands)", "plain", "ours"),
]
for metric, what in (("text_frame_ms", "first frame with text (ms)"),
                     ("loop_ms", "event loop's first turn (ms)"),
                     ("load_stall_ms", "longest stall after it (ms)"),
                     ("whole_ms", "whole text in (ms)"),
                     ("idle_ms", "time to idle (ms)"),
                     ("peak_kb", "peak memory (KiB)")):
    extra.append(("restore", metric, f"20 MB opened | restored: {what}", "load", "ours"))
names.update({
    ("journal", "key_us"): "20 KB, journal on: CPU per keystroke (us)",
    ("steady", "key_us"): "20 MB steady typing: CPU per keystroke (us)",
    ("steady", "type_stall_ms"): "20 MB steady typing: longest stall (ms)",
    ("instructions", "journal_key_k"): "20 KB, journal on: per keystroke (thousands)",
    ("restore", "text_frame_ms"): "20 MB restore: first frame with text (ms)",
    ("restore", "loop_ms"): "20 MB restore: event loop's first turn (ms)",
    ("restore", "load_stall_ms"): "20 MB restore: longest stall after it (ms)",
    ("restore", "whole_ms"): "20 MB restore: whole text in (ms)",
    ("restore", "idle_ms"): "20 MB restore: time to idle (ms)",
    ("restore", "peak_kb"): "20 MB restore: peak memory (KiB)",
})
# Code in colour: rows against the floor, and rows that pair ours without a
# highlighter ("plain") with ours colouring.
code_metrics = [
    ("code20k", "key_us", "20 KB C++", "CPU per keystroke (us)"),
    ("code20m", "text_frame_ms", "20 MB C++", "first frame with text (ms)"),
    ("code20m", "coloured_lines", "20 MB C++", "coloured lines in it"),
    ("code20m", "whole_ms", "20 MB C++", "whole text in (ms)"),
    ("code20m", "loop_ms", "20 MB C++", "event loop's first turn (ms)"),
    ("code20m", "load_stall_ms", "20 MB C++", "longest stall, loading (ms)"),
    ("code20m", "idle_ms", "20 MB C++", "time to idle (ms)"),
    ("code20m", "peak_kb", "20 MB C++", "peak memory (KiB)"),
    ("code20m", "scroll_stall_ms", "20 MB C++ scrolled", "longest stall (ms)"),
    ("code20m", "scroll_idle_ms", "20 MB C++ scrolled", "time to idle (ms)"),
    ("code20m", "scroll_cpu_ms", "20 MB C++ scrolled", "CPU to idle (ms)"),
    ("code20m", "scroll_rss_kb", "20 MB C++ scrolled", "resident memory (KiB)"),
    ("code20m", "scroll_peak_kb", "20 MB C++ scrolled", "peak memory (KiB)"),
    ("codejson", "text_frame_ms", "2 MB JSON line", "first frame with text (ms)"),
    ("codejson", "coloured_lines", "2 MB JSON line", "coloured lines in it"),
    ("codejson", "idle_ms", "2 MB JSON line", "time to idle (ms)"),
    ("codejson", "idle_cpu_ms", "2 MB JSON line", "CPU to idle (ms)"),
    ("codejson", "cursor_permille", "2 MB JSON line", "typed at (per mille of it)"),
    ("codejson", "key_us", "2 MB JSON line", "CPU per keystroke (us)"),
    ("codejson", "move_us", "2 MB JSON line", "CPU per cursor move (us)"),
]
for part, metric, what, measure in code_metrics:
    names[(part, metric)] = f"{what}, colours: {measure}"
    extra.append((part, metric, f"{what}, plain | colours: {measure}", "plain", "ours"))
rows_shown = [(key, name, "floor", "ours") for key, name in names.items()]
rows_shown += [((part, metric), name, a, b) for part, metric, name, a, b in extra]
def span(values):
    values = list(values)
    v = sorted(values)
    return f"{v[0]:.0f} / {statistics.median(v):.0f} / {v[-1]:.0f}"
print(f"{'measure (min / median / max, ' + sys.argv[2] + ' runs)':44} {'floor':>24} {'ours':>24} {'ratio':>6} {'spread':>12}")
for key, name, a, b in rows_shown:
    if key not in rows or a not in rows[key] or b not in rows[key]:
        continue
    floor, ours = rows[key][a], rows[key][b]
    # Each run's ratio pairs figures taken side by side, so the machine's
    # load at the time cancels out; the median of those is the ratio shown.
    ratio = "n/a"
    spread = ""
    paired = sorted(ours[r] / floor[r] for r in ours if r in floor and floor[r] > 0)
    if paired:
        ratio = f"{statistics.median(paired):.2f}"
        spread = f"{paired[0]:.2f}-{paired[-1]:.2f}"
    print(f"{name:44} {span(floor.values()):>24} {span(ours.values()):>24} {ratio:>6} {spread:>12}")
PY
}

if [[ ${#SUMMARIZE[@]} -gt 0 ]]; then
  # Runs renumbered across the files, each file's runs after the last's.
  awk 'FNR == 1 { base = max + 1 } { run = base + $4; if (run > max) max = run; $4 = run; print }' \
    "${SUMMARIZE[@]}" >"${TMPDIR:-/tmp}/window_bench.$$"
  summarize "${TMPDIR:-/tmp}/window_bench.$$" "$(awk '{ print $4 }' "${TMPDIR:-/tmp}/window_bench.$$" | sort -u | wc -l)"
  rm -f "${TMPDIR:-/tmp}/window_bench.$$"
  exit 0
fi

export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD/..}
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DSCRIBOLT_BENCH=ON -DSCRIBOLT_TESTS=OFF >/dev/null
cmake --build build-bench -j"$(nproc)" --target scribolt floor proc_clock journal_home >/dev/null
OURS=$PWD/build-bench/bin/scribolt
FLOOR=$PWD/build-bench/bin/floor
CLOCK=$PWD/build-bench/bin/proc_clock

source scripts/private_x.sh

now_ms() { date +%s%3N; }
cpu_ns() { "$CLOCK" cpu "$APP_PID"; }
peak_kb() { awk '/^VmHWM/ {print $2}' "/proc/$APP_PID/status"; }
rss_kb() { awk '/^VmRSS/ {print $2}' "/proc/$APP_PID/status"; }
title_of() { [[ $1 != floor ]] && echo 'Scribolt\+\+' || echo floor; }

WRAP=()  # a command the programs run under (valgrind)
FROM_HOME=""  # a home folder ours starts from (a copy of it), instead of a file
# launch KIND [FILE [HEARTBEAT_MS]]: starts ours (with the file in the session
# record) or the floor, with the probe logging to $LOG; T0 is the launch time.
# Any KIND but floor is ours: "off" without its edit journal, "plain"
# without colours.
launch() {
  local kind=$1 file=${2:-} beat=${3:-0}
  local home="$WORK/home-$RANDOM$RANDOM"; mkdir -p "$home"
  LOG="$home.probe"; KIND=$kind  # beside the home folder: the tree shows what is in it
  [[ $kind != floor && -n $FROM_HOME ]] && cp -a "$FROM_HOME/." "$home/"
  export SCRIBOLT_BENCH_PROBE=$LOG SCRIBOLT_BENCH_HEARTBEAT=$beat
  [[ $kind == off ]] && export SCRIBOLT_BENCH_JOURNAL=off
  [[ $kind == plain ]] && export SCRIBOLT_BENCH_HIGHLIGHT=off
  T0=$(now_ms)
  if [[ $kind != floor ]]; then
    [[ -n $file ]] && printf '{"open_files": ["%s"]}' "$file" >"$home/.scribolt_config.json"
    HOME=$home "${WRAP[@]}" "$OURS" >>"$WORK/app.log" 2>&1 &
  else
    HOME=$home "${WRAP[@]}" "$FLOOR" ${file:+"$file"} >>"$WORK/app.log" 2>&1 &
  fi
  APP_PID=$!
  LAUNCHED_HOME=$home
  unset SCRIBOLT_BENCH_PROBE SCRIBOLT_BENCH_HEARTBEAT SCRIBOLT_BENCH_JOURNAL \
    SCRIBOLT_BENCH_HIGHLIGHT
}
stop() { kill -9 "$APP_PID" 2>/dev/null || true; wait "$APP_PID" 2>/dev/null || true; APP_PID=""; }
died() { echo "the program exited; its log:" >&2; cat "$WORK/app.log" >&2; exit 1; }

# idle [WORD]: waits until the program has been idle for 300 ms (after the
# probe logged WORD); sets IDLE_MS (since launch) and IDLE_CPU_NS.
idle() {
  local out
  if [[ -n ${1:-} ]]; then out=$("$CLOCK" idle "$APP_PID" 300 "$LOG" "$1") || died
  else out=$("$CLOCK" idle "$APP_PID" 300) || died; fi
  IDLE_MS=$(( ${out% *} - T0 )); IDLE_CPU_NS=${out#* }
}
# probe_field WORD N: field N of the probe's first line starting with WORD.
probe_field() { awk -v w="$1" -v n="$2" '$1 == w { print $n; exit }' "$LOG"; }
probe_last() { awk -v w="$1" '$1 == w { line = $0 } END { print line }' "$LOG"; }
wait_probe() {  # wait_probe WORD: until the probe logs a line starting with WORD
  for ((k = 0; k < 500; k++)); do
    grep -q "^$1 " "$LOG" 2>/dev/null && return 0
    kill -0 "$APP_PID" 2>/dev/null || died
    sleep 0.02
  done
  echo "the probe never logged '$1'" >&2; exit 1
}
# Focuses the window; its editor then reports where it is on screen.
focus() {
  local wid; wid=$(xdotool search --onlyvisible --name "^$(title_of "$KIND")\$" | head -1)
  xdotool windowfocus --sync "$wid" 2>/dev/null || true
  WID=$wid
  wait_probe editor
}
# The longest heartbeat gap ending after FROM and by TO (ms since launch).
longest_gap() {
  awk -v t0="$T0" -v from="$1" -v to="${2:-1e18}" \
    '$1 == "gap" && $2 - t0 > from && $2 - t0 <= to && $3 > m { m = $3 } END { print m + 0 }' "$LOG"
}

record() { echo "$1 $2 $KIND $RUN $3" >>"$WORK/results"; }

# Puts the cursor in the middle of line 21, the same place in both programs
# whatever their widths and fonts, so that typing re-wraps the line as real
# edits do.
to_line_21() {
  focus
  xdotool mousemove --window "$WID" 640 360 click 1
  xdotool key ctrl+Home && xdotool key --repeat 20 --delay 5 Down
  xdotool key End && xdotool key --repeat 37 --delay 5 Left
  idle
}

# Types 200 characters into the middle of line 21; records CPU per
# keystroke (us) as METRIC.
type_mid_document() {
  local part=$1 metric=$2
  to_line_21
  local before; before=$(cpu_ns)
  TYPE_START=$(( $(now_ms) - T0 ))
  xdotool type --delay 15 -- "$(printf 'abcdefghij%.0s' {1..20})"
  idle
  record "$part" "$metric" $(( (IDLE_CPU_NS - before) / 200000 ))
}

part_startup() {
  launch "$KIND"
  idle frame
  record startup first_frame_ms $(( $(probe_field frame 2) - T0 ))
  record startup idle_ms "$IDLE_MS"
  record startup idle_cpu_ms $(( IDLE_CPU_NS / 1000000 ))
  stop
}

part_small() {
  launch "$KIND" "$WORK/small.txt"
  idle text_frame
  type_mid_document small key_us
  stop
}

# Our text area's width, measured once, for the floor in part_samewidth.
measure_our_text_width() {
  local kind=$KIND
  launch ours "$WORK/small.txt"
  idle text_frame
  focus
  OUR_TEXT_WIDTH=$(probe_last editor | awk '{ print $4 }')
  stop
  KIND=$kind
}

part_samewidth() {
  [[ -n ${OUR_TEXT_WIDTH:-} ]] || measure_our_text_width
  [[ $KIND == floor ]] && export FLOOR_TEXT_WIDTH=$OUR_TEXT_WIDTH
  launch "$KIND" "$WORK/small.txt"
  unset FLOOR_TEXT_WIDTH
  idle text_frame
  type_mid_document samewidth key_us
  stop
}

part_big() {
  launch "$KIND" "$WORK/big.txt"
  idle text_frame
  record big idle_ms "$IDLE_MS"
  record big rss_kb "$(rss_kb)"
  type_mid_document big key_us
  stop
}

# part_longline [PART FILE]: the 2 MB line, or FILE recorded as PART.
part_longline() {
  local part=${1:-longline} file=${2:-$WORK/line.txt}
  launch "$KIND" "$file"
  idle text_frame
  record "$part" text_frame_ms $(( $(probe_field text_frame 2) - T0 ))
  record "$part" idle_ms "$IDLE_MS"
  record "$part" idle_cpu_ms $(( IDLE_CPU_NS / 1000000 ))
  if [[ $part != longline ]]; then record "$part" coloured_lines "$(probe_field text_frame 4)"; fi
  focus
  # The middle of the line: "Scroll here" from the scroll bar's own menu at
  # its middle, then a click in the middle of the page.
  local vx vy vw vh sx sy sw sh
  read -r _ vx vy vw vh sx sy sw sh <<<"$(probe_last editor)"
  xdotool mousemove $((sx + sw / 2)) $((sy + sh / 2)) click 3
  sleep 0.3
  xdotool key Down Return
  idle
  xdotool mousemove $((vx + vw / 2)) $((vy + vh / 2)) click 1
  idle
  local position chars; read -r _ position chars <<<"$(probe_last cursor)"
  record "$part" cursor_permille $(( position * 1000 / chars ))
  local before; before=$(cpu_ns)
  xdotool type --delay 15 -- "abcdefghij"
  idle
  # A keystroke's cost means nothing unless the keys reached the text.
  local typed; typed=$(probe_last cursor | awk '{ print $3 }')
  [[ $typed == $(( chars + 10 )) ]] \
    || { echo "$part: $KIND took $(( typed - chars )) of 10 keys" >&2; exit 1; }
  record "$part" key_us $(( (IDLE_CPU_NS - before) / 10000 ))
  before=$(cpu_ns)
  xdotool key --delay 15 --repeat 10 Right
  xdotool key --delay 15 --repeat 10 Down
  xdotool key --delay 15 --repeat 10 Left
  xdotool key --delay 15 --repeat 10 Up
  idle
  record "$part" move_us $(( (IDLE_CPU_NS - before) / 40000 ))
  stop
}

# record_arrival PART CHARS: waits until the program is idle after its first
# frame with text and records that frame, when the editor held all CHARS
# characters, the event loop's first turn, the longest stall after it, the
# time to idle and the peak memory.
record_arrival() {
  local part=$1 expected=$2
  idle text_frame
  local first; first=$(( $(probe_field text_frame 2) - T0 ))
  local whole
  if [[ $(probe_field text_frame 3) == "$expected" ]]; then whole=$first
  else whole=$(awk -v t0="$T0" -v n="$expected" '$1 == "chars" && $3 == n { print $2 - t0; exit }' "$LOG"); fi
  [[ -n $whole ]] || { echo "$part: the text never arrived whole ($expected characters)" >&2; exit 1; }
  record "$part" text_frame_ms "$first"
  record "$part" whole_ms "$whole"
  record "$part" idle_ms "$IDLE_MS"
  record "$part" loop_ms $(( $(probe_field loop 2) - T0 ))
  record "$part" load_stall_ms "$(longest_gap 0 "$IDLE_MS")"
  record "$part" peak_kb "$(peak_kb)"
}

part_load() {
  local size
  for size in ${LOAD_SIZES:-20 100}; do
    local file="$WORK/load$size.txt"
    local expected=$(( $(stat -c %s "$file") + 1 ))
    launch "$KIND" "$file" 5
    record_arrival "load$size" "$expected"
    type_mid_document "load$size" key_us
    # The snapshot of the typed text is written after 1.5 s without typing.
    sleep 2
    idle
    record "load$size" type_stall_ms "$(longest_gap "$TYPE_START")"
    record "load$size" peak_after_typing_kb "$(peak_kb)"
    stop
  done
}

# The 20 KB file typed into by the floor, and by ours without its journal
# and with it (in turn first and second from run to run).
part_journal() {
  local kinds=(floor)
  [[ $KIND != floor ]] && { (( RUN % 2 )) && kinds=(ours off) || kinds=(off ours); }
  local kind
  for kind in "${kinds[@]}"; do
    launch "$kind" "$WORK/small.txt"
    idle text_frame
    type_mid_document journal key_us
    stop
  done
}

# Steady typing into the 20 MB file for about 25 s: words and line breaks,
# 40 ms apart, long enough for the periodic snapshot writes (every 5 s of
# typing at the latest) and the journal's writes and syncs to fall inside.
# CPU per keystroke until idle after the last snapshot write; the longest
# stall from the first key to then.
part_steady() {
  local kinds=(floor)
  [[ $KIND != floor ]] && { (( RUN % 2 )) && kinds=(ours off) || kinds=(off ours); }
  local chars=${STEADY_CHARS:-600} kind
  local text; text=$(python3 -c "
import sys
line = 'steady typing into a large document\n'
print((line * (int(sys.argv[1]) // len(line) + 1))[:int(sys.argv[1])], end='')" "$chars")
  for kind in "${kinds[@]}"; do
    launch "$kind" "$WORK/load20.txt" 5
    idle text_frame
    # The whole text in before the typing starts.
    local expected=$(( $(stat -c %s "$WORK/load20.txt") + 1 ))
    until awk -v n="$expected" '($1 == "chars" && $3 == n) || ($1 == "text_frame" && $3 == n) { f = 1 } END { exit !f }' "$LOG"; do
      sleep 0.1; kill -0 "$APP_PID" 2>/dev/null || died
    done
    if [[ ${STEADY_AT:-} == end ]]; then
      focus
      xdotool mousemove --window "$WID" 640 360 click 1
      xdotool key ctrl+End
      idle
    else
      to_line_21
    fi
    # STEADY_PERF=DIR: a profile of each program's typing, by thread, for
    # perf report (its sampling adds to the CPU figures).
    local perf_pid=""
    if [[ -n ${STEADY_PERF:-} ]]; then
      mkdir -p "$STEADY_PERF"
      perf record -F 999 -g -p "$APP_PID" -o "$STEADY_PERF/steady-$kind-$RUN.perf" >/dev/null 2>&1 &
      perf_pid=$!
    fi
    local before; before=$(cpu_ns)
    local start=$(( $(now_ms) - T0 ))
    xdotool type --delay 40 -- "$text"
    # The snapshot of the last keys is written 1.5 s after them.
    sleep 2
    idle
    [[ -n $perf_pid ]] && { kill -INT "$perf_pid"; wait "$perf_pid" || true; }
    record steady key_us $(( (IDLE_CPU_NS - before) / (chars * 1000) ))
    record steady type_stall_ms "$(longest_gap "$start")"
    stop
  done
}

# A start whose session brings back the 20 MB file with its journal, from a
# copy of the home folder made once; the floor opening the text that comes
# back, and ours opening it as a file, as a load does.
part_restore() {
  [[ -n ${RESTORE_HOME:-} ]] || make_restore_home
  if [[ $KIND == floor ]]; then
    launch floor "$WORK/restored20.txt" 5
    record_arrival restore "$RESTORE_CHARS"
    stop
    return
  fi
  local kinds=(load ours) kind
  (( RUN % 2 )) && kinds=(ours load)
  for kind in "${kinds[@]}"; do
    if [[ $kind == ours ]]; then
      FROM_HOME=$RESTORE_HOME launch ours "" 5
    else
      launch load "$WORK/restored20.txt" 5
    fi
    record_arrival restore "$RESTORE_CHARS"
    # A journal that did not fit would have been set aside: then this measured
    # the snapshot alone.
    if [[ $kind == ours ]] && find "$LAUNCHED_HOME" -path '*set-aside*' -name '*.journal' | grep -q .; then
      echo "the restore set its journal aside; its notes:" >&2; cat "$WORK/app.log" >&2; exit 1
    fi
    stop
  done
}

# Code in colour: ours with colours, ours without them ("plain": no
# highlighter at all) and the floor, plain and ours in turn first from run to
# run. Which language each file is in comes from its name.
part_code() {
  part_codekeys
  local kinds=(floor)
  [[ $KIND != floor ]] && { (( RUN % 2 )) && kinds=(ours plain) || kinds=(plain ours); }
  local kind
  for kind in "${kinds[@]}"; do code_load_and_scroll "$kind"; done
  for kind in "${kinds[@]}"; do KIND=$kind; part_longline codejson "$WORK/line.json"; done
}

part_codekeys() {
  local kinds=(floor)
  [[ $KIND != floor ]] && { (( RUN % 2 )) && kinds=(ours plain) || kinds=(plain ours); }
  local kind
  for kind in "${kinds[@]}"; do
    launch "$kind" "$WORK/code.cpp"
    idle text_frame
    perf_start code20k
    type_mid_document code20k key_us
    perf_stop
    stop
  done
}

# The 20 MB C++ file with a 5 ms heartbeat: its arrival (record_arrival) and
# how many lines of the first frame with text came in colour; then, from the
# top, 150 Page Downs 10 ms apart, idle, and the scroll bar's handle dragged
# to the bottom in 40 steps 25 ms apart: the longest stall from the first key until idle, time
# and CPU from the first key until idle (colours carried down to what was
# shown included), and memory after it.
code_load_and_scroll() {
  local file=$WORK/code20.cpp
  launch "$1" "$file" 5
  perf_start code20m-load
  record_arrival code20m $(( $(stat -c %s "$file") + 1 ))
  perf_stop
  record code20m coloured_lines "$(probe_field text_frame 4)"
  focus
  xdotool mousemove --window "$WID" 640 360 click 1
  xdotool key ctrl+Home
  idle
  perf_start code20m-scroll
  local before; before=$(cpu_ns)
  local start=$(( $(now_ms) - T0 ))
  xdotool key --delay 10 $(printf 'Next %.0s' {1..150})
  # Caught up, so that the handle is where the probe last saw it.
  idle
  local hx hy hw hh sx sy sw sh
  read -r _ hx hy hw hh _ <<<"$(probe_last handle)"
  read -r _ _ _ _ _ sx sy sw sh <<<"$(probe_last editor)"
  [[ -n $hh ]] || { echo "code20m: no scroll bar handle to drag" >&2; exit 1; }
  # Pressed in the handle's middle, let go below the bar's end: the handle
  # stops at the bottom whatever the style's arrows.
  local x=$(( hx + hw / 2 )) y=$(( hy + hh / 2 )) end=$(( sy + sh + 20 )) step
  local drag=(mousemove "$x" "$y" mousedown 1)
  for ((step = 1; step <= 40; step++)); do
    drag+=(sleep 0.025 mousemove "$x" $(( y + (end - y) * step / 40 )))
  done
  xdotool "${drag[@]}" mouseup 1
  idle
  local value max; read -r _ _ _ _ _ value max <<<"$(probe_last handle)"
  perf_stop
  [[ $value == "$max" ]] || { echo "code20m: $KIND scrolled to $value of $max" >&2; exit 1; }
  record code20m scroll_stall_ms "$(longest_gap "$start")"
  record code20m scroll_idle_ms $(( IDLE_MS - start ))
  record code20m scroll_cpu_ms $(( (IDLE_CPU_NS - before) / 1000000 ))
  record code20m scroll_rss_kb "$(rss_kb)"
  record code20m scroll_peak_kb "$(peak_kb)"
  stop
}

# CODE_PERF=DIR: a perf profile of ours from perf_start NAME to perf_stop,
# kept as DIR/NAME-KIND-RUN.perf (its sampling adds to the CPU figures).
PERF_PID=""
perf_start() {
  [[ -n ${CODE_PERF:-} && $KIND != floor ]] || return 0
  mkdir -p "$CODE_PERF"
  perf record -F 999 --call-graph dwarf,16384 -p "$APP_PID" \
    -o "$CODE_PERF/$1-$KIND-$RUN.perf" >/dev/null 2>&1 &
  PERF_PID=$!
}
perf_stop() {
  if [[ -n $PERF_PID ]]; then kill -INT "$PERF_PID"; wait "$PERF_PID" || true; fi
  PERF_PID=""
}

# The home folder for part_restore: the program's own window types
# RESTORE_EDITS keys into the 20 MB file and quits keeping them.
make_restore_home() {
  RESTORE_HOME="$WORK/restore-home"; mkdir -p "$RESTORE_HOME"
  local out
  out=$(QT_QPA_PLATFORM=offscreen "$PWD/build-bench/bin/journal_home" "$RESTORE_HOME" \
        "$WORK/load20.txt" "${RESTORE_EDITS:-10000}" "$WORK/restored20.txt" 2>>"$WORK/app.log") || died
  RESTORE_CHARS=${out% *}
  echo "restore: $RESTORE_CHARS characters, ${out#* } journal records" >&2
}

# Start-up profiles: each program started $RUNS times under perf record with
# DWARF call graphs until idle; the samples of all starts folded into the
# share of each start-up phase and of the costliest functions below them.
profile() {
  command -v perf >/dev/null || apt-get install -y linux-perf >/dev/null
  local kind run
  for kind in floor ours; do
    local program=$OURS; [[ $kind == floor ]] && program=$FLOOR
    local script="$PWD/build-bench/startup-$kind.perf.txt"; : >"$script"
    for ((run = 0; run < RUNS; run++)); do
      local home="$WORK/home-$kind-$run"; mkdir -p "$home"
      local data="$WORK/startup-$kind-$run.perf"
      KIND=$kind; LOG="$home.probe"; T0=$(now_ms)
      HOME=$home SCRIBOLT_BENCH_PROBE=$LOG perf record -F 4000 -g --call-graph dwarf,16384 \
        -o "$data" "$program" >>"$WORK/app.log" 2>&1 &
      local perf_pid=$!
      until APP_PID=$(pgrep -P "$perf_pid" -n); do sleep 0.01; done
      idle frame
      echo "$kind: first frame at $(( $(probe_field frame 2) - T0 )) ms, idle at $IDLE_MS ms," \
           "$(( IDLE_CPU_NS / 1000000 )) ms CPU (slowed by perf)"
      kill "$APP_PID"; wait "$perf_pid" 2>/dev/null || true; APP_PID=""
      perf script -i "$data" 2>/dev/null >>"$script"
    done
    echo "== $kind: samples of $RUNS starts in $script"
    python3 - "$script" <<'PY'
import collections, re, sys
stacks, cur = [], []
for line in open(sys.argv[1], errors="replace"):
    if not line.strip():
        if cur: stacks.append(cur[::-1])
        cur = []
    elif line[0] in " \t":
        parts = line.split(None, 1)
        if len(parts) == 2:
            name = re.sub(r" \([^()]*\)$", "", parts[1].strip())
            cur.append(re.sub(r"\+0x[0-9a-f]+$", "", name))
if cur: stacks.append(cur[::-1])
total = len(stacks)
# Phases: the first of these frames on a sample's stack names its phase.
phases = ["QApplication::QApplication", "SimpleEditor::SimpleEditor", "finish_startup",
          "QWidget::setVisible", "QCoreApplication::exec", "main"]
by_phase = collections.Counter()
below = collections.defaultdict(collections.Counter)
for st in stacks:
    phase = next((p for p in phases if p in st), "(outside main)")
    by_phase[phase] += 1
    i = st.index(phase) if phase in st else None
    if i is not None:
        # The program's own frames, or the toolkit's first frame, under the phase.
        child = next((f for f in st[i + 1:] if "SimpleEditor::" in f or "CodeEditor::" in f), None)
        if child is None and i + 1 < len(st):
            child = st[i + 1]
        below[phase][child or "(self)"] += 1
print(f"{total} samples")
for phase, n in by_phase.most_common():
    print(f"{100 * n / total:6.1f}%  {phase}")
    for child, m in below[phase].most_common(8):
        if 100 * m / total >= 0.5:
            print(f"        {100 * m / total:6.1f}%  {child[:100]}")
PY
  done
}

# Instructions per keystroke, typing 50 characters into the middle of the
# 20 KB document (or FILE), recorded as MEASURE.
count_typing() {
  local out=$1 measure=$2 file=${3:-$WORK/small.txt}
  WRAP=(valgrind --tool=callgrind "--callgrind-out-file=$out")
  launch "$kind" "$file"
  WRAP=()
  idle text_frame
  focus
  xdotool mousemove --window "$WID" 640 360 click 1
  xdotool key --delay 60 ctrl+Home && xdotool key --repeat 20 --delay 60 Down
  xdotool key --delay 60 End && xdotool key --repeat 37 --delay 60 Left
  idle
  callgrind_control -z "$APP_PID" >/dev/null
  # Slow enough that every key gets a paint of its own, even on a busy machine.
  xdotool type --delay "${TYPE_DELAY:-60}" -- "$(printf 'abcdefghij%.0s' {1..5})"
  idle
  callgrind_control -d "$APP_PID" >/dev/null
  record instructions "$measure" $(( $(dumped "$out") / 50000 ))
  stop
}

# Instructions executed (callgrind), which the machine's other load does not
# move: start-up without a file until idle, and typing 50 characters into the
# middle of the 20 KB document (and again with the floor as wide as ours);
# each program $RUNS times.
instructions() {
  command -v valgrind >/dev/null || apt-get install -y valgrind >/dev/null
  local kind
  for ((RUN = 0; RUN < RUNS; RUN++)); do
    for kind in floor ours; do
      local out="$WORK/callgrind-$kind-$RUN"
      WRAP=(valgrind --tool=callgrind "--callgrind-out-file=$out-start")
      launch "$kind"
      idle frame
      callgrind_control -d "$APP_PID" >/dev/null
      record instructions start_m $(( $(dumped "$out-start") / 1000000 ))
      stop
      count_typing "$out" key_k
      # Again with the floor's text area as wide as ours.
      [[ -n ${OUR_TEXT_WIDTH:-} ]] || measure_our_text_width
      [[ $kind == floor ]] && export FLOOR_TEXT_WIDTH=$OUR_TEXT_WIDTH
      count_typing "$out-same" key_same_k
      unset FLOOR_TEXT_WIDTH
      # KEEP_CALLGRIND=DIR keeps the profiles for callgrind_annotate.
      [[ -n ${KEEP_CALLGRIND:-} ]] && mkdir -p "$KEEP_CALLGRIND" && cp "$out"* "$KEEP_CALLGRIND/"
    done
    echo "run $((RUN + 1)) of $RUNS done" >&2
  done
}
# Instructions per keystroke typing 50 characters into the 20 KB file: the
# floor, and ours without its journal and with it, $RUNS times.
journal_instructions() {
  command -v valgrind >/dev/null || apt-get install -y valgrind >/dev/null
  local kind kinds
  for ((RUN = 0; RUN < RUNS; RUN++)); do
    kinds=(floor off ours); (( RUN % 2 )) && kinds=(floor ours off)
    for kind in "${kinds[@]}"; do
      count_typing "$WORK/callgrind-journal-$kind-$RUN" journal_key_k
      [[ -n ${KEEP_CALLGRIND:-} ]] && mkdir -p "$KEEP_CALLGRIND" \
        && cp "$WORK/callgrind-journal-$kind-$RUN"* "$KEEP_CALLGRIND/"
    done
    echo "run $((RUN + 1)) of $RUNS done" >&2
  done
}
# Instructions per keystroke typing 50 characters into the 20 KB C++ file:
# ours without a highlighter and with it, $RUNS times.
code_instructions() {
  command -v valgrind >/dev/null || apt-get install -y valgrind >/dev/null
  local kind kinds
  for ((RUN = 0; RUN < RUNS; RUN++)); do
    kinds=(plain ours); (( RUN % 2 )) && kinds=(ours plain)
    for kind in "${kinds[@]}"; do
      TYPE_DELAY=200 count_typing "$WORK/callgrind-code-$kind-$RUN" code_key_k "$WORK/code.cpp"
      [[ -n ${KEEP_CALLGRIND:-} ]] && mkdir -p "$KEEP_CALLGRIND" \
        && cp "$WORK/callgrind-code-$kind-$RUN"* "$KEEP_CALLGRIND/"
    done
    echo "run $((RUN + 1)) of $RUNS done" >&2
  done
}
# The instruction count of the latest dump that callgrind wrote to FILE.N.
dumped() {
  local latest; latest=$(ls -v "$1".* | tail -1)
  awk '/^(summary|totals):/ { print $2; exit }' "$latest"
}

if [[ ${PARTS[0]} == profile ]]; then profile; exit 0; fi

python3 - "$WORK" <<'PY'
import sys
work = sys.argv[1]
line = "The quick brown fox jumps over the lazy dog while the editor keeps up. 0123\n"
def lines(path, size):
    with open(path, "w") as f:
        f.write(line * (size // len(line)))
lines(f"{work}/small.txt", 20 * 1024)
lines(f"{work}/big.txt", 20 * 1024 * 1024)
lines(f"{work}/load20.txt", 20 * 1024 * 1024)
lines(f"{work}/load100.txt", 100 * 1024 * 1024)
# One line of words, 2 MB.
words = "the quick brown fox jumps over a lazy dog while our editor keeps up".split()
text, i = [], 0
size = 0
while size < 2 * 1024 * 1024:
    word = words[i % len(words)] + ("," if i % 7 == 6 else "")
    text.append(word); size += len(word) + 1; i += 1
with open(f"{work}/line.txt", "w") as f:
    f.write(" ".join(text) + "\n")
# C++ of 76-character lines at most, typed into at line 21 (an identifier
# in a constructor's first line), and the same repeated to 20 MB.
code = r'''// Ring buffer of samples, kept for the meter's history view.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "meter/history.h"

namespace meter {

/* The buffer never shrinks: a meter that was busy once is likely to be
   busy again, and reallocating while sampling would skip a frame. */
constexpr std::size_t kDefaultCapacity = 4096;
static const char *const kUnitNames[] = {"ms", "us", "ns", "samples"};

// A history holds `capacity` samples; the oldest go first once it is
// full. Reading it never allocates more than the copy handed out, so
// the view can poll it from its paint event.
History::History(std::size_t capacity) : samples_(capacity), head_(0)
{
    if (capacity == 0)
        throw std::invalid_argument("a history needs room for one sample");
}

void History::push(const Sample &sample)
{
    samples_[head_ % samples_.size()] = sample;  // overwrite the oldest
    ++head_;
    if (head_ > 2 * samples_.size())
        head_ -= samples_.size();
}

std::vector<Sample> History::latest(std::size_t count) const
{
    std::vector<Sample> out;
    out.reserve(std::min(count, samples_.size()));
    for (std::size_t i = 0; i < count && i < head_; ++i) {
        const auto &sample = samples_[(head_ - 1 - i) % samples_.size()];
        if (!sample.valid)
            continue;
        out.push_back(sample);
    }
    return out;
}

std::string History::describe(const Sample &sample, int unit) const
{
    char text[64];
    std::snprintf(text, sizeof text, "%.3f %s at %llu", sample.value,
                  kUnitNames[unit & 3], (unsigned long long)sample.at);
    return std::string(text) + (sample.valid ? "" : " (dropped)");
}

template <typename Compare>
const Sample *History::best(Compare compare) const noexcept
{
    const Sample *found = nullptr;
    for (const Sample &sample : samples_) {
        if (sample.valid && (!found || compare(sample, *found)))
            found = &sample;
    }
    return found;
}

double History::average() const
{
    double sum = 0.0;
    std::uint64_t n = 0;
    for (const Sample &sample : samples_) {
        if (!sample.valid)
            continue;
        sum += sample.value;
        n += 1;
    }
    return n ? sum / double(n) : 0.0;  // nothing sampled yet: zero
}

bool History::is_steady(double tolerance) const
{
    const Sample *low = best([](const Sample &a, const Sample &b) {
        return a.value < b.value;
    });
    const Sample *high = best([](const Sample &a, const Sample &b) {
        return a.value > b.value;
    });
    return low && high && high->value - low->value <= tolerance * 0.5;
}

}  // namespace meter

'''
def repeated(path, size):
    with open(path, "w") as f:
        f.write(code * max(1, round(size / len(code))))
repeated(f"{work}/code.cpp", 20 * 1024)
repeated(f"{work}/code20.cpp", 20 * 1024 * 1024)
# One line of JSON objects, 2 MB.
items, size, i = [], 0, 0
while size < 2 * 1024 * 1024:
    item = ('{"id": %d, "name": "%s", "tags": ["%s", "%s"], "score": %d.%d, "ok": %s}'
            % (i, words[i % len(words)], words[(i + 3) % len(words)],
               words[(i + 5) % len(words)], i % 97, i % 10, "true" if i % 3 else "false"))
    items.append(item); size += len(item) + 2; i += 1
with open(f"{work}/line.json", "w") as f:
    f.write("[" + ", ".join(items) + "]\n")
PY

: >"$WORK/results"
if [[ ${PARTS[0]} == *instructions ]]; then
  : >"$WORK/results"
  case ${PARTS[0]} in
    instructions) instructions ;;
    journal-instructions) journal_instructions ;;
    code-instructions) code_instructions ;;
  esac
  [[ -n ${KEEP_RESULTS:-} ]] && cp "$WORK/results" "$KEEP_RESULTS"
  summarize "$WORK/results" "$RUNS"
  exit 0
fi

for ((RUN = 0; RUN < RUNS; RUN++)); do
  for part in "${PARTS[@]}"; do
    for KIND in floor ours; do "part_$part"; done
  done
  echo "run $((RUN + 1)) of $RUNS done" >&2
done
[[ -n ${KEEP_RESULTS:-} ]] && cp "$WORK/results" "$KEEP_RESULTS"

summarize "$WORK/results" "$RUNS"
