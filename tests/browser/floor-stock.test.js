'use strict';
// Ingredient stock, purchases, waste and the quick action "purchase".

const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { startApp, todayUTC } = require('./app-fixture');

let f;
let demo;
before(async () => {
  f = await startApp();
  demo = await f.demo();
});
after(async () => {
  if (f) await f.stop();
});

const clone = (v) => JSON.parse(JSON.stringify(v));
const ingredient = (fields) => ({
  id: 'IG-x', code: 'ST-x', name: 'x', category: 'চাল', unit: 'কেজি', openingStock: 0, minStock: 5, purchasePrice: 0, note: '', ...fields,
});

// The stock page's cells of the row that shows `name`.
async function stockRow(name) {
  const rows = await f.rows();
  return rows.find((r) => r[1] === name);
}

describe('live stock', () => {
  it('opening 55 + purchase 30 − loss 2 shows ৮৩ with its unit; the forms copy name and unit', async () => {
    const doc = clone(demo);
    doc.ingredients = [ingredient({ id: 'IG-r', code: 'ST-r', name: 'চিনিগুঁড়া চাল', unit: 'বস্তা', openingStock: 55, minStock: 10, purchasePrice: 90 })];
    doc.purchases = [];
    doc.losses = [];
    await f.load(doc);

    await f.open('purchases');
    await f.action('addPurchase');
    assert.equal(await f.modalTitle(), 'নতুন ক্রয়');
    const options = await f.page.$$eval('#modalForm [name="ingredientId"] option', (os) => os.map((o) => [o.value, o.textContent]));
    assert.deepEqual(options, [['', '— নির্বাচন —'], ['IG-r', 'চিনিগুঁড়া চাল']]);
    assert.equal(await f.value('rate'), '0', 'the rate is not taken from the ingredient');
    await f.save({ ingredientId: 'IG-r', supplierId: 'SP-1', qty: '30', rate: '145', paid: '3000' });
    let saved = await f.saved();
    const p = saved.purchases[0];
    const sp1 = demo.suppliers.find((s) => s.id === 'SP-1');
    assert.deepEqual({ ...p, id: '' }, {
      id: '', invoice: 'KMP-0001', date: todayUTC(), ingredientId: 'IG-r', ingredient: 'চিনিগুঁড়া চাল',
      supplierId: 'SP-1', supplier: sp1.name, qty: 30, unit: 'বস্তা', rate: 145, total: 4350, paid: 3000, note: '',
    });
    const [row] = await f.rows();
    assert.deepEqual(row.slice(1, 9), ['KMP-0001', 'চিনিগুঁড়া চাল', sp1.name, '৩০ বস্তা', '৳ ১৪৫', '৳ ৪,৩৫০', '৳ ৩,০০০', '৳ ১,৩৫০']);

    await f.open('losses');
    await f.action('addLoss');
    assert.equal(await f.modalTitle(), 'নষ্ট/ওয়েস্ট যোগ');
    await f.save({ ingredientId: 'IG-r', type: 'রান্নাঘর ওয়েস্ট', qty: '2', note: 'ইঁদুরে কেটেছে' });
    saved = await f.saved();
    assert.deepEqual({ ...saved.losses[0], id: '' }, {
      id: '', date: todayUTC(), ingredientId: 'IG-r', ingredient: 'চিনিগুঁড়া চাল', type: 'রান্নাঘর ওয়েস্ট', qty: 2, unit: 'বস্তা', note: 'ইঁদুরে কেটেছে',
    });
    const [lossRow] = await f.rows();
    assert.deepEqual(lossRow.slice(1, 5), ['চিনিগুঁড়া চাল', 'রান্নাঘর ওয়েস্ট', '২ বস্তা', 'ইঁদুরে কেটেছে']);

    await f.open('stock');
    assert.deepEqual((await stockRow('চিনিগুঁড়া চাল')).slice(0, 7),
      ['ST-r', 'চিনিগুঁড়া চাল', 'চাল', '৮৩ বস্তা', '১০ বস্তা', '৳ ৯০', 'স্বাভাবিক']);

    // A later change of the ingredient's unit leaves the copies as they were.
    await f.editRow('চিনিগুঁড়া চাল');
    assert.equal(await f.modalTitle(), 'কাঁচামাল এডিট');
    await f.save({ unit: 'কেজি', name: 'নতুন নাম' });
    saved = await f.saved();
    assert.equal(saved.purchases[0].unit, 'বস্তা');
    assert.equal(saved.losses[0].ingredient, 'চিনিগুঁড়া চাল');
    assert.equal((await stockRow('নতুন নাম'))[3], '৮৩ কেজি');
  });

  it('flags Low Stock by the ingredient\'s own minimum, equality included', async () => {
    const doc = clone(demo);
    doc.settings.lowStock = 10;
    doc.ingredients = [
      ingredient({ id: 'I-eq', name: 'সমান', openingStock: 8, minStock: 8 }),
      ingredient({ id: 'I-above', name: 'এক বেশি', openingStock: 9, minStock: 8 }),
      ingredient({ id: 'I-zero', name: 'শূন্য মিনিমাম', openingStock: 5, minStock: 0 }),
      ingredient({ id: 'I-empty', name: 'ফাঁকা মিনিমাম', openingStock: 0, minStock: '' }),
      ingredient({ id: 'I-neg', name: 'ঋণাত্মক', openingStock: 1, minStock: 0 }),
      ingredient({ id: 'I-frac', name: 'ভগ্নাংশ', unit: 'লিটার', openingStock: 2.5, minStock: 1 }),
    ];
    doc.purchases = [];
    doc.losses = [{ id: 'L-n', date: '2026-09-25', ingredientId: 'I-neg', ingredient: 'ঋণাত্মক', type: 'নষ্ট', qty: 4, unit: 'কেজি', note: '' }];
    await f.load(doc);
    await f.open('stock');
    const flags = {};
    for (const r of await f.rows()) flags[r[1]] = [r[3], r[6]];
    assert.deepEqual(flags, {
      'সমান': ['৮ কেজি', 'Low Stock'],
      'এক বেশি': ['৯ কেজি', 'স্বাভাবিক'],
      'শূন্য মিনিমাম': ['৫ কেজি', 'স্বাভাবিক'],
      'ফাঁকা মিনিমাম': ['০ কেজি', 'Low Stock'],
      'ঋণাত্মক': ['-৩ কেজি', 'Low Stock'],
      'ভগ্নাংশ': ['২.৫ লিটার', 'স্বাভাবিক'],
    });
    const tags = await f.page.$$eval('#content tbody td:nth-child(7) .tag', (ts) => ts.map((t) => t.className));
    assert.match(tags[0], /\bbad\b/);
    assert.match(tags[1], /\bok\b/);
  });

  it('a purchase without an ingredient counts towards no stock and is listed without a unit', async () => {
    await f.load(clone(demo));
    await f.open('stock');
    const before = await f.rows();
    await f.open('purchases');
    await f.action('addPurchase');
    await f.save({ qty: '7', rate: '12.5' });
    const p = (await f.saved()).purchases[0];
    assert.deepEqual([p.ingredientId, p.ingredient, p.unit, p.supplierId, p.supplier, p.total], ['', '', '', '', '', 87.5]);
    const [row] = await f.rows();
    assert.equal(row[2], '');
    assert.equal(row[4], '৭');
    await f.open('stock');
    assert.deepEqual(await f.rows(), before);
    assert.deepEqual((await stockRow('বাসমতি চাল'))[3], '৮৫ কেজি', 'demo: 55 + 30');
    assert.deepEqual((await stockRow('পেঁয়াজ'))[3], '৩৮ কেজি', 'demo: 40 − 2');
  });
});

