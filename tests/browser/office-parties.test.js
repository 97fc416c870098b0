'use strict';
// Customers and suppliers with their live dues, the party form, and payments
// whose party select (two groups) decides the stored type.

const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { startApp, clone, todayUTC } = require('./app-fixture');

let f;
let demo;
before(async () => {
  f = await startApp();
  demo = await f.demo();
});
after(async () => {
  if (f) await f.stop();
});

const byId = (records, id) => records.find((r) => r.id === id);

describe('customers and suppliers', () => {
  it('lists customers with dues that count cancelled orders but no walk-in order', async () => {
    const doc = clone(demo);
    byId(doc.orders, 'O-2').status = 'বাতিল';
    byId(doc.customers, 'C-1').name = '<b>নিয়মিত</b>';
    doc.orders.unshift({ ...clone(byId(doc.orders, 'O-1')), id: 'O-9', customerId: '', customer: 'ওয়াক-ইন', total: 500, paid: 0 });
    await f.load(doc);
    await f.open('customers');
    const { headers, rows } = await f.listed();
    assert.deepEqual(headers, ['নাম', 'ফোন', 'ঠিকানা', 'বাকি', 'অ্যাকশন']);
    assert.deepEqual(rows.map((r) => [r[0], r[3], r[4]]), [
      ['<b>নিয়মিত</b>', '৳ ০', 'এডিটডিলিট'],
      [demo.customers[1].name, '৳ ১৫০', 'এডিটডিলিট'],
    ]);
    assert.equal(await f.page.textContent('#pageActions #addCustomer'), '+ ক্রেতা');
  });

  it('adds a customer at the head with an empty type, and an edit keeps its place and fields', async () => {
    const doc = clone(demo);
    byId(doc.customers, 'C-2').loyalty = 'gold';
    await f.load(doc);
    await f.open('customers');

    await f.action('addCustomer');
    assert.equal(await f.page.textContent('#modalTitle'), 'নতুন ক্রেতা');
    assert.equal(await f.page.$('#modalForm [name="type"]'), null, 'customers have no kind-of-supply field');
    await f.save({ name: ' নতুন ক্রেতা ', phone: '01800000000', address: 'বগুড়া', note: 'নোট' });
    let saved = await f.saved();
    assert.deepEqual(saved.customers[0], {
      id: saved.customers[0].id, name: ' নতুন ক্রেতা ', phone: '01800000000', address: 'বগুড়া', type: '', note: 'নোট',
    });
    assert.match(saved.customers[0].id, /^C-[0-9a-z]+-[0-9a-z]{5}$/);
    assert.equal((await f.listed()).rows[0][0], 'নতুন ক্রেতা');

    await f.rowButton(demo.customers[1].name, 'এডিট');
    assert.equal(await f.page.textContent('#modalTitle'), 'ক্রেতা এডিট');
    await f.save({ phone: '01900000000' });
    saved = await f.saved();
    const edited = saved.customers[2];
    assert.equal(edited.id, 'C-2', 'an edited customer keeps its place');
    assert.deepEqual(Object.keys(edited), ['id', 'name', 'phone', 'address', 'note', 'loyalty', 'type']);
    assert.equal(edited.phone, '01900000000');
    assert.equal(edited.type, '');
    assert.equal(edited.loyalty, 'gold');
  });

  it('lists suppliers with kind and due, and the form keeps the kind of supply', async () => {
    await f.load(clone(demo));
    await f.open('suppliers');
    let { headers, rows } = await f.listed();
    assert.deepEqual(headers, ['নাম', 'ফোন', 'ঠিকানা', 'ধরন', 'বাকি', 'অ্যাকশন']);
    assert.deepEqual(rows.map((r) => [r[3], r[4]]), [['চাল ও মসলা', '৳ ১,৩৫০'], ['মাংস', '৳ ৪,০৪০']]);

    await f.action('addSupplier');
    assert.equal(await f.page.textContent('#modalTitle'), 'নতুন সাপ্লায়ার');
    await f.save({ name: 'সবজি ঘর', type: 'সবজি' });
    const saved = await f.saved();
    assert.equal(saved.suppliers[0].name, 'সবজি ঘর');
    assert.equal(saved.suppliers[0].type, 'সবজি');
    assert.match(saved.suppliers[0].id, /^SP-/);
    ({ rows } = await f.listed());
    assert.deepEqual(rows[0].slice(3, 5), ['সবজি', '৳ ০']);
  });

  it('deletes a customer after confirmation and leaves its orders and payments', async () => {
    await f.load(clone(demo));
    await f.open('customers');
    const before = f.b.dialogs.length;
    await f.rowButton(demo.customers[1].name, 'ডিলিট');
    await f.page.waitForFunction(() => document.querySelector('#toast').textContent === 'ডিলিট হয়েছে');
    assert.equal(f.b.dialogs[before], 'তথ্যটি ডিলিট করবেন?');
    const saved = await f.saved();
    assert.deepEqual(saved.customers.map((c) => c.id), ['C-1']);
    assert.equal(byId(saved.orders, 'O-2').customerId, 'C-2');
    assert.equal(saved.payments[0].partyId, 'C-2');
  });
});

