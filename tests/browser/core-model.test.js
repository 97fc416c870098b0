'use strict';
// Value helpers, the demo ledger, repair, and the one-pass summaries, run in
// the real page (browser mode) so that the locale formats are Chromium's own.
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./harness');

let web;
let b;
let page;

before(async () => {
  web = await h.startWeb();
  b = await h.openBrowser();
  page = b.page;
  await page.goto(web.url);
  await page.waitForFunction(() => typeof init === 'function' && document.querySelector('#rightSummary').textContent !== '');
});

after(async () => {
  await b.close();
  await web.stop();
});

const run = (fn, arg) => page.evaluate(fn, arg);

test('formats of money, quantities, dates and ids', async () => {
  const r = await run(() => ({
    money: [money(1350), money(0), money(-12.5), money('abc'), money(1234.567), money(null)],
    qty: [qty(2.5), qty(''), unitQty(3, 'কেজি'), unitQty(3, ''), unitQty(3)],
    dates: [fmtDate(''), fmtDate(undefined), fmtDate('2026-13-45'), fmtDate('kal'), fmtDate('2026-09-26')],
    num: [num(''), num(null), num(undefined), num(false), num(NaN), num('12.5'), Number.isNaN(num('abc')), num(0)],
    sum: [sum([{ a: 1 }, { a: '2' }, { a: null }], (x) => x.a), Number.isNaN(sum([{ a: 'x' }], (x) => x.a)), sum('not a list', (x) => x)],
    esc: [esc(null), esc(undefined), esc(0), esc(`<a href='x' title="y">&</a>`)],
    invoice: [nextInvoice('KMS', []), nextInvoice('KMP', new Array(9999)), nextInvoice('RSV', null)],
    uid: uid('PAY'),
    today: today(),
  }));
  assert.deepEqual(r.money, ['৳ ১,৩৫০', '৳ ০', '৳ -১২.৫', '৳ ০', '৳ ১,২৩৪.৫৭', '৳ ০']);
  assert.deepEqual(r.qty, ['২.৫', '০', '৩ কেজি', '৩', '৩']);
  assert.equal(r.dates[0], '—');
  assert.equal(r.dates[1], '—');
  assert.equal(r.dates[2], '—');
  assert.equal(r.dates[3], '—');
  assert.match(r.dates[4], /২৬/);
  assert.match(r.dates[4], /২০২৬/);
  assert.deepEqual(r.num, [0, 0, 0, 0, 0, 12.5, true, 0]);
  assert.deepEqual(r.sum, [3, true, 0]);
  assert.deepEqual(r.esc, ['', '', '0', '&lt;a href=&#39;x&#39; title=&quot;y&quot;&gt;&amp;&lt;/a&gt;']);
  assert.deepEqual(r.invoice, ['KMS-0001', 'KMP-10000', 'RSV-0001']);
  assert.match(r.uid, /^PAY-[0-9a-z]+-[0-9a-z]{5}$/);
  assert.equal(r.today, new Date().toISOString().slice(0, 10));
});

test('the demo ledger figures', async () => {
  const r = await run(() => {
    state = seed();
    return {
      stock: ['IG-1', 'IG-2', 'IG-6', 'nope'].map(ingredientStock),
      customers: ['C-2', 'C-1', ''].map(customerDue),
      suppliers: ['SP-1', 'SP-2'].map(supplierDue),
      lowOnDashboardRule: state.ingredients.filter((i) => ingredientStock(i.id) <= num(i.minStock)).length,
    };
  });
  assert.deepEqual(r.stock, [85, 50, 38, 0]);
  assert.deepEqual(r.customers, [150, 0, 0]);
  assert.deepEqual(r.suppliers, [1350, 4040]);
  assert.equal(r.lowOnDashboardRule, 0);
});

test('two demo documents share nothing, and repairing one changes nothing', async () => {
  const r = await run(() => {
    const a = seed();
    const b2 = seed();
    a.orders[0].items[0].qty = 99;
    a.settings.businessName = 'X';
    state = seed();
    const before = JSON.stringify(state);
    normalize();
    return { untouched: b2.orders[0].items[0].qty === 2 && b2.settings.businessName === 'Vontrel Kelmora', same: JSON.stringify(state) === before };
  });
  assert.ok(r.untouched);
  assert.ok(r.same);
});

test('repair of the top level', async () => {
  const cases = await run(() => {
    const repair = (doc) => {
      state = doc;
      normalize();
      return state;
    };
    const out = {};
    out.notObject = [null, 5, 'text', true, [1, 2]].map((v) => {
      const s = repair(v);
      return s.version === 1 && s.orders.length === 2 && s.settings.businessName === 'Vontrel Kelmora';
    });
    const partial = repair({ version: 7, extra: { keep: 1 }, settings: { businessName: 'ঢাকা কিচেন', vatPercent: undefined, tagline: null, owner: '', custom: 'x' }, orders: { not: 'array' }, tables: [{ id: 'T-9' }] });
    out.partial = {
      version: partial.version,
      keys: Object.keys(partial),
      settingsKeys: Object.keys(partial.settings),
      name: partial.settings.businessName,
      tagline: partial.settings.tagline,
      owner: partial.settings.owner,
      lowStock: partial.settings.lowStock,
      vat: partial.settings.vatPercent,
      custom: partial.settings.custom,
      orders: partial.orders,
      payments: partial.payments,
      tables: partial.tables,
    };
    const noItems = repair({ settings: {}, orders: [{ id: 'O-9' }] });
    out.noItems = noItems.orders[0];
    out.badSettings = repair({ settings: [1, 2] }).settings.lowStock;
    return out;
  });
  assert.deepEqual(cases.notObject, [true, true, true, true, true]);
  const p = cases.partial;
  assert.equal(p.version, 1);
  assert.deepEqual(p.keys.slice(0, 5), ['version', 'extra', 'settings', 'orders', 'tables']);
  assert.equal(p.keys.length, 15);
  assert.equal(p.settingsKeys[0], 'businessName');
  assert.equal(p.settingsKeys.at(-1), 'custom');
  assert.equal(p.name, 'ঢাকা কিচেন');
  assert.equal(p.tagline, null);
  assert.equal(p.owner, '');
  assert.equal(p.lowStock, 10);
  assert.equal(p.vat, 0);
  assert.equal(p.custom, 'x');
  assert.deepEqual(p.orders, []);
  assert.deepEqual(p.payments, []);
  assert.deepEqual(p.tables, [{ id: 'T-9' }]);
  assert.deepEqual(cases.noItems, { id: 'O-9' });
  assert.equal(cases.badSettings, 10);
});

