'use strict';
// Tables page (card grid, table form) and reservations page (sorted list,
// reservation form with the customer fallback and the table hold).

const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { startApp, todayUTC, dayOffset } = require('./app-fixture');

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
const tableById = (doc, id) => doc.tables.find((t) => t && t.id === id);

function reservation(fields) {
  return {
    id: 'R-x', code: 'RSV-x', date: '2026-09-26', time: '19:00', tableId: '', table: '',
    customerId: '', customer: '', phone: '', guests: 2, occasion: '', advance: 0,
    status: 'নিশ্চিত', note: '', ...fields,
  };
}

describe('tables page', () => {
  it('draws one card per table: busy highlighted, free tagged ok, others warn', async () => {
    const doc = clone(demo);
    tableById(doc, 'T-5').status = 'বন্ধ';
    tableById(doc, 'T-1').area = '<b>ছাদ</b>';
    await f.load(doc);
    await f.open('tables');
    const cards = await f.page.$$eval('#content .cards-list > .stock-card', (els) => els.map((el) => ({
      low: el.classList.contains('low'),
      big: el.querySelector('.big').textContent,
      small: el.querySelector('.small').textContent,
      tag: el.querySelector('.tag').className,
      status: el.querySelector('.tag').textContent,
      buttons: [...el.querySelectorAll('.actionrow button')].map((b) => `${b.textContent}/${b.className}`),
    })));
    assert.deepEqual(cards.map((c) => [c.big, c.status, c.low, c.tag.includes('ok') ? 'ok' : c.tag.includes('warn') ? 'warn' : c.tag]), [
      ['টেবিল ০১', 'খালি', false, 'ok'],
      ['টেবিল ০২', 'ব্যস্ত', true, 'warn'],
      ['টেবিল ০৩', 'খালি', false, 'ok'],
      ['টেবিল ০৪', 'রিজার্ভ', false, 'warn'],
      ['টেবিল ০৫', 'বন্ধ', false, 'warn'],
    ]);
    assert.equal(cards[0].small, '<b>ছাদ</b> · 4 সিট', 'stored text is shown as text, not markup');
    assert.deepEqual(cards[0].buttons, ['এডিট/secondary', 'ডিলিট/danger']);
  });

  it('adds a table with the proposed name, edits it in place and deletes it after confirmation', async () => {
    const doc = clone(demo);
    tableById(doc, 'T-3').extra = 'kept';
    await f.load(doc);
    await f.open('tables');

    await f.action('addTable');
    assert.equal(await f.modalTitle(), 'নতুন টেবিল');
    assert.equal(await f.value('name'), 'টেবিল 06');
    assert.equal(await f.value('area'), 'সাধারণ হল');
    assert.equal(await f.value('seats'), '4');
    await f.save({ name: ' ছাদ ১ ', seats: '', status: 'ব্যস্ত' });
    let saved = await f.saved();
    assert.equal(saved.tables.length, 6);
    assert.match(saved.tables[0].id, /^T-[0-9a-z]+-[0-9a-z]{5}$/);
    assert.deepEqual({ ...saved.tables[0], id: '' },
      { id: '', name: ' ছাদ ১ ', area: 'সাধারণ হল', seats: 0, status: 'ব্যস্ত', note: '' });
    assert.equal(await f.page.textContent('#content .stock-card .big'), ' ছাদ ১ ', 'the new table leads the grid');

    await f.editRow('টেবিল ০৩', '.stock-card');
    assert.equal(await f.modalTitle(), 'টেবিল এডিট');
    await f.save({ seats: '8', note: 'জানালা' });
    saved = await f.saved();
    assert.deepEqual(saved.tables.map((t) => t.id).slice(1), ['T-1', 'T-2', 'T-3', 'T-4', 'T-5'], 'edited table keeps its place');
    assert.deepEqual(tableById(saved, 'T-3'),
      { ...tableById(demo, 'T-3'), seats: 8, note: 'জানালা', extra: 'kept' });

    f.b.dialogs.length = 0;
    await f.deleteRow('টেবিল ০৩', '.stock-card');
    assert.deepEqual(f.b.dialogs, ['তথ্যটি ডিলিট করবেন?']);
    saved = await f.saved();
    assert.equal(tableById(saved, 'T-3'), undefined);
    assert.equal(saved.tables.length, 5);
  });

  it('proposes the name from the count in ASCII digits, at least two of them', async () => {
    const cases = [[0, 'টেবিল 01'], [4, 'টেবিল 05'], [99, 'টেবিল 100']];
    for (const [count, expected] of cases) {
      const doc = clone(demo);
      doc.tables = Array.from({ length: count }, (_, i) => ({ ...demo.tables[0], id: `T-${i}` }));
      await f.load(doc);
      await f.open('tables');
      await f.action('addTable');
      assert.equal(await f.value('name'), expected, `${count} stored tables`);
      await f.closeModal();
    }
  });
});

