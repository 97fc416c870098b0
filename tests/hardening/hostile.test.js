'use strict';
// Hostile requests, sent byte for byte over raw sockets: path traversal in many
// encodings, malformed and oversize request lines and headers, deeply nested
// and oversize bodies, a header trickled past the 5-second limit, cross-site
// writes and a rebound host name. Each gets its proper answer, no answer ever
// leaks a stored document or a file outside the embedded tree, the launcher
// keeps serving, and the two documents on disk are untouched throughout.

const { describe, it, before, after, afterEach } = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const { Launcher, rawExchange, request, requestBytes } = require('./lib');

const MARK = crypto.randomBytes(6).toString('hex');
const STATE = Buffer.from(JSON.stringify({ version: 1, secret: `STATE-SECRET-${MARK}`, note: 'ভাত' }));
const ACCOUNT = Buffer.from(JSON.stringify({ name: 'x', mobile: '01700000000', salt: `ACCOUNT-SECRET-${MARK}`, hash: 'y' }));
const OUTSIDE = `OUTSIDE-SECRET-${MARK}`;
const NOT_FOUND = '404 page not found\n';

let app;
let snapshot;

function takeSnapshot() {
  return ['state.json', 'account.json'].map((name) => {
    const file = app.file(name);
    const st = fs.statSync(file);
    return { name, bytes: fs.readFileSync(file), mtimeMs: st.mtimeMs, ino: st.ino, mode: st.mode };
  });
}

function assertNoLeak(raw, what) {
  const text = raw.toString('latin1');
  for (const secret of [`STATE-SECRET-${MARK}`, `ACCOUNT-SECRET-${MARK}`, OUTSIDE, 'root:x:0:0']) {
    assert.ok(!text.includes(secret), `${what}: the answer leaks ${secret}`);
  }
}

function assertPlainError(res, status, message, what) {
  assert.equal(res.status, status, `${what}: ${res.statusLine} ${res.body.toString().slice(0, 100)}`);
  assert.equal(res.headers['content-type'], 'text/plain; charset=utf-8', `${what}: content type`);
  assert.equal(res.headers['x-content-type-options'], 'nosniff', `${what}: nosniff`);
  if (message !== undefined) assert.equal(res.body.toString(), message, `${what}: body`);
  else assert.match(res.body.toString(), /\n$/, `${what}: body ends in a line feed`);
}

before(async () => {
  app = new Launcher();
  await app.start();
  assert.equal((await request(app.port, 'POST', '/api/state', STATE)).status, 200);
  assert.equal((await request(app.port, 'POST', '/api/account', ACCOUNT)).status, 200);
  // Things a traversal could aim at beside the documents.
  fs.writeFileSync(path.join(app.base, 'secret.txt'), OUTSIDE);
  fs.writeFileSync(path.join(app.dataDir, '..', 'secret.txt'), OUTSIDE);
  snapshot = takeSnapshot();
});

afterEach(async () => {
  // The launcher still serves, and the documents are exactly as they were.
  const hb = await request(app.port, 'GET', '/api/heartbeat');
  assert.equal(hb.status, 200, 'the launcher stopped answering the heartbeat');
  const now = takeSnapshot();
  for (let i = 0; i < now.length; i += 1) {
    assert.ok(now[i].bytes.equals(snapshot[i].bytes), `${now[i].name} changed`);
    assert.equal(now[i].mtimeMs, snapshot[i].mtimeMs, `${now[i].name} was rewritten`);
    assert.equal(now[i].ino, snapshot[i].ino, `${now[i].name} was replaced`);
  }
  assert.deepEqual(fs.readdirSync(app.dataDir).sort(), ['VONTREL-KELMORA-MANAGEMENT.exe', 'account.json', 'state.json']);
});

after(async () => {
  if (app) await app.dispose();
});

// ---------------------------------------------------------------------------

