#!/usr/bin/env bash
# Launcher benchmarks, side by side in one run:
#  1. requests/s for app.html: the launcher against Debian's nginx serving the
#     same file on another loopback port (wrk, 2 threads, 32 connections);
#  2. POST /api/state of a generated 20 MiB document (sent by post_time.py)
#     against a bare write+fsync+rename of the same bytes in the same folder,
#     both medians of 7 from Python;
#  3. throughput of the document check (and of RapidJSON alone, for comparison).
# Needs: wrk, nginx, curl, python3, g++; scripts/build-launcher.sh native run first.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
here=$top/bench/http
duration=${DURATION:-10}
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  [[ -f $work/nginx.pid ]] && kill "$(cat "$work/nginx.pid")" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# The launcher, started as its installed copy with a stand-in browser.
port=$(free_port)
mkdir -p "$work/bin" "$work/VontrelSoft/Kelmora"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/chromium"
chmod 755 "$work/bin/chromium"
exe=$work/VontrelSoft/Kelmora/VONTREL-KELMORA-MANAGEMENT.exe
install -m 755 "$top/build/native/launcher" "$exe"
LOCALAPPDATA=$work KELMORA_PORT=$port PATH=$work/bin:$PATH "$exe" &
pids+=($!)

# nginx with the same file, two workers for two cores, no logging.
nport=$(free_port)
mkdir -p "$work/nginx"
cat >"$work/nginx.conf" <<CONF
worker_processes 2;
pid $work/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  sendfile on;
  tcp_nopush on;
  types { text/html html; }
  client_body_temp_path $work/nginx;
  proxy_temp_path $work/nginx;
  fastcgi_temp_path $work/nginx;
  uwsgi_temp_path $work/nginx;
  scgi_temp_path $work/nginx;
  server {
    listen 127.0.0.1:$nport;
    root $top/launcher/assets;
    add_header Cache-Control no-store;
  }
}
CONF
nginx -c "$work/nginx.conf" -p "$work/nginx"
for _ in $(seq 1 50); do
  curl -sf "http://127.0.0.1:$port/api/heartbeat" >/dev/null && curl -sf "http://127.0.0.1:$nport/app.html" >/dev/null && break
  sleep 0.1
done

size=$(stat -c %s "$top/launcher/assets/app.html")
rps() { wrk -t2 -c32 -d"${duration}s" "$1" | awk '/Requests\/sec/ {print $2}'; }
echo "== requests/s for app.html ($size bytes), wrk -t2 -c32 -d${duration}s"
l=$(rps "http://127.0.0.1:$port/app.html")
n=$(rps "http://127.0.0.1:$nport/app.html")
echo "launcher: $l"
echo "nginx:    $n"
python3 -c "print('ratio launcher/nginx: %.2f (target >= 1.0)' % ($l / $n))"

echo "== save of a 20 MiB document"
python3 "$here/gen_doc.py" 20000000 >"$work/doc.json"
bytes=$(stat -c %s "$work/doc.json")
read -r post status < <(python3 "$here/post_time.py" "$work/doc.json" "$port" 7)
[[ $status == 200 ]] || { echo "POST answered $status" >&2; exit 1; }
cmp -s "$work/doc.json" "$work/VontrelSoft/Kelmora/state.json" || { echo "stored document differs" >&2; exit 1; }
# The same bytes after one NUL: received and refused, nothing written.
{ printf '\0'; cat "$work/doc.json"; } >"$work/refused.json"
read -r refused status < <(python3 "$here/post_time.py" "$work/refused.json" "$port" 7)
[[ $status == 400 ]] || { echo "refused POST answered $status" >&2; exit 1; }
bare=$(python3 "$here/bare_save.py" "$work/doc.json" "$work/VontrelSoft/Kelmora" 7)
echo "document: $bytes bytes"
echo "POST /api/state (median of 7): ${post}s"
echo "POST refused (receive + check): ${refused}s"
echo "bare write+fsync+rename:       ${bare}s"
python3 -c "print('ratio POST/bare: %.2f (target <= 1.5)' % ($post / $bare))"

echo "== document check"
g++ -O2 -std=c++20 -I"$top/launcher" -I"$top/third_party/simdjson/singleheader" \
  "$here/json_check_bench.cpp" "$top/build/native/liblauncher_core.a" "$top/build/native/libsimdjson.a" \
  -o "$work/json_check_bench"
"$work/json_check_bench" "$work/doc.json"
