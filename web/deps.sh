#!/bin/sh
# What rezadi-web needs beyond Debian's -dev packages, for `make deps`:
#  - xterm.js, the browser terminal it serves, pinned by web/package-lock.json;
#  - Chromium for its browser tests. Debian 12's chromium-common depends on
#    x11-utils, which the luit package (the code page 437 terminal of the
#    caller tests) breaks, so both cannot be installed: Debian's chromium
#    packages are unpacked into a cache directory instead, and the libraries
#    they depend on are installed as packages. The tests find the browser
#    there (or $CHROMIUM, or chromium on PATH).
# Run as root, missing libraries are installed; otherwise the apt-get line is
# printed and the exit code is 1.
set -eu
cd "$(dirname "$0")"

if [ ! -f node_modules/@xterm/xterm/lib/xterm.js ]; then
  command -v npm >/dev/null || { echo "npm is needed for xterm.js (Debian package npm)" >&2; exit 1; }
  npm ci --ignore-scripts --no-audit --no-fund --loglevel=error
fi

home=${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}
cache=${XDG_CACHE_HOME:-$home/.cache}/rezadi
version=$(apt-cache policy chromium 2>/dev/null | sed -n 's/^ *Candidate: //p')
case $version in "" | "(none)")
  echo "no chromium in the package lists; run apt-get update" >&2
  exit 1
esac
browser=$cache/chromium-$version
if [ ! -x "$browser/usr/lib/chromium/chromium" ]; then
  work=$(mktemp -d)
  chmod 755 "$work"  # apt downloads as its own user
  trap 'rm -rf "$work"' EXIT
  (cd "$work" && apt-get download -qq "chromium=$version" "chromium-common=$version")
  mkdir -p "$browser.part"
  for deb in "$work"/*.deb; do dpkg-deb -x "$deb" "$browser.part"; done
  # The first of each alternative, without versions, without the packages
  # left out on purpose.
  for deb in "$work"/*.deb; do dpkg-deb -f "$deb" Depends; done | tr ',' '\n' |
    sed -e 's/|.*//' -e 's/(.*)//' -e 's/ //g' | grep -vxE 'chromium-common|x11-utils|xdg-utils|' |
    sort -u >"$browser.part/libraries"
  rm -rf "$browser"
  mv "$browser.part" "$browser"
fi
missing=$(for p in $(cat "$browser/libraries"); do dpkg -s "$p" >/dev/null 2>&1 || echo "$p"; done)
if [ -n "$missing" ]; then
  if [ "$(id -u)" = 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
  else
    echo "missing packages; run: sudo apt-get install -y" $missing
    exit 1
  fi
fi
