'use strict';
// Concurrency. 32 clients interleave POSTs and GETs on both documents while idle
// keep-alive connections sit open and slow senders trickle their requests:
// every GET must return exactly one body that was posted to that document,
// never a mix or a cut-off file. The heartbeat's answer time is measured all
// along and printed (not asserted: the machine may be loaded).
//
//   HARDENING_CONCURRENCY_SECONDS  length of the run (default 10; the long run uses 30)

const test = require('node:test');
const assert = require('node:assert/strict');
const { Worker } = require('node:worker_threads');
const { KeepAlive, Launcher, envInt, rawExchange, request, requestBytes, sha } = require('./lib');

const SECONDS = envInt('HARDENING_CONCURRENCY_SECONDS', 10);
const CLIENTS = 32;
const IDLE = 8;
const SLOW = 4;
const DOCS = { '/api/state': 'state', '/api/account': 'account' };

const HEARTBEAT_WORKER = `
const { parentPort, workerData } = require('node:worker_threads');
const { KeepAlive, sleep } = require(workerData.lib);
(async () => {
  const latencies = [];
  const faults = [];
  const c = new KeepAlive(workerData.port);
  try {
    await c.open();
    while (Date.now() < workerData.stopAt) {
      const t0 = process.hrtime.bigint();
      const r = await c.send('POST', '/api/heartbeat', '{}', { 'Content-Type': 'text/plain;charset=UTF-8' });
      latencies.push(Number(process.hrtime.bigint() - t0) / 1e6);
      if (r.status !== 200 || r.body.toString() !== '{"ok":true}') faults.push('heartbeat: ' + r.statusLine);
      await sleep(100);
    }
  } catch (e) {
    faults.push('heartbeat: ' + e.message);
  } finally {
    c.close();
  }
  parentPort.postMessage({ latencies, faults });
})();
`;

let counter = 0;
function makeBody(tag) {
  counter += 1;
  const r = Math.random();
  const size = r < 0.03 ? 1048576 + Math.floor(Math.random() * 3 * 1048576)
    : r < 0.3 ? 8192 + Math.floor(Math.random() * 120000)
      : 64 + Math.floor(Math.random() * 4096);
  const head = Buffer.from(`{"tag":"${tag}","n":${counter},"pad":"`);
  const tail = Buffer.from(`","end":${counter}}`);
  return Buffer.concat([head, Buffer.alloc(size, `${counter.toString(36)}~`), tail]);
}

function percentile(sorted, p) {
  if (!sorted.length) return NaN;
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}

