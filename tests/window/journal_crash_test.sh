#!/usr/bin/env bash
# Killed while typing: keys go in at a steady rate into an untitled buffer,
# an opened file, a file saved part-way through and documents that came
# back from an earlier kill, and SIGKILL comes at a random moment. Each
# restart must show exactly what was typed up to at most 0.25 s before the
# kill (never anything else), with the cursor at its end; Ctrl+Z must take
# back the last step typed, as the toolkit groups typing, and Ctrl+Shift+Z
# bring it back. The largest loss measured is printed at the end.
#
# JOURNAL_CRASH_SEED=N replays a run (the seed is printed first).
source "$(dirname "$0")/lib.sh"
start_xvfb

SEED=${JOURNAL_CRASH_SEED:-$(((RANDOM << 15) | RANDOM))}
echo "seed $SEED (JOURNAL_CRASH_SEED=$SEED replays this run)"

KEY_MS=30        # one key every 30 ms
# Seconds of typing a kill may take away; a slower build (a sanitizer's)
# takes keys in later, so more of them are still on their way.
LOSS_LIMIT=$(awk -v s="$SLOWNESS" 'BEGIN { print 0.25 * s }')
MARKER='|'       # typed after a restart; never part of the typed text

# The typist: one process sends every key on a fixed schedule and notes the
# monotonic time each key had been sent, then kills the program at a moment
# drawn from the seed. `check` compares what came back with that log.
cat >"$WORK/typist.py" <<'EOF'
import json, os, random, signal, subprocess, sys, time

def keysym(c):
    return {" ": "space", "\n": "Return", ",": "comma", ".": "period"}.get(c, c)

def type_and_kill(log, pid, seed, chars, key_ms, save_at):
    rng = random.Random(seed)
    words = ["journal", "crash", "steady", "typing", "kept", "lost", "undo", "line",
             "text", "every", "key", "comes", "back", "Quick", "Brown", "fox,", "42."]
    # A line of its own, so that the typing is never one undo step with the
    # text before it.
    text = "\n"
    while len(text) < chars:
        text += rng.choice(words) + ("\n" if rng.random() < 0.15 else " ")
    text = text[:chars]
    presses = [keysym(c) for c in text]
    if save_at >= 0:
        presses.insert(save_at, "ctrl+s")
    step = key_ms / 1000.0
    # Always something to bring back: the kill comes at least 0.4 s after
    # the typing began (with a save, any time after Ctrl+S went out, so
    # also while the file is being written), and before the typing ends.
    first = save_at * step if save_at >= 0 else 0.4
    kill_at = rng.uniform(first, (len(presses) - 1) * step)
    sent, saved_time = [], None
    start = time.monotonic()
    for i, key in enumerate(presses):
        wait = min(start + i * step, start + kill_at) - time.monotonic()
        if wait > 0:
            time.sleep(wait)
        if time.monotonic() >= start + kill_at:
            break
        subprocess.run(["xdotool", "key", key], check=True)
        done = time.monotonic() - start
        if key == "ctrl+s":
            saved_time = done
        else:
            sent.append(done)
    killed = time.monotonic() - start
    os.kill(pid, signal.SIGKILL)
    json.dump({"text": text, "sent": sent, "killed": killed, "save_at": save_at,
               "saved_time": saved_time}, open(log, "w"))

def read(path):
    with open(path, encoding="utf-8", newline="") as f:
        return f.read()

