# Sourced by the benchmark and screenshot tools: a work folder, a private
# Xvfb at 96 DPI (screen size in $X_SCREEN), and cleanup of both and of the
# program in $APP_PID when the tool exits.
WORK=$(mktemp -d)
XVFB_PID=""; APP_PID=""
cleanup() {
  [[ -n $APP_PID ]] && kill -9 "$APP_PID" 2>/dev/null || true
  [[ -n $XVFB_PID ]] && kill "$XVFB_PID" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
Xvfb -displayfd 9 -screen 0 "${X_SCREEN:-1280x1024x24}" -dpi 96 -noreset -nolisten tcp 9>"$WORK/display" \
  >/dev/null 2>&1 &
XVFB_PID=$!
until [[ -s $WORK/display ]]; do sleep 0.05; done
export DISPLAY=":$(tr -dc '0-9' <"$WORK/display")" QT_QPA_PLATFORM=xcb
