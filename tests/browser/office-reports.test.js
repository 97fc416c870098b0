'use strict';
// Reports page (figures, dues account, popular dishes, order summary, print,
// quick action) and the sales CSV read back byte for byte.

const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const { spawnSync } = require('node:child_process');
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
const tomorrowUTC = () => new Date(Date.now() + 86400000).toISOString().slice(0, 10);

async function reportPage() {
  return f.page.$eval('#content', (el) => {
    const cards = [...el.querySelectorAll('.card')];
    const lines = (heading) => {
      const card = cards.find((c) => c.querySelector('h3')?.textContent === heading);
      return [...card.querySelectorAll('.reportline')].map((l) => [l.firstElementChild.textContent, l.lastElementChild.textContent]);
    };
    return {
      stats: [...el.querySelectorAll('.grid.g4 .stat')].map((s) => [
        s.querySelector('.label').textContent, s.querySelector('.value').textContent, s.querySelector('.sub').textContent,
      ]),
      dues: lines('বাকি হিসাব'),
      popular: lines('জনপ্রিয় খাবার'),
      tagsInSummary: el.querySelectorAll('.tablewrap .tag').length,
    };
  });
}

describe('reports page', () => {
  it('shows the demo figures, popular dishes in stable order and every order in the summary', async () => {
    await f.load(clone(demo));
    await f.open('reports');
    const r = await reportPage();
    assert.deepEqual(r.stats, [
      ['মোট বিক্রয়', '৳ ১,৬৫০', 'বাতিল বাদে'],
      ['আদায়', '৳ ১,৩০০', 'অর্ডার থেকে'],
      ['ক্রয়', '৳ ১৮,৩৯০', 'কাঁচামাল'],
      ['আজকের রিজার্ভেশন', '0', 'টেবিল বুকিং'],
    ]);
    assert.deepEqual(r.dues, [
      ['ক্রেতা বাকি', '৳ ১৫০'],
      ['সাপ্লায়ার বাকি', '৳ ৫,৩৯০'],
      ['খাবারের আনুমানিক Cost', '৳ ১,১৪১'],
      ['অন্যান্য খরচ', '৳ ২,২৫০'],
      ['আনুমানিক লাভ', '৳ -১,৭৪১'],
    ]);
    assert.deepEqual(r.popular, [
      ['চিকেন বিরিয়ানি', '৫ বিক্রি'],
      ['কাচ্চি বিরিয়ানি', '২ বিক্রি'],
      ['মিনারেল ওয়াটার', '২ বিক্রি'],
      ['গরুর ভুনা', '০ বিক্রি'],
      ['সাদা ভাত', '০ বিক্রি'],
      ['ডাল', '০ বিক্রি'],
      ['চিকেন গ্রিল', '০ বিক্রি'],
    ]);
    const date = await f.page.evaluate(() => fmtDate('2026-09-26'));
    const { headers, rows } = await f.listed('#content .tablewrap');
    assert.deepEqual(headers, ['চালান', 'তারিখ', 'ধরন', 'ক্রেতা', 'মোট', 'বাকি', 'স্ট্যাটাস']);
    assert.deepEqual(rows, [
      ['KMS-0001', date, 'ডাইন-ইন', demo.customers[0].name, '৳ ৬০০', '৳ ০', 'রান্না চলছে'],
      ['KMS-0002', date, 'পার্সেল', demo.customers[1].name, '৳ ১,০৫০', '৳ ৩৫০', 'নতুন'],
    ]);
    assert.equal(r.tagsInSummary, 0, 'the status is plain text');
  });

  it('leaves cancelled orders and deleted dishes out of the figures, keeps eight dishes at most', async () => {
    const doc = clone(demo);
    const dish = (id, name, fields = {}) => ({ ...clone(doc.menuItems[0]), id, code: id, name, cost: 0, ...fields });
    doc.menuItems.push(
      dish('MI-8', '<b>ফালুদা</b>', { status: 'বন্ধ', cost: 50 }),
      dish('MI-9', 'লাচ্ছি'),
      dish('MI-10', 'বোরহানি'),
    );
    const order = (fields) => ({ ...clone(byId(doc.orders, 'O-2')), ...fields });
    doc.orders.unshift(
      order({ id: 'O-3', invoice: 'KMS-0003', customerId: 'C-1', status: 'বাতিল', total: 2200, paid: 0,
        items: [{ menuId: 'MI-2', name: 'চিকেন বিরিয়ানি', qty: 10, rate: 220 }] }),
      order({ id: 'O-4', invoice: 'KMS-0004', customerId: '', customer: 'ওয়াক-ইন', status: 'সম্পন্ন', total: 100, paid: 60,
        items: [
          { menuId: 'MI-99', name: 'মুছে ফেলা খাবার', qty: 3, rate: 10 },
          { menuId: 'MI-7', name: 'মিনারেল ওয়াটার', qty: 1, rate: 25 },
          { menuId: 'MI-8', name: 'ফালুদা', qty: 1, rate: 45 },
        ] }),
    );
    const reservation = (id, date, status) => ({ ...clone(doc.reservations[0]), id, date, status });
    doc.reservations.push(
      reservation('R-3', todayUTC(), 'সম্পন্ন'),
      reservation('R-4', todayUTC(), 'বসে গেছে'),
      reservation('R-5', todayUTC(), 'বাতিল'),
      reservation('R-6', tomorrowUTC(), 'নিশ্চিত'),
    );
    await f.load(doc);
    await f.open('reports');
    const r = await reportPage();
    assert.deepEqual(r.stats.map((s) => s[1]), ['৳ ১,৭৫০', '৳ ১,৩৬০', '৳ ১৮,৩৯০', '2']);
    assert.deepEqual(r.dues.map((d) => d[1]), ['৳ ২,৩৫০', '৳ ৫,৩৯০', '৳ ১,২০৯', '৳ ২,২৫০', '৳ -১,৭০৯']);
    assert.deepEqual(r.popular, [
      ['চিকেন বিরিয়ানি', '৫ বিক্রি'],
      ['মিনারেল ওয়াটার', '৩ বিক্রি'],
      ['কাচ্চি বিরিয়ানি', '২ বিক্রি'],
      ['<b>ফালুদা</b>', '১ বিক্রি'],
      ['গরুর ভুনা', '০ বিক্রি'],
      ['সাদা ভাত', '০ বিক্রি'],
      ['ডাল', '০ বিক্রি'],
      ['চিকেন গ্রিল', '০ বিক্রি'],
    ]);
    const { rows } = await f.listed('#content .tablewrap');
    assert.deepEqual(rows.map((row) => [row[0], row[6]]), [
      ['KMS-0003', 'বাতিল'], ['KMS-0004', 'সম্পন্ন'], ['KMS-0001', 'রান্না চলছে'], ['KMS-0002', 'নতুন'],
    ]);
  });

  it('opens from the quick action on another page and prints from its print button', async () => {
    await f.open('customers');
    await f.page.click('[data-quick="report"]');
    await f.page.waitForFunction(() => current === 'reports');
    assert.equal(await f.page.textContent('#pageTitle'), 'রিপোর্ট');
    const actions = await f.page.$$eval('#pageActions button', (bs) => bs.map((b) => [b.id, b.textContent, b.className]));
    assert.deepEqual(actions, [['csvBtn', 'CSV বিক্রয় রিপোর্ট', 'secondary'], ['', 'প্রিন্ট', 'secondary']]);
    await f.page.evaluate(() => { window.printCalls = 0; window.print = () => { window.printCalls += 1; }; });
    await f.page.click('#pageActions button:has-text("প্রিন্ট")');
    assert.equal(await f.page.evaluate(() => window.printCalls), 1);
  });
});

