'use strict';
// Hostile stored text: a document whose every text field of every record type,
// every setting and every record id carries markup and script payloads is
// loaded through the real launcher, and every page, every form (new and edit),
// the POS, the kitchen status choice, the bill window and the sales CSV are
// opened. Each payload calls window.__pwned(where) when it runs; the hook only
// records, so a test fails on any call, in the main window and in the bill
// window. The texts must also show literally, and the row buttons must reach
// the very record of their row although the ids break quotes.
const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const h = require('./harness');

const todayUTC = () => new Date().toISOString().slice(0, 10);

// One text of payloads, each naming where it sits. Single spaces only, so that
// a cell's innerText reads back exactly.
function payload(where) {
  const hook = (tag) => `__pwned('${where}${tag}')`;
  return [
    `<img src=x onerror=${hook('.img')}>`,
    `"><img src=x onerror=${hook('.dq')}>`,
    `'><img src=x onerror=${hook('.sq')}>`,
    `</textarea></title></style></select></script><script>${hook('.script')}</script>`,
    `<svg onload=${hook('.svg')}>`,
    `<iframe srcdoc="<script>parent.${hook('.frame')}</script>">`,
    `javascript:${hook('.js')}`,
    `');${hook('.sqjs')};('`,
    `");${hook('.dqjs')};("`,
    '&lt;b&gt;&amp;',
  ].join(' ');
}

// Record ids that break out of single-quoted, double-quoted (also when the
// quote arrives as an entity) and script contexts.
const ID_FORMS = [
  (prefix, where) => `${prefix}-a');__pwned('${where}');('`,
  (prefix, where) => `${prefix}-b&quot;);__pwned(&quot;${where}&quot;);(&quot;`,
  (prefix, where) => `${prefix}-c\\");__pwned(\\"${where}\\");//</script><img src=x onerror=__pwned('${where}.img')>`,
];
const COPIES = ID_FORMS.length;

// Every collection with its id prefix, text fields, enumerated fields (hostile
// in the first record, valid in the others so that filtered views show them),
// date fields (hostile in the last record), references and numbers.
const SHAPES = {
  menuItems: { prefix: 'MI', text: ['code', 'name', 'category', 'photo', 'recipe', 'note'], enums: { status: ['চালু', 'চালু'] }, numbers: { price: 120, cost: 70 } },
  tables: { prefix: 'T', text: ['name', 'area', 'note'], enums: { status: ['খালি', 'ব্যস্ত'] }, numbers: { seats: 4 } },
  reservations: {
    prefix: 'R', text: ['code', 'time', 'table', 'customer', 'phone', 'occasion', 'note'], enums: { status: ['নিশ্চিত', 'অপেক্ষমাণ'] },
    dates: ['date'], refs: { tableId: 'tables', customerId: 'customers' }, numbers: { guests: 2, advance: 100 },
  },
  ingredients: { prefix: 'IG', text: ['code', 'name', 'category', 'unit', 'note'], numbers: { openingStock: 3, minStock: 50, purchasePrice: 90 } },
  suppliers: { prefix: 'SP', text: ['name', 'phone', 'address', 'type', 'note'] },
  customers: { prefix: 'C', text: ['name', 'phone', 'address', 'type', 'note'] },
  purchases: {
    prefix: 'PU', text: ['invoice', 'ingredient', 'supplier', 'unit', 'note'], dates: ['date'],
    refs: { ingredientId: 'ingredients', supplierId: 'suppliers' }, numbers: { qty: 2, rate: 50, total: 100, paid: 40 },
  },
  orders: {
    prefix: 'O', text: ['invoice', 'time', 'type', 'table', 'customer', 'waiter', 'note'], enums: { status: ['নতুন', 'রান্না চলছে'] },
    dates: ['date'], refs: { tableId: 'tables', customerId: 'customers', waiterId: 'employees' },
    numbers: { guests: 2, subtotal: 240, discount: 0, vat: 0, service: 0, total: 240, paid: 100 },
  },
  payments: {
    prefix: 'PAY', text: ['party', 'method', 'note'], enums: { type: ['customer', 'supplier'] }, dates: ['date'],
    refs: { partyId: 'customers' }, numbers: { amount: 30 },
  },
  losses: { prefix: 'L', text: ['ingredient', 'type', 'unit', 'note'], dates: ['date'], refs: { ingredientId: 'ingredients' }, numbers: { qty: 1 } },
  employees: {
    prefix: 'E', text: ['code', 'name', 'phone', 'note'], enums: { role: ['ওয়েটার', 'শেফ'], status: ['চালু', 'চালু'] },
    dates: ['joinDate'], numbers: { salary: 9000 },
  },
  expenses: { prefix: 'X', text: ['category', 'title', 'note'], dates: ['date'], numbers: { amount: 500 } },
};

