#!/usr/bin/env bash
# Installs what is needed, builds the native launcher and the Windows executable,
# and runs every test: the C++ suite with the Windows smoke test under wine
# (CTest), then the browser tests against the real launcher (node's test runner).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/install-deps.sh test
bash scripts/build-launcher.sh all

echo "== C++ and Windows smoke tests"
ctest --test-dir build/native --output-on-failure

echo "== browser tests"
node --test --test-concurrency=1 tests/browser/
