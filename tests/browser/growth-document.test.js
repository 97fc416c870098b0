'use strict';
// A document that grows for years, through the real launcher. A busy year as
// the forms write it (100 orders a day of 2 to 4 lines, 300 ingredients,
// 5,000 purchases, 2,000 losses, 500 customers, 3,000 payments) comes to
// about 25 MB, more than the launcher's 20 MiB: it still loads and every
// page draws, but a change cannot be saved and the failed-save bar says why.
// Its newest part of about 16 MB, and its newest part just under the limit,
// draw every page and save a change; past three quarters of the limit the
// dashboard and the settings page warn with the size and what to do.
// Nothing here is timed.
const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./harness');
const { busyYear, newestPart } = require('../../bench/pages/generate');

const LIMIT = 20971520;
const WARN = Math.floor(LIMIT * 0.75);
const MB = 1024 * 1024;
const SIZE = new Intl.NumberFormat('bn-BD', { minimumFractionDigits: 1, maximumFractionDigits: 1 });
const bytesOf = (doc) => Buffer.byteLength(JSON.stringify(doc));

let app;
let b;
let page;
let year;

async function loadDocument(doc) {
  await h.setState(app, doc);
  await page.reload();
  // The page draws the loaded document before it looks at the sign-in; the
  // tab's session then lifts the gate at once, else sign in again.
  await page.waitForFunction((n) => typeof state === 'object' && Array.isArray(state.orders) && state.orders.length === n, doc.orders.length, { timeout: 120000 });
  const lifted = await page.waitForSelector('#authGate.hidden', { state: 'attached', timeout: 10000 }).then(() => true, () => false);
  if (!lifted) await h.login(page);
  await page.waitForSelector('#authGate.hidden', { state: 'attached' });
}

async function waitToast(text) {
  await page.waitForFunction((t) => document.querySelector('#toast').textContent === t, text, { timeout: 120000 });
  await page.evaluate(() => { document.querySelector('#toast').textContent = ''; });
}

async function drawEveryPage() {
  const ids = await page.evaluate(() => MENUS.map((m) => m[0]));
  assert.equal(ids.length, 17);
  for (const id of ids) {
    await h.openNav(page, id);
    assert.ok((await page.innerHTML('#content')).length > 0, `page ${id} drawn`);
  }
}

// Adds an expense through its form and waits for the save.
async function addExpense(title) {
  await h.openNav(page, 'expenses');
  await page.click('#pageActions #addExpense');
  await page.waitForSelector('#modal:not(.hidden)');
  await page.fill('#modalForm [name="title"]', title);
  await page.fill('#modalForm [name="amount"]', '250');
  await page.click('#modalForm [type="submit"]');
}

// The warning as the page should word it for the document now in memory.
async function expectedSize() {
  const bytes = await page.evaluate(() => new TextEncoder().encode(JSON.stringify(state)).length);
  return { bytes, text: `${SIZE.format(bytes / MB)} MB` };
}

async function noticeOn(pageId) {
  await h.openNav(page, pageId);
  const notice = page.locator('#content .notice.danger', { hasText: 'ডেটার আকার' });
  return (await notice.count()) ? notice.first().innerText() : '';
}

before(async () => {
  app = await h.startDesktop();
  b = await h.openBrowser();
  page = b.page;
  page.setDefaultTimeout(120000);
  await h.signIn(page, app.url);
  year = busyYear();
  assert.equal(await page.evaluate(() => typeof documentSizeNotice), 'function',
    'the launcher serves a page script with documentSizeNotice (rebuild the launcher)');
});

after(async () => {
  try {
    if (b) await b.close();
  } finally {
    if (app) await app.dispose();
  }
});

describe('a document that grows for years', () => {
  it('warns about nothing while the document is small', async () => {
    assert.equal(await page.evaluate(() => documentSizeNotice()), '');
    assert.equal(await noticeOn('dashboard'), '');
    assert.equal(await noticeOn('settings'), '');
  });

  it('draws every page of about 16 MB, saves a change, and warns past three quarters of the limit', async () => {
    const doc = newestPart(year, 16.2e6);
    const size = bytesOf(doc);
    assert.ok(size > WARN && size < LIMIT, `the document is ${size} bytes, between the warning and the limit`);
    await loadDocument(doc);
    await drawEveryPage();

    const { text } = await expectedSize();
    const notice = await page.evaluate(() => documentSizeNotice());
    assert.match(notice, /^<div class="notice danger"/);
    for (const part of [text, '২০ MB', '"ব্যাকআপ"', 'ছবি', 'লোগো']) assert.ok(notice.includes(part), `the warning says ${part}`);

    await addExpense('গ্যাস বিল');
    await waitToast('সংরক্ষণ হয়েছে');
    const saved = await h.getState(app);
    assert.equal(saved.expenses[0].title, 'গ্যাস বিল');
    assert.equal(saved.orders.length, doc.orders.length);
    assert.ok(await page.isHidden('#saveAlert'));

    for (const pageId of ['dashboard', 'settings']) {
      const shown = await noticeOn(pageId);
      assert.ok(shown.includes(text) && shown.includes('ব্যাকআপ'), `${pageId} shows the size warning`);
    }
  });

  it('draws every page and saves just under 20 MiB', async () => {
    const doc = newestPart(year, LIMIT - 2048);
    const size = bytesOf(doc);
    assert.ok(size > LIMIT - 4096 && size <= LIMIT - 2048, `the document is ${size} bytes`);
    await loadDocument(doc);
    await drawEveryPage();
    const { text } = await expectedSize();
    assert.ok((await page.evaluate(() => documentSizeNotice())).includes(text));

    await addExpense('ভাড়া');
    await waitToast('সংরক্ষণ হয়েছে');
    const saved = await h.getState(app);
    assert.equal(saved.expenses[0].title, 'ভাড়া');
    assert.equal(saved.orders.length, doc.orders.length);
    assert.ok(await page.isHidden('#saveAlert'));
  });

  it('draws every page of the whole busy year, keeps a change it cannot save, and the failed-save bar says why', async () => {
    const size = bytesOf(year);
    assert.ok(size > LIMIT, `the busy year is ${size} bytes`);
    await loadDocument(year);
    await drawEveryPage();
    // The launcher refuses the body as "invalid json"; the page reports the refusal.
    b.ignore(/Failed to load resource: the server responded with a status of 400/);
    await addExpense('বিদ্যুৎ');
    await page.waitForSelector('#saveAlert:not(.hidden)');
    const bar = await page.innerText('#saveAlert');
    assert.match(bar, /সংরক্ষণ করা যায়নি/);
    assert.match(bar, /২০ MiB সীমা/, 'the bar names the limit');
    assert.match(bar, /ছবি|লোগো/, 'the bar names the usual cause');
    const stored = await h.getState(app);
    assert.equal(stored.orders.length, year.orders.length, 'the stored file is the loaded one');
    assert.notEqual(stored.expenses[0].title, 'বিদ্যুৎ');
    assert.equal(await page.evaluate(() => state.expenses[0].title), 'বিদ্যুৎ', 'the change stays in memory');
    const notice = await page.evaluate(() => documentSizeNotice());
    assert.ok(notice.includes('সীমা ছাড়িয়ে গেছে'), 'the warning says the limit is passed');
    assert.match(await noticeOn('dashboard'), /সীমা ছাড়িয়ে গেছে/);
  });
});