def check(log, base_path, got_path, limit, saved, step_path):
    """Prints the number of typed characters that came back and the loss,
    or why what came back is wrong (exit status 1)."""
    run = json.load(open(log))
    base, got, text = read(base_path), read(got_path), run["text"]
    sent, killed = run["sent"], run["killed"]
    if not got.startswith(base) or not text.startswith(got[len(base):]):
        print("not what was typed: %r after %r, typed %r" % (got, base, text[:len(sent)]))
        return 1
    n = len(got) - len(base)
    if n > len(sent):
        print("%d characters came back, only %d were sent" % (n, len(sent)))
        return 1
    due = sum(1 for t in sent if t <= killed - limit)
    loss = killed - (sent[n - 1] if n else 0.0)
    if n < due:
        print("lost %d characters sent at least %s s before the kill: %d of %d came back, "
              "loss %.3f s" % (due - n, limit, n, len(sent), loss))
        return 1
    # Where the last undo step of what came back starts, as the toolkit
    # groups typing: a line break is a step of its own, a run of other
    # characters is one, and a save ends the step before it.
    typed = text[:n]
    start = n - 1 if typed.endswith("\n") else typed.rfind("\n") + 1
    if saved and run["save_at"] <= n:
        start = max(start, run["save_at"])
    with open(step_path, "w", encoding="utf-8", newline="") as f:
        f.write(base + typed[:start])
    print("%d %.3f" % (n, loss))
    return 0

if sys.argv[1] == "type":
    type_and_kill(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]),
                  int(sys.argv[6]), int(sys.argv[7]))
else:
    sys.exit(check(sys.argv[2], sys.argv[3], sys.argv[4], float(sys.argv[5]), sys.argv[6] == "true",
                   sys.argv[7]))
EOF

# read_text FILE: the current editor's whole text, as the window shows it,
# into FILE. The clipboard holds a sentinel first, so that an old copy is
# never taken for a new one; an empty text copies nothing and leaves it.
SENTINEL='@@ nothing copied @@'
read_text() {
  local out=$1 sentinel_pid
  printf '%s' "$SENTINEL" | xclip -quiet -selection clipboard -i 2>/dev/null &
  sentinel_pid=$!
  poll 5 bash -c "[[ \$(xclip -o -selection clipboard 2>/dev/null) == '$SENTINEL' ]]" \
    || die "could not set the clipboard"
  click_editor
  keys ctrl+a ctrl+c
  # The copy takes the clipboard from the sentinel, which then ends.
  if ! poll 3 bash -c "! kill -0 $sentinel_pid 2>/dev/null"; then
    kill "$sentinel_pid" 2>/dev/null || true
    : >"$out"
  else
    xclip -o -selection clipboard >"$out" 2>/dev/null || : >"$out"
  fi
  wait "$sentinel_pid" 2>/dev/null || true
}

# same FILE FILE: exactly the same bytes.
same() { cmp -s "$1" "$2"; }
show() { python3 -c 'import sys; print(repr(open(sys.argv[1], encoding="utf-8", newline="").read()))' "$1"; }

MAX_LOSS=0
ROUND=0

