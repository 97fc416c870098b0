'use strict';
// Crash during saves. The real launcher is killed with SIGKILL at random moments
// while a stream of distinct documents (1 KB to 20 MiB) is posted to /api/state,
// then restarted. After every kill, state.json must be byte for byte either the
// last document whose POST was answered 200 or the one whose POST was under way:
// never cut short, never a mix of two. Temporary files of an interrupted save
// must not pile up in the data folder.
//
//   HARDENING_CRASH_KILLS        number of kills (default 30; the long run uses 400)
//   HARDENING_CRASH_MAX_SECONDS  time bound of the kill loop (default: 3 s per kill, at least 90)
//   HARDENING_CRASH_SEED         seed of the random choices (printed, to replay a run)

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const { BODY_LIMIT, INSTALLED_NAME, Launcher, envInt, rawExchange, requestBytes, request, sha, sleep } = require('./lib');

const KILLS = envInt('HARDENING_CRASH_KILLS', 30);
const MAX_SECONDS = envInt('HARDENING_CRASH_MAX_SECONDS', Math.max(90, KILLS * 3));
const SEED = envInt('HARDENING_CRASH_SEED', Date.now() % 1000000007);

// Small deterministic generator so a failing run can be replayed with its seed.
function rng(seed) {
  let s = (seed >>> 0) || 1;
  return () => {
    s ^= s << 13; s >>>= 0;
    s ^= s >>> 17;
    s ^= s << 5; s >>>= 0;
    return s / 4294967296;
  };
}
const random = rng(SEED);
const logUniform = (lo, hi) => Math.floor(Math.exp(Math.log(lo) + random() * (Math.log(hi) - Math.log(lo))));

// Document number `seq` of exactly `size` bytes. The filler pattern depends on
// `seq`, so two documents of the same size differ in every region and a file
// stitched together from two of them matches neither hash.
function makeDocument(seq, size) {
  const head = Buffer.from(`{"version":1,"seq":${seq},"pad":"`);
  const tail = Buffer.from(`","end":${seq}}`);
  const fill = `${seq.toString(36)}.${'abcdefghijklmnopqrstuvwxyz'[seq % 26]}|`;
  const padLen = Math.max(0, size - head.length - tail.length);
  return Buffer.concat([head, Buffer.alloc(padLen, fill), tail]);
}

function pickSize() {
  const r = random();
  if (r < 0.05) return BODY_LIMIT; // exactly at the limit
  if (r < 0.5) return logUniform(1024, 1024 * 1024);
  return logUniform(1024 * 1024, BODY_LIMIT);
}

const KNOWN_FILES = new Set([INSTALLED_NAME, 'state.json', 'account.json']);
const strayFiles = (app) => fs.readdirSync(app.dataDir).filter((n) => !KNOWN_FILES.has(n));