const marker = (key, i) => `[[${key}#${i}]]`;
const idOf = (key, i) => ID_FORMS[i](SHAPES[key].prefix, `id.${key}.${i}`);

function hostileDocument(demo) {
  const doc = { version: 1, settings: { ...demo.settings } };
  for (const name of Object.keys(doc.settings)) {
    if (typeof doc.settings[name] === 'string') doc.settings[name] = payload(`settings.${name}`);
  }
  doc.settings.logo = `javascript:__pwned('settings.logo')//"><img src=x onerror=__pwned('settings.logo.attr')>`;
  for (const [key, shape] of Object.entries(SHAPES)) {
    doc[key] = [];
    for (let i = 0; i < COPIES; i += 1) {
      const record = { id: idOf(key, i) };
      for (const name of shape.text) record[name] = marker(key, i) + payload(`${key}.${i}.${name}`);
      for (const [name, valid] of Object.entries(shape.enums || {})) {
        record[name] = i === 0 ? marker(key, i) + payload(`${key}.${i}.${name}`) : valid[i - 1];
      }
      for (const name of shape.dates || []) {
        record[name] = i === COPIES - 1 ? marker(key, i) + payload(`${key}.${i}.${name}`) : todayUTC();
      }
      for (const [name, target] of Object.entries(shape.refs || {})) record[name] = idOf(target, i);
      Object.assign(record, shape.numbers || {});
      doc[key].push(record);
    }
  }
  // The second payment goes to a supplier; order lines name the dishes.
  doc.payments[2].partyId = idOf('suppliers', 2);
  for (let i = 0; i < COPIES; i += 1) {
    doc.orders[i].items = [
      { menuId: idOf('menuItems', i), name: marker('orders', i) + payload(`orders.${i}.items.0`), qty: 1, rate: 120 },
      { menuId: idOf('menuItems', (i + 1) % COPIES), name: marker('orders', i) + payload(`orders.${i}.items.1`), qty: 1, rate: 120 },
    ];
  }
  return doc;
}

// The pages with a list of records and their "new" button.
const LIST_PAGES = [
  ['menu', 'menuItems', 'addMenu'],
  ['recipes', 'menuItems', 'addMenuFromRecipe'],
  ['tables', 'tables', 'addTable'],
  ['reservations', 'reservations', 'addReservation'],
  ['orders', 'orders', 'addOrder'],
  ['stock', 'ingredients', 'addStock'],
  ['purchases', 'purchases', 'addPurchase'],
  ['customers', 'customers', 'addCustomer'],
  ['suppliers', 'suppliers', 'addSupplier'],
  ['payments', 'payments', 'addPay'],
  ['losses', 'losses', 'addLoss'],
  ['employees', 'employees', 'addEmp'],
  ['expenses', 'expenses', 'addExpense'],
];

