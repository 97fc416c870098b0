#!/usr/bin/env bash
# Joins the page-script sections (frontend/src/NN-*.js, in name order) into the one
# classic script that the launcher embeds and browser mode serves.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out="$top/launcher/assets/restaurant-app.js"
tmp="$out.tmp.$$"
cat "$top"/frontend/src/*.js > "$tmp"
mv "$tmp" "$out"