test(`state.json survives ${KILLS} kills during saves (seed ${SEED})`, { timeout: (MAX_SECONDS + 120) * 1000 }, async () => {
  const app = new Launcher();
  const names = new Map(); // hash -> "document #n (size)" for messages
  let lastAcked = null; // hash of the last document answered 200
  let seq = 0;
  let kills = 0;
  let acked = 0;
  let killedWhileWriting = 0;
  let maxStray = 0;
  let killedMidWrite = 0; // a temporary file was there: the kill hit the write itself
  let msPerMiB = 20; // running estimate of a save's duration, to aim kills inside it
  const started = Date.now();

  const checkAfterKill = (inFlight) => {
    const file = app.file('state.json');
    const allowed = new Set([lastAcked, inFlight].filter(Boolean));
    if (!fs.existsSync(file)) {
      assert.equal(lastAcked, null, `state.json vanished after kill ${kills}; last acknowledged was ${names.get(lastAcked)}`);
      return;
    }
    const bytes = fs.readFileSync(file);
    const h = sha(bytes);
    assert.ok(
      allowed.has(h),
      `after kill ${kills}, state.json (${bytes.length} bytes, starts ${JSON.stringify(bytes.subarray(0, 40).toString())}, ` +
        `ends ${JSON.stringify(bytes.subarray(-20).toString())}) is neither the last acknowledged ` +
        `${names.get(lastAcked) || '(none)'} nor the one being written ${names.get(inFlight) || '(none)'}`,
    );
    if (inFlight && h === inFlight) killedWhileWriting += 1;
    lastAcked = h; // what is on disk is now the reference
    assert.equal(fs.statSync(file).mode & 0o777, 0o600, 'state.json mode');
  };

  try {
    await app.start();
    const deadline = started + MAX_SECONDS * 1000;
    while (kills < KILLS && Date.now() < deadline) {
      // A few saves, the kill landing at a random point of one of them.
      const victim = Math.floor(random() * 3);
      let inFlight = null;
      let killer = null;
      for (let k = 0; k <= victim; k += 1) {
        seq += 1;
        const size = pickSize();
        const doc = makeDocument(seq, size);
        const h = sha(doc);
        names.set(h, `document #${seq} (${size} bytes)`);
        inFlight = h;
        let posting = true;
        if (k === victim) {
          const estimate = msPerMiB * (size / 1048576) + 15;
          if (random() < 0.5) {
            // Anywhere from before the body is sent to just after the answer.
            killer = sleep(random() * estimate).then(() => app.kill());
          } else {
            // Aimed at the write itself: once the temporary file shows up.
            killer = (async () => {
              const until = Date.now() + 30000;
              while (posting && strayFiles(app).length === 0 && Date.now() < until) await sleep(1);
              await sleep(random() * estimate * 0.4);
              await app.kill();
            })();
          }
        }
        const t0 = Date.now();
        const r = await rawExchange(app.port, requestBytes(app.port, 'POST', '/api/state', doc, { 'Content-Type': 'application/json' }), { timeoutMs: 30000 });
        posting = false;
        if (r.response && r.response.complete && r.response.status === 200) {
          assert.equal(r.response.body.toString(), '{"ok":true}');
          lastAcked = h;
          inFlight = null;
          acked += 1;
          if (size > 1048576) msPerMiB = 0.8 * msPerMiB + 0.2 * ((Date.now() - t0) / (size / 1048576));
        } else {
          const answer = r.response && r.response.complete;
          assert.ok(!answer && killer, `POST of ${names.get(h)} failed: ` +
            `${answer ? r.response.statusLine + ' ' + r.response.body.toString().slice(0, 200) : r.error}`);
          break;
        }
      }
      await killer;
      kills += 1;
      checkAfterKill(inFlight);

      const stray = strayFiles(app);
      maxStray = Math.max(maxStray, stray.length);
      if (stray.length) killedMidWrite += 1;
      assert.ok(stray.length <= 1, `after kill ${kills} the data folder holds ${stray.join(', ')}`);

      await app.start();
      const got = await request(app.port, 'GET', '/api/state');
      assert.equal(got.status, 200);
      if (lastAcked === null) {
        assert.equal(got.body.toString(), 'null');
      } else {
        assert.equal(sha(got.body), lastAcked, `GET after restart ${kills} differs from state.json`);
      }
    }

    // One more save on the running launcher: the folder must hold nothing extra.
    seq += 1;
    const final = makeDocument(seq, 4096);
    const r = await request(app.port, 'POST', '/api/state', final);
    assert.equal(r.status, 200);
    assert.deepEqual(strayFiles(app), [], 'temporary files left in the data folder');
    assert.ok(fs.readFileSync(app.file('state.json')).equals(final));

    const seconds = ((Date.now() - started) / 1000).toFixed(1);
    console.log(`# crash: ${kills} kills, ${acked} saves acknowledged, ${killedMidWrite} kills hit the write itself, ` +
      `${killedWhileWriting} left the document being written on disk, at most ${maxStray} stray file(s) after a kill, ${seconds} s, seed ${SEED}`);
    assert.ok(kills >= Math.min(KILLS, 10), `only ${kills} kills within ${MAX_SECONDS} s`);
  } finally {
    await app.dispose();
  }
});

test('a launcher killed while its app window runs serves again on restart', { timeout: 60000 }, async () => {
  // The window (a browser) lives on after the launcher is ended from outside;
  // it must not keep the launcher's listening socket, or every later start
  // would take the forwarding course onto a port that nobody answers.
  const app = new Launcher({ windowScript: 'exec sleep 20' });
  try {
    await app.start();
    await app.kill();
    await app.start({ waitForWindow: false }).catch((e) => {
      throw new Error(`no second launcher could serve while the first one's app window ran: ${e.message}`);
    });
    assert.equal((await request(app.port, 'GET', '/api/state')).status, 200);
  } finally {
    await app.dispose();
  }
});