// In the page: elements and attributes that only a payload could have made.
// List buttons and the kitchen's status choices carry onclick/onchange with
// record ids (which hold the hook's name) by design; the bill window has its
// own print script.
function injectedIn(selector) {
  const found = [];
  const dangerous = 'iframe, object, embed, img[src="x"], a[href^="javascript" i], form[action^="javascript" i], [formaction^="javascript" i]';
  for (const root of document.querySelectorAll(selector)) {
    for (const el of root.querySelectorAll(dangerous)) found.push(el.outerHTML.slice(0, 120));
    for (const el of root.querySelectorAll('script, style')) {
      if (el.textContent.includes('__pwned')) found.push(`${el.tagName}: ${el.textContent.slice(0, 80)}`);
    }
    for (const el of root.querySelectorAll('*')) {
      for (const attr of el.attributes) {
        if (!/^on/i.test(attr.name) || !attr.value.includes('__pwned')) continue;
        const allowed = (attr.name === 'onclick' && el.tagName === 'BUTTON') || (attr.name === 'onchange' && el.tagName === 'SELECT');
        if (!allowed) found.push(`${el.tagName} ${attr.name}=${attr.value.slice(0, 80)}`);
      }
    }
  }
  return found;
}

let app;
let b;
let page;
let doc;

async function pwned(target = page) {
  return target.evaluate(() => window.__pwnedLog.slice());
}

async function assertClean(what, selector = 'body') {
  assert.deepEqual(await pwned(), [], `${what}: a payload ran`);
  assert.deepEqual(await page.evaluate(injectedIn, selector), [], `${what}: markup from stored text became elements`);
}

async function contentText() {
  return page.innerText('#content');
}

async function closeModal() {
  await page.click('#modalCancel');
  await page.waitForSelector('#modal.hidden', { state: 'attached' });
}

async function waitToast(text) {
  await page.waitForFunction((t) => document.querySelector('#toast').textContent === t, text);
  await page.evaluate(() => { document.querySelector('#toast').textContent = ''; });
}

// Text inputs and text areas of the open form whose name is a stored text
// field of the record: they must hold exactly the stored text.
async function formTexts() {
  return page.$$eval('#modalForm input[name], #modalForm textarea[name]', (els) => Object.fromEntries(els
    .filter((el) => el.tagName === 'TEXTAREA' || ['text', 'email', 'tel', 'search', ''].includes(el.getAttribute('type') || ''))
    .map((el) => [el.name, el.value])));
}

before(async () => {
  app = await h.startDesktop();
  b = await h.openBrowser();
  // The logo's javascript: address is tried as an image and refused.
  b.ignore(/ERR_UNKNOWN_URL_SCHEME/);
  await b.context.addInitScript(() => {
    window.__pwnedLog = [];
    window.__pwned = (where) => {
      window.__pwnedLog.push(String(where));
      try {
        if (window.opener && window.opener.__pwnedLog) window.opener.__pwnedLog.push(`bill window: ${where}`);
      } catch { /* another origin */ }
    };
    window.print = () => { window.__printed = (window.__printed || 0) + 1; };
  });
  page = b.page;
  // Sign in on the demo document first, then load the hostile one.
  await h.signIn(page, app.url);
  doc = hostileDocument(await page.evaluate(() => seed()));
  await h.setState(app, doc);
  await page.reload();
  // The page draws the loaded document before it looks at the sign-in; the
  // tab's session then lifts the gate at once, else sign in again.
  await page.waitForFunction((id) => typeof state === 'object' && Array.isArray(state.orders) && state.orders.length === 3 && state.orders[0].id === id, doc.orders[0].id);
  const lifted = await page.waitForSelector('#authGate.hidden', { state: 'attached', timeout: 10000 }).then(() => true, () => false);
  if (!lifted) await h.login(page);
  await page.waitForSelector('#authGate.hidden', { state: 'attached' });
});

after(async () => {
  try {
    if (b) await b.close();
  } finally {
    if (app) await app.dispose();
  }
});