test(`${CLIENTS} clients for ${SECONDS} s: every GET returns one posted body`, { timeout: (SECONDS + 90) * 1000 }, async () => {
  const app = new Launcher();
  const posted = { '/api/state': new Set(), '/api/account': new Set() };
  const faults = [];
  const stats = { gets: 0, posts: 0, slowPosts: 0, slowGets: 0 };
  const latencies = [];
  const sockets = [];
  const fault = (text) => { if (faults.length < 20) faults.push(text); };

  try {
    await app.start();
    for (const route of Object.keys(DOCS)) {
      const body = makeBody(`init-${route}`);
      posted[route].add(sha(body));
      assert.equal((await request(app.port, 'POST', route, body)).status, 200);
    }
    const stopAt = Date.now() + SECONDS * 1000;
    const running = () => Date.now() < stopAt && faults.length === 0;

    // Idle keep-alive connections: one request each, then silence until the end.
    const idle = [];
    for (let i = 0; i < IDLE; i += 1) {
      const c = new KeepAlive(app.port);
      sockets.push(c);
      await c.open();
      const r = await c.send('GET', '/api/heartbeat');
      assert.equal(r.status, 200);
      idle.push(c);
    }

    const check = (route, r) => {
      if (r.status !== 200) return fault(`GET ${route}: ${r.statusLine} ${r.body.toString().slice(0, 120)}`);
      if (r.headers['content-type'] !== 'application/json; charset=utf-8') fault(`GET ${route}: content type ${r.headers['content-type']}`);
      if (!posted[route].has(sha(r.body))) {
        fault(`GET ${route} returned ${r.body.length} bytes that were never posted there: ` +
          `${JSON.stringify(r.body.subarray(0, 60).toString())} … ${JSON.stringify(r.body.subarray(-30).toString())}`);
      }
    };

    const client = async (id) => {
      // Even clients keep one connection; odd ones open a fresh one per request.
      const keep = id % 2 === 0 ? new KeepAlive(app.port) : null;
      if (keep) { sockets.push(keep); await keep.open(); }
      const send = (method, route, body) => (keep ? keep.send(method, route, body) : request(app.port, method, route, body));
      while (running()) {
        const route = Math.random() < 0.5 ? '/api/state' : '/api/account';
        if (Math.random() < 0.4) {
          const body = makeBody(`c${id}`);
          posted[route].add(sha(body)); // before sending: a GET may see it at once
          const r = await send('POST', route, body);
          stats.posts += 1;
          if (r.status !== 200 || r.body.toString() !== '{"ok":true}') fault(`POST ${route}: ${r.statusLine} ${r.body}`);
        } else {
          check(route, await send('GET', route));
          stats.gets += 1;
        }
      }
    };

    // Slow senders: a POST whose body dribbles in over ~2 s, and a GET whose
    // header takes ~2 s (well inside the 5-second header limit).
    const slowSender = async (id) => {
      while (running()) {
        const route = id % 2 ? '/api/account' : '/api/state';
        if (Math.random() < 0.5) {
          const body = makeBody(`slow${id}`);
          posted[route].add(sha(body));
          const parts = requestBytes(app.port, 'POST', route, body);
          const pieces = [parts[0]];
          const step = Math.ceil(body.length / 12);
          for (let at = 0; at < body.length; at += step) pieces.push(160, body.subarray(at, at + step));
          const r = await rawExchange(app.port, pieces, { timeoutMs: 30000 });
          stats.slowPosts += 1;
          if (!r.response || r.response.status !== 200) fault(`slow POST ${route}: ${r.response ? r.response.statusLine : r.error}`);
        } else {
          const head = requestBytes(app.port, 'GET', route)[0];
          const pieces = [];
          for (let at = 0; at < head.length; at += 8) pieces.push(head.subarray(at, at + 8), 40);
          const r = await rawExchange(app.port, pieces, { timeoutMs: 30000 });
          stats.slowGets += 1;
          if (!r.response) fault(`slow GET ${route}: no answer (${r.error})`);
          else check(route, r.response);
        }
      }
    };

    // The page's heartbeat, on its own keep-alive connection as a browser sends
    // it, timed from a thread of its own so the busy clients above do not skew it.
    const heartbeat = () => new Promise((resolve, reject) => {
      const worker = new Worker(HEARTBEAT_WORKER, { eval: true, workerData: { port: app.port, stopAt, lib: require.resolve('./lib') } });
      worker.once('message', (m) => {
        latencies.push(...m.latencies);
        for (const f of m.faults) fault(f);
        resolve();
      });
      worker.once('error', reject);
    });

    const jobs = [heartbeat()];
    for (let i = 0; i < CLIENTS; i += 1) jobs.push(client(i));
    for (let i = 0; i < SLOW; i += 1) jobs.push(slowSender(i));
    const results = await Promise.allSettled(jobs);
    for (const r of results) if (r.status === 'rejected') fault(`client failed: ${r.reason && r.reason.message}`);

    // The idle connections are still served.
    for (const c of idle) {
      const r = await c.send('GET', '/api/heartbeat');
      assert.equal(r.status, 200, 'an idle keep-alive connection stopped answering');
    }
    // And afterwards a plain save and read agree.
    const last = makeBody('last');
    posted['/api/state'].add(sha(last));
    assert.equal((await request(app.port, 'POST', '/api/state', last)).status, 200);
    assert.ok((await request(app.port, 'GET', '/api/state')).body.equals(last));

    latencies.sort((a, b) => a - b);
    const over = latencies.filter((ms) => ms > 100).length;
    console.log(`# concurrency: ${SECONDS} s, ${CLIENTS} clients + ${IDLE} idle + ${SLOW} slow; ` +
      `${stats.gets} GETs, ${stats.posts} POSTs, ${stats.slowPosts} slow POSTs, ${stats.slowGets} slow GETs`);
    console.log(`# heartbeat: ${latencies.length} samples, ms p50 ${percentile(latencies, 50).toFixed(1)}, ` +
      `p90 ${percentile(latencies, 90).toFixed(1)}, p99 ${percentile(latencies, 99).toFixed(1)}, ` +
      `max ${latencies[latencies.length - 1].toFixed(1)}; ${over} over 100 ms`);
    assert.deepEqual(faults, []);
    assert.ok(stats.gets > 0 && stats.posts > 0 && stats.slowPosts > 0);
  } finally {
    for (const c of sockets) c.close();
    await app.dispose();
  }
});
