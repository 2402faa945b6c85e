#!/usr/bin/env bash
# An install into a temporary prefix: the installed program starts, finds its
# assets under share/scribolt, shows its window icon and the About logo.
source "$(dirname "$0")/lib.sh"

build_dir=$(dirname "$(dirname "$BIN")")
prefix=$WORK/prefix
cmake --install "$build_dir" --prefix "$prefix" >"$WORK/install.log" 2>&1 \
  || { cat "$WORK/install.log" >&2; die "cmake --install failed"; }
for f in bin/scribolt share/scribolt/assets/app_icon.ico share/scribolt/assets/logo.png \
         share/applications/io.github.scribolt.Scribolt.desktop \
         share/metainfo/io.github.scribolt.Scribolt.metainfo.xml share/man/man1/scribolt.1.gz \
         share/icons/hicolor/48x48/apps/scribolt.png; do
  [[ -e $prefix/$f ]] && pass "installed $f" || fail "missing $f"
done

BIN=$prefix/bin/scribolt
start_xvfb
home=$(new_home installed)
start_app "$home"
# The property starts with the icon's width and height.
xprop -id "$WID" -notype 32c _NET_WM_ICON 2>/dev/null | grep -Eq '= [1-9][0-9]*, [1-9]' \
  && pass "window icon set" || fail "no window icon"

keys alt+f Up Up Return          # File > About Scribolt++
poll 10 xdotool search --onlyvisible --name '^About' || die "About box not shown"
about=$(xdotool search --onlyvisible --name '^About' | head -1)
import -window "$about" "$WORK/about.png"
# The logo's blue, which nothing else in the box uses.
blue=$(convert "$WORK/about.png" -fuzz 6% -fill white -opaque '#2E6FD8' -fill black +opaque white \
  -format '%[fx:round(mean*w*h)]' info:)
((blue > 200)) && pass "About box shows the logo ($blue px)" || fail "no logo in the About box ($blue px)"
kill_app
finish