describe('stored markup and script stay text', () => {
  it('loads with the hostile settings in the frame, shown literally', async () => {
    await assertClean('start');
    assert.equal(await page.textContent('#brandName'), doc.settings.businessName);
    assert.equal(await page.textContent('#brandTagline'), doc.settings.tagline);
    assert.equal(await page.textContent('#profileOwner'), `মালিক: ${doc.settings.owner}`);
    assert.ok((await page.title()).startsWith(doc.settings.businessName.replace(/\s+/g, ' ')));
    assert.equal(await page.getAttribute('#brandLogo', 'src'), doc.settings.logo);
  });

  it('draws every one of the 17 pages without running a payload', async () => {
    const ids = await page.evaluate(() => MENUS.map((m) => m[0]));
    assert.equal(ids.length, 17);
    for (const id of ids) {
      await h.openNav(page, id);
      await assertClean(`page ${id}`);
    }
    // Literal texts in the lists: every record's main text, in full.
    const shown = { menu: ['menuItems', 'name'], recipes: ['menuItems', 'recipe'], tables: ['tables', 'name'], reservations: ['reservations', 'customer'],
      orders: ['orders', 'invoice'], stock: ['ingredients', 'name'], purchases: ['purchases', 'supplier'], customers: ['customers', 'name'],
      suppliers: ['suppliers', 'type'], payments: ['payments', 'party'], losses: ['losses', 'ingredient'], employees: ['employees', 'name'],
      expenses: ['expenses', 'title'] };
    for (const [id, [key, name]] of Object.entries(shown)) {
      await h.openNav(page, id);
      const text = await contentText();
      for (const record of doc[key]) assert.ok(text.includes(record[name]), `${id}: ${key}.${name} of ${record.id} shown literally`);
    }
    await h.openNav(page, 'kitchen');
    const kitchen = await contentText();
    for (const order of doc.orders) {
      assert.ok(kitchen.includes(order.items[0].name), 'kitchen card: dish line literally');
      assert.ok(kitchen.includes(order.note), 'kitchen card: note literally');
    }
    await h.openNav(page, 'dashboard');
    const dash = await contentText();
    assert.ok(dash.includes(doc.orders[0].invoice) && dash.includes(doc.ingredients[0].name) && dash.includes(doc.tables[0].name));
    await h.openNav(page, 'reports');
    assert.ok((await contentText()).includes(doc.menuItems[0].name), 'popular dishes: name literally');
  });

  it('opens every new form and every row\'s edit form on its own record', async () => {
    for (const [pageId, key, addId] of LIST_PAGES) {
      await h.openNav(page, pageId);
      await page.click(`#pageActions #${addId}`);
      await page.waitForSelector('#modal:not(.hidden)');
      await assertClean(`new form on ${pageId}`);
      await closeModal();

      const edits = page.locator('#content button', { hasText: 'এডিট' });
      assert.equal(await edits.count(), COPIES, `${pageId}: one edit button per record`);
      for (let n = 0; n < COPIES; n += 1) {
        const rowText = await edits.nth(n).evaluate((btn) => btn.closest('tr, .stock-card').innerText);
        const rowMarkers = [...new Set(rowText.match(/\[\[\w+#\d\]\]/g))];
        assert.equal(rowMarkers.length, 1, `${pageId} row ${n}: one record's texts`);
        const i = Number(/#(\d)/.exec(rowMarkers[0])[1]);
        await edits.nth(n).click();
        await page.waitForSelector('#modal:not(.hidden)');
        await assertClean(`edit form on ${pageId} row ${n}`);
        const texts = await formTexts();
        const record = doc[key][i];
        const compared = SHAPES[key].text.filter((name) => name in texts);
        assert.ok(compared.length >= 1, `${pageId}: the form shows text fields`);
        for (const name of compared) assert.equal(texts[name], record[name], `${pageId} row ${n}: ${name} of ${record.id}`);
        await closeModal();
      }
    }
    // The quick actions open the same forms.
    for (const quick of ['sale', 'purchase']) {
      await page.click(`[data-quick="${quick}"]`);
      await page.waitForSelector('#modal:not(.hidden)');
      await assertClean(`quick action ${quick}`);
      await closeModal();
    }
  });

  it('saves a POS order of hostile dishes and draws it', async () => {
    await h.openNav(page, 'orders');
    await page.click('#pageActions #addOrder');
    await page.waitForSelector('#modal:not(.hidden) #orderLines .order-line');
    const dishes = await page.$$eval('#orderLines .order-line select option', (os) => os.map((o) => [o.value, o.textContent]));
    assert.ok(dishes.some(([value]) => value === doc.menuItems[1].id), 'an available dish with a quote-breaking id is offered');
    assert.ok(dishes.find(([value]) => value === doc.menuItems[1].id)[1].includes(doc.menuItems[1].name), 'dish name as text');
    await page.locator('#orderLines .order-line select').first().selectOption(doc.menuItems[1].id);
    await page.selectOption('#modalForm [name="tableId"]', doc.tables[1].id);
    await page.selectOption('#modalForm [name="customerId"]', doc.customers[2].id);
    await page.fill('#modalForm [name="note"]', payload('pos.note'));
    await assertClean('POS form');
    await page.click('#modalForm [type="submit"]');
    await waitToast('অর্ডার সংরক্ষণ হয়েছে');
    await page.waitForSelector('#modal.hidden', { state: 'attached' });
    await assertClean('orders after the POS save');
    const saved = await h.getState(app);
    const order = saved.orders[0];
    assert.equal(order.items[0].menuId, doc.menuItems[1].id);
    assert.equal(order.items[0].name, doc.menuItems[1].name, 'line name copied literally');
    assert.equal(order.table, doc.tables[1].name);
    assert.equal(order.customer, doc.customers[2].name);
    assert.equal(order.note, payload('pos.note'));
    assert.ok((await contentText()).includes(doc.customers[2].name));
    doc = saved;
  });

  it('changes kitchen statuses on the right orders', async () => {
    await h.openNav(page, 'kitchen');
    const cards = page.locator('#content .stock-card');
    const count = await cards.count();
    assert.equal(count, doc.orders.length, 'every order runs');
    for (let n = 0; n < count; n += 1) {
      const invoice = await cards.nth(n).locator('.big').innerText();
      const order = doc.orders.find((o) => o.invoice === invoice);
      assert.ok(order, `card ${n} shows an invoice literally`);
      await page.locator('#content .stock-card').nth(n).locator('select').selectOption('প্রস্তুত');
      await waitToast('স্ট্যাটাস আপডেট হয়েছে');
      const saved = await h.getState(app);
      assert.equal(saved.orders.find((o) => o.id === order.id).status, 'প্রস্তুত', `status of ${order.id}`);
      assert.equal(saved.orders.filter((o) => o.status === 'প্রস্তুত').length, n + 1, 'no other order changed');
      await assertClean(`kitchen after card ${n}`);
    }
    doc = await h.getState(app);
  });

  it('writes every bill window with the texts as text', async () => {
    await h.openNav(page, 'orders');
    const prints = page.locator('#content button', { hasText: 'প্রিন্ট' });
    const count = await prints.count();
    assert.equal(count, doc.orders.length);
    for (let n = 0; n < count; n += 1) {
      const popup = b.context.waitForEvent('page');
      await prints.nth(n).click();
      const bill = await popup;
      await bill.waitForFunction(() => window.__printed === 1);
      const rowText = await prints.nth(n).evaluate((btn) => btn.closest('tr').innerText);
      const order = doc.orders.find((o) => rowText.includes(o.invoice));
      const title = await bill.title();
      assert.equal(title, order.invoice.replace(/\s+/g, ' ').trim(), 'the bill of the row\'s order');
      const text = await bill.innerText('body');
      for (const line of order.items) assert.ok(text.includes(line.name), 'dish line literally');
      assert.ok(text.includes(order.customer) && text.includes(doc.settings.invoiceNote) && text.includes(doc.settings.businessName));
      assert.equal(await bill.locator('script').count(), 1, 'only the print script');
      assert.deepEqual(await bill.evaluate(injectedIn, 'body'), []);
      assert.deepEqual(await pwned(bill), [], 'no payload ran in the bill window');
      await bill.close();
    }
    await assertClean('after the bills');
  });

  it('exports the CSV with every text as a quoted literal', async () => {
    await h.openNav(page, 'reports');
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#csvBtn')]);
    const text = fs.readFileSync(await download.path(), 'utf8').replace(/^\uFEFF/, '');
    const rows = parseCsv(text);
    assert.equal(rows.length, doc.orders.length + 1);
    doc.orders.forEach((o, n) => {
      const cells = rows[n + 1];
      assert.deepEqual([cells[0], cells[1], cells[2], cells[3], cells[4], cells[5], cells[10]],
        [o.invoice, o.date, o.time, o.type, o.table, o.customer, o.status]);
      assert.equal(cells[6], o.items.map((l) => `${l.name} x ${l.qty}`).join('; '));
    });
    await assertClean('after the CSV');
  });

  it('shows every setting literally in its input and saves it back unchanged', async () => {
    await h.openNav(page, 'settings');
    const texts = await formTextsIn('#settingsForm');
    for (const [name, value] of Object.entries(texts)) {
      if (name in doc.settings) assert.equal(value, doc.settings[name], `setting ${name}`);
    }
    assert.equal(texts.invoiceNote, doc.settings.invoiceNote, 'the bill note text area keeps its text');
    assert.equal(await page.getAttribute('#settingsForm img', 'src'), doc.settings.logo);
    // The browser refuses to submit a malformed e-mail address: give a real one.
    await page.fill('#settingsForm [name="email"]', 'owner@example.com');
    await page.click('#settingsForm [type="submit"]');
    await waitToast('সেটিংস সংরক্ষণ হয়েছে');
    const saved = await h.getState(app);
    assert.deepEqual(saved.settings, { ...doc.settings, email: 'owner@example.com' }, 'nothing lost or escaped twice');
    assert.equal(await page.textContent('#brandName'), doc.settings.businessName);
    await assertClean('settings saved');
  });

  it('deletes exactly the record of the row, whatever quotes its id holds', async () => {
    const deleting = LIST_PAGES.filter(([id]) => id !== 'recipes');
    for (const [n, [pageId, key]] of deleting.entries()) {
      await h.openNav(page, pageId);
      const before = (await h.getState(app))[key].map((r) => r.id);
      const i = n % COPIES;
      const target = idOf(key, i);
      assert.ok(before.includes(target));
      const dels = page.locator('#content button', { hasText: 'ডিলিট' });
      const rows = await dels.count();
      let clicked = false;
      for (let r = 0; r < rows; r += 1) {
        const rowText = await dels.nth(r).evaluate((btn) => btn.closest('tr, .stock-card').innerText);
        if (!rowText.includes(marker(key, i))) continue;
        await dels.nth(r).click();
        clicked = true;
        break;
      }
      assert.ok(clicked, `${pageId}: the row of ${target} found`);
      await waitToast('ডিলিট হয়েছে');
      const after = (await h.getState(app))[key].map((r) => r.id);
      assert.deepEqual(after, before.filter((id) => id !== target), `${pageId}: only ${target} deleted`);
      await assertClean(`after deleting on ${pageId}`);
    }
    assert.deepEqual(b.dialogs.filter((d) => d !== 'তথ্যটি ডিলিট করবেন?'), [], 'no other dialog');
  });
});

async function formTextsIn(selector) {
  return page.$$eval(`${selector} input[name], ${selector} textarea[name]`, (els) => Object.fromEntries(els
    .filter((el) => el.tagName === 'TEXTAREA' || ['text', 'email', 'tel', 'search', ''].includes(el.getAttribute('type') || ''))
    .map((el) => [el.name, el.value])));
}

// RFC 4180 reading: quoted cells with doubled quotes, rows split on LF.
function parseCsv(text) {
  const rows = [];
  let row = [];
  let cell = '';
  let quoted = false;
  for (let i = 0; i < text.length; i += 1) {
    const ch = text[i];
    if (quoted) {
      if (ch === '"' && text[i + 1] === '"') { cell += '"'; i += 1; } else if (ch === '"') quoted = false;
      else cell += ch;
    } else if (ch === '"') quoted = true;
    else if (ch === ',') { row.push(cell); cell = ''; } else if (ch === '\n') { row.push(cell); rows.push(row); row = []; cell = ''; } else cell += ch;
  }
  row.push(cell);
  rows.push(row);
  return rows;
}
