'use strict';
// Business settings: the in-page form, what a save shows in the frame and the
// gate, the logo rules, and the demo-data reset.

const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const zlib = require('node:zlib');
const { startApp, clone } = require('./app-fixture');

let f;
let demo;
before(async () => {
  f = await startApp();
  demo = await f.demo();
});
after(async () => {
  if (f) await f.stop();
});

const SAVE = '#settingsForm [type="submit"]';
const SAVED_TOAST = 'সেটিংস সংরক্ষণ হয়েছে';
const TITLE_TAIL = ' — খাবার হোটেল ও রেস্টুরেন্ট ম্যানেজমেন্ট';
const TAGLINE_FALLBACK = 'খাবার হোটেল • POS • কিচেন • হিসাব';

// A PNG picture of one colour.
function solidPng(width, height, [r, g, b]) {
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(zlib.crc32(body));
    return Buffer.concat([length, body, crc]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8); // 8-bit RGB
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(Buffer.concat(Array.from({ length: height }, () => Buffer.from([0, ...Array.from({ length: width }, () => [r, g, b]).flat()]))))),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}
// One pixel each: small enough to be stored as chosen.
const RED_PNG = solidPng(1, 1, [220, 30, 30]);
const BLUE_PNG = solidPng(1, 1, [30, 30, 220]);
const dataUrl = (png) => `data:image/png;base64,${png.toString('base64')}`;
const pngFile = (name, buffer) => ({ name, mimeType: 'image/png', buffer });

function frameIdentity() {
  return f.page.evaluate(() => {
    const text = (sel) => document.querySelector(sel).textContent;
    return {
      brandName: text('#brandName'),
      brandTagline: text('#brandTagline'),
      owner: text('#profileOwner'),
      phone: text('#profilePhone'),
      place: text('#profilePlace'),
      gateName: text('#authBusinessName'),
      gateTagline: text('#authBusinessTagline'),
      title: document.title,
    };
  });
}

const logos = () => f.page.evaluate(() => ['#brandLogo', '#profileLogo', '#content .settings-logo-preview']
  .map((sel) => document.querySelector(sel).getAttribute('src')));

