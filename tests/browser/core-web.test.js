'use strict';
// Browser mode against a plain static server: the sign-in gate, the browser
// database, backup and restore, and the offline service worker.
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const h = require('./harness');

let web;
let b;
let page;

before(async () => {
  web = await h.startWeb();
  b = await h.openBrowser();
  page = b.page;
  await page.goto(web.url);
  await page.waitForFunction(() => typeof getAccount === 'function');
});

after(async () => {
  await b.close();
  if (web) await web.stop().catch(() => {});
});

const run = (fn, arg) => page.evaluate(fn, arg);
const message = (sel) => page.$eval(sel, (e) => [e.textContent, e.style.color]);

async function fillRegister({ name, mobile, password, confirm = password, current }) {
  await page.click('[data-auth="register"]');
  await page.fill('#registerName', name);
  await page.fill('#registerMobile', mobile);
  await page.fill('#registerPassword', password);
  await page.fill('#registerConfirm', confirm);
  if (current !== undefined) await page.fill('#registerCurrent', current);
  await page.click('#registerForm [type="submit"]');
}

test('registration rules, sign-in, logout and the takeover refusal', async () => {
  // No account yet: sign-in says register first, the current-password field is hidden.
  await h.login(page, { mobile: '01712345678', password: 'pass' });
  await page.waitForFunction(() => document.querySelector('#loginMessage').textContent !== '');
  assert.equal((await message('#loginMessage'))[0], 'প্রথমে Register করুন');
  assert.ok(await page.$eval('#registerCurrentWrap', (e) => e.classList.contains('hidden')));

  const refused = [
    ['01212345678', 'pass', 'pass', 'সঠিক মোবাইল নম্বর দিন'],
    ['0171234567', 'pass', 'pass', 'সঠিক মোবাইল নম্বর দিন'],
    ['017123456789', 'pass', 'pass', 'সঠিক মোবাইল নম্বর দিন'],
    ['০১৭১২৩৪৫৬৭৮', 'pass', 'pass', 'সঠিক মোবাইল নম্বর দিন'],
    ['8801712345678', 'pass', 'pasS', 'দুই পাসওয়ার্ড মিলছে না'],
  ];
  for (const [mobile, password, confirm, text] of refused) {
    await run(() => { document.querySelector('#registerMessage').textContent = ''; });
    await fillRegister({ name: 'ক', mobile, password, confirm });
    await page.waitForFunction(() => document.querySelector('#registerMessage').textContent !== '');
    assert.deepEqual(await message('#registerMessage'), [text, 'var(--red)'], mobile);
  }
  assert.equal(await run(() => localStorage.getItem('vontrel_kelmora_account_v1')), null);

  await fillRegister({ name: '  রহিম  ', mobile: ' +8801712345678 ', password: '    ' });
  await page.waitForFunction(() => !document.querySelector('#loginForm').classList.contains('hidden'));
  const [okText, okColor] = await message('#registerMessage');
  assert.ok(okText.length > 0);
  assert.equal(okColor, 'var(--green)');
  const account = JSON.parse(await run(() => localStorage.getItem('vontrel_kelmora_account_v1')));
  assert.deepEqual(Object.keys(account), ['name', 'mobile', 'salt', 'hash']);
  assert.equal(account.name, 'রহিম');
  assert.equal(account.mobile, '+8801712345678');
  assert.match(account.salt, /^SALT-[0-9a-z]+-[0-9a-z]{5}$/);
  assert.equal(account.hash, require('node:crypto').createHash('sha256').update(account.salt + '    ').digest('hex'));

  // Sign-in only with the number exactly as registered.
  await h.login(page, { mobile: '01712345678', password: '    ' });
  await page.waitForFunction(() => document.querySelector('#loginMessage').textContent === 'Mobile বা Password সঠিক নয়');
  await h.login(page, { mobile: '+8801712345678', password: '    ' });
  await page.waitForSelector('#authGate.hidden', { state: 'attached' });
  assert.equal(await page.textContent('#profileName'), 'রহিম');
  assert.equal(await run(() => sessionStorage.getItem('vontrel_kelmora_session_v1')), 'active');

  // A reload keeps the session; logout shows the gate and clears the flag.
  await page.reload();
  await page.waitForFunction(() => document.querySelector('#authGate').classList.contains('hidden') && document.querySelector('#loginMobile').value === '+8801712345678');
  await page.click('#logoutBtn');
  assert.ok(!(await page.$eval('#authGate', (e) => e.classList.contains('hidden'))));
  assert.equal(await run(() => sessionStorage.getItem('vontrel_kelmora_session_v1')), null);

  // Registering again needs the current password.
  await page.click('[data-auth="register"]');
  assert.ok(!(await page.$eval('#registerCurrentWrap', (e) => e.classList.contains('hidden'))));
  assert.ok(await page.$eval('#registerCurrent', (e) => e.required));
  await fillRegister({ name: 'দখলদার', mobile: '01811111111', password: 'takeover', current: 'wrong' });
  await page.waitForFunction(() => /বর্তমান/.test(document.querySelector('#registerMessage').textContent));
  assert.equal((await message('#registerMessage'))[1], 'var(--red)');
  assert.equal(JSON.parse(await run(() => localStorage.getItem('vontrel_kelmora_account_v1'))).name, 'রহিম');

  await fillRegister({ name: 'নতুন মালিক', mobile: '01811111111', password: 'newpass', current: '    ' });
  await page.waitForFunction(() => !document.querySelector('#loginForm').classList.contains('hidden'));
  await h.login(page, { mobile: '+8801712345678', password: '    ' });
  await page.waitForFunction(() => document.querySelector('#loginMessage').textContent === 'Mobile বা Password সঠিক নয়');
  await h.login(page, { mobile: '01811111111', password: 'newpass' });
  await page.waitForSelector('#authGate.hidden', { state: 'attached' });
  assert.equal(await page.textContent('#profileName'), 'নতুন মালিক');

  // A session flag without an account does not open the gate.
  await run(() => localStorage.removeItem('vontrel_kelmora_account_v1'));
  await page.reload();
  await page.waitForFunction(() => typeof current === 'string' && document.querySelector('#sidebar .navbtn'));
  await page.waitForTimeout(300);
  assert.ok(!(await page.$eval('#authGate', (e) => e.classList.contains('hidden'))));
  await h.signIn(page, null);
});

