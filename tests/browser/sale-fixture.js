'use strict';
// Shared set-up for the sale-road tests: one signed-in browser over the real
// launcher (browser mode when the launcher is not built, or with
// SALE_MODE=web), a small document of our own, and the steps a cashier takes:
// open a page, work the POS form, save, change a kitchen status, print a bill.

const fs = require('node:fs');
const path = require('node:path');
const h = require('./harness');

const todayUTC = () => new Date().toISOString().slice(0, 10);
const clone = (v) => JSON.parse(JSON.stringify(v));

// A small eatery: three dishes on sale and one switched off, three tables,
// two customers, one active waiter and one on leave, VAT 5 % and service 10 %.
function saleDocument(demo) {
  const doc = clone(demo);
  doc.settings.vatPercent = 5;
  doc.settings.servicePercent = 10;
  doc.menuItems = [
    { ...demo.menuItems[0], id: 'MI-1', name: 'কাচ্চি বিরিয়ানি', price: 280, status: 'চালু' },
    { ...demo.menuItems[0], id: 'MI-2', name: 'চিকেন গ্রিল', price: 260, status: 'চালু' },
    { ...demo.menuItems[0], id: 'MI-off', name: 'বন্ধ খাবার', price: 999, status: 'বন্ধ' },
    { ...demo.menuItems[0], id: 'MI-3', name: 'সাদা ভাত', price: 40, status: 'চালু' },
  ];
  doc.tables = [
    { id: 'T-1', name: 'টেবিল ০১', area: 'হল', seats: 4, status: 'খালি', note: '' },
    { id: 'T-2', name: 'টেবিল ০২', area: 'হল', seats: 2, status: 'রিজার্ভ', note: '' },
    { id: 'T-3', name: 'টেবিল ০৩', area: 'কেবিন', seats: 6, status: 'খালি', note: '' },
  ];
  doc.customers = [
    { id: 'C-1', name: 'রহিম উদ্দিন', phone: '01710000001', address: '', note: '' },
    { id: 'C-2', name: 'করিম ট্রেডার্স', phone: '01710000002', address: '', note: '' },
  ];
  doc.employees = [
    { ...demo.employees[1], id: 'E-w', name: 'সাকিব ওয়েটার', role: 'ওয়েটার', status: 'চালু' },
    { ...demo.employees[1], id: 'E-leave', name: 'ছুটির ওয়েটার', role: 'ওয়েটার', status: 'ছুটিতে' },
    { ...demo.employees[0], id: 'E-chef', name: 'রাঁধুনি', role: 'শেফ', status: 'চালু' },
  ];
  doc.orders = [];
  doc.reservations = [];
  return doc;
}

// A stored order with sensible defaults; `over` replaces any field.
function storedOrder(over = {}) {
  return {
    id: 'O-x', invoice: 'KMS-0100', date: todayUTC(), time: '12:00', type: 'ডাইন-ইন',
    tableId: '', table: '', customerId: '', customer: 'ওয়াক-ইন', waiterId: '', waiter: '', guests: 1,
    items: [{ menuId: 'MI-1', name: 'কাচ্চি বিরিয়ানি', qty: 1, rate: 280 }],
    subtotal: 280, discount: 0, vat: 0, service: 0, total: 280, paid: 0, status: 'নতুন', note: '',
    ...over,
  };
}

// The launcher serves the page script compiled into it; a binary built before
// the last change of launcher/assets would test old pages.
async function assertLauncherCurrent(app) {
  const served = await app.request('GET', '/restaurant-app.js');
  const onDisk = fs.readFileSync(path.join(h.ASSETS, 'restaurant-app.js'));
  if (!served.body.equals(onDisk)) {
    await app.dispose();
    throw new Error(`${h.LAUNCHER_BIN} embeds an older restaurant-app.js: rebuild it (scripts/build-launcher.sh native) or run with SALE_MODE=web`);
  }
}