describe('settings form', () => {
  it('shows the stored settings in one in-page form with no page actions', async () => {
    await f.load(clone(demo));
    await f.open('settings');
    const page = await f.page.$eval('#content', (el) => ({
      form: [el.firstElementChild.id, el.firstElementChild.className],
      heading: el.querySelector('.settings-head h3').textContent,
      preview: [el.querySelector('.settings-logo-preview').getAttribute('src'), el.querySelector('.settings-logo-preview').alt],
      fields: [...el.querySelectorAll('.formgrid [name]')].map((i) => `${i.name}:${i.type}`),
      buttons: [...el.querySelectorAll('.actionrow button')].map((b) => [b.type, b.className, b.id, b.textContent]),
    }));
    assert.deepEqual(page.form, ['settingsForm', 'card settings']);
    assert.equal(page.heading, 'খাবার হোটেলের সেটিংস');
    assert.deepEqual(page.preview, ['brand-logo.webp', 'লোগো']);
    assert.deepEqual(page.fields, [
      'businessName:text', 'tagline:text', 'owner:text', 'phone:text', 'whatsapp:text', 'email:email', 'website:text',
      'tradeLicense:text', 'vatNo:text', 'address:text', 'lowStock:number', 'vatPercent:number', 'servicePercent:number',
      'invoiceNote:textarea', 'logoFile:file', 'resetLogo:checkbox',
    ]);
    assert.deepEqual(page.buttons, [
      ['submit', 'primary', '', 'সেটিংস সংরক্ষণ'], ['button', 'danger', 'resetBtn', 'ডেমো ডেটা রিসেট'],
    ]);
    assert.equal(await f.page.inputValue('#settingsForm [name="businessName"]'), demo.settings.businessName);
    assert.equal(await f.page.inputValue('#settingsForm [name="lowStock"]'), '10');
    assert.equal(await f.page.innerHTML('#pageActions'), '');
  });

  it('stores trimmed texts and numbers through num, and shows them at once except in the title bar', async () => {
    const doc = clone(demo);
    doc.settings.vatPercent = 5;
    doc.settings.custom = 'kept';
    await f.load(doc);
    await f.open('settings');
    const titleBefore = await f.page.textContent('#windowTitle');
    await f.fill({
      businessName: '  নতুন হোটেল  ', tagline: ' ভালো খাবার ', owner: 'করিম ', phone: ' 01911111111',
      address: ' রাজশাহী ', vatPercent: '', servicePercent: '2.5', lowStock: '7', invoiceNote: '  আবার আসবেন  \n',
    }, '#settingsForm');
    await f.submit(SAVE, SAVED_TOAST);

    const saved = await f.saved();
    assert.deepEqual(Object.keys(saved.settings), Object.keys(doc.settings));
    assert.deepEqual(saved.settings, {
      ...doc.settings,
      businessName: 'নতুন হোটেল', tagline: 'ভালো খাবার', owner: 'করিম', phone: '01911111111', address: 'রাজশাহী',
      vatPercent: 0, servicePercent: 2.5, lowStock: 7, invoiceNote: 'আবার আসবেন',
    });
    assert.deepEqual(await frameIdentity(), {
      brandName: 'নতুন হোটেল', brandTagline: 'ভালো খাবার', owner: 'মালিক: করিম', phone: '01911111111', place: 'রাজশাহী',
      gateName: 'নতুন হোটেল', gateTagline: 'ভালো খাবার', title: `নতুন হোটেল${TITLE_TAIL}`,
    });
    assert.equal(await f.page.textContent('#windowTitle'), titleBefore, 'the title bar waits for the next page change');
    assert.equal(await f.page.inputValue('#settingsForm [name="vatPercent"]'), '0', 'the page is redrawn with the stored values');

    await f.open('dashboard');
    assert.equal(await f.page.textContent('#windowTitle'), 'নতুন হোটেল — ড্যাশবোর্ড');
  });

  it('stores a name of blanks as empty text; the frame falls back where it should', async () => {
    await f.load(clone(demo));
    await f.open('settings');
    await f.fill({ businessName: '   ', tagline: '', owner: '' }, '#settingsForm');
    await f.submit(SAVE, SAVED_TOAST);
    const saved = await f.saved();
    assert.deepEqual([saved.settings.businessName, saved.settings.tagline, saved.settings.owner], ['', '', '']);
    const shown = await frameIdentity();
    assert.deepEqual([shown.brandName, shown.brandTagline, shown.owner, shown.gateName, shown.gateTagline, shown.title],
      ['', TAGLINE_FALLBACK, 'ব্যবসার মালিক', '', TAGLINE_FALLBACK, `Vontrel Kelmora${TITLE_TAIL}`]);
  });

  it('refuses an e-mail that is no address and saves nothing', async () => {
    await f.load(clone(demo));
    await f.open('settings');
    await f.fill({ businessName: 'হবে না', email: 'not-an-address' }, '#settingsForm');
    await f.page.click(SAVE);
    assert.equal(await f.page.$eval('#settingsForm [name="email"]', (el) => el.validity.valid), false);
    assert.equal(await f.page.evaluate(() => state.settings.businessName), demo.settings.businessName);
    assert.equal((await f.saved()).settings.businessName, demo.settings.businessName);
  });
});