describe('reservation form', () => {
  const T = (status) => ({ id: 'T-h', name: 'টেবিল হোল্ড', area: 'হল', seats: 4, status, note: '' });

  // date, reservation status, table status before, table status after save
  const holdCases = [
    [todayUTC(), 'নিশ্চিত', 'খালি', 'রিজার্ভ'],
    [dayOffset(1), 'নিশ্চিত', 'খালি', 'খালি'],
    [dayOffset(-1), 'নিশ্চিত', 'খালি', 'খালি'],
    [todayUTC(), 'অপেক্ষমাণ', 'ব্যস্ত', 'রিজার্ভ'],
    [todayUTC(), 'নিশ্চিত', 'বন্ধ', 'রিজার্ভ'],
    [todayUTC(), 'বসে গেছে', 'ব্যস্ত', 'ব্যস্ত'],
    [todayUTC(), 'সম্পন্ন', 'ব্যস্ত', 'ব্যস্ত'],
    [todayUTC(), 'বাতিল', 'খালি', 'খালি'],
  ];

  it('holds the table only for a confirmed or waiting reservation saved for today', async () => {
    for (const [date, status, before, expected] of holdCases) {
      const doc = clone(demo);
      doc.tables = [T(before), ...doc.tables];
      await f.load(doc);
      await f.open('reservations');
      await f.action('addReservation');
      await f.save({ date, tableId: 'T-h', status });
      const saved = await f.saved();
      const label = `${date} ${status} on ${before}`;
      assert.equal(tableById(saved, 'T-h').status, expected, label);
      assert.equal(saved.reservations[0].table, 'টেবিল হোল্ড', label);
      assert.deepEqual(saved.tables.slice(1), demo.tables, `${label}: no other table moves`);
    }
  });

  it('never frees a table: cancelling, moving or deleting the reservation leaves it reserved', async () => {
    const doc = clone(demo);
    doc.tables = [T('খালি'), ...doc.tables];
    await f.load(doc);
    await f.open('reservations');
    await f.action('addReservation');
    await f.save({ code: 'RSV-হোল্ড', date: todayUTC(), tableId: 'T-h' });
    assert.equal(tableById(await f.saved(), 'T-h').status, 'রিজার্ভ');

    await f.editRow('RSV-হোল্ড');
    await f.save({ status: 'বাতিল' });
    assert.equal(tableById(await f.saved(), 'T-h').status, 'রিজার্ভ', 'after cancelling');

    await f.editRow('RSV-হোল্ড');
    await f.save({ tableId: 'T-1', status: 'নিশ্চিত', date: dayOffset(2) });
    let saved = await f.saved();
    assert.equal(tableById(saved, 'T-h').status, 'রিজার্ভ', 'after moving to another table and day');
    assert.equal(tableById(saved, 'T-1').status, 'খালি');

    await f.deleteRow('RSV-হোল্ড');
    saved = await f.saved();
    assert.equal(saved.reservations.some((r) => r.code === 'RSV-হোল্ড'), false);
    assert.equal(tableById(saved, 'T-h').status, 'রিজার্ভ', 'after deleting');
  });

  it('takes name and phone from the chosen customer only where they were left empty', async () => {
    await f.load(clone(demo));
    const c1 = demo.customers.find((c) => c.id === 'C-1');
    // chosen customer, typed name, typed phone → stored customer, phone
    const cases = [
      ['C-1', '', '', c1.name, c1.phone],
      ['C-1', 'অতিথি রহিম', '', 'অতিথি রহিম', c1.phone],
      ['C-1', '', '01999000111', c1.name, '01999000111'],
      ['C-1', '   ', '  ', '', ''],
      ['C-1', '  করিম  ', ' 018 ', 'করিম', '018'],
      ['', '  রহিম  ', '', 'রহিম', ''],
      ['', '', '', '', ''],
    ];
    await f.open('reservations');
    for (const [customerId, customer, phone, wantName, wantPhone] of cases) {
      await f.action('addReservation');
      await f.save({ customerId, customer, phone });
      const stored = (await f.saved()).reservations[0];
      const label = JSON.stringify([customerId, customer, phone]);
      assert.equal(stored.customerId, customerId, label);
      assert.equal(stored.customer, wantName, label);
      assert.equal(stored.phone, wantPhone, label);
    }
  });

  it('offers the next reservation number and the defaults of a new booking', async () => {
    await f.load(clone(demo));
    await f.open('reservations');
    await f.action('addReservation');
    assert.equal(await f.modalTitle(), 'নতুন টেবিল রিজার্ভেশন');
    const form = {};
    for (const name of ['code', 'date', 'time', 'tableId', 'customerId', 'guests', 'advance', 'status']) form[name] = await f.value(name);
    assert.deepEqual(form, {
      code: 'RSV-0003', date: todayUTC(), time: '19:00', tableId: '', customerId: '', guests: '2', advance: '0', status: 'নিশ্চিত',
    });
    const tableOptions = await f.page.$$eval('#modalForm [name="tableId"] option', (os) => os.map((o) => o.textContent));
    assert.equal(tableOptions[0], '— টেবিল বাছাই —');
    assert.equal(tableOptions[3], 'টেবিল ০৩ · সাধারণ হল · 6 সিট');
    await f.save({ guests: '', advance: '250.5', occasion: 'জন্মদিন' });
    const saved = await f.saved();
    assert.equal(saved.reservations.length, 3);
    assert.equal(saved.reservations[0].guests, 0);
    assert.equal(saved.reservations[0].advance, 250.5);
    assert.match(saved.reservations[0].id, /^R-/);
  });

  it('edits a reservation whose table was deleted: no table chosen, copies emptied', async () => {
    const doc = clone(demo);
    doc.reservations = [reservation({ id: 'R-old', code: 'RSV-পুরনো', tableId: 'T-gone', table: 'পুরনো টেবিল', extra: 1 })];
    await f.load(doc);
    await f.open('reservations');
    await f.editRow('RSV-পুরনো');
    assert.equal(await f.modalTitle(), 'রিজার্ভেশন এডিট');
    assert.equal(await f.value('tableId'), '');
    await f.save();
    const stored = (await f.saved()).reservations[0];
    assert.equal(stored.tableId, '');
    assert.equal(stored.table, '');
    assert.equal(stored.extra, 1, 'fields the form does not show are kept');
  });
});