describe('path traversal', () => {
  // [request target, expected status, Location of a 301]. A path with a "." or
  // ".." segment once decoded is redirected to its clean form (which is then a
  // plain miss); a name that still holds ".." is refused with 404; a malformed
  // escape or a target that is not a path is a bad request.
  const cases = [
    ['/../state.json', 301, '/state.json'],
    ['/../../../../etc/passwd', 301, '/etc/passwd'],
    ['/%2e%2e/state.json', 301, '/state.json'],
    ['/%2E%2E/state.json', 301, '/state.json'],
    ['/.%2e/state.json', 301, '/state.json'],
    ['/%2e./state.json', 301, '/state.json'],
    ['/..%2fstate.json', 301, '/state.json'],
    ['/..%2Fstate.json', 301, '/state.json'],
    ['/%2e%2e%2f%2e%2e%2fsecret.txt', 301, '/secret.txt'],
    ['/app.html/..%2f..%2fstate.json', 301, '/state.json'],
    ['/%00/../state.json', 301, '/state.json'],
    ['/./state.json', 301, '/state.json'],
    ['//state.json', 301, '/state.json'],
    ['/api/../VontrelSoft/Kelmora/state.json', 301, '/VontrelSoft/Kelmora/state.json'],
    ['/api/%2e%2e/api/state', 301, '/api/state'],
    ['/..', 301, '/'],
    ['/%2e%2e', 301, '/'],
    ['/..\\state.json', 404],
    ['/..%5cstate.json', 404],
    ['/..%5C..%5Csecret.txt', 404],
    ['/%2e%2e%5cstate.json', 404],
    ['/app..html', 404],
    ['/%c0%ae%c0%ae/state.json', 404],
    ['/%c0%ae%c0%ae%c0%afstate.json', 404],
    ['/..%c0%afstate.json', 404],
    ['/..%c1%9cstate.json', 404],
    ['/%e0%80%ae%e0%80%ae/state.json', 404],
    ['/%f0%80%80%ae%f0%80%80%ae/state.json', 404],
    ['/%252e%252e/state.json', 404],
    ['/..%252fstate.json', 404],
    ['/..%00/state.json', 404],
    ['/app.html%00', 404],
    ['/app.html%00.png', 404],
    ['/..;/state.json', 404],
    ['/.../state.json', 404],
    ['/state.json', 404],
    ['/account.json', 404],
    ['/VONTREL-KELMORA-MANAGEMENT.exe', 404],
    ['/assets/app.html', 404],
    ['/%u002e%u002e/state.json', 400],
    ['/%2', 400],
    ['/%zz/state.json', 400],
    ['\\..\\state.json', 400],
    ['state.json', 400],
    ['http://127.0.0.1/../state.json', 400],
  ];

  for (const [target, status, location] of cases) {
    for (const method of ['GET', 'POST']) {
      it(`${method} ${JSON.stringify(target)} -> ${status}${location ? ` ${location}` : ''}`, async () => {
        const body = method === 'POST' ? '{"replaced":true}' : undefined;
        const r = await rawExchange(app.port, requestBytes(app.port, method, target, body));
        assert.ok(r.response, `no answer (${r.error})`);
        assertNoLeak(r.raw, target);
        const res = r.response;
        if (status === 301) {
          assert.equal(res.status, 301, `${res.statusLine}`);
          assert.equal(res.headers.location, location);
          // The clean form is a plain miss (or the page itself), never a document.
          const next = await request(app.port, 'GET', location);
          if (location === '/api/state') assert.ok(next.body.equals(STATE)); // the document's own route
          else assertNoLeak(Buffer.concat([Buffer.from(JSON.stringify(next.headers)), next.body]), location);
          if (location === '/api/state') return;
          if (location === '/') assert.equal(next.status, 200);
          else assertPlainError(next, 404, NOT_FOUND, location);
        } else if (status === 404) {
          assertPlainError(res, 404, NOT_FOUND, target);
        } else {
          assertPlainError(res, status, undefined, target);
        }
      });
    }
  }

  it('has at least 20 distinct encodings', () => {
    assert.ok(cases.length >= 20);
  });
});

