'use strict';
// Desktop mode against the real launcher in a throw-away data directory:
// load and save through state.json, the account file, the heartbeat, no
// service worker, and the failed-save banner when the launcher is gone.
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./harness');

const skip = fs.existsSync(h.LAUNCHER_BIN) ? false : 'launcher not built';

let app;
let b;
let page;

before(async () => {
  if (skip) return;
  app = await h.startDesktop();
  b = await h.openBrowser();
  page = b.page;
});

after(async () => {
  if (skip) return;
  await b.close();
  await app.dispose();
});

const run = (fn, arg) => page.evaluate(fn, arg);

test('first start shows the demo document and stores it with the first save', { skip }, async () => {
  await h.signIn(page, app.url);
  assert.equal(await h.getState(app), null);
  const r = await run(() => ({
    desktop: IS_DESKTOP, mode: storageMode, orders: state.orders.length,
    install: [document.querySelector('#installTitle').textContent, document.querySelector('#installText').textContent],
    note: document.querySelector('#storageNote').textContent,
  }));
  assert.equal(r.desktop, true);
  assert.equal(r.mode, 'PC Local Database');
  assert.equal(r.orders, 2);
  assert.deepEqual(r.install, ['WINDOWS APP · INSTALLED', 'PC Local Database · রেস্টুরেন্টের ডেটা এই কম্পিউটারেই']);
  assert.match(r.note, /Local AppData/);
  const account = JSON.parse(fs.readFileSync(path.join(app.dataDir, 'account.json'), 'utf8'));
  assert.deepEqual(Object.keys(account), ['name', 'mobile', 'salt', 'hash']);

  await run(() => saveChanges('সংরক্ষণ হয়েছে'));
  const stored = await h.getState(app);
  assert.equal(stored.orders.length, 2);
  assert.equal(stored.version, 1);
  const raw = fs.readFileSync(path.join(app.dataDir, 'state.json'), 'utf8');
  assert.ok(!raw.includes('\n'), 'state.json is compact JSON');
});

test('load at start: stored documents replace the demo, lists and settings-less objects do not', { skip }, async () => {
  const doc = { version: 3, settings: { businessName: 'ঢাকা ভোজ' }, orders: [{ id: 'O-7', total: 10, paid: 0, customerId: 'C-1' }], custom: 1 };
  await h.setState(app, doc);
  await page.reload();
  await page.waitForFunction(() => state.settings.businessName === 'ঢাকা ভোজ');
  const r = await run(() => ({ version: state.version, orders: state.orders.length, menu: state.menuItems.length, custom: state.custom, brand: document.querySelector('#brandName').textContent, title: document.title }));
  assert.deepEqual(r, { version: 1, orders: 1, menu: 0, custom: 1, brand: 'ঢাকা ভোজ', title: 'ঢাকা ভোজ — খাবার হোটেল ও রেস্টুরেন্ট ম্যানেজমেন্ট' });

  for (const ignored of ['[1,2,3]', '{"orders":[]}', '{"settings":null}']) {
    await h.setState(app, ignored);
    await page.reload();
    await page.waitForFunction(() => document.querySelector('#sidebar .navbtn'));
    await page.waitForFunction(() => state.settings.businessName === 'Vontrel Kelmora' && state.orders.length === 2);
  }
  // the first save replaces the ignored file with the shown document
  await run(() => persist());
  assert.equal((await h.getState(app)).orders.length, 2);
});

test('a save fails while the launcher is down: banner, leaving asks; it clears after the next good save', { skip }, async () => {
  await page.reload();
  await page.waitForFunction(() => document.querySelector('#sidebar .navbtn'));
  b.ignore(/ERR_CONNECTION_REFUSED|Failed to load resource|Failed to fetch/);
  await app.stop();
  const r = await run(async () => {
    state.expenses.unshift({ id: 'X-99', title: 'মেরামত', amount: 300 });
    const saved = await saveChanges('সংরক্ষণ হয়েছে');
    return { saved, banner: document.querySelector('#saveAlert').textContent, visible: !document.querySelector('#saveAlert').classList.contains('hidden'), unsaved: hasUnsavedChanges() };
  });
  assert.equal(r.saved, false);
  assert.ok(r.visible);
  assert.match(r.banner, /সংরক্ষণ করা যায়নি/);
  assert.ok(r.unsaved);

  // Reloading asks first.
  const asked = new Promise((resolve) => page.once('dialog', async (d) => { resolve(d.type()); await d.dismiss(); }));
  await page.mouse.click(600, 400); // a user gesture, so the browser may ask
  page.reload().catch(() => {});
  assert.equal(await asked, 'beforeunload');

  await app.start();
  const after = await run(async () => ({ saved: await saveChanges('সংরক্ষণ হয়েছে'), hidden: document.querySelector('#saveAlert').classList.contains('hidden'), unsaved: hasUnsavedChanges() }));
  assert.deepEqual(after, { saved: true, hidden: true, unsaved: false });
  assert.equal((await h.getState(app)).expenses[0].id, 'X-99');
});

test('a document over the 20 MiB limit is refused and the banner says why', { skip }, async () => {
  const r = await run(async () => {
    state.bigPhoto = 'x'.repeat(21 * 1024 * 1024);
    let rejected = false;
    try { await persist(); } catch { rejected = true; }
    const text = document.querySelector('#saveAlert').textContent;
    delete state.bigPhoto;
    await persist();
    return { rejected, text, hidden: document.querySelector('#saveAlert').classList.contains('hidden') };
  });
  assert.equal(r.rejected, true);
  assert.match(r.text, /২০ MiB/);
  assert.equal(r.hidden, true);
});

test('desktop mode registers no service worker and keeps no offline cache', { skip }, async () => {
  const r = await run(async () => ({
    regs: (await navigator.serviceWorker.getRegistrations()).length,
    caches: await caches.keys(),
  }));
  assert.deepEqual(r, { regs: 0, caches: [] });
});
