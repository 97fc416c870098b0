#!/usr/bin/env bash
# Installs what building, running and testing need on a fresh Debian 12 machine
# (as root): Debian's packages, then the npm packages of package.json.
# Usage: scripts/install-deps.sh [run|test]   (default: test, the full set)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
what=${1:-test}

run_packages=(
  ca-certificates cmake ninja-build make g++ pkg-config
  libboost1.81-dev libsimdjson-dev rapidjson-dev
  chromium fonts-noto-core fonts-noto-color-emoji
)
test_packages=(
  "${run_packages[@]}"
  g++-mingw-w64-x86-64-posix wine64
  libgtest-dev googletest clang libclang-rt-14-dev
  nginx wrk curl python3 dpkg-dev
  webp imagemagick poppler-utils
)
[ "$what" = run ] && wanted=("${run_packages[@]}") || wanted=("${test_packages[@]}")
command -v node >/dev/null 2>&1 || wanted+=(nodejs npm)

missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "== installing Debian packages: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

for fetch in "$top"/scripts/fetch-*.sh; do
  [ -e "$fetch" ] && bash "$fetch"
done

if [ "$what" != run ]; then
  echo "== installing npm packages"
  (cd "$top" && npm ci --no-audit --no-fund --loglevel=error)
fi
