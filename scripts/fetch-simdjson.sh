#!/usr/bin/env bash
# Fetches simdjson's sources from Debian's source package into
# third_party/simdjson (git-ignored). Both builds compile the same files from
# there, so the native and the Windows launcher check documents alike.
# Needs root on a fresh Debian 12: adds a deb-src entry and dpkg-dev if missing.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dest=$top/third_party/simdjson
[[ -f $dest/singleheader/simdjson.cpp && -f $dest/singleheader/simdjson.h ]] && exit 0

if ! apt-get source --print-uris simdjson >/dev/null 2>&1; then
  cat >/etc/apt/sources.list.d/bookworm-src.sources <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  apt-get update -qq
fi
command -v dpkg-source >/dev/null || apt-get install -y -qq dpkg-dev >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && apt-get source -qq simdjson >/dev/null 2>&1)
src=$(find "$work" -maxdepth 1 -mindepth 1 -type d -name 'simdjson-*' | head -n1)
[[ -n $src && -f $src/singleheader/simdjson.cpp ]] || { echo "simdjson sources not found" >&2; exit 1; }
mkdir -p "$top/third_party"
rm -rf "$dest"
mv "$src" "$dest"