test('one-pass stock and dues agree with the formulas, wrong-shaped records included', async () => {
  const r = await run(() => {
    state = seed();
    // Movements for existing and missing records, numeric text, fractions,
    // cancelled orders, overpayment and records of the wrong shape.
    state.purchases.push({ ingredientId: 'IG-3', supplierId: 'SP-1', qty: '2.5', total: 100, paid: 40 });
    state.purchases.push({ ingredientId: 'GONE', supplierId: 'SP-9', qty: 4, total: 10 });
    state.purchases.push(null, 7, 'text', [1]);
    state.losses.push({ ingredientId: 'IG-4', qty: 30 }, { ingredientId: 'IG-3', qty: 'abc' }, null);
    state.orders.push({ customerId: 'C-1', status: 'বাতিল', total: 500, paid: 100 }, { customerId: 'C-1', total: '80', paid: '' }, { customerId: 'C-2' }, null);
    state.payments.push({ type: 'customer', partyId: 'C-1', amount: 1000 }, { type: 'supplier', partyId: 'SP-9', amount: 3 }, 'x');
    state.ingredients.push({ id: 'IG-1', openingStock: 999 }, null);
    const levels = stockLevels();
    const cd = customerDues();
    const sd = supplierDues();
    const same = (a, b2) => Object.is(a, b2) || (Number.isNaN(a) && Number.isNaN(b2));
    const ids = ['IG-1', 'IG-2', 'IG-3', 'IG-4', 'IG-5', 'IG-6', 'GONE'];
    return {
      stock: ids.map((id) => same(levels.get(id) ?? 0, ingredientStock(id))),
      stockValues: ids.map((id) => ingredientStock(id)),
      customers: ['C-1', 'C-2', ''].map((id) => same(cd.get(id) ?? 0, customerDue(id))),
      customerValues: ['C-1', 'C-2'].map(customerDue),
      suppliers: ['SP-1', 'SP-2', 'SP-9'].map((id) => same(sd.get(id) ?? 0, supplierDue(id))),
      supplierValues: ['SP-1', 'SP-9'].map(supplierDue),
    };
  });
  assert.ok(r.stock.every(Boolean), JSON.stringify(r));
  assert.ok(r.customers.every(Boolean));
  assert.ok(r.suppliers.every(Boolean));
  // the first ingredient of an id holds the opening stock; losses beyond stock go negative
  assert.equal(r.stockValues[0], 85);
  assert.equal(r.stockValues[3], -12);
  assert.ok(Number.isNaN(r.stockValues[2]));
  assert.equal(r.stockValues[6], 4);
  // cancelled order still owed; missing paid makes the term 0; overpayment negative
  assert.deepEqual(r.customerValues, [0 + 400 + 80 - 1000, 150]);
  assert.deepEqual(r.supplierValues, [1350 + 60, -3]);
});

test('status summary and footer, low-stock threshold from the settings', async () => {
  const r = await run(() => {
    state = seed();
    const day = today();
    state.orders.push(
      { id: 'a', date: day, status: 'বাতিল', total: 1000 },
      { id: 'b', date: day, status: 'সম্পন্ন', total: 50 },
      { id: 'c', date: '2020-01-01', status: 'অজানা', total: '25' },
    );
    state.reservations.push({ date: day, status: 'নিশ্চিত' }, { date: day, status: 'সম্পন্ন' }, { date: day, status: 'বাতিল' });
    // minStock 0 with stock 5 and lowStock 10 counts; stock equal to minStock counts.
    state.ingredients.push({ id: 'Z1', openingStock: 5, minStock: 0 }, { id: 'Z2', openingStock: 7, minStock: 7 }, { id: 'Z3', openingStock: 8, minStock: '' });
    state.settings.lowStock = 10;
    updateStatusUI();
    const lines = [...document.querySelectorAll('#rightSummary > *')].map((l) => [l.children[0].textContent, l.children[1].textContent]);
    const text = document.querySelector('#footerState').textContent;
    state = seed();
    state.tables = [];
    updateStatusUI();
    const noTables = document.querySelector('#rightSummary').textContent;
    return { lines, text, noTables };
  });
  assert.deepEqual(r.lines, [
    ['আজকের অর্ডার', '2'],
    ['চলমান অর্ডার', '3'],
    ['ব্যস্ত টেবিল', '1/5'],
    ['আজকের রিজার্ভেশন', '1'],
    ['Low Stock', '3'],
    ['মোট বিক্রয়', '৳ ১,৭২৫'],
    ['খরচ', '৳ ২,২৫০'],
  ]);
  assert.equal(r.text, 'Browser Local Database • ২৬৩ কাঁচামাল স্টক');
  assert.match(r.noTables, /0\/0/);
});
