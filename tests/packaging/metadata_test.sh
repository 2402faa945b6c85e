#!/usr/bin/env bash
# The desktop entry and the AppStream file: both validators pass without a
# warning, and what the files say agrees with the program and the repository
# (its id, binary, version and screenshots).
source "$(dirname "$0")/../window/lib.sh"
: >"$WORK/app.log"  # no program runs here to log anything

source_dir=$(realpath "$(dirname "$0")/../..")
packaging=$source_dir/packaging
desktop=$(find "$packaging" -maxdepth 1 -name '*.desktop')
metainfo=$(find "$packaging" -maxdepth 1 -name '*.metainfo.xml')
[[ $(wc -w <<<"$desktop") == 1 ]] || die "expected one desktop entry in packaging/, found: $desktop"
[[ $(wc -w <<<"$metainfo") == 1 ]] || die "expected one AppStream file in packaging/, found: $metainfo"

if out=$(desktop-file-validate "$desktop" 2>&1) && [[ -z $out ]]; then
  pass "desktop-file-validate"
else
  fail "desktop-file-validate: $out"
fi
# --strict fails on warnings and infos too; pedantic hints are advice only.
if out=$(appstreamcli validate --no-net --strict "$metainfo" 2>&1); then
  pass "appstreamcli validate"
else
  fail "appstreamcli validate: $out"
fi

# xq XPATH: the text the AppStream file has there, one value a line.
xq() { python3 -c '
import sys, xml.etree.ElementTree as ET
for e in ET.parse(sys.argv[1]).getroot().findall(sys.argv[2]):
    print((e.text or "").strip())' "$metainfo" "$1"; }
entry() { sed -n "s/^$1=//p" "$desktop"; }

id=$(xq ./id)
desktop_name=$(basename "$desktop")
# Software centres find the entry by this id; Wayland matches windows by it.
[[ $desktop_name == "$id.desktop" ]] && pass "desktop entry named after the id ($id)" \
  || fail "desktop entry '$desktop_name' does not match the id '$id'"
[[ $(basename "$metainfo") == "$id.metainfo.xml" ]] && pass "AppStream file named after the id" \
  || fail "AppStream file '$(basename "$metainfo")' does not match the id '$id'"
[[ $(xq "./launchable[@type='desktop-id']") == "$desktop_name" ]] \
  && pass "launchable is the desktop entry" || fail "launchable '$(xq ./launchable)' is not '$desktop_name'"
exec_binary=$(entry Exec | awk '{ print $1 }')
[[ $(xq ./provides/binary) == "$exec_binary" && $exec_binary == "$(basename "$BIN")" ]] \
  && pass "provided binary is the one the entry starts ($exec_binary)" \
  || fail "binary: AppStream '$(xq ./provides/binary)', entry '$exec_binary', built '$(basename "$BIN")'"
[[ $(xq ./name) == "$(entry Name)" ]] && pass "same name in both" \
  || fail "name: AppStream '$(xq ./name)', entry '$(entry Name)'"

# The newest release is the version the program reports.
version=$("$BIN" --version) || die "--version failed"
version=${version##* }
newest=$(python3 -c '
import sys, xml.etree.ElementTree as ET
print(ET.parse(sys.argv[1]).getroot().find("./releases/release").get("version"))' "$metainfo")
[[ $newest == "$version" ]] && pass "newest release is $version" \
  || fail "newest release is '$newest', the program is $version"

# Each screenshot is one of the README's, by its path in the repository.
readme_shots=$(grep -o 'docs/screenshots/[^)]*\.png' "$source_dir/README.md" | sort -u)
meta_shots=$(xq './screenshots/screenshot/image' \
  | sed -n 's|^https://raw\.githubusercontent\.com/scribolt/scribolt/main/||p' | sort -u)
all_urls=$(xq './screenshots/screenshot/image' | wc -l)
[[ $(wc -l <<<"$meta_shots") == "$all_urls" ]] && pass "every screenshot URL points into the repository" \
  || fail "screenshot URLs outside the repository's main branch: $(xq './screenshots/screenshot/image')"
[[ $meta_shots == "$readme_shots" ]] && pass "the README's screenshots, no more, no fewer" \
  || fail "screenshots differ from the README's: $(diff <(echo "$readme_shots") <(echo "$meta_shots") | grep '^[<>]' | tr '\n' ' ')"
missing=""
for shot in $meta_shots; do
  [[ -f $source_dir/$shot ]] || missing+=" $shot"
done
[[ -z $missing ]] && pass "every screenshot exists" || fail "screenshots not in the repository:$missing"
finish
