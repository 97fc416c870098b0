'use strict';
// Food menu, recipe costing and the dish form with its photo.

const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./harness');
const { startApp } = require('./app-fixture');

let f;
let demo;
let files;
before(async () => {
  f = await startApp();
  demo = await f.demo();
  const dir = h.tempDir('floor-photos-');
  files = {
    dir,
    // A phone-sized photo: 4000 × 3000, full of detail so that it stays big as a file.
    big: path.join(dir, 'phone-photo.jpg'),
    small: path.join(dir, 'icon.png'),
    notImage: path.join(dir, 'menu-card.jpg'),
  };
  execFileSync('convert', ['-size', '1000x750', 'plasma:fractal', '-resize', '4000x3000!',
    '-attenuate', '0.4', '+noise', 'Gaussian', '-quality', '92', files.big]);
  execFileSync('convert', ['-size', '40x30', 'xc:#c0392b', files.small]);
  fs.writeFileSync(files.notImage, 'এটি কোনো ছবি নয়, শুধু লেখা।\n');
});
after(async () => {
  if (f) await f.stop();
  if (files) fs.rmSync(files.dir, { recursive: true, force: true });
});

const clone = (v) => JSON.parse(JSON.stringify(v));
const dish = (doc, id) => doc.menuItems.find((m) => m.id === id);

// Size in bytes and pixel size of a data URL, decoded by the page itself.
async function decodeInPage(dataUrl) {
  return f.page.evaluate(async (src) => {
    const img = new Image();
    img.src = src;
    await img.decode();
    return { width: img.naturalWidth, height: img.naturalHeight };
  }, dataUrl);
}
const dataUrlBytes = (u) => Buffer.from(u.slice(u.indexOf(',') + 1), 'base64').length;

describe('menu page', () => {
  it('adds a dish with the proposed code, trimming code and name but not recipe or note', async () => {
    await f.load(clone(demo));
    await f.open('menu');
    await f.action('addMenu');
    assert.equal(await f.modalTitle(), 'নতুন খাবার');
    assert.equal(await f.value('code'), 'FD-008');
    assert.equal(await f.value('category'), 'ভাত');
    assert.equal(await f.value('status'), 'চালু');
    await f.save({
      code: '  FD-008 ', name: '  মোরগ পোলাও  ', category: 'বিরিয়ানি', price: '250', cost: '',
      recipe: '  চাল, মুরগি  ', note: ' ১ প্লেট ',
    });
    const saved = await f.saved();
    assert.equal(saved.menuItems.length, 8);
    const added = saved.menuItems[0];
    assert.match(added.id, /^MI-/);
    assert.deepEqual({ ...added, id: '' }, {
      id: '', code: 'FD-008', name: 'মোরগ পোলাও', category: 'বিরিয়ানি', price: 250, cost: 0,
      status: 'চালু', photo: '', recipe: '  চাল, মুরগি  ', note: ' ১ প্লেট ',
    });
    const rows = await f.rows();
    assert.deepEqual(rows[0].slice(0, 6), ['FD-008', 'মোরগ পোলাও', 'বিরিয়ানি', '৳ ২৫০', '৳ ০', 'চালু']);
    assert.equal(rows[1][0], 'FD-001', 'newest first, the demo order after it');
  });

  it('repeats a proposed code after a delete, and deletes only after confirmation', async () => {
    // Eight dishes: delete one and the next offer is FD-008 again, though still in use.
    const doc = clone(demo);
    doc.menuItems.unshift({ ...demo.menuItems[0], id: 'MI-8', code: 'FD-008', name: 'নতুন পদ' });
    await f.load(doc);
    await f.open('menu');
    await f.action('addMenu');
    assert.equal(await f.value('code'), 'FD-009');
    await f.closeModal();

    let answered = null;
    const refuse = async (dialog) => { answered = dialog.message(); await dialog.dismiss(); };
    f.page.on('dialog', refuse);
    await f.page.locator('#content tr', { hasText: 'সাদা ভাত' }).locator('button', { hasText: 'ডিলিট' }).click();
    await f.page.waitForFunction(() => true);
    f.page.off('dialog', refuse);
    assert.equal(answered, 'তথ্যটি ডিলিট করবেন?');
    assert.equal((await f.page.evaluate(() => state.menuItems.length)), 8, 'refused: nothing deleted');

    await f.deleteRow('সাদা ভাত');
    const saved = await f.saved();
    assert.equal(dish(saved, 'MI-4'), undefined);
    assert.equal(saved.menuItems.length, 7);
    await f.action('addMenu');
    assert.equal(await f.value('code'), 'FD-008');
    await f.closeModal();
  });

  it('edits in place; an unknown category comes back as ভাত; a dish set off stays listed as bad', async () => {
    const doc = clone(demo);
    dish(doc, 'MI-3').category = 'স্যুপ';
    await f.load(doc);
    await f.open('menu');
    await f.editRow('গরুর ভুনা');
    assert.equal(await f.modalTitle(), 'খাবার এডিট');
    assert.equal(await f.value('category'), 'ভাত');
    await f.save({ status: 'বন্ধ', price: '185.5' });
    const saved = await f.saved();
    assert.deepEqual(saved.menuItems.map((m) => m.id), demo.menuItems.map((m) => m.id));
    assert.deepEqual(dish(saved, 'MI-3'), { ...dish(demo, 'MI-3'), category: 'ভাত', status: 'বন্ধ', price: 185.5 });
    const tagClass = () => f.page.$eval('#content tr:has-text("গরুর ভুনা") .tag', (t) => t.className);
    assert.match(await tagClass(), /\bbad\b/);
    await f.open('recipes');
    assert.equal(await f.page.locator('#content tr', { hasText: 'গরুর ভুনা' }).count(), 1, 'still on the recipe page');
  });
});

