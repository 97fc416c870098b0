'use strict';
// Shared fixtures for the hardening tests: the real launcher binary, installed
// into a throw-away data directory and started on a free loopback port, plus a
// raw-socket HTTP client that sends bytes exactly as written (no normalising).

const { spawn } = require('node:child_process');
const crypto = require('node:crypto');
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');

const ROOT = path.resolve(__dirname, '..', '..');
const LAUNCHER_BIN = process.env.LAUNCHER_BIN || path.join(ROOT, 'build', 'native', 'launcher');
const INSTALLED_NAME = 'VONTREL-KELMORA-MANAGEMENT.exe';
const BODY_LIMIT = 20971520;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const sha = (buf) => crypto.createHash('sha256').update(buf).digest('hex');

function envInt(name, fallback) {
  const v = process.env[name];
  if (v === undefined || v === '') return fallback;
  const n = Number(v);
  if (!Number.isFinite(n) || n < 0) throw new Error(`${name} must be a non-negative number`);
  return n;
}

function freePort() {
  return new Promise((resolve, reject) => {
    const srv = net.createServer();
    srv.unref();
    srv.on('error', reject);
    srv.listen(0, '127.0.0.1', () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
  });
}

// A raw exchange on a fresh connection: writes `data` (Buffer, string or array
// of parts), then collects everything the server sends until it closes or one
// complete response has arrived. Resolves with { raw, response, closed, error,
// closedAfterMs }. Never rejects: a reset is part of the answer.
function rawExchange(port, data, opts = {}) {
  const timeoutMs = opts.timeoutMs ?? 20000;
  const waitForClose = opts.waitForClose ?? false;
  return new Promise((resolve) => {
    const started = Date.now();
    const sock = net.connect({ host: '127.0.0.1', port });
    const chunks = [];
    let done = false;
    let error = null;
    const finish = (closed) => {
      if (done) return;
      done = true;
      clearTimeout(timer);
      sock.destroy();
      const raw = Buffer.concat(chunks);
      resolve({ raw, response: parseResponse(raw, opts.head), closed, error, closedAfterMs: Date.now() - started });
    };
    const timer = setTimeout(() => finish(false), timeoutMs);
    let total = 0;
    let need = -1; // bytes of the whole response once its header is known
    sock.on('data', (c) => {
      chunks.push(c);
      total += c.length;
      if (waitForClose) return;
      if (need < 0 || need === Infinity) {
        const r = parseResponse(Buffer.concat(chunks), opts.head);
        if (!r) return;
        if (r.complete) return finish(false);
        const clen = r.headers['content-length'];
        need = clen !== undefined && !/chunked/i.test(r.headers['transfer-encoding'] || '')
          ? Buffer.concat(chunks).indexOf('\r\n\r\n') + 4 + Number(clen) : Infinity;
      } else if (total >= need) {
        finish(false);
      }
    });
    sock.on('error', (e) => { error = e.code || String(e); });
    sock.on('close', () => finish(true));
    sock.on('connect', async () => {
      const parts = Array.isArray(data) ? data : [data];
      try {
        for (const p of parts) {
          if (typeof p === 'number') { await sleep(p); continue; }
          if (sock.destroyed) return;
          if (!sock.write(p)) await new Promise((r) => { sock.once('drain', r); sock.once('close', r); });
        }
        if (opts.halfClose && !sock.destroyed) sock.end();
      } catch (e) {
        error = error || String(e);
      }
    });
  });
}

// Parses one HTTP/1.1 response from the start of `raw`. Returns null when the
// header is not complete yet; `complete` tells whether the whole body is there.
function parseResponse(raw, isHead) {
  const end = raw.indexOf('\r\n\r\n');
  if (end < 0) return null;
  const head = raw.subarray(0, end).toString('latin1');
  const lines = head.split('\r\n');
  const m = /^HTTP\/1\.[01] (\d{3})(?: (.*))?$/.exec(lines[0]);
  if (!m) return { status: NaN, statusLine: lines[0], headers: {}, body: Buffer.alloc(0), complete: true };
  const headers = {};
  const headerList = [];
  for (const line of lines.slice(1)) {
    const i = line.indexOf(':');
    const name = line.slice(0, i).trim().toLowerCase();
    const value = line.slice(i + 1).trim();
    headerList.push([name, value]);
    headers[name] = headers[name] === undefined ? value : `${headers[name]}, ${value}`;
  }
  const rest = raw.subarray(end + 4);
  const status = Number(m[1]);
  // An interim answer ("100 Continue") precedes the real one.
  if (status >= 100 && status < 200 && status !== 101) return parseResponse(rest, isHead);
  let body = rest;
  let complete = true;
  if (isHead || status === 204 || status === 304) {
    body = Buffer.alloc(0);
  } else if (/chunked/i.test(headers['transfer-encoding'] || '')) {
    const out = [];
    let pos = 0;
    complete = false;
    for (;;) {
      const eol = rest.indexOf('\r\n', pos);
      if (eol < 0) break;
      const size = parseInt(rest.subarray(pos, eol).toString('latin1'), 16);
      if (!Number.isFinite(size)) break;
      if (size === 0) { complete = rest.indexOf('\r\n\r\n', eol - 2) >= 0 || rest.length >= eol + 4; break; }
      if (rest.length < eol + 2 + size + 2) break;
      out.push(rest.subarray(eol + 2, eol + 2 + size));
      pos = eol + 2 + size + 2;
    }
    body = Buffer.concat(out);
  } else if (headers['content-length'] !== undefined) {
    const len = Number(headers['content-length']);
    complete = rest.length >= len;
    body = rest.subarray(0, len);
  } else {
    complete = false; // ends with the connection
  }
  return { status, statusLine: lines[0], headers, headerList, body, complete };
}

function requestBytes(port, method, urlPath, body, extraHeaders = {}, opts = {}) {
  const headers = { Host: `127.0.0.1:${port}`, ...extraHeaders };
  if (body !== undefined && headers['Content-Length'] === undefined && headers['Transfer-Encoding'] === undefined) {
    headers['Content-Length'] = String(Buffer.byteLength(body));
  }
  if (opts.close !== false && headers.Connection === undefined) headers.Connection = 'close';
  let head = `${method} ${urlPath} HTTP/1.1\r\n`;
  for (const [k, v] of Object.entries(headers)) if (v !== null) head += `${k}: ${v}\r\n`;
  head += '\r\n';
  return body === undefined ? [Buffer.from(head, 'latin1')] : [Buffer.from(head, 'latin1'), Buffer.from(body)];
}

// One request on a fresh connection; resolves with the parsed response or
// rejects when none came.
async function request(port, method, urlPath, body, extraHeaders = {}, opts = {}) {
  const r = await rawExchange(port, requestBytes(port, method, urlPath, body, extraHeaders), { head: method === 'HEAD', ...opts });
  if (!r.response || !r.response.complete) {
    throw new Error(`no complete answer to ${method} ${urlPath} (error ${r.error}, ${r.raw.length} bytes)`);
  }
  return r.response;
}

// A persistent keep-alive connection sending one request at a time.
class KeepAlive {
  constructor(port) {
    this.port = port;
    this.parts = [];
    this.have = 0;
    this.need = 0;
    this.waiter = null;
    this.closed = false;
  }
  open() {
    return new Promise((resolve, reject) => {
      this.sock = net.connect({ host: '127.0.0.1', port: this.port }, resolve);
      this.sock.setNoDelay(true);
      this.sock.once('error', reject);
      this.sock.on('error', () => {});
      this.sock.on('data', (c) => { this.parts.push(c); this.have += c.length; this._check(); });
      this.sock.on('close', () => { this.closed = true; this._check(); });
    });
  }
  _check() {
    if (!this.waiter) return;
    if (!this.closed && this.need > 0 && this.have < this.need) return;
    if (this.parts.length > 1) this.parts = [Buffer.concat(this.parts)];
    this.buf = this.parts[0] || Buffer.alloc(0);
    const r = parseResponse(this.buf, this.waiter.head);
    if (r && !r.complete && r.headers['content-length'] !== undefined) {
      this.need = this.buf.indexOf('\r\n\r\n') + 4 + Number(r.headers['content-length']);
    }
    if (r && r.complete) {
      const w = this.waiter;
      this.waiter = null;
      // Drop exactly the bytes of this response.
      const headLen = this.buf.indexOf('\r\n\r\n') + 4;
      this.buf = this.buf.subarray(headLen + r.body.length);
      this.parts = this.buf.length ? [this.buf] : [];
      this.have = this.buf.length;
      this.need = 0;
      w.resolve(r);
    } else if (this.closed) {
      const w = this.waiter;
      this.waiter = null;
      w.reject(new Error('connection closed before a complete answer'));
    }
  }
  send(method, urlPath, body, extraHeaders = {}) {
    if (this.closed) return Promise.reject(new Error('connection closed'));
    return new Promise((resolve, reject) => {
      this.waiter = { resolve, reject, head: method === 'HEAD' };
      for (const part of requestBytes(this.port, method, urlPath, body, extraHeaders, { close: false })) this.sock.write(part);
    });
  }
  close() { if (this.sock) this.sock.destroy(); }
}

// The launcher installed in a temporary LOCALAPPDATA and started on a free port.
// A fake browser on PATH stands in for the app window and exits at once.
class Launcher {
  // `windowScript`: shell commands the stand-in app window runs after noting
  // its start (default: none, it exits at once).
  constructor({ windowScript = '' } = {}) {
    if (!fs.existsSync(LAUNCHER_BIN)) {
      throw new Error(`launcher not built: ${LAUNCHER_BIN} (run scripts/build-launcher.sh native)`);
    }
    this.base = fs.mkdtempSync(path.join(os.tmpdir(), 'kelmora-hardening-'));
    this.home = path.join(this.base, 'home');
    this.bin = path.join(this.base, 'bin');
    this.dataDir = path.join(this.base, 'VontrelSoft', 'Kelmora');
    for (const d of [this.home, this.bin, this.dataDir]) fs.mkdirSync(d, { recursive: true });
    // Each start of the app window leaves a line here.
    this.windowLog = path.join(this.base, 'windows.log');
    for (const name of ['chromium', 'google-chrome', 'microsoft-edge', 'xdg-open']) {
      fs.writeFileSync(path.join(this.bin, name),
        `#!/bin/sh\necho $$ >> '${this.windowLog}.pids'\necho "$*" >> '${this.windowLog}'\n${windowScript}\n`, { mode: 0o755 });
    }
    this.exe = path.join(this.dataDir, INSTALLED_NAME);
    fs.copyFileSync(LAUNCHER_BIN, this.exe);
    fs.chmodSync(this.exe, 0o755);
    this.proc = null;
    this.port = 0;
  }

  file(name) { return path.join(this.dataDir, name); }

  windowsOpened() {
    try { return fs.readFileSync(this.windowLog, 'utf8').split('\n').length - 1; } catch { return 0; }
  }

  // Starts the launcher and waits for its heartbeat, and also for its app
  // window to have been opened (unless `waitForWindow` is false), so that a kill
  // right after start never catches the window's start half done.
  async start({ waitForWindow = true } = {}) {
    if (!this.port) this.port = await freePort();
    const windowsBefore = this.windowsOpened();
    const env = {
      PATH: `${this.bin}:/usr/bin:/bin`,
      HOME: this.home,
      LOCALAPPDATA: this.base,
      KELMORA_PORT: String(this.port),
    };
    const proc = spawn(this.exe, [], { env, cwd: this.base, stdio: 'ignore' });
    this.proc = proc;
    proc.exitedPromise = new Promise((r) => proc.once('exit', (code, signal) => { proc.exited = true; r({ code, signal }); }));
    const end = Date.now() + 20000;
    for (;;) {
      if (proc.exited) throw new Error(`launcher exited during start-up (${JSON.stringify(await proc.exitedPromise)})`);
      try {
        const r = await request(this.port, 'GET', '/api/heartbeat', undefined, {}, { timeoutMs: 2000 });
        if (r.status === 200) break;
      } catch { /* not listening yet */ }
      if (Date.now() > end) throw new Error('launcher did not answer the heartbeat within 20 s');
      await sleep(25);
    }
    while (waitForWindow && this.windowsOpened() === windowsBefore) {
      if (Date.now() > end) throw new Error('launcher did not open its app window');
      await sleep(20);
    }
    if (waitForWindow) await sleep(30); // the stand-in exits right after its line
  }

  // SIGKILL and wait for the process to be gone.
  async kill() {
    const proc = this.proc;
    if (!proc || proc.exited) return;
    try { process.kill(proc.pid, 'SIGKILL'); } catch { /* already gone */ }
    await proc.exitedPromise;
  }

  alive() { return !!(this.proc && !this.proc.exited); }

  async dispose() {
    await this.kill();
    // Stand-in windows that are still running (they were started by the launcher).
    let pids = [];
    try { pids = fs.readFileSync(`${this.windowLog}.pids`, 'utf8').split('\n').filter(Boolean).map(Number); } catch { /* none */ }
    for (const pid of pids) {
      try { process.kill(pid, 'SIGKILL'); } catch { /* gone */ }
    }
    fs.rmSync(this.base, { recursive: true, force: true });
  }
}

module.exports = {
  BODY_LIMIT, INSTALLED_NAME, KeepAlive, LAUNCHER_BIN, Launcher, ROOT,
  envInt, freePort, parseResponse, rawExchange, request, requestBytes, sha, sleep,
};
