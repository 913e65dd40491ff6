#!/usr/bin/env bash
# The files of a release (tools/release) are what a school is told to take: exactly the page, the
# teacher's guide, the amd64 and arm64 packages and SHA256SUMS; the sums hold for every other file; each package is
# the program for its architecture with its copyright file; the page is one HTML file that asks
# the network for nothing. Usage: release_files.sh DIST-FOLDER VERSION
set -u
dist=$1 version=$2
failures=0
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}
cd "$dist" || exit 2

expected=$(printf '%s\n' SHA256SUMS diffraction.html guide.html "diffraction_${version}_amd64.deb" \
  "diffraction_${version}_arm64.deb" | sort)
present=$(ls -A | sort)
[ "$present" = "$expected" ] || fail "the folder holds $(echo $present), not $(echo $expected)"

summed=$(awk '{ sub(/^\*/, "", $2); print $2 }' SHA256SUMS | sort)
[ "$summed" = "$(grep -vx SHA256SUMS <<< "$expected")" ] || fail "SHA256SUMS lists $(echo $summed)"
sha256sum --quiet -c SHA256SUMS || fail "SHA256SUMS does not hold"

# deb ARCH MACHINE: the package's fields, and the machine of the program inside it (readelf -h).
deb() {
  local file=diffraction_${version}_$1.deb work
  [ -f "$file" ] || return
  [ "$(dpkg-deb -f "$file" Package)" = diffraction ] || fail "$file: not the package diffraction"
  [ "$(dpkg-deb -f "$file" Version)" = "$version" ] || fail "$file: version $(dpkg-deb -f "$file" Version)"
  [ "$(dpkg-deb -f "$file" Architecture)" = "$1" ] ||
    fail "$file: architecture $(dpkg-deb -f "$file" Architecture)"
  work=$(mktemp -d)
  dpkg-deb -x "$file" "$work"
  readelf -h "$work/usr/bin/diffraction" 2> /dev/null | grep -q "Machine: *$2" ||
    fail "$file: usr/bin/diffraction is not a program for $2"
  grep -q '^License: Expat$' "$work/usr/share/doc/diffraction/copyright" 2> /dev/null ||
    fail "$file: no copyright file naming the program's licence"
  cmp -s "$work/usr/share/doc/diffraction/guide.html" guide.html ||
    fail "$file: its usr/share/doc/diffraction/guide.html is not the release's guide.html"
  rm -rf "$work"
}
deb amd64 'Advanced Micro Devices X86-64'
deb arm64 AArch64

# The page: an HTML document with its program inside; no element loads anything from elsewhere
# (src, href, url(), srcset, @import, or a script fetching an address of the network).
page=diffraction.html
if [ -f "$page" ]; then
  head -c 200 "$page" | grep -qi '^<!doctype html>' || fail "$page: not an HTML document"
  grep -q 'data:application/octet-stream;base64,' "$page" || fail "$page: the program is not inside it"
  outside=$(grep -Eio "(src|href|srcset|action|poster)=[\"']?[a-z0-9+.-]*:?//[^\"' >]*|url\([\"']?(https?:)?//[^)]*|@import[^;]*|(fetch|XMLHttpRequest|WebSocket|EventSource|importScripts)\([\"'](https?:|wss?:)?//[^\"']*" "$page" | sort -u)
  [ -z "$outside" ] || fail "$page refers to the network: $outside"
fi

# The guide: an HTML document that refers to nothing outside itself.
if [ -f guide.html ]; then
  head -c 200 guide.html | grep -qi '^<!doctype html>' || fail "guide.html: not an HTML document"
  ! grep -Eiq '(src|href)=' guide.html || fail "guide.html refers to other files"
fi

[ "$failures" = 0 ] || exit 1
echo "$dist: the page, the guide, both packages and SHA256SUMS, as a release holds them"