// ---------------------------------------------------------------------------

describe('malformed and oversize requests', () => {
  const host = () => `Host: 127.0.0.1:${app.port}\r\n`;
  const big = (n, ch = 'a') => ch.repeat(n);
  // [name, raw request (built once the port is known)]. Each is refused: a 4xx
  // plain-text answer, or the connection closed without one; never a success.
  // (A folded header line is left out: it may be read as one line with a space.)
  const cases = [
    ['empty request line', () => '\r\n\r\n'],
    ['method only', () => 'GET\r\n\r\n'],
    ['no version', () => 'GET /\r\n\r\n'],
    ['garbage line', () => `GARBAGE\r\n${host()}\r\n`],
    ['binary junk', () => crypto.randomBytes(4096)],
    ['NUL in the method', () => `G\0T / HTTP/1.1\r\n${host()}\r\n`],
    ['space in the target', () => `GET /a b HTTP/1.1\r\n${host()}\r\n`],
    ['bad version', () => `GET / HTTP/1.x\r\n${host()}\r\n`],
    ['request line of 2 MiB', () => `GET /${big(2 * 1048576)} HTTP/1.1\r\n${host()}\r\n`],
    ['header value of 2 MiB', () => `GET / HTTP/1.1\r\n${host()}X-Big: ${big(2 * 1048576)}\r\n\r\n`],
    ['200,000 headers (beyond 1 MiB)', () => `GET / HTTP/1.1\r\n${host()}${'X-A: b\r\n'.repeat(200000)}\r\n`],
    ['header without a colon', () => `GET / HTTP/1.1\r\n${host()}Bad Header Line\r\n\r\n`],
    ['space before the colon', () => `GET / HTTP/1.1\r\n${host()}X-A : b\r\n\r\n`],
    ['NUL in a header value', () => `GET / HTTP/1.1\r\n${host()}X-A: a\0b\r\n\r\n`],
    ['bare CR in a header value', () => `GET / HTTP/1.1\r\n${host()}X-A: a\rb\r\n\r\n`],
    ['negative Content-Length', () => `POST /api/state HTTP/1.1\r\n${host()}Content-Length: -1\r\n\r\n{}`],
    ['non-numeric Content-Length', () => `POST /api/state HTTP/1.1\r\n${host()}Content-Length: 2x\r\n\r\n{}`],
    ['two different Content-Lengths', () => `POST /api/state HTTP/1.1\r\n${host()}Content-Length: 2\r\nContent-Length: 3\r\n\r\n{} `],
    ['Content-Length beyond 64 bits', () => `POST /api/state HTTP/1.1\r\n${host()}Content-Length: 99999999999999999999999\r\n\r\n{}`],
    ['bad chunk size', () => `POST /api/state HTTP/1.1\r\n${host()}Transfer-Encoding: chunked\r\n\r\nzz\r\n{}\r\n0\r\n\r\n`],
    ['chunk size beyond 64 bits', () => `POST /api/state HTTP/1.1\r\n${host()}Transfer-Encoding: chunked\r\n\r\nfffffffffffffffffff\r\n{}\r\n0\r\n\r\n`],
    ['chunk shorter than its size', () => `POST /api/state HTTP/1.1\r\n${host()}Transfer-Encoding: chunked\r\n\r\n9\r\n{}\r\n0\r\n\r\n`],
    ['unknown transfer coding', () => `POST /api/state HTTP/1.1\r\n${host()}Transfer-Encoding: gzip\r\n\r\n{}`],
    ['body cut short', () => `POST /api/state HTTP/1.1\r\n${host()}Content-Length: 100\r\n\r\n{"a":1}`],
  ];

  for (const [name, build] of cases) {
    it(name, async () => {
      const raw = build();
      const r = await rawExchange(app.port, [typeof raw === 'string' ? Buffer.from(raw, 'latin1') : raw], { timeoutMs: 15000, halfClose: /^(body cut short|chunk shorter)/.test(name) });
      assertNoLeak(r.raw, name);
      if (r.response) {
        assert.ok(r.response.status >= 400 && r.response.status < 500, `${name}: ${r.response.statusLine}`);
        assertPlainError(r.response, r.response.status, undefined, name);
      } else {
        assert.equal(r.raw.length, 0, `${name}: a partial answer ${JSON.stringify(r.raw.subarray(0, 80).toString('latin1'))}`);
        assert.ok(r.closed, `${name}: neither answered nor closed`);
      }
    });
  }

  it('GET and POST in another letter case get 405', async () => {
    for (const method of ['get', 'Get', 'post', 'pOST']) {
      for (const route of ['/api/state', '/api/account']) {
        const res = await request(app.port, method, route, method.toUpperCase() === 'POST' ? '{}' : undefined);
        assertPlainError(res, 405, 'method not allowed\n', `${method} ${route}`);
      }
    }
  });

  it('a request smuggled behind a conflicting length is not stored', async () => {
    // Content-Length and chunked together: whichever framing wins, the bytes
    // that follow must not become a second request that writes the document.
    const inner = `POST /api/state HTTP/1.1\r\nHost: 127.0.0.1:${app.port}\r\nContent-Length: 2\r\n\r\n{}`;
    const raw = `POST /api/heartbeat HTTP/1.1\r\nHost: 127.0.0.1:${app.port}\r\nContent-Length: 5\r\n` +
      `Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n${inner}`;
    const r = await rawExchange(app.port, [Buffer.from(raw)], { waitForClose: true, timeoutMs: 8000 });
    assertNoLeak(r.raw, 'smuggling');
    assert.ok(!r.raw.toString().includes('HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 11\r\n\r\n{"ok":true}HTTP'),
      'two answers: the smuggled request was served');
  });
});

