'use strict';
// The road of one sale as a cashier takes it: the POS from the page button and
// the quick action, the line editor and running total, the save with its
// totals, name copies and table states, the orders list, the kitchen queue,
// and the dashboard figures before and after.
const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { startSale, saleDocument, storedOrder, todayUTC, clone } = require('./sale-fixture');

const NUM = new Intl.NumberFormat('bn-BD', { maximumFractionDigits: 2 });
const money = (n) => `৳ ${NUM.format(n)}`;
const yesterday = () => new Date(Date.now() - 86400000).toISOString().slice(0, 10);

let f;
let doc;

before(async () => {
  f = await startSale();
  doc = saleDocument(f.demo);
});

after(async () => {
  await f.stop();
});

const tableStatus = (saved, id) => saved.tables.find((t) => t.id === id).status;

describe('the road of one sale', () => {
  it('takes an order in the POS, shows it in the list and the kitchen, and frees the table when done', async () => {
    const { page } = f;
    await f.load(doc);
    await f.open('orders');
    assert.deepEqual(await f.rows(), [], 'no orders: the header row only');
    assert.equal(await page.locator('#content thead th').count(), 12);

    await f.openPOS();
    assert.equal(await page.textContent('#modalTitle'), 'নতুন অর্ডার / POS');
    assert.equal(await f.value('invoice'), 'KMS-0001');
    assert.equal(await f.value('date'), todayUTC());
    assert.match(await f.value('time'), /^\d\d:\d\d$/);
    assert.equal(await f.value('status'), 'নতুন');
    assert.deepEqual(await f.lines(), [{ dish: 'MI-1', qty: '1', rate: '280' }], 'one line with the first available dish');
    assert.deepEqual(
      await f.line(0).locator('option').evaluateAll((os) => os.map((o) => o.value)),
      ['MI-1', 'MI-2', 'MI-3'], 'switched-off dishes are not offered');
    assert.deepEqual(
      await page.$$eval('#modalForm [name="waiterId"] option', (os) => os.map((o) => o.textContent)),
      ['— ওয়েটার নয় —', 'সাকিব ওয়েটার'], 'only active waiters');
    assert.deepEqual(
      await page.$$eval('#modalForm [name="tableId"] option', (os) => os.map((o) => o.textContent)),
      ['— টেবিল নয় —', 'টেবিল ০১ · খালি', 'টেবিল ০২ · রিজার্ভ', 'টেবিল ০৩ · খালি']);

    // Changing the dish proposes its price as the rate.
    await f.setLine(0, { dish: 'MI-2' });
    assert.deepEqual(await f.lines(), [{ dish: 'MI-2', qty: '1', rate: '260' }]);

    await page.click('#addOrderLine');
    await f.setLine(1, { qty: 2 });
    await page.click('#addOrderLine');
    assert.equal((await f.lines()).length, 3);
    await f.line(2).locator('[data-part="remove"]').click();
    assert.deepEqual(await f.lines(), [
      { dish: 'MI-2', qty: '1', rate: '260' },
      { dish: 'MI-1', qty: '2', rate: '280' },
    ]);
    assert.match(await f.totalBox(), new RegExp(`সাবটোটাল ${money(820)}`));

    // The running total follows every keystroke in the discount field.
    await page.fill('#modalForm [name="discount"]', '');
    await page.type('#modalForm [name="discount"]', '2');
    assert.equal(await f.totalBox(),
      `সাবটোটাল ${money(820)} · ডিসকাউন্ট ${money(2)} · ভ্যাট ${money(40.9)} · সার্ভিস ${money(81.8)} · মোট ${money(940.7)}`);
    await page.type('#modalForm [name="discount"]', '0');
    assert.equal(await f.totalBox(),
      `সাবটোটাল ${money(820)} · ডিসকাউন্ট ${money(20)} · ভ্যাট ${money(40)} · সার্ভিস ${money(80)} · মোট ${money(920)}`);

    await f.fill({ tableId: 'T-1', customerId: 'C-1', waiterId: 'E-w', guests: '3', paid: '500', note: 'ঝাল কম <b>' });
    await f.savePOS();

    let saved = await f.saved();
    const order = saved.orders[0];
    assert.match(order.id, /^O-[0-9a-z]+-[0-9a-z]{5}$/);
    assert.deepEqual({ ...order, id: '', time: '' }, {
      id: '', invoice: 'KMS-0001', date: todayUTC(), time: '', type: 'ডাইন-ইন',
      tableId: 'T-1', table: 'টেবিল ০১', customerId: 'C-1', customer: 'রহিম উদ্দিন',
      waiterId: 'E-w', waiter: 'সাকিব ওয়েটার', guests: 3,
      items: [
        { menuId: 'MI-2', name: 'চিকেন গ্রিল', qty: 1, rate: 260 },
        { menuId: 'MI-1', name: 'কাচ্চি বিরিয়ানি', qty: 2, rate: 280 },
      ],
      subtotal: 820, discount: 20, vat: 40, service: 80, total: 920, paid: 500, status: 'নতুন', note: 'ঝাল কম <b>',
    });
    assert.equal(tableStatus(saved, 'T-1'), 'ব্যস্ত');

    const [row] = await f.rows();
    assert.equal(row.length, 12);
    assert.equal(row[0], 'KMS-0001');
    assert.equal(row[3], 'টেবিল ০১');
    assert.equal(row[4], 'রহিম উদ্দিন');
    assert.equal(row[5], `সাকিব ওয়েটার\n${NUM.format(3)} জন`);
    assert.equal(row[6], `চিকেন গ্রিল × ${NUM.format(1)}\nকাচ্চি বিরিয়ানি × ${NUM.format(2)}`);
    assert.deepEqual(row.slice(7, 11), [money(920), money(500), money(420), 'নতুন']);
    assert.equal(await f.rowOf('KMS-0001').locator('.tag').getAttribute('class'), 'tag warn');

    await f.open('kitchen');
    const card = page.locator('#content .stock-card', { hasText: 'KMS-0001' });
    assert.equal(await card.locator('.small').textContent(),
      `${order.time} · ডাইন-ইন · টেবিল ০১ · ওয়েটার: সাকিব ওয়েটার`);
    assert.equal(await card.locator('.notice').textContent(), 'ঝাল কম <b>', 'the note is shown as text');
    assert.equal(await card.locator('.reportline').count(), 2);

    for (const status of ['রান্না চলছে', 'প্রস্তুত', 'পরিবেশন/ডেলিভারি']) {
      await f.setKitchenStatus('KMS-0001', status);
      saved = await f.saved();
      assert.equal(saved.orders[0].status, status);
      assert.equal(tableStatus(saved, 'T-1'), 'ব্যস্ত', `${status}: the table stays busy`);
    }
    await f.setKitchenStatus('KMS-0001', 'সম্পন্ন');
    saved = await f.saved();
    assert.equal(saved.orders[0].status, 'সম্পন্ন');
    assert.equal(saved.orders[0].total, 920, 'a status change recomputes nothing');
    assert.equal(tableStatus(saved, 'T-1'), 'খালি');
    assert.equal(await page.textContent('#content'), 'কিচেন কিউ খালি');

    await f.open('orders');
    assert.equal(await f.rowOf('KMS-0001').locator('.tag').getAttribute('class'), 'tag ok');
  });

  it('opens the POS for a new order from the quick action, on the orders page', async () => {
    const { page } = f;
    await f.load({ ...clone(doc), orders: [storedOrder()] });
    await page.click('[data-quick="sale"]');
    await page.waitForSelector('#modal:not(.hidden) #orderLines .order-line');
    assert.equal(await page.evaluate(() => current), 'orders');
    assert.equal(await page.textContent('#pageTitle'), 'অর্ডার/POS');
    assert.equal(await page.textContent('#modalTitle'), 'নতুন অর্ডার / POS');
    assert.equal(await f.value('invoice'), 'KMS-0002');
    await f.savePOS();
    const saved = await f.saved();
    assert.deepEqual(saved.orders.map((o) => o.invoice), ['KMS-0002', 'KMS-0100'], 'the new order leads');
    assert.deepEqual((await f.rows()).map((r) => r[0]), ['KMS-0002', 'KMS-0100']);
  });

  it('closing the POS stores nothing', async () => {
    const { page } = f;
    await f.load({ ...clone(doc), orders: [storedOrder({ tableId: 'T-1', table: 'টেবিল ০১' })] });
    const before = await f.saved();
    await f.open('orders');
    await f.openPOS();
    await f.fill({ tableId: 'T-3' });
    await page.click('#modalCancel');
    await f.rowOf('KMS-0100').locator('button', { hasText: 'এডিট' }).click();
    await f.fill({ tableId: 'T-3', status: 'বাতিল' });
    await page.click('#modalClose');
    await page.waitForSelector('#modal.hidden', { state: 'attached' });
    assert.deepEqual(await f.saved(), before);
  });
});

