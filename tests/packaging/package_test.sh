#!/usr/bin/env bash
# The Debian package made from this build: its name and control fields, the
# libraries it depends on, every file in its place, the metadata valid where
# it is installed, and the program taken out of it starting.
source "$(dirname "$0")/../window/lib.sh"

build_dir=$(dirname "$(dirname "$BIN")")
version=$("$BIN" --version) || die "--version failed"
version=${version##* }
arch=$(dpkg --print-architecture)

# Its log is the one a failed run prints.
(cd "$build_dir" && cpack -G DEB -B "$WORK/out") >"$WORK/app.log" 2>&1 || die "cpack failed"

deb=$WORK/out/scribolt_${version}_${arch}.deb
[[ -f $deb ]] || die "no $(basename "$deb"); made: $(ls "$WORK/out")"
pass "built $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
for expected in "Package=scribolt" "Version=$version" "Architecture=$arch" "Section=editors"; do
  [[ $(field "${expected%%=*}") == "${expected#*=}" ]] && pass "$expected" \
    || fail "${expected%%=*} is '$(field "${expected%%=*}")', not '${expected#*=}'"
done
[[ -n $(field Maintainer) && -n $(field Description) ]] && pass "Maintainer and Description set" \
  || fail "Maintainer or Description empty"

# names FIELD: the package names a relation field lists, one a line.
names() { field "$1" | tr ',|' '\n\n' | sed 's/(.*//; s/ //g' | sed '/^$/d'; }
root=$WORK/root
dpkg-deb -x "$deb" "$root" || die "dpkg-deb -x failed"
program=$root/usr/bin/scribolt

# Each library the program itself links comes from a package that Depends
# names (the libraries those link are their packages' own concern).
depends=$(names Depends)
needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[[ -n $needed ]] || die "readelf found no libraries in $program"
while read -r soname path; do
  grep -qxF "$soname" <<<"$needed" || continue
  owner=""
  for candidate in "$path" "/usr$path" "${path#/usr}"; do
    owner=$(dpkg -S "$candidate" 2>/dev/null | head -1 | cut -d: -f1) && [[ -n $owner ]] && break
  done
  [[ -n $owner ]] || { fail "no installed package holds $soname ($path)"; continue; }
  grep -qx "$owner" <<<"$depends" && pass "Depends has $owner ($soname)" \
    || fail "Depends lacks $owner, which holds $soname: $(field Depends)"
done < <(ldd "$program" | awk '$2 == "=>" && $3 ~ /^\// { print $1, $3 }')
# Added by hand, so a misspelt name would go unnoticed until an install.
if [[ -n $(apt-cache pkgnames 2>/dev/null | head -1) ]]; then
  for name in $(names Recommends); do
    apt-cache show "$name" >/dev/null 2>&1 && pass "Recommends $name, a known package" \
      || fail "Recommends $name, which apt does not know"
  done
else
  echo "skipped: apt has no package lists to check Recommends against"
fi

# Every file and folder root's, folders and the program 755, the rest 644.
contents=$(dpkg-deb -c "$deb")
declare -A modes=(
  [usr/bin/scribolt]=-rwxr-xr-x
  [usr/share/scribolt/assets/app_icon.ico]=-rw-r--r--
  [usr/share/scribolt/assets/logo.png]=-rw-r--r--
  [usr/share/applications/io.github.scribolt.Scribolt.desktop]=-rw-r--r--
  [usr/share/metainfo/io.github.scribolt.Scribolt.metainfo.xml]=-rw-r--r--
  [usr/share/man/man1/scribolt.1.gz]=-rw-r--r--
  [usr/share/doc/scribolt/copyright]=-rw-r--r--
)
for size in 16 32 48 64 128 256; do
  modes[usr/share/icons/hicolor/${size}x${size}/apps/scribolt.png]=-rw-r--r--
done
for path in "${!modes[@]}"; do
  line=$(awk -v p="./$path" '$6 == p' <<<"$contents")
  [[ -n $line ]] || { fail "package lacks /$path"; continue; }
  [[ $(awk '{ print $1, $2 }' <<<"$line") == "${modes[$path]} root/root" ]] \
    && pass "/$path" || fail "/$path is $(awk '{ print $1, $2 }' <<<"$line")"
done
strays=$(awk '$6 !~ /^\.\/usr\// || $2 != "root/root" \
              || ($1 ~ /^d/ && $1 != "drwxr-xr-x") || $6 ~ /^\.\/usr\/(local|include|lib)\// ' \
  <<<"$contents")
[[ -z $strays ]] && pass "nothing else out of place" || fail "unexpected entries: $strays"

# Compressed as Debian wants: best compression, no name or time stamp inside.
kind=$(file -b "$root/usr/share/man/man1/scribolt.1.gz")
[[ $kind == *"max compression"* && $kind != *was* && $kind != *last\ modified* ]] \
  && pass "manual page compressed with gzip -9n" || fail "manual page: $kind"
warnings=$(MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/scribolt.1.gz" 2>&1 >/dev/null)
[[ -z $warnings ]] && pass "installed manual page renders" || fail "installed manual page: $warnings"

desktop=$root/usr/share/applications/io.github.scribolt.Scribolt.desktop
out=$(desktop-file-validate "$desktop" 2>&1) && [[ -z $out ]] && pass "installed entry valid" \
  || fail "desktop-file-validate: $out"
exec_binary=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[[ -x $root/usr/bin/$exec_binary ]] && pass "Exec=$exec_binary is in the package" \
  || fail "Exec=$exec_binary is not in /usr/bin"
icon=$(sed -n 's/^Icon=//p' "$desktop")
found=$(find "$root/usr/share/icons/hicolor" -path "*/apps/$icon.png" | wc -l)
((found == 6)) && pass "Icon=$icon in the six sizes" || fail "Icon=$icon found in $found sizes"
# The AppStream file in its tree: its launchable entry found where it lies.
out=$(appstreamcli validate-tree --no-net --strict "$root" 2>&1) && pass "appstreamcli validate-tree" \
  || fail "appstreamcli validate-tree: $out"

# The extracted program starts on this system's libraries alone.
answer=$(env -i PATH=/usr/bin:/bin HOME="$WORK/home" QT_QPA_PLATFORM=offscreen "$program" --version 2>&1)
[[ $answer == "Scribolt++ $(field Version)" ]] && pass "extracted program: $answer" \
  || fail "extracted program answered '$answer'"
[[ ! -e $WORK/home ]] && pass "--version leaves the home folder alone" \
  || fail "--version made files: $(find "$WORK/home")"
finish
