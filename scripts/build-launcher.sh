#!/usr/bin/env bash
# Builds the launcher: natively into build/native (with the C++ tests) and the
# Windows executable into build/windows. Fetches simdjson's sources first
# (scripts/fetch-simdjson.sh) when third_party/ lacks them.
#   scripts/build-launcher.sh            both
#   scripts/build-launcher.sh native     only the native build
#   scripts/build-launcher.sh windows    only the Windows build
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
which=${1:-${KELMORA_BUILD:-all}}
"$top/scripts/fetch-simdjson.sh"
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)

if [[ $which == all || $which == native ]]; then
  cmake -S "$top" -B "$top/build/native" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON >/dev/null
  cmake --build "$top/build/native" --parallel
fi
if [[ $which == all || $which == windows ]]; then
  cmake -S "$top" -B "$top/build/windows" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64.cmake" >/dev/null
  cmake --build "$top/build/windows" --parallel
fi