describe('POS save rules', () => {
  const openStored = async (order, extra = {}) => {
    await f.load({ ...clone(doc), ...extra, orders: [order] });
    await f.open('orders');
    await f.rowOf(order.invoice).locator('button', { hasText: 'এডিট' }).click();
    await f.page.waitForSelector('#modal:not(.hidden) #orderLines .order-line');
    assert.equal(await f.page.textContent('#modalTitle'), 'অর্ডার এডিট');
  };

  it('stores total 0 and negative VAT and service for a discount above the subtotal', async () => {
    await f.load(doc);
    await f.open('orders');
    await f.openPOS();
    await f.fill({ discount: '500' });
    assert.match(await f.totalBox(), new RegExp(`মোট ${money(0)}$`));
    await f.savePOS();
    const [o] = (await f.saved()).orders;
    assert.deepEqual([o.subtotal, o.discount, o.vat, o.service, o.total], [280, 500, -11, -22, 0]);
    assert.equal((await f.rows())[0][9], money(0), 'nothing due on a zero total');
  });

  it('counts lines without a dish or quantity in the running total but drops them at save', async () => {
    const { page } = f;
    // No dish on sale: the first line has no dish; the typed rate still counts.
    const offMenu = clone(doc);
    offMenu.menuItems.forEach((m) => { m.status = 'বন্ধ'; });
    await f.load(offMenu);
    await f.open('orders');
    await f.openPOS();
    assert.deepEqual(await f.lines(), [{ dish: '', qty: '1', rate: '0' }]);
    await f.setLine(0, { rate: 50 });
    assert.match(await f.totalBox(), new RegExp(`^সাবটোটাল ${money(50)}`));
    await f.savePOS();
    let [o] = (await f.saved()).orders;
    assert.deepEqual([o.items, o.subtotal, o.total], [[], 0, 0]);

    // A cleared quantity makes the line worth nothing, and the save drops it.
    await f.load(doc);
    await f.open('orders');
    await f.openPOS();
    await page.click('#addOrderLine');
    await f.setLine(1, { dish: 'MI-3', qty: 3 });
    await f.setLine(0, { qty: '' });
    assert.match(await f.totalBox(), new RegExp(`^সাবটোটাল ${money(120)}`));
    await f.savePOS();
    [o] = (await f.saved()).orders;
    assert.deepEqual(o.items, [{ menuId: 'MI-3', name: 'সাদা ভাত', qty: 3, rate: 40 }]);
    assert.equal(o.subtotal, 120);
  });

  it('saves the quantity and rate just typed when Enter submits the form', async () => {
    const { page } = f;
    await f.load(doc);
    await f.open('orders');
    await f.openPOS();
    await f.line(0).locator('[data-part="rate"]').fill('300');
    await f.line(0).locator('[data-part="qty"]').fill('3');
    await f.clearToast();
    await f.line(0).locator('[data-part="qty"]').press('Enter');
    await f.waitToast('অর্ডার সংরক্ষণ হয়েছে');
    const [o] = (await f.saved()).orders;
    assert.deepEqual(o.items, [{ menuId: 'MI-1', name: 'কাচ্চি বিরিয়ানি', qty: 3, rate: 300 }]);
    assert.equal(o.subtotal, 900);
    assert.equal(await page.isHidden('#modal'), true);
  });

  it('recomputes an edited order with the percentages of the moment and keeps what the form does not show', async () => {
    const stored = storedOrder({
      guests: 0,
      extra: 'kept',
      items: [
        { menuId: 'MI-1', name: 'পুরনো নাম', qty: 1, rate: 250 },
        { menuId: 'MI-gone', name: 'মুছে ফেলা খাবার', qty: 2, rate: 10 },
      ],
      subtotal: 270, total: 270,
    });
    await openStored(stored);
    assert.equal(await f.value('guests'), '1', '0 guests shows as 1');
    assert.deepEqual((await f.lines()).map((l) => l.rate), ['250', '10'], 'stored rates stay');
    await f.savePOS();
    const [o] = (await f.saved()).orders;
    assert.equal(o.id, 'O-x');
    assert.equal(o.extra, 'kept');
    assert.equal(o.guests, 1);
    assert.deepEqual([o.subtotal, o.vat, o.service, o.total], [270, 13.5, 27, 310.5]);
    assert.deepEqual(o.items, [
      { menuId: 'MI-1', name: 'কাচ্চি বিরিয়ানি', qty: 1, rate: 250 },
      // The dish is gone: the line keeps the name it was saved with.
      { menuId: 'MI-gone', name: 'মুছে ফেলা খাবার', qty: 2, rate: 10 },
    ]);
  });

  // old table and its status, new table, order status → statuses afterwards
  const tableCases = [
    ['moving to another table frees the first', 'T-1', 'ব্যস্ত', 'T-3', 'নতুন', { 'T-1': 'খালি', 'T-3': 'ব্যস্ত' }],
    ['taking the table away frees it', 'T-1', 'ব্যস্ত', '', 'নতুন', { 'T-1': 'খালি', 'T-3': 'খালি' }],
    ['a completed order frees its table', 'T-1', 'ব্যস্ত', 'T-1', 'সম্পন্ন', { 'T-1': 'খালি' }],
    ['a cancelled order on a reserved table frees it', 'T-2', 'রিজার্ভ', 'T-2', 'বাতিল', { 'T-2': 'খালি' }],
    ['an open order makes a reserved table busy', '', null, 'T-2', 'প্রস্তুত', { 'T-2': 'ব্যস্ত' }],
  ];
  for (const [label, oldTable, oldStatus, newTable, status, expected] of tableCases) {
    it(`table state: ${label}`, async () => {
      const extra = clone(doc);
      if (oldTable) extra.tables.find((t) => t.id === oldTable).status = oldStatus;
      await openStored(storedOrder({ tableId: oldTable, table: oldTable ? 'পুরনো' : '' }), { tables: extra.tables });
      await f.fill({ tableId: newTable, status });
      await f.savePOS();
      const saved = await f.saved();
      for (const [id, want] of Object.entries(expected)) assert.equal(tableStatus(saved, id), want, id);
      const wantName = newTable ? extra.tables.find((t) => t.id === newTable).name : '';
      assert.equal(saved.orders[0].table, wantName, 'the table name is copied at save');
    });
  }

  it('deleting an order frees its table, whatever its status', async () => {
    const { page } = f;
    const tables = clone(doc.tables);
    tables[2].status = 'ব্যস্ত';
    await f.load({ ...clone(doc), tables, orders: [storedOrder({ tableId: 'T-3', table: 'টেবিল ০৩', status: 'সম্পন্ন' })] });
    await f.open('orders');
    f.b.dialogs.length = 0;
    await f.clearToast();
    await f.rowOf('KMS-0100').locator('button', { hasText: 'ডিলিট' }).click();
    await f.waitToast('ডিলিট হয়েছে');
    assert.deepEqual(f.b.dialogs, ['তথ্যটি ডিলিট করবেন?']);
    const saved = await f.saved();
    assert.deepEqual(saved.orders, []);
    assert.equal(tableStatus(saved, 'T-3'), 'খালি');
    assert.deepEqual(await f.rows(), []);
    assert.equal(await page.locator('#content thead th').count(), 12);
  });
});

