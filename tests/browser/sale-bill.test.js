'use strict';
// The printed bill: the separate window opened from the orders list, its
// content (rows, summary rows shown only when they carry an amount, stored
// texts as plain text) and its print rules for receipt rolls and A4.
const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { startSale, saleDocument, storedOrder, clone } = require('./sale-fixture');

const NUM = new Intl.NumberFormat('bn-BD', { maximumFractionDigits: 2 });
const money = (n) => `৳ ${NUM.format(n)}`;

let f;
let doc;

before(async () => {
  f = await startSale();
  doc = saleDocument(f.demo);
});

after(async () => {
  await f.stop();
});

// What the bill shows, read from its window.
function readBill(bill) {
  return bill.evaluate(() => {
    const text = (el) => (el ? el.textContent : null);
    const rows = [...document.querySelectorAll('tbody tr')];
    return {
      title: document.title,
      heading: text(document.querySelector('h3')),
      business: text(document.querySelector('.head h2')),
      contact: document.querySelector('.head p').innerText,
      details: document.querySelector('body > p').innerText,
      header: [...document.querySelectorAll('thead th')].map(text),
      items: rows.filter((r) => !r.querySelector('th')).map((r) => [...r.cells].map(text)),
      summary: rows.filter((r) => r.querySelector('th')).map((r) => [text(r.cells[0]), text(r.cells[1])]),
      note: text(document.querySelector('.note')),
      logo: document.querySelector('.head img').getAttribute('src'),
      images: document.images.length,
      elements: [...document.body.querySelectorAll('*')].map((el) => el.tagName.toLowerCase()),
      printed: window.__printed,
    };
  });
}

async function billOf(order, settings = {}) {
  const d = clone(doc);
  Object.assign(d.settings, settings);
  d.orders = [order];
  await f.load(d);
  await f.open('orders');
  const bill = await f.printBill(order.invoice);
  const content = await readBill(bill);
  await bill.close();
  return content;
}

describe('bill window', () => {
  it('prints the stored order with its header, details, item rows and summary', async () => {
    const order = storedOrder({
      invoice: 'KMS-0042', date: '2026-09-26', time: '19:05', tableId: 'T-1', table: 'টেবিল ০১', customer: 'রহিম উদ্দিন',
      items: [
        { menuId: 'MI-1', name: 'নাম বদলের আগের নাম', qty: 2, rate: 280 },
        { menuId: 'MI-3', name: 'সাদা ভাত', qty: 1.5, rate: 40 },
      ],
      subtotal: 620, discount: 20, vat: 30, service: 60, total: 690, paid: 700,
    });
    const bill = await billOf(order, { vatNo: 'BIN-0042', invoiceNote: 'আবার আসবেন।' });
    assert.equal(bill.title, 'KMS-0042');
    assert.equal(bill.heading, 'বিল KMS-0042');
    assert.equal(bill.business, doc.settings.businessName);
    assert.equal(bill.contact, `${doc.settings.address}\n${doc.settings.phone}\nVAT/BIN: BIN-0042`);
    assert.match(bill.details, /^.+ 19:05 · ডাইন-ইন · টেবিল ০১\nক্রেতা: রহিম উদ্দিন$/);
    assert.deepEqual(bill.header, ['খাবার', 'পরিমাণ', 'দর', 'মোট']);
    assert.deepEqual(bill.items, [
      ['নাম বদলের আগের নাম', NUM.format(2), money(280), money(560)],
      ['সাদা ভাত', NUM.format(1.5), money(40), money(60)],
    ], 'the stored names, line amounts recomputed');
    assert.deepEqual(bill.summary, [
      ['সাবটোটাল', money(620)], ['ডিসকাউন্ট', money(20)], ['VAT', money(30)], ['Service', money(60)],
      ['মোট', money(690)], ['পরিশোধ', money(700)], ['বাকি', money(-10)],
    ]);
    assert.equal(bill.note, 'আবার আসবেন।');
    assert.equal(bill.logo, 'brand-logo.webp');
    assert.equal(bill.printed, 1, 'the print dialog is started once');
  });

  // vat, service → summary labels
  const summaryCases = [
    [0, 0, ['সাবটোটাল', 'ডিসকাউন্ট', 'মোট', 'পরিশোধ', 'বাকি']],
    [-11, -22, ['সাবটোটাল', 'ডিসকাউন্ট', 'VAT', 'Service', 'মোট', 'পরিশোধ', 'বাকি']],
    [5, 0, ['সাবটোটাল', 'ডিসকাউন্ট', 'VAT', 'মোট', 'পরিশোধ', 'বাকি']],
    [0, 7, ['সাবটোটাল', 'ডিসকাউন্ট', 'Service', 'মোট', 'পরিশোধ', 'বাকি']],
  ];
  it('shows the VAT and Service rows only when they are not zero', async () => {
    for (const [vat, service, labels] of summaryCases) {
      const bill = await billOf(storedOrder({ vat, service }));
      assert.deepEqual(bill.summary.map((r) => r[0]), labels, `vat ${vat}, service ${service}`);
      if (vat) assert.deepEqual(bill.summary[2], ['VAT', money(vat)]);
    }
  });

  it('leaves out what the order or the settings do not have', async () => {
    const bill = await billOf(storedOrder({ items: [], tableId: '', table: '', time: '' }), { vatNo: '', invoiceNote: '' });
    assert.deepEqual(bill.items, [], 'no item rows');
    assert.equal(bill.summary.length, 5);
    assert.doesNotMatch(bill.contact, /VAT\/BIN/);
    assert.match(bill.details, / · ডাইন-ইন\nক্রেতা: ওয়াক-ইন$/, 'nothing after the type without a table');
    assert.equal(bill.note, '');
  });

  it('writes every stored text as text', async () => {
    const hostile = '<img src=x onerror="window.__hit=1"><u>x</u>';
    const logo = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==';
    const order = storedOrder({
      invoice: `KMS-<i>1</i>`, type: `পার্সেল"'&`, table: hostile, tableId: 'T-1', customer: hostile, time: '<b>9</b>',
      items: [{ menuId: 'MI-1', name: hostile, qty: 1, rate: 280 }],
    });
    const bill = await billOf(order, {
      businessName: `A & B <u>ক</u>`, address: hostile, phone: '<s>1</s>', vatNo: '<i>v</i>', invoiceNote: `</p><script>window.__hit=1</script>`, logo,
    });
    assert.equal(bill.title, 'KMS-<i>1</i>');
    assert.equal(bill.business, 'A & B <u>ক</u>');
    assert.equal(bill.contact, `${hostile}\n<s>1</s>\nVAT/BIN: <i>v</i>`);
    assert.equal(bill.details.split('\n')[1], `ক্রেতা: ${hostile}`);
    assert.match(bill.details, new RegExp(`<b>9</b> · পার্সেল"'& · <img`));
    assert.equal(bill.items[0][0], hostile);
    assert.equal(bill.note, '</p><script>window.__hit=1</script>');
    assert.equal(bill.logo, logo);
    assert.equal(bill.images, 1, 'the logo is the only image');
    assert.deepEqual([...new Set(bill.elements)].sort(),
      ['b', 'br', 'div', 'h2', 'h3', 'img', 'p', 'script', 'table', 'tbody', 'td', 'th', 'thead', 'tr'].sort());
  });
});

