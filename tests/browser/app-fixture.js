'use strict';
// One signed-in Chromium over the real launcher (desktop mode), or over the
// static server (browser mode) when the launcher is not built or APP_MODE=web,
// with the steps a user takes on any page: load a document, open a page,
// fill and save a form, press a row's button, read a list.

const fs = require('node:fs');
const h = require('./harness');

const clone = (v) => JSON.parse(JSON.stringify(v));
const todayUTC = () => new Date().toISOString().slice(0, 10);
const dayOffset = (days) => new Date(Date.now() + days * 86400000).toISOString().slice(0, 10);

// options.initScript: a function run in every page before its own scripts
// (e.g. a stand-in for window.print).
async function startApp(options = {}) {
  const desktop = process.env.APP_MODE !== 'web' && fs.existsSync(h.LAUNCHER_BIN);
  const server = desktop ? await h.startDesktop() : await h.startWeb();
  const b = await h.openBrowser();
  if (options.initScript) await b.context.addInitScript(options.initScript);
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
    // The demo document, as the page builds it.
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
      // (the gate is lifted in the same step while the tab's session lasts).
      await page.waitForFunction(() => document.querySelector('#loginMobile')?.value);
      const gateUp = await page.evaluate(() => !document.querySelector('#authGate').classList.contains('hidden'));
      if (gateUp) await h.login(page);
      await page.waitForSelector('#authGate.hidden', { state: 'attached' });
      await page.waitForFunction(() => state && Array.isArray(state.orders) && document.querySelector('#content').innerHTML !== '');
    },
    open(id) {
      return h.openNav(page, id);
    },
    // Presses a page action and waits for the modal form.
    async action(id) {
      await page.click(`#pageActions #${id}`);
      await page.waitForSelector('#modal:not(.hidden)');
    },
    modalTitle() {
      return page.textContent('#modalTitle');
    },
    value(name) {
      return page.inputValue(`#modalForm [name="${name}"]`);
    },
    // Fills a form: selects by value, other inputs by typing.
    async fill(values, form = '#modalForm') {
      for (const [name, value] of Object.entries(values)) {
        const sel = `${form} [name="${name}"]`;
        const tagName = await page.$eval(sel, (el) => el.tagName);
        if (tagName === 'SELECT') await page.selectOption(sel, String(value));
        else await page.fill(sel, String(value));
      }
    },
    clearToast() {
      return page.evaluate(() => { document.querySelector('#toast').textContent = ''; });
    },
    waitToast(text) {
      return page.waitForFunction((t) => document.querySelector('#toast').textContent === t, text);
    },
    // Clicks a submit button and waits for the toast that reports the save.
    async submit(button, toastText) {
      await f.clearToast();
      await page.click(button);
      await f.waitToast(toastText);
    },
    // Fills the open modal form, saves it and waits until it is written and shown.
    async save(values = {}) {
      await f.fill(values);
      await f.submit('#modalForm [type="submit"]', 'সংরক্ষণ হয়েছে');
      await page.waitForSelector('#modal.hidden', { state: 'attached' });
    },
    async closeModal() {
      await page.click('#modalCancel');
      await page.waitForSelector('#modal.hidden', { state: 'attached' });
    },
    // Presses "এডিট" in the first row (or card) that shows `text`.
    async editRow(text, container = 'tr') {
      const row = page.locator(`#content ${container}`, { hasText: text }).first();
      await row.locator('button', { hasText: 'এডিট' }).click();
      await page.waitForSelector('#modal:not(.hidden)');
    },
    // Presses "ডিলিট" in the first row (or card) that shows `text`, confirms, waits.
    async deleteRow(text, container = 'tr') {
      await f.clearToast();
      const row = page.locator(`#content ${container}`, { hasText: text }).first();
      await row.locator('button', { hasText: 'ডিলিট' }).click();
      await f.waitToast('ডিলিট হয়েছে');
    },
    // Presses a row's button (by its label): in the row at that index, or in
    // the first row whose first cell holds that text.
    async rowButton(which, label) {
      const rows = page.locator('#content tbody tr');
      const row = typeof which === 'number'
        ? rows.nth(which)
        : rows.filter({ has: page.locator('td:first-child', { hasText: which }) }).first();
      await row.locator('button', { hasText: label }).click();
    },
    // Body rows of the list on the open page, each as an array of cell texts.
    rows() {
      return page.$$eval('#content tbody tr', (trs) => trs.map((tr) => [...tr.cells].map((c) => c.innerText.trim())));
    },
    // The list's header texts and cell texts, row by row.
    listed(scope = '#content') {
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

module.exports = { startApp, clone, todayUTC, dayOffset };
