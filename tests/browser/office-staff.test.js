'use strict';
// Employees (list, form, proposed code, who the POS offers as waiter) and
// expenses (list, form, their place in the totals).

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

// The names the POS offers in its waiter select (after its empty choice).
async function waitersOffered() {
  await f.open('orders');
  await f.action('addOrder');
  const names = await f.page.$$eval('#modalForm [name="waiterId"] option', (os) => os.map((o) => [o.value, o.textContent]));
  await f.page.click('#modalCancel');
  return names.slice(1).map(([, name]) => name);
}

describe('employees', () => {
  it('lists staff with status tags and adds an employee with the proposed code at the head', async () => {
    const doc = clone(demo);
    byId(doc.employees, 'E-1').status = 'বন্ধ';
    byId(doc.employees, 'E-1').name = '<i>শেফ</i>';
    await f.load(doc);
    await f.open('employees');
    let { headers, rows } = await f.listed();
    assert.deepEqual(headers, ['কোড', 'নাম', 'পদ', 'ফোন', 'বেতন', 'যোগদান', 'স্ট্যাটাস', 'অ্যাকশন']);
    assert.deepEqual(rows.map((r) => [r[0], r[1], r[2], r[4], r[6], r[7]]), [
      ['EMP-001', '<i>শেফ</i>', 'শেফ', '৳ ২২,০০০', 'বন্ধ', 'এডিটডিলিট'],
      ['EMP-002', demo.employees[1].name, 'ওয়েটার', '৳ ১৫,০০০', 'চালু', 'এডিটডিলিট'],
    ]);
    const tags = await f.page.$$eval('#content tbody .tag', (els) => els.map((el) => el.className));
    assert.deepEqual(tags.map((c) => (c.includes('ok') ? 'ok' : c.includes('warn') ? 'warn' : c)), ['warn', 'ok']);

    assert.equal(await f.page.textContent('#pageActions #addEmp'), '+ কর্মচারী');
    await f.action('addEmp');
    assert.equal(await f.page.textContent('#modalTitle'), 'নতুন কর্মচারী');
    const proposed = await f.page.$eval('#modalForm', (el) => [el.code.value, el.role.value, el.status.value, el.joinDate.value]);
    assert.deepEqual(proposed, ['EMP-003', 'ওয়েটার', 'চালু', todayUTC()]);
    await f.save({ name: 'নতুন ওয়েটার', phone: '01700000000', salary: '12500.5' });
    const saved = await f.saved();
    const { id, ...rest } = saved.employees[0];
    assert.match(id, /^E-/);
    assert.deepEqual(rest, {
      code: 'EMP-003', name: 'নতুন ওয়েটার', role: 'ওয়েটার', phone: '01700000000',
      salary: 12500.5, joinDate: todayUTC(), status: 'চালু', note: '',
    });
    ({ rows } = await f.listed());
    assert.equal(rows[0][1], 'নতুন ওয়েটার');
  });

  it('offers only active waiters on the POS: leave, inactive and another role drop out', async () => {
    const doc = clone(demo);
    const waiter = (id, name, fields = {}) => ({
      ...clone(byId(doc.employees, 'E-2')), id, code: id, name, ...fields,
    });
    doc.employees.push(
      waiter('E-3', 'বন্ধ ওয়েটার', { status: 'বন্ধ' }),
      waiter('E-4', 'দ্বিতীয় ওয়েটার'),
    );
    await f.load(doc);
    assert.deepEqual(await waitersOffered(), [demo.employees[1].name, 'দ্বিতীয় ওয়েটার']);

    // The demo waiter goes on leave; the second one becomes a cleaner.
    await f.open('employees');
    await f.rowButton('EMP-002', 'এডিট');
    assert.equal(await f.page.textContent('#modalTitle'), 'কর্মচারী এডিট');
    await f.save({ status: 'ছুটিতে' });
    await f.rowButton('E-4', 'এডিট');
    await f.save({ role: 'ক্লিনার' });
    const tags = await f.page.$$eval('#content tbody tr', (trs) => trs.map((tr) => tr.querySelector('.tag').className));
    assert.ok(tags[1].includes('warn'), 'an employee on leave is tagged warn');
    assert.deepEqual(await waitersOffered(), []);

    const saved = await f.saved();
    assert.equal(byId(saved.employees, 'E-2').status, 'ছুটিতে');
    assert.equal(byId(saved.orders, 'O-1').waiter, demo.employees[1].name, 'orders keep the copied name');
  });
});

describe('expenses', () => {
  it('adds, edits in place and deletes expenses; they feed the summary, salaries do not', async () => {
    await f.load(clone(demo));
    await f.open('expenses');
    assert.equal(await f.page.textContent('#pageActions #addExpense'), '+ খরচ');
    await f.action('addExpense');
    assert.equal(await f.page.textContent('#modalTitle'), 'নতুন খরচ');
    assert.deepEqual(await f.page.$eval('#modalForm', (el) => [el.date.value, el.category.value]), [todayUTC(), 'গ্যাস']);
    await f.save({ category: 'বেতন', title: 'অগ্রিম বেতন', amount: '1000', note: '"নগদ" <হাতে>' });

    let { headers, rows } = await f.listed();
    assert.deepEqual(headers, ['তারিখ', 'ক্যাটাগরি', 'বিবরণ', 'টাকা', 'নোট', 'অ্যাকশন']);
    assert.deepEqual(rows[0].slice(1, 5), ['বেতন', 'অগ্রিম বেতন', '৳ ১,০০০', '"নগদ" <হাতে>']);
    assert.equal(rows.length, 3);
    // 1600 + 650 + 1000; the staff salaries (37000) count nowhere.
    const summaryExpense = () => f.page.$eval('#rightSummary', (el) => {
      const line = [...el.children].find((c) => c.textContent.includes('খরচ'));
      return line.lastElementChild.textContent;
    });
    assert.equal(await summaryExpense(), '৳ ৩,২৫০');

    await f.rowButton(1, 'এডিট');
    assert.equal(await f.page.textContent('#modalTitle'), 'খরচ এডিট');
    await f.save({ amount: '700' });
    let saved = await f.saved();
    assert.deepEqual(saved.expenses.map((x) => [x.id, x.amount]).slice(1), [['X-1', 700], ['X-2', 650]]);

    await f.rowButton(2, 'ডিলিট');
    await f.page.waitForFunction(() => document.querySelector('#toast').textContent === 'ডিলিট হয়েছে');
    saved = await f.saved();
    assert.deepEqual(saved.expenses.map((x) => x.amount), [1000, 700]);
    ({ rows } = await f.listed());
    assert.equal(rows.length, 2);
    assert.equal(await summaryExpense(), '৳ ১,৭০০');
  });
});