describe('bill print rules', () => {
  let bill;

  before(async () => {
    const order = storedOrder({
      invoice: 'KMS-0777', tableId: 'T-1', table: 'টেবিল ০১',
      items: [
        { menuId: 'MI-1', name: 'কাচ্চি বিরিয়ানি (স্পেশাল, অতিরিক্ত ঝাল, দুই প্লেট আলাদা প্যাকেটে)', qty: 12, rate: 1234.5 },
        { menuId: 'MI-3', name: 'সাদা ভাত', qty: 1.25, rate: 40 },
      ],
      subtotal: 14864, discount: 14, vat: 742.5, service: 1485, total: 17077.5, paid: 17000,
    });
    const d = clone(doc);
    d.orders = [order];
    d.settings.vatNo = '000123456-0101';
    await f.load(d);
    await f.open('orders');
    bill = await f.printBill('KMS-0777');
  });

  after(async () => {
    await bill.close();
  });

  // How the bill is laid out at a page width, on screen or in print.
  const layoutAt = async (media, widthPx) => {
    await bill.emulateMedia({ media });
    await bill.setViewportSize({ width: widthPx, height: 900 });
    return bill.evaluate(() => {
      const px = (el, prop) => getComputedStyle(el)[prop];
      const cells = [...document.querySelectorAll('th, td')];
      return {
        overflow: document.documentElement.scrollWidth - document.documentElement.clientWidth,
        cellsInside: cells.every((c) => c.getBoundingClientRect().right <= document.documentElement.clientWidth + 0.5),
        bodyMargin: px(document.body, 'marginLeft'),
        cellPadding: px(document.querySelector('td'), 'paddingLeft'),
        headBorder: px(document.querySelector('.head'), 'borderBottomWidth'),
        headColor: px(document.querySelector('.head'), 'borderBottomColor'),
        headDisplay: px(document.querySelector('.head'), 'display'),
        tableFont: parseFloat(px(document.querySelector('table'), 'fontSize')),
      };
    });
  };

  const MM = 96 / 25.4;

  it('keeps the bill as it is on screen', async () => {
    const screen = await layoutAt('screen', 760);
    assert.deepEqual(
      [screen.bodyMargin, screen.cellPadding, screen.headBorder, screen.headColor, screen.headDisplay],
      ['30px', '8px', '2px', 'rgb(14, 116, 144)', 'flex']);
    // A narrow screen window shows the same bill, not the receipt layout.
    const narrowScreen = await layoutAt('screen', Math.round(58 * MM));
    assert.equal(narrowScreen.bodyMargin, '30px');
  });

  // paper width (mm) → the page area is the paper less the roll margins
  for (const [paper, area] of [[80, 76], [58, 54]]) {
    it(`fits a ${paper} mm roll: no side margin of its own, everything inside the width, readable text`, async () => {
      const roll = await layoutAt('print', Math.floor(area * MM));
      assert.equal(roll.bodyMargin, '0px');
      assert.equal(roll.headDisplay, 'block', 'the header is stacked');
      assert.equal(roll.overflow, 0, 'nothing sticks out to the side');
      assert.ok(roll.cellsInside, 'every cell lies within the paper');
      assert.ok(roll.tableFont >= 9, `table text of ${roll.tableFont}px is still legible`);
    });
  }

  it('prints on A4 in the screen layout without the screen margin', async () => {
    const a4 = await layoutAt('print', Math.floor((210 - 24) * MM));
    assert.deepEqual([a4.bodyMargin, a4.cellPadding, a4.headDisplay], ['0px', '8px', 'flex']);
    assert.equal(a4.overflow, 0);
  });
});
