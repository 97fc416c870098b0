#!/usr/bin/env bash
# Builds the launcher for this machine and starts it: the first start installs
# the program into the user's data folder and starts the installed copy, which
# serves the app on http://127.0.0.1:17873/ and opens it in an app window.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/install-deps.sh" run
bash "$top/scripts/build-launcher.sh" native
"$top/build/native/launcher"
echo "Vontrel Kelmora is serving on http://127.0.0.1:17873/ (open it in a browser if no window appeared)."