// Python's csv module reads the file the way a spreadsheet import would.
function parseWithPython(bytes) {
  const script = [
    'import csv, io, json, sys',
    "text = sys.stdin.buffer.read().decode('utf-8-sig')",
    "print(json.dumps(list(csv.reader(io.StringIO(text, newline='')))))",
  ].join('\n');
  const run = spawnSync('python3', ['-c', script], { input: bytes });
  assert.equal(run.status, 0, String(run.stderr));
  return JSON.parse(String(run.stdout));
}

describe('sales CSV', () => {
  it('downloads every order, quoted cell by cell, in plain numbers, with BOM and no final line end', async () => {
    const doc = clone(demo);
    const o2 = byId(doc.orders, 'O-2');
    const { time, items, ...bare } = clone(o2);
    doc.orders.unshift(
      { ...clone(o2), id: 'O-3', invoice: 'KMS-"Q"', date: '2026-10-01', time: '', type: 'পার্সেল', tableId: '', table: '',
        customer: 'রহিম "বড়" ভাই, ঢাকা', items: [{ menuId: 'MI-5', name: 'ডাল', qty: 1.5, rate: 35 }],
        total: 0.1 + 0.2, paid: 0, status: 'বাতিল' },
      // No time and no item lines at all; numbers beyond the range String() writes plainly.
      { ...bare, id: 'O-4', invoice: 'KMS-BIG', date: '2026-10-02', customerId: '', customer: 'ওয়াক-ইন',
        total: 1e21, paid: 1e-7, status: 'সম্পন্ন' },
    );
    await f.load(doc);
    await f.open('reports');
    await f.page.evaluate(() => {
      window.objectUrls = { made: [], types: [], freed: [] };
      const make = URL.createObjectURL;
      const free = URL.revokeObjectURL;
      URL.createObjectURL = (blob) => {
        const url = make.call(URL, blob);
        window.objectUrls.made.push(url);
        window.objectUrls.types.push(blob.type);
        return url;
      };
      URL.revokeObjectURL = (url) => {
        window.objectUrls.freed.push(url);
        free.call(URL, url);
      };
    });
    const [download] = await Promise.all([f.page.waitForEvent('download'), f.page.click('#csvBtn')]);
    assert.equal(download.suggestedFilename(), 'kelmora-sales.csv');
    const bytes = fs.readFileSync(await download.path());

    assert.deepEqual([...bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf], 'UTF-8 byte-order mark');
    const text = bytes.subarray(3).toString('utf8');
    assert.ok(!text.includes('\r'), 'rows end in a bare line feed');
    assert.ok(!text.endsWith('\n'), 'no line end after the last row');
    const lines = text.split('\n');
    assert.equal(lines.length, 5);
    assert.equal(lines[0], '"Invoice","Date","Time","Type","Table","Customer","Items","Total","Paid","Due","Status"');
    assert.equal(lines[1], '"KMS-""Q""","2026-10-01","","পার্সেল","","রহিম ""বড়"" ভাই, ঢাকা","ডাল x 1.5",'
      + '"0.30000000000000004","0","0.30000000000000004","বাতিল"');
    assert.equal(lines[2], '"KMS-BIG","2026-10-02","","পার্সেল","","ওয়াক-ইন","",'
      + '"1000000000000000000000","0.0000001","1000000000000000000000","সম্পন্ন"');

    assert.deepEqual(parseWithPython(bytes), [
      ['Invoice', 'Date', 'Time', 'Type', 'Table', 'Customer', 'Items', 'Total', 'Paid', 'Due', 'Status'],
      ['KMS-"Q"', '2026-10-01', '', 'পার্সেল', '', 'রহিম "বড়" ভাই, ঢাকা', 'ডাল x 1.5',
        '0.30000000000000004', '0', '0.30000000000000004', 'বাতিল'],
      ['KMS-BIG', '2026-10-02', '', 'পার্সেল', '', 'ওয়াক-ইন', '', '1000000000000000000000', '0.0000001',
        '1000000000000000000000', 'সম্পন্ন'],
      ['KMS-0001', '2026-09-26', '12:35', 'ডাইন-ইন', 'টেবিল ০২', demo.customers[0].name,
        'কাচ্চি বিরিয়ানি x 2; মিনারেল ওয়াটার x 2', '600', '600', '0', 'রান্না চলছে'],
      ['KMS-0002', '2026-09-26', '13:10', 'পার্সেল', '', demo.customers[1].name,
        'চিকেন বিরিয়ানি x 5', '1050', '700', '350', 'নতুন'],
    ]);

    const urls = await f.page.evaluate(() => window.objectUrls);
    assert.equal(urls.made.length, 1);
    assert.deepEqual(urls.types, ['text/csv']);
    assert.deepEqual(urls.freed, urls.made, 'the object URL is released');
  });
});
