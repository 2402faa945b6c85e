#!/usr/bin/env bash
# A start in German, as the environment asks for it (the glibc locale need not
# be installed): the menus open by their German keys, the About box and the
# Quick Close question carry German titles, and Datei > Beenden ends it.
source "$(dirname "$0")/lib.sh"
start_xvfb

# Window titles are matched on their ASCII part: under a locale that is not
# installed, the legacy title property cannot carry the umlauts.
home=$(new_home german)
LC_ALL= LC_MESSAGES= LANG=de_DE.UTF-8 LANGUAGE=de start_app "$home"

# Datei: ... Über Scribolt++, Beenden.
keys alt+d Up Up Return
poll 10 xdotool search --onlyvisible --name '^.*ber Scribolt\+\+$' \
  && pass "Datei > Über Scribolt++ opens the German About box" \
  || die "no German About box after Alt+D"
keys Escape
poll 10 bash -c "! xdotool search --onlyvisible --name '^.*ber Scribolt\+\+$'" \
  || die "the About box did not close"

focus_main
keys alt+d Return                # Datei > Neu
click_editor
type_text "Text, der nicht bleibt"
keys F8
poll 10 xdotool search --onlyvisible --name '^Schnell schlie' \
  && pass "the Quick Close question is German" || fail "no German Quick Close question"
keys Escape                      # Abbrechen: the text stays

focus_main
keys alt+d Up Return             # Datei > Beenden
wait_exit 20 || fail "Datei > Beenden did not end the program"
finish