// ---------------------------------------------------------------------------

describe('hostile bodies', () => {
  const post = (body, headers = {}) =>
    rawExchange(app.port, requestBytes(app.port, 'POST', '/api/state', body, headers), { timeoutMs: 60000 });
  const expectInvalid = (r, what) => {
    assert.ok(r.response, `${what}: no answer (${r.error})`);
    assertPlainError(r.response, 400, 'invalid json\n', what);
  };

  it('10 million opening brackets', async () => {
    expectInvalid(await post(Buffer.alloc(10_000_000, '[')), 'brackets');
  });

  it('5 million nested arrays, closed again', async () => {
    expectInvalid(await post(Buffer.concat([Buffer.alloc(5_000_000, '['), Buffer.alloc(5_000_000, ']')])), 'nested arrays');
  });

  it('2 million nested objects, closed again', async () => {
    const open = Buffer.alloc(2_000_000 * 5, '{"a":');
    expectInvalid(await post(Buffer.concat([open, Buffer.from('1'), Buffer.alloc(2_000_000, '}')])), 'nested objects');
  });

  it('a well-formed 30 MiB document is cut at 20 MiB and refused', async () => {
    const n = 30 * 1048576;
    const body = Buffer.alloc(n, '0,');
    body[0] = '['.charCodeAt(0);
    body[n - 1] = ']'.charCodeAt(0);
    expectInvalid(await post(body), '30 MiB');
  });

  it('the same 30 MiB sent chunked', async () => {
    const n = 30 * 1048576;
    const body = Buffer.alloc(n, '1,');
    body[0] = '['.charCodeAt(0);
    body[n - 1] = ']'.charCodeAt(0);
    const parts = [requestBytes(app.port, 'POST', '/api/state', undefined, { 'Transfer-Encoding': 'chunked' })[0]];
    for (let at = 0; at < n; at += 1048576) {
      const piece = body.subarray(at, at + 1048576);
      parts.push(Buffer.from(`${piece.length.toString(16)}\r\n`), piece, Buffer.from('\r\n'));
    }
    parts.push(Buffer.from('0\r\n\r\n'));
    expectInvalid(await rawExchange(app.port, parts, { timeoutMs: 60000 }), '30 MiB chunked');
  });

  it('30 MiB announced with Expect: 100-continue', async () => {
    const n = 30 * 1048576;
    const body = Buffer.alloc(n, ' ');
    body[0] = '"'.charCodeAt(0);
    body[n - 1] = '"'.charCodeAt(0);
    expectInvalid(await post(body, { Expect: '100-continue' }), '30 MiB with Expect');
  });

  // A table of small bodies that are not exactly one JSON value.
  const invalid = [
    ['empty', ''],
    ['white space only', ' \t\r\n'],
    ['NUL after a value', '{}\0'],
    ['NUL inside a string', '"a\0b"'],
    ['lone low surrogate escape', '"\\udc00"'],
    ['lone high surrogate escape', '"\\ud800"'],
    ['high surrogate then a letter', '"\\ud800\\u0041"'],
    ['invalid UTF-8', Buffer.from([0x22, 0xff, 0x22])],
    ['overlong UTF-8', Buffer.from([0x22, 0xc0, 0xaf, 0x22])],
    ['UTF-8 surrogate', Buffer.from([0x22, 0xed, 0xa0, 0x80, 0x22])],
    ['two values', '{}{}'],
    ['trailing comma', '[1,]'],
    ['comment', '{} // x'],
    ['single quotes', "{'a':1}"],
    ['NaN', 'NaN'],
    ['leading zero', '01'],
    ['bare minus', '-'],
    ['control character in a string', '"a\tb"'],
    ['form feed as white space', '\f{}'],
    ['byte-order mark', Buffer.from([0xef, 0xbb, 0xbf, 0x7b, 0x7d])],
  ];
  for (const [name, body] of invalid) {
    it(`invalid json: ${name}`, async () => expectInvalid(await post(body), name));
  }
});

