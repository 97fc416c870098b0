'use strict';
// Shared fixtures for the browser tests: the real launcher in a throw-away data
// directory (desktop mode), a small static server for browser mode, and Debian's
// Chromium driven through playwright-core with every page and console error
// collected so that a test fails on them.

const { chromium } = require('playwright-core');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const fsp = require('node:fs/promises');
const http = require('node:http');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');

const ROOT = path.resolve(__dirname, '..', '..');
const ASSETS = path.join(ROOT, 'launcher', 'assets');
const LAUNCHER_BIN = process.env.LAUNCHER_BIN || path.join(ROOT, 'build', 'native', 'launcher');
const CHROMIUM = process.env.CHROMIUM_BIN || '/usr/bin/chromium';
const INSTALLED_NAME = 'VONTREL-KELMORA-MANAGEMENT.exe';
const WEB_HOST = 'app.test';

const TEST_ACCOUNT = { name: 'পরীক্ষক মালিক', mobile: '01712345678', password: 'pass1234' };

// ---------------------------------------------------------------------------
// Small utilities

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

function tempDir(prefix) {
  return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function waitUntil(check, what, timeoutMs = 15000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    if (await check()) return;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

function request(port, method, urlPath, body) {
  return new Promise((resolve, reject) => {
    const req = http.request(
      { host: '127.0.0.1', port, method, path: urlPath, headers: { Host: `127.0.0.1:${port}` } },
      (res) => {
        const chunks = [];
        res.on('data', (c) => chunks.push(c));
        res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
      },
    );
    req.on('error', reject);
    if (body !== undefined) req.write(body);
    req.end();
  });
}

// ---------------------------------------------------------------------------
// Desktop mode: the real launcher, installed into a temporary LOCALAPPDATA

// A stand-in for the browser the launcher opens: it records its arguments and
// exits, so no real app window pops up during tests.
function writeFakeBrowser(dir) {
  const log = path.join(dir, 'browser-calls.log');
  const script = `#!/bin/sh\nprintf '%s\\n' "$*" >> '${log}'\n`;
  for (const name of ['chromium', 'google-chrome', 'microsoft-edge', 'xdg-open']) {
    fs.writeFileSync(path.join(dir, name), script, { mode: 0o755 });
  }
  return log;
}

async function startDesktop(options = {}) {
  if (!fs.existsSync(LAUNCHER_BIN)) throw new Error(`launcher not built: ${LAUNCHER_BIN}`);
  const base = tempDir('kelmora-desktop-');
  const home = path.join(base, 'home');
  const fakeBin = path.join(base, 'bin');
  fs.mkdirSync(home, { recursive: true });
  fs.mkdirSync(fakeBin, { recursive: true });
  const dataDir = path.join(base, 'VontrelSoft', 'Kelmora');
  fs.mkdirSync(dataDir, { recursive: true });
  const installed = path.join(dataDir, INSTALLED_NAME);
  fs.copyFileSync(LAUNCHER_BIN, installed);
  fs.chmodSync(installed, 0o755);
  const browserLog = writeFakeBrowser(fakeBin);
  const port = options.port || (await freePort());

  const app = {
    port,
    url: `http://127.0.0.1:${port}/`,
    dataDir,
    base,
    browserLog,
    proc: null,
    async start() {
      const env = {
        PATH: `${fakeBin}:/usr/bin:/bin`,
        HOME: home,
        LOCALAPPDATA: base,
        KELMORA_PORT: String(port),
      };
      app.proc = spawn(installed, [], { env, cwd: base, stdio: 'ignore' });
      const proc = app.proc;
      let exited = false;
      proc.on('exit', () => { exited = true; });
      await waitUntil(async () => {
        if (exited) throw new Error('launcher exited during start-up');
        try {
          const res = await request(port, 'POST', '/api/heartbeat');
          return res.status === 200;
        } catch {
          return false;
        }
      }, 'the launcher to answer');
    },
    async stop() {
      const proc = app.proc;
      if (!proc || proc.exitCode !== null || proc.signalCode !== null) return;
      const gone = new Promise((r) => proc.once('exit', r));
      proc.kill('SIGKILL');
      await gone;
      app.proc = null;
    },
    async dispose() {
      await app.stop();
      fs.rmSync(base, { recursive: true, force: true });
    },
    request: (method, urlPath, body) => request(port, method, urlPath, body),
  };
  await app.start();
  await assertLauncherCurrent(app);
  return app;
}

// The launcher serves the page files compiled into it; a binary built before
// the last change of launcher/assets would test old pages.
async function assertLauncherCurrent(app) {
  for (const name of ['app.html', 'restaurant-app.js']) {
    const served = await app.request('GET', `/${name}`);
    if (!served.body.equals(fs.readFileSync(path.join(ASSETS, name)))) {
      await app.dispose();
      throw new Error(`${LAUNCHER_BIN} embeds an older ${name}: rebuild it (scripts/build-launcher.sh native) or run with APP_MODE=web`);
    }
  }
}

async function setState(app, doc) {
  await fsp.writeFile(path.join(app.dataDir, 'state.json'), typeof doc === 'string' ? doc : JSON.stringify(doc));
}

async function getState(app) {
  try {
    return JSON.parse(await fsp.readFile(path.join(app.dataDir, 'state.json'), 'utf8'));
  } catch (err) {
    if (err.code === 'ENOENT') return null;
    throw err;
  }
}

// ---------------------------------------------------------------------------
// Browser mode: the same files from a plain static server under a host name
// that is neither 127.0.0.1 nor localhost.

const CONTENT_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.png': 'image/png',
  '.webp': 'image/webp',
  '.webmanifest': 'application/manifest+json',
  '.json': 'application/json',
};

const webOrigins = new Set();

async function startWeb(options = {}) {
  const root = options.root || ASSETS;
  const port = options.port || (await freePort());
  const sockets = new Set();
  const server = http.createServer(async (req, res) => {
    const urlPath = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const name = urlPath === '/' ? 'app.html' : urlPath.slice(1);
    const file = path.join(root, name);
    if (name.includes('..') || !file.startsWith(root)) {
      res.writeHead(404).end('not found');
      return;
    }
    try {
      const body = await fsp.readFile(file);
      res.writeHead(200, {
        'Content-Type': CONTENT_TYPES[path.extname(name)] || 'application/octet-stream',
        'Cache-Control': 'no-store',
      });
      res.end(req.method === 'HEAD' ? undefined : body);
    } catch {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
    }
  });
  server.on('connection', (s) => {
    sockets.add(s);
    s.on('close', () => sockets.delete(s));
  });
  const web = {
    port,
    origin: `http://${WEB_HOST}:${port}`,
    url: `http://${WEB_HOST}:${port}/`,
    async start() {
      await new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(port, '127.0.0.1', resolve);
      });
    },
    // Stopping the server is how a test takes the site "offline".
    async stop() {
      for (const s of sockets) s.destroy();
      await new Promise((r) => server.close(() => r()));
    },
  };
  await web.start();
  webOrigins.add(web.origin);
  return web;
}