async function startSale() {
  const desktop = process.env.SALE_MODE !== 'web' && fs.existsSync(h.LAUNCHER_BIN);
  const server = desktop ? await h.startDesktop() : await h.startWeb();
  if (desktop) await assertLauncherCurrent(server);
  const b = await h.openBrowser();
  // No print dialog may block a bill window: count the calls instead.
  await b.context.addInitScript(() => {
    window.print = () => { window.__printed = (window.__printed || 0) + 1; };
  });
  const page = b.page;
  await h.signIn(page, server.url);
  const demo = await page.evaluate(() => seed());

  const f = {
    b,
    page,
    desktop,
    demo,
    // The document as saved (state.json, or the browser database).
    async saved() {
      if (desktop) return h.getState(server);
      return page.evaluate(() => storageRead());
    },
    // Stores a document and restarts the page on it, as the owner reopening the app.
    async load(doc) {
      if (desktop) await h.setState(server, doc);
      else await page.evaluate(async (d) => { state = d; await persist(); }, doc);
      await page.reload();
      // The tab's session survives the reload, so the gate lifts by itself once
      // the page has read the account; sign in again only if it does not.
      const lifted = await page.waitForSelector('#authGate.hidden', { state: 'attached', timeout: 10000 })
        .then(() => true, () => false);
      if (!lifted) {
        await h.login(page);
        await page.waitForSelector('#authGate.hidden', { state: 'attached' });
      }
      await page.waitForFunction(() => Array.isArray(state.orders) && document.querySelector('#content').innerHTML !== '');
    },
    open(id) {
      return h.openNav(page, id);
    },
    async openPOS() {
      await page.click('#pageActions #addOrder');
      await page.waitForSelector('#modal:not(.hidden) #orderLines .order-line');
    },
    value(name) {
      return page.inputValue(`#modalForm [name="${name}"]`);
    },
    async fill(values) {
      for (const [name, value] of Object.entries(values)) {
        const sel = `#modalForm [name="${name}"]`;
        const tagName = await page.$eval(sel, (el) => el.tagName);
        if (tagName === 'SELECT') await page.selectOption(sel, String(value));
        else await page.fill(sel, String(value));
      }
    },
    // The line editor as the user sees it: dish id, quantity and rate per row.
    lines() {
      return page.$$eval('#orderLines .order-line', (rows) => rows.map((r) => ({
        dish: r.querySelector('select').value,
        qty: r.querySelector('[data-part="qty"]').value,
        rate: r.querySelector('[data-part="rate"]').value,
      })));
    },
    line(i) {
      return page.locator('#orderLines .order-line').nth(i);
    },
    async setLine(i, { dish, qty, rate }) {
      const row = f.line(i);
      if (dish !== undefined) await row.locator('select').selectOption(dish);
      if (qty !== undefined) await row.locator('[data-part="qty"]').fill(String(qty));
      if (rate !== undefined) await row.locator('[data-part="rate"]').fill(String(rate));
      // Leave the input so that the change is committed.
      await row.locator('[data-part="qty"]').press('Tab');
    },
    totalBox() {
      return page.textContent('#orderTotalBox');
    },
    async waitToast(text) {
      await page.waitForFunction((t) => document.querySelector('#toast').textContent === t, text);
    },
    clearToast() {
      return page.evaluate(() => { document.querySelector('#toast').textContent = ''; });
    },
    async savePOS() {
      await f.clearToast();
      await page.click('#modalForm [type="submit"]');
      await f.waitToast('অর্ডার সংরক্ষণ হয়েছে');
      await page.waitForSelector('#modal.hidden', { state: 'attached' });
    },
    async setKitchenStatus(invoice, status) {
      await f.clearToast();
      const card = page.locator('#content .stock-card', { hasText: invoice });
      await card.locator('select').selectOption(status);
      await f.waitToast('স্ট্যাটাস আপডেট হয়েছে');
    },
    rowOf(invoice) {
      return page.locator('#content tbody tr', { hasText: invoice }).first();
    },
    rows() {
      return page.$$eval('#content tbody tr', (trs) => trs.map((tr) => [...tr.cells].map((c) => c.innerText.trim())));
    },
    // Presses "প্রিন্ট" on the order's row and gives the bill window once it printed.
    async printBill(invoice) {
      const popup = f.b.context.waitForEvent('page');
      await f.rowOf(invoice).locator('button', { hasText: 'প্রিন্ট' }).click();
      const bill = await popup;
      await bill.waitForFunction(() => window.__printed === 1);
      return bill;
    },
    async stop() {
      await b.close();
      if (desktop) await server.dispose();
      else await server.stop();
    },
  };
  return f;
}

module.exports = { startSale, saleDocument, storedOrder, todayUTC, clone };