# round NAME HOME SAVE_AT SETUP [ARGUMENTS...]: starts the program in HOME,
# runs SETUP HOME BASE ARGUMENTS (it puts the cursor where typing goes and
# writes the text shown to BASE), types (Ctrl+S after SAVE_AT keys unless it
# is -1) until the kill, restarts and checks what came back.
round() {
  local name=$1 home=$2 save_at=$3 setup=$4
  shift 4
  ROUND=$((ROUND + 1))
  local log="$WORK/round$ROUND.json" dir="$WORK/round$ROUND"
  mkdir -p "$dir"
  start_app "$home"
  "$setup" "$home" "$dir/base" "$@"
  [[ -f $home/notes.txt ]] && cp "$home/notes.txt" "$dir/disk"
  python3 "$WORK/typist.py" type "$log" "$APP_PID" "$((SEED + ROUND))" 120 "$KEY_MS" "$save_at"
  wait "$APP_PID" 2>/dev/null || true
  APP_PID=""

  # Whether Ctrl+S went through before the kill: the file holds what was
  # typed up to it, or what it held before.
  local saved=false
  if ((save_at >= 0)); then
    python3 -c 'import json,sys; r=json.load(open(sys.argv[1])); print(r["text"][:r["save_at"]], end="")' \
      "$log" | cat "$dir/base" - >"$dir/saved"
    if same "$home/notes.txt" "$dir/saved"; then
      saved=true
    elif ! same "$home/notes.txt" "$dir/disk"; then
      fail "$name: the file holds $(show "$home/notes.txt"), neither what it held nor what was saved"
    fi
  fi

  start_app "$home"
  # Typed at once, without a click: it lands where the cursor came back.
  # Where it did not, Ctrl+Z takes it back (with any text it replaced), so
  # that the text itself is still checked.
  xdotool key --clearmodifiers bar
  read_text "$dir/marked"
  local back="$dir/back"
  if [[ "$(tail -c1 "$dir/marked")" == "$MARKER" ]]; then
    head -c -1 "$dir/marked" >"$back"
    pass "$name: the cursor came back at the end of the text"
  elif grep -qF "$MARKER" "$dir/marked"; then
    fail "$name: the cursor came back elsewhere; the marker landed in $(show "$dir/marked")"
    keys ctrl+z
    read_text "$back"
  else
    fail "$name: the keyboard did not reach the restored text; the marker went nowhere"
    cp "$dir/marked" "$back"
  fi
  local verdict
  if ! verdict=$(python3 "$WORK/typist.py" check "$log" "$dir/base" "$back" "$LOSS_LIMIT" \
    "$saved" "$dir/step"); then
    fail "$name: $verdict"
    cp "$dir/marked" "$dir/final"
    kill_app
    return
  fi
  local count=${verdict% *} loss=${verdict#* }
  pass "$name: $count typed characters came back, the last $loss s before the kill lost"
  if python3 -c 'import sys; sys.exit(not float(sys.argv[1]) > float(sys.argv[2]))' "$loss" "$MAX_LOSS"; then
    MAX_LOSS=$loss
  fi

  # Ctrl+Z takes back the last step typed before the kill (a marker at its
  # end goes with it, as typing on would, or first on its own); Ctrl+Shift+Z
  # brings it back.
  keys ctrl+z
  read_text "$dir/undo"
  if same "$dir/undo" "$back" && ! same "$back" "$dir/step"; then
    keys ctrl+z
    read_text "$dir/undo"
  fi
  same "$dir/undo" "$dir/step" && pass "$name: Ctrl+Z takes back the last step" \
    || fail "$name: after Ctrl+Z the text is $(show "$dir/undo"), not $(show "$dir/step")"
  keys ctrl+shift+z
  read_text "$dir/final"
  same "$dir/final" "$back" || same "$dir/final" "$dir/marked" \
    && pass "$name: Ctrl+Shift+Z brings it back" \
    || fail "$name: after Ctrl+Shift+Z the text is $(show "$dir/final")"
  # Killed too, once the undo and the redo are older than a kill may take.
  sleep 0.5
  kill_app
}

# Setups: each puts the cursor where typing goes and writes the text shown.
new_untitled() { keys alt+f Return; click_editor; : >"$2"; }
end_of_notes() { click_editor; keys ctrl+End; cp "$1/notes.txt" "$2"; }
# A document that came back from round N's kill and its checks: it shows
# the text as those checks left it (the typing redone, with the marker
# when it joined the last step).
end_of_restored() {
  read_text "$2"
  same "$2" "$WORK/round$3/final" && pass "round $3's document came back after its checks" \
    || fail "round $3's document came back as $(show "$2"), not $(show "$WORK/round$3/final")"
  keys ctrl+End
}

untitled=$(new_home untitled)
round "untitled buffer" "$untitled" -1 new_untitled
opened=$(new_home opened)
prepare_notes_home "$opened"
round "opened file" "$opened" -1 end_of_notes
saved=$(new_home saved)
prepare_notes_home "$saved"
round "file saved part-way" "$saved" 40 end_of_notes
round "restored untitled buffer" "$untitled" -1 end_of_restored 1
round "restored saved file" "$saved" 30 end_of_restored 3

echo "largest loss measured: ${MAX_LOSS} s"
finish