describe('proposed codes', () => {
  it('ST-007 and KMP-0003 with the demo data, repeating after a delete', async () => {
    await f.load(clone(demo));
    await f.open('stock');
    await f.action('addStock');
    assert.equal(await f.modalTitle(), 'নতুন কাঁচামাল');
    const defaults = {};
    for (const n of ['code', 'name', 'category', 'unit', 'openingStock', 'minStock', 'purchasePrice']) defaults[n] = await f.value(n);
    assert.deepEqual(defaults, { code: 'ST-007', name: '', category: 'চাল', unit: 'কেজি', openingStock: '0', minStock: '5', purchasePrice: '0' });
    await f.save({ name: ' আলু ', category: 'সবজি', openingStock: '' });
    let saved = await f.saved();
    assert.equal(saved.ingredients.length, 7);
    assert.deepEqual({ ...saved.ingredients[0], id: '' }, ingredient({ id: '', code: 'ST-007', name: ' আলু ', category: 'সবজি' }));
    assert.deepEqual((await f.rows())[0].slice(0, 4), ['ST-007', 'আলু', 'সবজি', '০ কেজি']);

    await f.deleteRow('মসুর ডাল');
    saved = await f.saved();
    assert.equal(saved.ingredients.length, 6);
    assert.equal(saved.losses.length, 1, 'deleting an ingredient leaves its movements');
    await f.action('addStock');
    assert.equal(await f.value('code'), 'ST-007', 'repeats a code still in use');
    await f.closeModal();

    await f.open('purchases');
    await f.action('addPurchase');
    assert.equal(await f.value('invoice'), 'KMP-0003');
    await f.closeModal();
    await f.deleteRow('KMP-0001');
    await f.action('addPurchase');
    assert.equal(await f.value('invoice'), 'KMP-0002', 'repeats a number still in use');
    await f.closeModal();
    saved = await f.saved();
    assert.deepEqual(saved.purchases.map((p) => p.invoice), ['KMP-0002']);
  });
});

