'use strict';
// Shared set-up for the floor/menu/stock tests: one signed-in browser over the
// real launcher (browser mode when the launcher is not built, FLOOR_MODE=web to
// force it), plus the small steps a user takes: load a document, open a page,
// fill and save the modal form, delete a row.

const fs = require('node:fs');
const h = require('./harness');

const todayUTC = () => new Date().toISOString().slice(0, 10);
const dayOffset = (days) => new Date(Date.now() + days * 86400000).toISOString().slice(0, 10);

async function startFloor() {
  const desktop = process.env.FLOOR_MODE !== 'web' && fs.existsSync(h.LAUNCHER_BIN);
  const server = desktop ? await h.startDesktop() : await h.startWeb();
  const b = await h.openBrowser();
  const page = b.page;
  await h.signIn(page, server.url);

  const f = {
    b,
    page,
    desktop,
    // The document the app has saved (state.json in desktop mode, the page's
    // saved copy in browser mode).
    async saved() {
      if (desktop) return h.getState(server);
      return page.evaluate(() => storageRead());
    },
    // The demo document, as the page builds it.
    demo() {
      return page.evaluate(() => JSON.parse(JSON.stringify(seed())));
    },
    // Replaces the stored document and reloads, as the owner restarting the app.
    async load(doc) {
      if (desktop) {
        await h.setState(server, doc);
      } else {
        await page.evaluate(async (d) => { state = d; await persist(); }, doc);
      }
      await page.reload();
      await page.waitForFunction(() => typeof SESSION_KEY === 'string' && document.querySelector('#authGate'));
      // The tab's session survives a reload, and start-up then lifts the gate itself.
      const signedIn = await page.evaluate(() => Boolean(sessionStorage.getItem(SESSION_KEY)));
      if (!signedIn) await h.login(page);
      await page.waitForSelector('#authGate.hidden', { state: 'attached' });
      await page.waitForFunction(() => state && Array.isArray(state.menuItems));
    },
    async open(id) {
      await h.openNav(page, id);
    },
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
    // Fills the open form: text and number inputs by fill, selects by value.
    async fill(values) {
      for (const [name, value] of Object.entries(values)) {
        const sel = `#modalForm [name="${name}"]`;
        const tagName = await page.$eval(sel, (el) => el.tagName);
        if (tagName === 'SELECT') await page.selectOption(sel, String(value));
        else await page.fill(sel, String(value));
      }
    },
    // Submits the form and waits until the save has been written and shown.
    async save() {
      await page.evaluate(() => { document.querySelector('#toast').textContent = ''; });
      await page.click('#modalForm [type="submit"]');
      await page.waitForFunction(() => document.querySelector('#toast').textContent === 'সংরক্ষণ হয়েছে');
      await page.waitForSelector('#modal.hidden', { state: 'attached' });
    },
    async fillAndSave(values) {
      await f.fill(values);
      await f.save();
    },
    // Presses "ডিলিট" in the row (or card) that shows `text`, confirms, waits.
    async deleteRow(text, container = 'tr') {
      await page.evaluate(() => { document.querySelector('#toast').textContent = ''; });
      const row = page.locator(`#content ${container}`, { hasText: text }).first();
      await row.locator('button', { hasText: 'ডিলিট' }).click();
      await page.waitForFunction(() => document.querySelector('#toast').textContent === 'ডিলিট হয়েছে');
    },
    async editRow(text, container = 'tr') {
      const row = page.locator(`#content ${container}`, { hasText: text }).first();
      await row.locator('button', { hasText: 'এডিট' }).click();
      await page.waitForSelector('#modal:not(.hidden)');
    },
    async closeModal() {
      await page.click('#modalCancel');
      await page.waitForSelector('#modal.hidden', { state: 'attached' });
    },
    // Body rows of the list on the open page, each as an array of cell texts.
    rows() {
      return page.$$eval('#content tbody tr', (trs) => trs.map((tr) => [...tr.cells].map((c) => c.innerText.trim())));
    },
    async stop() {
      await b.close();
      if (desktop) await server.dispose();
      else await server.stop();
    },
  };
  return f;
}

module.exports = { startFloor, todayUTC, dayOffset };