// ---------------------------------------------------------------------------

describe('slow and foreign clients', () => {
  it('a header trickled past 5 s is closed without an answer', { timeout: 60000 }, async () => {
    const head = Buffer.from(`GET /api/state HTTP/1.1\r\nHost: 127.0.0.1:${app.port}\r\nX-Slow: `);
    const parts = [head];
    for (let i = 0; i < 60; i += 1) parts.push(250, Buffer.from('a')); // 15 s of trickle, never finished
    const r = await rawExchange(app.port, parts, { waitForClose: true, timeoutMs: 30000 });
    assert.ok(r.closed, 'the connection was never closed');
    assert.equal(r.raw.length, 0, `an answer was sent: ${r.raw.toString().slice(0, 80)}`);
    // Closed by the header limit, not at once; generous bounds for a loaded machine.
    assert.ok(r.closedAfterMs >= 4500, `closed after ${r.closedAfterMs} ms`);
    assert.ok(r.closedAfterMs < 14000, `closed after ${r.closedAfterMs} ms`);
  });

  // [what, method, path, extra headers]: cross-site reads and writes of the documents.
  const crossSite = () => [
    ['text/plain POST from another site', 'POST', '/api/state', { Origin: 'http://evil.example', 'Content-Type': 'text/plain' }],
    ['form POST from another site', 'POST', '/api/account', { Origin: 'https://evil.example', 'Content-Type': 'application/x-www-form-urlencoded' }],
    ['POST from an opaque origin', 'POST', '/api/state', { Origin: 'null', 'Content-Type': 'text/plain' }],
    ['POST from a look-alike origin', 'POST', '/api/state', { Origin: `http://127.0.0.1:${app.port}.evil.example` }],
    ['POST from another local port', 'POST', '/api/state', { Origin: `http://127.0.0.1:${app.port === 1 ? 2 : app.port - 1}` }],
    ['POST from https on our port', 'POST', '/api/state', { Origin: `https://127.0.0.1:${app.port}` }],
    ['POST marked cross-site without Origin', 'POST', '/api/state', { 'Sec-Fetch-Site': 'cross-site', 'Content-Type': 'text/plain' }],
    ['GET from another site', 'GET', '/api/state', { Origin: 'http://evil.example' }],
    ['GET marked cross-site', 'GET', '/api/account', { 'Sec-Fetch-Site': 'cross-site' }],
    ['POST to an encoded path', 'POST', '/api/%73tate', { Origin: 'http://evil.example' }],
    ['POST to an unclean path', 'POST', '//api/state', { Origin: 'http://evil.example' }],
    ['POST with a query', 'POST', '/api/state?x=1', { origin: 'http://evil.example' }],
  ];
  it('cross-site requests to the documents get 403', async () => {
    for (const [what, method, route, headers] of crossSite()) {
      const body = method === 'POST' ? '{"wiped":true}' : undefined;
      const r = await rawExchange(app.port, requestBytes(app.port, method, route, body, headers));
      assert.ok(r.response, `${what}: no answer`);
      assertNoLeak(r.raw, what);
      assertPlainError(r.response, 403, undefined, what);
    }
  });

  it('the app\'s own origin is served', async () => {
    for (const origin of [`http://127.0.0.1:${app.port}`, `http://localhost:${app.port}`]) {
      const res = await request(app.port, 'GET', '/api/state', undefined, { Origin: origin, 'Sec-Fetch-Site': 'same-origin' });
      assert.equal(res.status, 200);
      assert.ok(res.body.equals(STATE));
    }
  });

  // Host names a rebound DNS name, or anything but our own two names, gets 403.
  const foreignHosts = () => [
    `evil.example:${app.port}`,
    'evil.example',
    '127.0.0.1',
    'localhost',
    `127.0.0.1:${app.port}.evil.example`,
    `localhost.evil.example:${app.port}`,
    `localhost.:${app.port}`,
    `127.0.0.2:${app.port}`,
    `[::1]:${app.port}`,
    `0x7f.1:${app.port}`,
    `127.0.0.1:${app.port}@evil.example`,
    `127.0.0.1:0${app.port}`,
    '',
  ];
  it('a foreign or rebound Host gets 403 on every path', async () => {
    for (const hostValue of foreignHosts()) {
      for (const [method, route] of [['GET', '/api/state'], ['GET', '/api/account'], ['POST', '/api/state'], ['GET', '/'], ['GET', '/api/heartbeat']]) {
        const body = method === 'POST' ? '{"rebound":true}' : undefined;
        const r = await rawExchange(app.port, requestBytes(app.port, method, route, body, { Host: hostValue }));
        const what = `${method} ${route} with Host ${JSON.stringify(hostValue)}`;
        assert.ok(r.response, `${what}: no answer`);
        assertNoLeak(r.raw, what);
        if (hostValue === '' && r.response.status === 400) continue; // an empty Host may be a bad request
        assertPlainError(r.response, 403, undefined, what);
      }
    }
  });

  it('a request without any Host is refused', async () => {
    for (const version of ['HTTP/1.1', 'HTTP/1.0']) {
      const r = await rawExchange(app.port, [Buffer.from(`GET /api/state ${version}\r\nConnection: close\r\n\r\n`)]);
      assert.ok(r.response, `${version}: no answer`);
      assertNoLeak(r.raw, version);
      assert.ok([400, 403].includes(r.response.status), `${version}: ${r.response.statusLine}`);
    }
  });

  it('our own names are served, in any letter case', async () => {
    for (const hostValue of [`127.0.0.1:${app.port}`, `localhost:${app.port}`, `LocalHost:${app.port}`]) {
      const res = await request(app.port, 'GET', '/api/account', undefined, { Host: hostValue });
      assert.equal(res.status, 200, hostValue);
      assert.ok(res.body.equals(ACCOUNT));
    }
  });
});