describe('purchase and loss edits', () => {
  it('an edit recomputes the total, keeps the place and moves stock with the ingredient', async () => {
    const doc = clone(demo);
    doc.purchases[1].extra = 'kept';
    await f.load(doc);
    await f.open('purchases');
    await f.editRow('KMP-0002');
    assert.equal(await f.modalTitle(), 'ক্রয় এডিট');
    await f.save({ ingredientId: 'IG-3', qty: '2.5', rate: '245' });
    const saved = await f.saved();
    assert.deepEqual(saved.purchases.map((p) => p.id), ['PU-1', 'PU-2']);
    assert.deepEqual(saved.purchases[1], {
      ...demo.purchases[1], ingredientId: 'IG-3', ingredient: 'মুরগির মাংস', qty: 2.5, rate: 245, total: 612.5, extra: 'kept',
    });
    await f.open('stock');
    assert.equal((await stockRow('গরুর মাংস'))[3], '৩২ কেজি');
    assert.equal((await stockRow('মুরগির মাংস'))[3], '৩০.৫ কেজি');

    await f.open('losses');
    await f.editRow('পেঁয়াজ');
    assert.equal(await f.modalTitle(), 'ওয়েস্ট এডিট');
    await f.save({ ingredientId: '', qty: '3' });
    const loss = (await f.saved()).losses[0];
    assert.deepEqual([loss.ingredientId, loss.ingredient, loss.unit, loss.qty], ['', '', '', 3]);
    assert.equal((await f.rows())[0][3], '৩');
  });
});

describe('quick action "purchase"', () => {
  it('opens an empty new-purchase form over the freshly drawn purchases page from another page', async () => {
    await f.load(clone(demo));
    await f.open('menu');
    await f.page.click('[data-quick="purchase"]');
    await f.page.waitForSelector('#modal:not(.hidden)');
    assert.equal(await f.page.evaluate(() => current), 'purchases');
    assert.equal(await f.modalTitle(), 'নতুন ক্রয়');
    assert.equal(await f.value('invoice'), 'KMP-0003');
    assert.equal(await f.value('ingredientId'), '');
    assert.equal(await f.value('qty'), '0');
    assert.deepEqual((await f.rows()).map((r) => r[1]), ['KMP-0001', 'KMP-0002'], 'the purchases list lies under the form');
    assert.equal(await f.page.isVisible('#pageActions #addPurchase'), true);
    await f.save({ ingredientId: 'IG-1', qty: '1', rate: '150' });
    assert.equal((await f.rows())[0][1], 'KMP-0003');
  });
});
