'use strict';
// Shared set-up for the office tests (parties, payments, staff, expenses,
// reports, settings): one signed-in Chromium over the real launcher (browser
// mode when the launcher is not built, or with OFFICE_MODE=web), and the small
// steps a user takes: load a document, open a page, fill and save a form.

const fs = require('node:fs');
const path = require('node:path');
const h = require('./harness');

const PICTURES = ['brand-icon-192.png', 'brand-icon-512.png', 'brand-logo.webp', 'login-restaurant.webp'];

const clone = (v) => JSON.parse(JSON.stringify(v));
const todayUTC = () => new Date().toISOString().slice(0, 10);

async function startOffice() {
  const desktop = process.env.OFFICE_MODE !== 'web' && fs.existsSync(h.LAUNCHER_BIN);
  const server = desktop ? await h.startDesktop() : await h.startWeb();
  const b = await h.openBrowser();
  // Until the pictures are in place the page's images answer 404; that is no
  // fault of these pages.
  if (PICTURES.some((name) => !fs.existsSync(path.join(h.ASSETS, name)))) b.ignore(/status of 404/);
  const page = b.page;
  await h.signIn(page, server.url);

  const f = {
    b,
    page,
    desktop,
    server,
    // The document as last saved (state.json in desktop mode, the browser
    // database in browser mode).
    async saved() {
      if (desktop) return h.getState(server);
      return page.evaluate(() => storageRead());
    },
    demo() {
      return page.evaluate(() => JSON.parse(JSON.stringify(seed())));
    },
    // Stores a document and reloads the page, as the owner restarting the app.
    async load(doc) {
      if (desktop) await h.setState(server, doc);
      else await page.evaluate(async (d) => { state = d; await persist(); }, doc);
      await f.reload();
    },
    async reload() {
      await page.reload();
      // Start-up is over once the stored account has filled the login form
      // (the gate is hidden in the same step when the session is still open).
      await page.waitForFunction(() => document.querySelector('#loginMobile')?.value);
      const gateUp = await page.evaluate(() => !document.querySelector('#authGate').classList.contains('hidden'));
      if (gateUp) await h.login(page);
      await page.waitForSelector('#authGate.hidden', { state: 'attached' });
      await page.waitForFunction(() => state && Array.isArray(state.orders));
    },
    async open(id) {
      await h.openNav(page, id);
    },
    // Presses a page action and waits for the modal form.
    async action(id) {
      await page.click(`#pageActions #${id}`);
      await page.waitForSelector('#modal:not(.hidden)');
    },
    // Fills the open modal form: selects by value, other inputs by typing.
    async fill(values, form = '#modalForm') {
      for (const [name, value] of Object.entries(values)) {
        const sel = `${form} [name="${name}"]`;
        const tagName = await page.$eval(sel, (el) => el.tagName);
        if (tagName === 'SELECT') await page.selectOption(sel, String(value));
        else await page.fill(sel, String(value));
      }
    },
    // Clicks a submit button and waits for the toast that reports the save.
    async submit(button, toastText) {
      await page.evaluate(() => { document.querySelector('#toast').textContent = ''; });
      await page.click(button);
      await page.waitForFunction((t) => document.querySelector('#toast').textContent === t, toastText);
    },
    async save(values = {}) {
      await f.fill(values);
      await f.submit('#modalForm [type="submit"]', 'সংরক্ষণ হয়েছে');
      await page.waitForSelector('#modal.hidden', { state: 'attached' });
    },
    // Presses a row's button (by its text): in the row at that index, or in
    // the first row whose first cell holds that text.
    async rowButton(which, label) {
      const rows = page.locator('#content tbody tr');
      const row = typeof which === 'number'
        ? rows.nth(which)
        : rows.filter({ has: page.locator('td:first-child', { hasText: which }) }).first();
      await row.locator('button', { hasText: label }).click();
    },
    // The list's header texts and cell texts, row by row.
    async listed(scope = '#content') {
      return page.$eval(scope, (el) => ({
        headers: [...el.querySelectorAll('thead th')].map((th) => th.textContent.trim()),
        rows: [...el.querySelectorAll('tbody tr')].map((tr) => [...tr.children].map((td) => td.textContent.trim())),
      }));
    },
    async stop() {
      await b.close();
      if (desktop) await server.dispose();
      else await server.stop();
    },
  };
  return f;
}

module.exports = { startOffice, clone, todayUTC };