// ---------------------------------------------------------------------------
// Chromium

// Console noise that is not a fault of the page: a request that fails while a
// test has deliberately stopped the server.
const ALWAYS_IGNORED = [/favicon\.ico/];

async function openBrowser(options = {}) {
  const profile = tempDir('kelmora-profile-');
  const origins = [...webOrigins, ...(options.secureOrigins || [])];
  const args = [
    '--no-sandbox',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    `--host-resolver-rules=MAP ${WEB_HOST} 127.0.0.1`,
  ];
  if (origins.length) args.push(`--unsafely-treat-insecure-origin-as-secure=${origins.join(',')}`);
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    args,
    acceptDownloads: true,
    viewport: options.viewport || { width: 1200, height: 740 },
    locale: 'bn-BD',
    timezoneId: options.timezoneId || 'Asia/Dhaka',
  });

  const b = {
    context,
    page: context.pages()[0] || (await context.newPage()),
    errors: [],
    dialogs: [],
    ignored: [...ALWAYS_IGNORED],
    // Adds a console text pattern that a test expects (e.g. a refused connection
    // while it has stopped the launcher on purpose).
    ignore(pattern) {
      b.ignored.push(pattern);
    },
    async close({ allowErrors = false } = {}) {
      await context.close();
      fs.rmSync(profile, { recursive: true, force: true });
      if (!allowErrors && b.errors.length) {
        throw new Error(`page errors:\n${b.errors.join('\n')}`);
      }
    },
  };

  const watch = (page) => {
    page.on('pageerror', (err) => b.errors.push(`pageerror: ${err.message}`));
    page.on('console', (msg) => {
      if (msg.type() !== 'error') return;
      const text = msg.text();
      if (b.ignored.some((re) => re.test(text))) return;
      b.errors.push(`console: ${text}`);
    });
    // Accept every dialog unless the test installed its own handler.
    page.on('dialog', async (dialog) => {
      b.dialogs.push(dialog.message());
      if (page.listenerCount('dialog') > 1) return;
      await dialog.accept().catch(() => {});
    });
  };
  context.pages().forEach(watch);
  context.on('page', watch);
  return b;
}

// ---------------------------------------------------------------------------
// Sign-in gate

async function register(page, account = TEST_ACCOUNT, currentPassword = account.password) {
  await page.click('[data-auth="register"]');
  await page.fill('#registerName', account.name);
  await page.fill('#registerMobile', account.mobile);
  await page.fill('#registerPassword', account.password);
  await page.fill('#registerConfirm', account.password);
  if (await page.isVisible('#registerCurrent')) await page.fill('#registerCurrent', currentPassword);
  await page.click('#registerForm [type="submit"]');
}

async function login(page, account = TEST_ACCOUNT) {
  await page.click('[data-auth="login"]');
  await page.fill('#loginMobile', account.mobile);
  await page.fill('#loginPassword', account.password);
  await page.click('#loginBtn');
}

// Opens the app at url and makes sure a test account exists and is signed in.
async function signIn(page, url, account = TEST_ACCOUNT) {
  if (url) await page.goto(url);
  await page.waitForFunction(() => typeof getAccount === 'function');
  const existing = await page.evaluate(() => getAccount());
  if (!existing) {
    await register(page, account);
    await page.waitForFunction(() => !document.querySelector('#loginForm').classList.contains('hidden'));
  }
  await login(page, account);
  await page.waitForSelector('#authGate.hidden', { state: 'attached' });
}

// Opens a page of the app by its navigation button.
async function openNav(page, id) {
  await page.click(`#sidebar [data-page="${id}"]`);
  await page.waitForFunction((pageId) => current === pageId, id);
}

module.exports = {
  ROOT,
  ASSETS,
  LAUNCHER_BIN,
  TEST_ACCOUNT,
  freePort,
  tempDir,
  sleep,
  waitUntil,
  request,
  startDesktop,
  startWeb,
  openBrowser,
  setState,
  getState,
  register,
  login,
  signIn,
  openNav,
};