describe('recipe page', () => {
  it('shows the notice, the wrapping recipe cell, the margin with its sign, and no delete', async () => {
    const doc = clone(demo);
    doc.menuItems.push({ ...demo.menuItems[0], id: 'MI-loss', code: 'FD-099', name: 'লোকসানি পদ', price: 100, cost: 120, recipe: '<b>গোপন</b>' });
    await f.load(doc);
    await f.open('recipes');
    assert.equal(await f.page.textContent('#content .notice'),
      'প্রতিটি খাবারের রেসিপি/উপকরণ, আনুমানিক প্রস্তুত খরচ এবং বিক্রয় মূল্য একসাথে দেখুন।');
    const headers = await f.page.$$eval('#content thead th', (ths) => ths.map((th) => th.textContent));
    assert.deepEqual(headers, ['কোড', 'খাবার', 'ক্যাটাগরি', 'রেসিপি/উপকরণ', 'কস্ট', 'বিক্রয়', 'মার্জিন', 'অ্যাকশন']);
    const rows = await f.rows();
    const byCode = Object.fromEntries(rows.map((r) => [r[0], r]));
    assert.deepEqual(byCode['FD-001'].slice(3, 7), ['বাসমতি চাল, গরুর মাংস, আলু, মসলা', '৳ ১৯০', '৳ ২৮০', '৳ ৯০']);
    assert.equal(byCode['DR-001'][3], '—', 'empty recipe');
    assert.equal(byCode['FD-099'][3], '<b>গোপন</b>', 'recipe text is escaped');
    assert.match(byCode['FD-099'][6], /^৳ [-−]২০$/, 'a loss keeps its minus sign');
    const style = await f.page.$eval('#content tbody tr td:nth-child(4)', (td) => {
      const s = getComputedStyle(td);
      return { align: s.textAlign, wrap: s.whiteSpace, min: s.minWidth };
    });
    assert.deepEqual(style, { align: 'left', wrap: 'normal', min: '220px' });
    const buttons = await f.page.$$eval('#content tbody button', (bs) => [...new Set(bs.map((b) => b.textContent))]);
    assert.deepEqual(buttons, ['এডিট']);

    await f.action('addMenuFromRecipe');
    assert.equal(await f.modalTitle(), 'নতুন খাবার');
    await f.closeModal();
    await f.editRow('FD-099');
    assert.equal(await f.modalTitle(), 'খাবার এডিট');
    await f.save({ cost: '60' });
    assert.equal(dish(await f.saved(), 'MI-loss').cost, 60);
    assert.equal(await f.page.locator('#content tr', { hasText: 'FD-099' }).locator('td').nth(6).textContent(), '৳ ৪০');
  });
});

describe('dish photo', () => {
  it('stores a 4000 × 3000 phone photo downscaled to at most 1024 px and about 150 KB', async () => {
    assert.ok(fs.statSync(files.big).size > 3_000_000, 'the test photo is phone-sized');
    assert.match(execFileSync('identify', [files.big]).toString(), / 4000x3000 /);
    await f.load(clone(demo));
    await f.open('menu');
    await f.editRow('কাচ্চি বিরিয়ানি');
    await f.page.setInputFiles('#modalForm [name="photoFile"]', files.big);
    await f.save();
    const photo = dish(await f.saved(), 'MI-1').photo;
    assert.match(photo, /^data:image\/(jpeg|webp);base64,/);
    assert.ok(dataUrlBytes(photo) <= 150 * 1024, `stored ${dataUrlBytes(photo)} bytes`);
    const size = await decodeInPage(photo);
    assert.deepEqual(size, { width: 1024, height: 768 }, 'longer side 1024, aspect kept');

    // Saving again without a new file keeps the photo as it is.
    await f.editRow('কাচ্চি বিরিয়ানি');
    await f.save({ price: '300' });
    const again = dish(await f.saved(), 'MI-1');
    assert.equal(again.photo, photo);
    assert.equal(again.price, 300);
  });

  it('stores a small image exactly as chosen', async () => {
    await f.load(clone(demo));
    await f.open('menu');
    await f.editRow('চিকেন গ্রিল');
    await f.page.setInputFiles('#modalForm [name="photoFile"]', files.small);
    await f.save();
    const photo = dish(await f.saved(), 'MI-6').photo;
    assert.equal(photo, `data:image/png;base64,${fs.readFileSync(files.small).toString('base64')}`);
    assert.deepEqual(await decodeInPage(photo), { width: 40, height: 30 });
  });

  it('refuses a file that is not an image: the form stays open with a message and nothing changes', async () => {
    const doc = clone(demo);
    dish(doc, 'MI-2').photo = `data:image/png;base64,${fs.readFileSync(files.small).toString('base64')}`;
    await f.load(doc);
    const before = await f.saved();
    await f.open('menu');
    await f.editRow('চিকেন বিরিয়ানি');
    await f.fill({ name: 'নাম বদল' });
    await f.page.setInputFiles('#modalForm [name="photoFile"]', files.notImage);
    f.b.dialogs.length = 0;
    await f.page.click('#modalForm [type="submit"]');
    // The refusal comes as a message box naming the problem; the form stays
    // open with what was typed.
    await h.waitUntil(() => f.b.dialogs.length > 0, 'the refusal message');
    assert.match(f.b.dialogs[0], /ছবি/);
    assert.equal(await f.page.isVisible('#modal'), true);
    assert.equal(await f.value('name'), 'নাম বদল');
    assert.deepEqual(await f.saved(), before, 'nothing stored');
    assert.equal(dish(await f.page.evaluate(() => state), 'MI-2').name, 'চিকেন বিরিয়ানি', 'nothing changed in memory');
    await f.closeModal();
  });
});