describe('kitchen queue', () => {
  it('shows each running order\'s card, leaving out what the order does not have', async () => {
    const { page } = f;
    const tables = clone(doc.tables);
    tables[0].status = 'খালি'; // freed meanwhile, e.g. by another order on it
    await f.load({ ...clone(doc), tables, orders: [
      storedOrder({ id: 'O-1', invoice: 'KMS-1', items: [], note: '', time: '' }),
      storedOrder({ id: 'O-2', invoice: 'KMS-2', tableId: 'T-1', table: 'টেবিল ০১', status: 'প্রস্তুত' }),
      storedOrder({ id: 'O-3', invoice: 'KMS-3', status: 'বাতিল' }),
    ] });
    await f.open('kitchen');
    assert.deepEqual(await page.locator('#content .stock-card .big').allTextContents(), ['KMS-1', 'KMS-2']);
    const first = page.locator('#content .stock-card').first();
    assert.equal(await first.locator('.small').textContent(), ' · ডাইন-ইন');
    assert.equal(await first.locator('.reportline').count(), 0);
    assert.equal(await first.locator('.notice').textContent(), 'কোন বিশেষ নোট নেই');
    assert.deepEqual(await first.locator('select option').allTextContents(),
      ['নতুন', 'রান্না চলছে', 'প্রস্তুত', 'পরিবেশন/ডেলিভারি', 'সম্পন্ন', 'বাতিল']);

    // Back from ready to cooking: still queued, and the table is busy again.
    await f.setKitchenStatus('KMS-2', 'রান্না চলছে');
    let saved = await f.saved();
    assert.equal(tableStatus(saved, 'T-1'), 'ব্যস্ত');
    assert.equal(await page.locator('#content .stock-card').count(), 2);
    // Without a table nothing but the order changes.
    await f.setKitchenStatus('KMS-1', 'বাতিল');
    saved = await f.saved();
    assert.deepEqual(saved.tables, tables.map((t) => (t.id === 'T-1' ? { ...t, status: 'ব্যস্ত' } : t)));
    assert.deepEqual(await page.locator('#content .stock-card .big').allTextContents(), ['KMS-2']);
  });

  it('draws a long queue a page of cards at a time', async () => {
    const { page } = f;
    const orders = Array.from({ length: 50 }, (_, i) => storedOrder({ id: `O-${i}`, invoice: `KMS-${i}` }));
    orders.splice(10, 0, storedOrder({ id: 'O-done', invoice: 'KMS-done', status: 'সম্পন্ন' }));
    await f.load({ ...clone(doc), orders });
    await f.open('kitchen');
    assert.equal(await page.locator('#content .stock-card').count(), 48);
    await page.click('#kitchenMore');
    const shown = await page.locator('#content .stock-card .big').allTextContents();
    assert.deepEqual(shown, orders.filter((o) => o.status !== 'সম্পন্ন').map((o) => o.invoice));
    assert.equal(await page.locator('#kitchenMore').count(), 0);
    // A card of the second page works like any other.
    await f.setKitchenStatus('KMS-49', 'প্রস্তুত');
    assert.equal((await f.saved()).orders.find((o) => o.id === 'O-49').status, 'প্রস্তুত');
  });
});