describe('payments', () => {
  it('proposes the first customer; a supplier chosen while the type says customer stores a supplier payment', async () => {
    await f.load(clone(demo));
    await f.open('payments');
    assert.equal(await f.page.textContent('#pageActions #addPay'), '+ পেমেন্ট');
    await f.action('addPay');
    assert.equal(await f.page.textContent('#modalTitle'), 'নতুন পেমেন্ট');
    const form = await f.page.$eval('#modalForm', (el) => ({
      date: el.date.value,
      type: el.type.value,
      party: el.partyId.value,
      groups: [...el.partyId.querySelectorAll('optgroup')].map((g) => [g.label, [...g.children].map((o) => o.value)]),
      methods: [...el.method.options].map((o) => o.value),
    }));
    assert.deepEqual(form, {
      date: todayUTC(),
      type: 'customer',
      party: 'C:C-1',
      groups: [['ক্রেতা', ['C:C-1', 'C:C-2']], ['সাপ্লায়ার', ['S:SP-1', 'S:SP-2']]],
      methods: ['ক্যাশ', 'বিকাশ', 'নগদ', 'রকেট', 'ব্যাংক'],
    });

    await f.save({ partyId: 'S:SP-2', amount: '40.5', method: 'বিকাশ' });
    const saved = await f.saved();
    const { id, ...rest } = saved.payments[0];
    assert.match(id, /^PAY-/);
    assert.deepEqual(rest, {
      date: todayUTC(), type: 'supplier', partyId: 'SP-2', party: demo.suppliers[1].name, amount: 40.5, method: 'বিকাশ', note: '',
    });
    const { headers, rows } = await f.listed();
    assert.deepEqual(headers, ['তারিখ', 'ধরন', 'পার্টি', 'টাকা', 'মাধ্যম', 'নোট', 'অ্যাকশন']);
    assert.deepEqual(rows.map((r) => r.slice(1, 5)), [
      ['পরিশোধ', demo.suppliers[1].name, '৳ ৪০.৫', 'বিকাশ'],
      ['আদায়', demo.customers[1].name, '৳ ২০০', 'ক্যাশ'],
    ]);
    await f.open('suppliers');
    assert.equal((await f.listed()).rows[1][4], '৳ ৩,৯৯৯.৫');
  });

  it('a payment above the due gives a negative due, shown with its sign', async () => {
    await f.load(clone(demo));
    await f.open('payments');
    await f.action('addPay');
    await f.save({ partyId: 'C:C-2', amount: '500' });
    await f.open('customers');
    assert.equal((await f.listed()).rows[1][3], '৳ -৩৫০');
  });

  it('editing shows the stored party; a deleted party falls back to the first option', async () => {
    const doc = clone(demo);
    doc.payments.push({ ...clone(doc.payments[0]), id: 'PAY-2', type: 'supplier', partyId: 'SP-gone', party: 'পুরনো', amount: 10 });
    await f.load(doc);
    await f.open('payments');
    await f.rowButton(0, 'এডিট');
    assert.equal(await f.page.textContent('#modalTitle'), 'পেমেন্ট এডিট');
    assert.equal(await f.page.inputValue('#modalForm [name="partyId"]'), 'C:C-2');
    await f.page.click('#modalCancel');

    await f.rowButton(1, 'এডিট');
    assert.equal(await f.page.inputValue('#modalForm [name="partyId"]'), 'C:C-1');
    await f.save();
    const saved = await f.saved();
    assert.deepEqual(
      [saved.payments[1].id, saved.payments[1].type, saved.payments[1].partyId, saved.payments[1].party],
      ['PAY-2', 'customer', 'C-1', demo.customers[0].name],
    );
  });

  it('with no parties at all the select is empty and the payment belongs to no one', async () => {
    const doc = clone(demo);
    doc.customers = [];
    doc.suppliers = [];
    await f.load(doc);
    await f.open('payments');
    await f.action('addPay');
    assert.equal(await f.page.$$eval('#modalForm [name="partyId"] option', (o) => o.length), 0);
    await f.save({ amount: '75' });
    const saved = await f.saved();
    assert.deepEqual([saved.payments[0].type, saved.payments[0].partyId, saved.payments[0].party, saved.payments[0].amount],
      ['customer', '', '', 75]);
  });
});
