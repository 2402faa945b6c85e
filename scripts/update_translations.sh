#!/usr/bin/env bash
# Brings translations/scribolt_*.ts up to date with the texts in src/: new
# texts are added as unfinished, texts no longer in the code are dropped.
# Translate the new entries (Qt Linguist, or by hand), then rebuild.
#
# Usage: scripts/update_translations.sh [LANGUAGE]...  e.g. de; none: every .ts
#          A new language: scripts/update_translations.sh fr creates scribolt_fr.ts.
#        scripts/update_translations.sh --check
#          Changes nothing; fails, showing the difference, when a .ts is not up
#          to date with the code or has an unfinished entry.
# LUPDATE names the lupdate to use (default: the one on the PATH).
set -euo pipefail
cd "$(dirname "$0")/.."

lupdate=${LUPDATE:-$(command -v lupdate || true)}
[[ -n $lupdate ]] || { echo "error: lupdate not found (Debian qttools5-dev-tools)" >&2; exit 1; }

# No source locations: the files then change only when texts do.
update() { QT_SELECT=qt5 "$lupdate" -silent -recursive -no-obsolete -locations none src -ts "$@"; }

if [[ ${1:-} == --check ]]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  status=0
  for ts in translations/scribolt_*.ts; do
    copy=$work/$(basename "$ts")
    cp "$ts" "$copy"
    update "$copy" 2>"$work/lupdate.log" || { cat "$work/lupdate.log" >&2; exit 1; }
    if ! diff -u "$ts" "$copy" >"$work/diff"; then
      echo "$ts is not up to date with the code (run scripts/update_translations.sh):"
      cat "$work/diff"
      status=1
    fi
    if grep -n 'type="unfinished"' "$ts"; then
      echo "$ts has unfinished entries (above)"
      status=1
    fi
  done
  ((status == 0)) && echo "translations up to date"
  exit $status
fi

files=()
if (($#)); then
  for language in "$@"; do files+=("translations/scribolt_$language.ts"); done
else
  files=(translations/scribolt_*.ts)
fi
update "${files[@]}"
