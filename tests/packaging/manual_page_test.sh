#!/usr/bin/env bash
# The manual page renders without a warning and stays in step with the
# program's own --help and --version.
source "$(dirname "$0")/../window/lib.sh"
: >"$WORK/app.log"  # no program runs here to log anything
# The page is English, and so is the program's help in this locale.
export LC_ALL=C.UTF-8

page=$(realpath "$(dirname "$0")/../../packaging/scribolt.1")

warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
[[ -z $warnings ]] && pass "renders without warnings" || fail "man --warnings: $warnings"

# An option's dash written as a plain "-" is a hyphen to troff, which many
# systems print as a character that a shell does not take back.
plain=$(grep -vE '^\.\\"' "$page" | grep -nE '(^|[[:space:]"(])-+[[:alpha:]]' || true)
[[ -z $plain ]] && pass "option dashes are written \\-" || fail "unescaped dashes: $plain"

# As a reader sees it; the page turns hyphenation off, so no name is split
# across lines. (man drops its bold and underlining when writing to a file.)
MANWIDTH=200 man -l "$page" 2>/dev/null >"$WORK/page.txt"
[[ -s $WORK/page.txt ]] || die "man rendered nothing"

help=$("$BIN" --help) || die "--help failed"
usage=$(sed -n 's/^Usage: //p' <<<"$help")
[[ -n $usage ]] || die "no usage line in --help"
grep -qF -- "$usage" "$WORK/page.txt" && pass "synopsis is the usage line: $usage" \
  || fail "the usage line '$usage' is not in the page"

# Every option --help names, "--" included, as a whole word in the page.
options=$(grep -oE -- '(^|[ ,])--?[a-z][a-z-]*' <<<"$help" | sed 's/^[ ,]//' | sort -u)
grep -qE '^ +-- ' <<<"$help" && options+=$'\n--'
[[ $(wc -l <<<"$options") -ge 4 ]] || die "too few options read from --help: $options"
for option in $options; do
  grep -qE -- "(^|[^[:alnum:]-])$option([^[:alnum:]-]|$)" "$WORK/page.txt" \
    && pass "page has $option" || fail "page lacks $option, which --help prints"
done

version=$("$BIN" --version) || die "--version failed"
grep -qF -- "$version" <(tail -3 "$WORK/page.txt") && pass "footer names $version" \
  || fail "the page's footer does not name '$version': $(tail -1 "$WORK/page.txt")"
finish