test('the document survives a reload in the browser database; the browser is asked to keep it', async () => {
  await run(async () => {
    state.expenses.unshift({ id: 'X-77', title: 'ফ্লোট ২.৫', amount: 12.5 });
    state.extraTop = { keep: true };
    await persist();
  });
  await page.reload();
  await page.waitForFunction(() => state.expenses[0] && state.expenses[0].id === 'X-77');
  const r = await run(async () => ({
    extra: state.extraTop, amount: state.expenses[0].amount, mode: storageMode,
    footer: document.querySelector('#footerState').textContent,
    note: document.querySelector('#storageNote').textContent,
    install: document.querySelector('#installTitle').textContent,
    persisted: await navigator.storage.persisted(),
  }));
  assert.deepEqual(r.extra, { keep: true });
  assert.equal(r.amount, 12.5);
  assert.equal(r.mode, 'Browser Local Database');
  assert.match(r.footer, /^Browser Local Database • /);
  assert.match(r.note, /IndexedDB/);
  assert.equal(r.install, 'DOWNLOAD WINDOWS APP');
  assert.equal(typeof r.persisted, 'boolean');
});

test('backup then restore gives the same document; bad files are refused with the alert', async () => {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#backupBtn')]);
  assert.equal(download.suggestedFilename(), `kelmora-backup-${new Date().toISOString().slice(0, 10)}.json`);
  const backupPath = await download.path();
  const text = fs.readFileSync(backupPath, 'utf8');
  assert.ok(text.includes('\n  "version": 1'));
  const before = await run(() => JSON.stringify(state));
  assert.deepEqual(JSON.parse(text), JSON.parse(before));
  await page.waitForFunction(() => document.querySelector('#toast').textContent === 'ব্যাকআপ ডাউনলোড হয়েছে');

  // Change everything, then restore the backup.
  await run(async () => { state = seed(); state.settings.businessName = 'অন্য'; await persist(); });
  await page.setInputFiles('#restoreInput', backupPath);
  await page.waitForFunction(() => document.querySelector('#toast').textContent === 'রিস্টোর সম্পন্ন');
  assert.equal(await run(() => JSON.stringify(state)), before);
  assert.deepEqual(await run(async () => JSON.stringify(await webLoad())), before);

  const refusals = [
    ['list', '[1,2]'],
    ['null', 'null'],
    ['number', '5'],
    ['empty', ''],
    ['no settings', '{"orders":[]}'],
    ['settings 0', '{"settings":0}'],
    ['not JSON', '{"settings":'],
    ['collection not a list', '{"settings":{},"orders":{"a":1}}'],
    ['collection of non-records', '{"settings":{},"customers":[1,"x"]}'],
    ['null record', '{"settings":{},"orders":[null]}'],
    ['collection null', '{"settings":{},"payments":null}'],
  ];
  for (const [name, body] of refusals) {
    const count = b.dialogs.length;
    await page.setInputFiles('#restoreInput', { name: `${name}.json`, mimeType: 'application/json', buffer: Buffer.from(body) });
    await h.waitUntil(() => b.dialogs.length > count, `alert for ${name}`);
    assert.equal(b.dialogs.at(-1), 'সঠিক backup JSON নয়', name);
    assert.equal(await run(() => JSON.stringify(state)), before, name);
  }

  // Empty settings and missing collections: accepted and repaired.
  await page.setInputFiles('#restoreInput', { name: 'small.json', mimeType: 'application/json', buffer: Buffer.from('{"settings":{},"orders":[{"id":"O-1"}]}') });
  await page.waitForFunction(() => state.orders.length === 1 && state.menuItems.length === 0);
  const r = await run(() => ({ name: state.settings.businessName, brand: document.querySelector('#brandName').textContent, orders: state.orders }));
  assert.deepEqual(r, { name: 'Vontrel Kelmora', brand: 'Vontrel Kelmora', orders: [{ id: 'O-1' }] });
  // an order without items does not break the pages that list orders
  for (const id of ['dashboard', 'orders', 'kitchen', 'reports', 'customers']) await h.openNav(page, id);
});

