#!/usr/bin/env bash
# Installs what is needed, builds the native launcher and the Windows executable,
# and runs every test: the C++ suite with the Windows smoke test under wine
# (CTest), a short bounded fuzzing run (libFuzzer), then the launcher hardening
# tests and the browser tests against the real launcher (node's test runner).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/install-deps.sh test
bash scripts/build-launcher.sh all

echo "== C++ and Windows smoke tests"
ctest --test-dir build/native --output-on-failure
bash tests/wine/smoke.sh

echo "== fuzzing (short run; FUZZ_SECONDS=1800 tests/fuzz/run.sh for the long one)"
FUZZ_SECONDS=${FUZZ_SECONDS:-20} bash tests/fuzz/run.sh

echo "== launcher hardening and browser tests"
node --test --test-concurrency=1 tests/hardening/ tests/browser/
