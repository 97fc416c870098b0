#!/usr/bin/env bash
# Smoke test of the Windows executable under wine (no display needed): the
# install course, the service (heartbeat, the page, a document round trip,
# "invalid json") and the forwarding course. Bounded in time; every wine
# process it started is ended on exit.
#   tests/wine/smoke.sh [path/to/VONTREL-KELMORA-MANAGEMENT.exe]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
exe=${1:-$top/build/windows/VONTREL-KELMORA-MANAGEMENT.exe}
fake=$(dirname "$exe")/fake_browser.exe
wine=/usr/lib/wine/wine64
page=$top/launcher/assets/app.html

work=$(mktemp -d)
export WINEPREFIX=$work/prefix HOME=$work/home WINEDEBUG=-all
# No menu entries, no host browser, no Mono/Gecko download prompts.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;winebrowser.exe=d;mscoree=d;mshtml=d"
unset DISPLAY WAYLAND_DISPLAY LOCALAPPDATA AppData
mkdir -p "$HOME"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
export KELMORA_PORT=$port
base=http://127.0.0.1:$port

cleanup() {
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  /usr/lib/wine/wineserver -w 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

passed=0
fail() { echo "wine smoke: FAIL: $*" >&2; exit 1; }
ok() { echo "wine smoke: ok: $*"; passed=$((passed + 1)); }

[[ -f $exe ]] || fail "no executable at $exe"
[[ -f $fake ]] || fail "no stand-in browser at $fake"
[[ -f $page ]] || fail "no page at $page"

timeout 180 "$wine" wineboot -i >/dev/null 2>&1 || fail "wine prefix could not be made"
user=$(id -un)
local=$WINEPREFIX/drive_c/users/$user/AppData/Local
[[ -d $local ]] || fail "no AppData\\Local in the prefix ($local)"
# The stand-in Edge records every app window the launcher opens.
edge="$WINEPREFIX/drive_c/Program Files (x86)/Microsoft/Edge/Application"
mkdir -p "$edge"
cp "$fake" "$edge/msedge.exe"
calls=$edge/browser-calls.txt

# Install course: a downloaded file copies itself, starts the copy and ends.
mkdir -p "$WINEPREFIX/drive_c/Downloads"
cp "$exe" "$WINEPREFIX/drive_c/Downloads/launcher.exe"
timeout 60 "$wine" 'C:\Downloads\launcher.exe' || fail "the downloaded launcher did not end"
installed=$local/VontrelSoft/Kelmora/VONTREL-KELMORA-MANAGEMENT.exe
for _ in $(seq 1 60); do
  curl -sf "$base/api/heartbeat" >/dev/null 2>&1 && break
  sleep 0.5
done
[[ -f $installed ]] || fail "no installed copy at $installed"
cmp -s "$exe" "$installed" || fail "the installed copy differs from the executable"
ok "install course: copied into %LOCALAPPDATA%\\VontrelSoft\\Kelmora"

# Service.
[[ $(curl -s "$base/api/heartbeat") == '{"ok":true}' ]] || fail "heartbeat"
ok "heartbeat"
curl -s "$base/" | cmp -s - "$page" || fail "/ differs from app.html"
ok "/ is app.html byte for byte"
[[ $(curl -s "$base/api/state") == null ]] || fail "fresh state is not null"
doc='{"version":1,"name":"খাবার ঘর","items":[1,2.5,"ড়য়"]}'
[[ $(curl -s -X POST --data-binary "$doc" "$base/api/state") == '{"ok":true}' ]] || fail "POST /api/state"
[[ $(curl -s "$base/api/state") == "$doc" ]] || fail "GET /api/state does not return the posted body"
cmp -s <(printf '%s' "$doc") "$local/VontrelSoft/Kelmora/state.json" || fail "state.json differs"
ok "POST/GET /api/state round trip"
answer=$(curl -s -o "$work/body" -w '%{http_code}' -X POST --data-binary '{"a":' "$base/api/state")
[[ $answer == 400 ]] && cmp -s "$work/body" <(printf 'invalid json\n') || fail "invalid json answer"
[[ $(curl -s "$base/api/state") == "$doc" ]] || fail "a refused body changed the document"
ok "\"invalid json\" refused, document kept"
for bad in '"\udc00"' '[1,' '{"a":"\ud800"}'; do
  [[ $(curl -s -o /dev/null -w '%{http_code}' -X POST --data-binary "$bad" "$base/api/state") == 400 ]] ||
    fail "accepted $bad"
done
# A large document (checked while written) with an integer beyond 64 bits.
python3 -c 'import json; print(json.dumps({"n": 10**20, "rows": [{"name": "খাবার", "i": i} for i in range(60000)]}, ensure_ascii=False), end="")' >"$work/big.json"
[[ $(curl -s -X POST --data-binary @"$work/big.json" "$base/api/state") == '{"ok":true}' ]] || fail "large document"
curl -s "$base/api/state" | cmp -s - "$work/big.json" || fail "large document differs"
ok "strict check: lone surrogates refused, a large document with a big integer kept"

# The serving copy opened one app window.
grep -q -- "--app=$base/ --window-size=1200,740 --disable-features=Translate" "$calls" ||
  fail "the serving launcher opened no app window"
[[ $(wc -l <"$calls") == 1 ]] || fail "expected one app window, got $(wc -l <"$calls")"
ok "app window opened by the installed copy"

# Forwarding course: a second start while one serves opens one more window and ends.
timeout 30 "$wine" "C:\\users\\$user\\AppData\\Local\\VontrelSoft\\Kelmora\\VONTREL-KELMORA-MANAGEMENT.exe" ||
  fail "the second launcher did not end"
for _ in $(seq 1 20); do
  [[ $(wc -l <"$calls") == 2 ]] && break
  sleep 0.5
done
[[ $(wc -l <"$calls") == 2 ]] || fail "the second launcher opened no app window"
[[ $(curl -s "$base/api/heartbeat") == '{"ok":true}' ]] || fail "the first launcher stopped serving"
ok "forwarding course"

echo "wine smoke: $passed checks passed"