test('the service worker serves the page offline', async () => {
  await page.waitForFunction(async () => {
    const reg = await navigator.serviceWorker.getRegistration();
    return Boolean(reg && reg.active && navigator.serviceWorker.controller);
  }, null, { timeout: 15000 }).catch(async () => {
    await page.reload();
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 15000 });
  });
  const caches = await run(async () => ({ names: await caches.keys(), entries: (await (await caches.open('vontrel-kelmora-v2')).keys()).map((r) => new URL(r.url).pathname) }));
  assert.deepEqual(caches.names, ['vontrel-kelmora-v2']);
  for (const file of ['/', '/app.html', '/restaurant-app.js', '/manifest.webmanifest', '/brand-icon-512.png']) assert.ok(caches.entries.includes(file), file);

  await web.stop();
  b.ignore(/ERR_CONNECTION_REFUSED|Failed to load resource|Failed to fetch/);
  await page.goto(web.url);
  await page.waitForFunction(() => typeof state === 'object' && document.querySelector('#sidebar .navbtn'));
  await page.goto(`${web.url}app.html?never=1`);
  await page.waitForFunction(() => document.querySelector('#sidebar .navbtn') !== null);
  assert.equal(await page.textContent('#pageTitle'), 'ড্যাশবোর্ড');
  web = null;
});