describe('settings logo', () => {
  const cases = [
    { what: 'a chosen file is stored as chosen', stored: '', file: RED_PNG, reset: false, expect: dataUrl(RED_PNG) },
    { what: 'neither file nor box keeps the stored logo', stored: dataUrl(RED_PNG), file: null, reset: false, expect: dataUrl(RED_PNG) },
    { what: 'the box alone brings back the default logo', stored: dataUrl(RED_PNG), file: null, reset: true, expect: '' },
    { what: 'a chosen file wins over the box', stored: dataUrl(RED_PNG), file: BLUE_PNG, reset: true, expect: dataUrl(BLUE_PNG) },
  ];
  for (const c of cases) {
    it(c.what, async () => {
      const doc = clone(demo);
      doc.settings.logo = c.stored;
      await f.load(doc);
      await f.open('settings');
      if (c.file) await f.page.setInputFiles('#settingsForm [name="logoFile"]', pngFile('logo.png', c.file));
      if (c.reset) await f.page.check('#settingsForm [name="resetLogo"]');
      await f.submit(SAVE, SAVED_TOAST);
      assert.equal((await f.saved()).settings.logo, c.expect);
      const src = c.expect || 'brand-logo.webp';
      assert.deepEqual(await logos(), [src, src, src]);
      assert.deepEqual(await f.page.$eval('#settingsForm', (el) => [el.logoFile.files.length, el.resetLogo.checked]), [0, false]);
    });
  }

  it('stores a large logo redrawn to at most 1024 px', async () => {
    await f.load(clone(demo));
    await f.open('settings');
    await f.page.setInputFiles('#settingsForm [name="logoFile"]', pngFile('big.png', solidPng(2400, 1200, [20, 120, 60])));
    await f.submit(SAVE, SAVED_TOAST);
    const { logo } = (await f.saved()).settings;
    assert.match(logo, /^data:image\/(webp|jpeg);base64,/);
    const size = await f.page.evaluate((src) => new Promise((resolve) => {
      const img = new Image();
      img.onload = () => resolve([img.naturalWidth, img.naturalHeight]);
      img.src = src;
    }), logo);
    assert.deepEqual(size, [1024, 512]);
    assert.equal(await f.page.getAttribute('#brandLogo', 'src'), logo);
  });

  it('refuses a file that is no picture with a clear message and changes nothing', async () => {
    const doc = clone(demo);
    doc.settings.logo = dataUrl(RED_PNG);
    await f.load(doc);
    await f.open('settings');
    await f.fill({ businessName: 'বদলাবে না' }, '#settingsForm');
    await f.page.setInputFiles('#settingsForm [name="logoFile"]', { name: 'logo.png', mimeType: 'image/png', buffer: Buffer.from('no picture here') });
    const alerted = new Promise((resolve) => {
      f.page.once('dialog', async (d) => { await d.accept(); resolve(d); });
    });
    await f.page.click(SAVE);
    const dialog = await alerted;
    assert.equal(dialog.type(), 'alert');
    assert.match(dialog.message(), /[\u0980-\u09FF]/, 'the message is in Bengali');
    await f.page.waitForFunction(() => document.querySelector('#settingsForm [name="businessName"]'));
    assert.deepEqual(await f.page.evaluate(() => [state.settings.businessName, state.settings.logo]),
      [demo.settings.businessName, dataUrl(RED_PNG)]);
    assert.deepEqual((await f.saved()).settings, doc.settings);
    assert.equal(await f.page.inputValue('#settingsForm [name="businessName"]'), 'বদলাবে না', 'the typed values stay for another try');
  });
});

describe('demo data reset', () => {
  it('asks first; on yes it replaces every record and setting and keeps the account and sign-in', async () => {
    const doc = clone(demo);
    doc.settings.businessName = 'অন্য হোটেল';
    doc.settings.logo = dataUrl(RED_PNG);
    doc.orders = [{ ...clone(demo.orders[0]), id: 'O-mine', invoice: 'KMS-0100' }];
    doc.customers.push({ id: 'C-9', name: 'নতুন', phone: '', address: '', note: '' });
    await f.load(doc);
    await f.open('settings');

    // Refused: nothing changes, nothing is written.
    let asked = '';
    f.page.once('dialog', (d) => { asked = d.message(); d.dismiss(); });
    await f.page.click('#resetBtn');
    assert.equal(asked, 'সব Local data মুছে ডেমো ডেটা ফেরত আনবেন?');
    assert.equal(await f.page.evaluate(() => state.orders[0].id), 'O-mine');
    assert.deepEqual(await f.saved(), doc);

    // Accepted (the harness says yes).
    await f.submit('#resetBtn', 'ডেমো ডেটা রিসেট হয়েছে');
    const saved = await f.saved();
    assert.deepEqual(saved, demo);
    assert.equal(await f.page.evaluate(() => current), 'settings');
    assert.equal(await f.page.inputValue('#settingsForm [name="businessName"]'), demo.settings.businessName);
    assert.equal(await f.page.textContent('#brandName'), demo.settings.businessName);
    assert.deepEqual(await logos(), ['brand-logo.webp', 'brand-logo.webp', 'brand-logo.webp']);
    assert.equal(await f.page.$eval('#authGate', (el) => el.classList.contains('hidden')), true);

    // The account and the open session survive a restart of the page.
    await f.page.reload();
    await f.page.waitForFunction(() => document.querySelector('#loginMobile')?.value);
    assert.equal(await f.page.$eval('#authGate', (el) => el.classList.contains('hidden')), true);
    assert.ok(await f.page.evaluate(() => getAccount()));
    assert.equal(await f.page.evaluate(() => state.orders.map((o) => o.id).join()), 'O-1,O-2');
  });
});