describe('stray entries', () => {
  it('a collection entry that is not a record stops neither the grid nor the forms', async () => {
    const doc = clone(demo);
    doc.tables.splice(1, 0, null, 'x');
    doc.customers.push(null);
    doc.reservations.push(7);
    await f.load(doc);
    await f.open('tables');
    assert.equal(await f.page.locator('#content .stock-card').count(), 5);
    await f.open('reservations');
    await f.action('addReservation');
    assert.equal(await f.page.locator('#modalForm [name="tableId"] option').count(), 6);
    await f.save({ tableId: 'T-3', customerId: 'C-2', date: todayUTC() });
    const saved = await f.saved();
    assert.equal(tableById(saved, 'T-3').status, 'রিজার্ভ');
    assert.equal(saved.reservations[0].customer, demo.customers.find((c) => c.id === 'C-2').name);
    assert.deepEqual(saved.tables.slice(1, 3), [null, 'x'], 'stray entries are left as they were');
  });
});

describe('reservations list', () => {
  it('lists by date and time ascending, equal keys in stored order, without reordering the store', async () => {
    const doc = clone(demo);
    doc.reservations = [
      reservation({ id: 'R-a', code: 'A', date: '2026-09-27', time: '20:00', status: 'সম্পন্ন' }),
      reservation({ id: 'R-b', code: 'B', date: '2026-09-26', time: '19:30', table: 'টেবিল ০২', customer: 'রহিম', phone: '01711', status: 'বাতিল' }),
      reservation({ id: 'R-c', code: 'C', date: '2026-09-26', time: '12:00', guests: 12, advance: 1500, occasion: 'মিটিং' }),
      reservation({ id: 'R-d', code: 'D', date: '2026-09-26', time: '19:30', customer: '<i>x</i>', status: 'অপেক্ষমাণ' }),
    ];
    await f.load(doc);
    await f.open('reservations');
    const rows = await f.rows();
    assert.deepEqual(rows.map((r) => r[0]), ['C', 'B', 'D', 'A']);
    assert.deepEqual(await f.page.evaluate(() => state.reservations.map((r) => r.code)), ['A', 'B', 'C', 'D']);

    const headers = await f.page.$$eval('#content thead th', (ths) => ths.map((th) => th.textContent));
    assert.deepEqual(headers, ['রিজার্ভেশন', 'তারিখ/সময়', 'টেবিল', 'ক্রেতা', 'অতিথি', 'উদ্দেশ্য', 'অগ্রিম', 'স্ট্যাটাস', 'অ্যাকশন']);
    const [c, b, d] = rows;
    assert.match(c[1], / 12:00$/);
    assert.equal(c[2], '—');
    assert.equal(c[3], '—');
    assert.equal(c[4], '১২');
    assert.equal(c[5], 'মিটিং');
    assert.equal(c[6], '৳ ১,৫০০');
    assert.equal(b[2], 'টেবিল ০২');
    assert.equal(d[3], '<i>x</i>', 'stored text is escaped');
    const cellB = await f.page.$eval('#content tbody tr:nth-child(2) td:nth-child(4)', (td) => td.innerHTML);
    assert.match(cellB, /রহিম<br><span class="muted">01711<\/span>/);
    const tags = await f.page.$$eval('#content tbody tr td:nth-child(8) .tag', (els) => els.map((e) => e.className.split(/\s+/).find((k) => k !== 'tag')));
    assert.deepEqual(tags, ['warn', 'bad', 'warn', 'ok']);
  });
});
