'use strict';
// The sale-road tests' set-up: the app fixture with bill printing counted
// instead of shown, a small document of our own, and the steps a cashier
// takes: work the POS form, change a kitchen status, print a bill.

const { startApp, clone, todayUTC } = require('./app-fixture');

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

async function startSale() {
  const f = await startApp({
    // No print dialog may block a bill window: count the calls instead.
    initScript: () => {
      window.print = () => { window.__printed = (window.__printed || 0) + 1; };
    },
  });
  const { page } = f;
  f.demo = await page.evaluate(() => seed());

  Object.assign(f, {
    async openPOS() {
      await page.click('#pageActions #addOrder');
      await page.waitForSelector('#modal:not(.hidden) #orderLines .order-line');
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
    async savePOS() {
      await f.submit('#modalForm [type="submit"]', 'অর্ডার সংরক্ষণ হয়েছে');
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
    // Presses "প্রিন্ট" on the order's row and gives the bill window once it printed.
    async printBill(invoice) {
      const popup = f.b.context.waitForEvent('page');
      await f.rowOf(invoice).locator('button', { hasText: 'প্রিন্ট' }).click();
      const bill = await popup;
      await bill.waitForFunction(() => window.__printed === 1);
      return bill;
    },
  });
  return f;
}

module.exports = { startSale, saleDocument, storedOrder, todayUTC, clone };