describe('dashboard', () => {
  const statValues = () => f.page.$$eval('#content .grid.g4 .stat', (cards) => cards.map((c) => [
    c.querySelector('.label').textContent, c.querySelector('.value').textContent, c.querySelector('.sub').textContent,
  ]));
  const summaryLine = (label) => f.page.$eval('#rightSummary', (box, l) => {
    const line = [...box.children].find((el) => el.textContent.includes(l));
    return line && line.textContent.replace(l, '').trim();
  }, label);

  it('shows today\'s sales, due, running orders and the kitchen preview before and after a sale', async () => {
    const { page } = f;
    const day = todayUTC();
    const running = Array.from({ length: 8 }, (_, i) => storedOrder({
      id: `O-r${i}`, invoice: `KMS-R${i}`, date: yesterday(), total: 100, paid: 0, status: i === 0 ? 'প্রস্তুত' : 'রান্না চলছে',
    }));
    const d = clone(doc);
    d.orders = [
      storedOrder({ id: 'O-a', invoice: 'KMS-A', date: day, total: 500, paid: 200, status: 'নতুন', tableId: 'T-1', table: 'টেবিল ০১' }),
      storedOrder({ id: 'O-c', invoice: 'KMS-C', date: day, total: 1000, paid: 0, status: 'বাতিল' }),
      storedOrder({ id: 'O-d', invoice: 'KMS-D', date: day, total: 300, paid: 350, status: 'সম্পন্ন' }),
      storedOrder({ id: 'O-y', invoice: 'KMS-Y', date: yesterday(), total: 700, paid: 0, status: 'সম্পন্ন' }),
      ...running,
    ];
    d.reservations = [
      { ...f.demo.reservations[0], id: 'R-a', date: day, status: 'নিশ্চিত' },
      { ...f.demo.reservations[0], id: 'R-b', date: day, status: 'সম্পন্ন' },
    ];
    d.tables[0].status = 'ব্যস্ত';
    await f.load(d);
    assert.equal(await page.evaluate(() => current), 'dashboard', 'the start page');

    assert.deepEqual(await statValues(), [
      ['আজকের বিক্রয়', money(800), '2টি অর্ডার'],
      ['আজকের বাকি', money(250), 'আদায়যোগ্য'],
      ['চলমান অর্ডার', '9', 'কিচেন/সার্ভিস'],
      ['আজকের রিজার্ভেশন', '1', 'টেবিল বুকিং'],
    ]);
    assert.equal(await summaryLine('আজকের অর্ডার'), '3', 'the cancelled order counts in today\'s orders');
    assert.equal(await summaryLine('মোট বিক্রয়'), money(2300), 'but in no sales figure');

    const kitchen = page.locator('#content .card', { hasText: 'কিচেন কিউ' }).locator('.notice');
    assert.equal(await kitchen.count(), 7, 'the preview stops at seven');
    assert.equal(await kitchen.first().textContent(), `KMS-A · ডাইন-ইন · টেবিল ০১কাচ্চি বিরিয়ানি × ${NUM.format(1)}নতুন`);
    assert.equal(await kitchen.nth(1).locator('.tag').getAttribute('class'), 'tag ok', '"প্রস্তুত" is ok');

    const recent = await page.$$eval('#content .card tbody tr', (trs) => trs.map((tr) => tr.cells[1].textContent));
    assert.deepEqual(recent, ['KMS-A', 'KMS-C', 'KMS-D', 'KMS-Y', 'KMS-R0', 'KMS-R1']);
    assert.equal(await page.locator('#content .card tbody tr', { hasText: 'KMS-C' }).locator('.tag').getAttribute('class'), 'tag warn');

    const tableLines = await page.$$eval('#content .reportline', (ls) => ls.map((l) => [l.textContent, l.querySelector('b').className]));
    assert.deepEqual(tableLines, [
      ['টেবিল ০১ · 4 সিটব্যস্ত', 'warn'], ['টেবিল ০২ · 2 সিটরিজার্ভ', ''], ['টেবিল ০৩ · 6 সিটখালি', 'ok'],
    ]);

    // One more sale today, paid in part.
    await page.click('[data-quick="sale"]');
    await page.waitForSelector('#modal:not(.hidden) #orderLines .order-line');
    await f.fill({ paid: '100' });
    await f.savePOS(); // 280 + 5 % + 10 % = 322
    await f.open('dashboard');
    assert.deepEqual((await statValues()).map((s) => s[1]), [money(1122), money(472), '10', '1']);
    assert.equal((await statValues())[0][2], '3টি অর্ডার');
  });

  it('lists low stock by the ingredient\'s own minimum, at most seven', async () => {
    const { page } = f;
    const d = clone(doc);
    const ing = (i, stock, min) => ({ ...f.demo.ingredients[0], id: `IG-${i}`, name: `উপকরণ ${i}`, unit: 'কেজি', openingStock: stock, minStock: min });
    d.ingredients = [ing(1, 5, 5), ing(2, 5, 0), ing(3, 0, 0), ...Array.from({ length: 7 }, (_, i) => ing(10 + i, 1, 2))];
    d.purchases = [];
    d.losses = [{ ...f.demo.losses[0], ingredientId: 'IG-2', qty: 6 }];
    await f.load(d);
    const notices = await page.locator('#content .card', { hasText: 'Low Stock সতর্কতা' }).locator('.notice').allTextContents();
    assert.equal(notices.length, 7);
    assert.deepEqual(notices.slice(0, 3), [
      `\u26A0\uFE0F উপকরণ 1 — ${NUM.format(5)} কেজি`,
      `\u26A0\uFE0F উপকরণ 2 — ${NUM.format(-1)} কেজি`,
      `\u26A0\uFE0F উপকরণ 3 — ${NUM.format(0)} কেজি`,
    ]);

    d.ingredients = [ing(1, 9, 5), ing(2, 5, 0)];
    d.losses = [];
    await f.load(d);
    assert.equal(await page.textContent('#content .card:has(h3:text("Low Stock সতর্কতা")) .empty'), 'Low Stock নেই');
    assert.equal(await page.textContent('#content .card:has(h3:text("কিচেন কিউ")) .empty'), 'চলমান অর্ডার নেই');
  });

  it('is drawn for a page id that has no page', async () => {
    await f.load(doc);
    await f.page.evaluate(() => openPage('nowhere'));
    assert.equal(await f.page.textContent('#pageTitle'), 'nowhere');
    assert.equal(await f.page.locator('#content .grid.g4 .stat').count(), 4);
  });
});
