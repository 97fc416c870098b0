'use strict';
// The form toolkit and the frame in the real page (browser mode): fields,
// long lists, row buttons, the modal save sequence, upsert/del, pictures,
// navigation, language, quick actions and the failed-save banner.
const { test, before, after, beforeEach } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./harness');

let web;
let b;
let page;

before(async () => {
  web = await h.startWeb();
  b = await h.openBrowser();
  page = b.page;
  await h.signIn(page, web.url);
});

after(async () => {
  await b.close();
  await web.stop();
});

beforeEach(async () => {
  await page.evaluate(() => {
    state = seed();
    hideModal();
  });
});

const run = (fn, arg) => page.evaluate(fn, arg);

test('fields: number inputs take fractions, selects mark the stored value, values are escaped', async () => {
  const r = await run(() => {
    const box = document.createElement('form');
    box.innerHTML = field('দাম', 'price', 0, 'number') + field('নাম', 'name', '"><img src=x onerror=alert(1)>')
      + selectField('ধরন', 'kind', [['a', 'এ'], 'b', ['3', 'তিন']], 3) + selectField('অজানা', 'u', ['x', 'y'], 'z')
      + textareaField('নোট', 'note', '</textarea><b>');
    document.body.appendChild(box);
    const price = box.querySelector('[name=price]');
    price.value = '12.5';
    const valid = price.checkValidity();
    const data = new FormData(box);
    box.remove();
    return { step: price.getAttribute('step'), valid, name: data.get('name'), kind: data.get('kind'), u: data.get('u'), note: data.get('note'), imgs: box.querySelectorAll('img').length };
  });
  assert.equal(r.step, 'any');
  assert.ok(r.valid);
  assert.equal(r.name, '"><img src=x onerror=alert(1)>');
  assert.equal(r.kind, '3');
  assert.equal(r.u, 'x');
  assert.equal(r.note, '</textarea><b>');
  assert.equal(r.imgs, 0);
});

test('row buttons pass a hostile id only as a text argument', async () => {
  const r = await run(() => {
    const id = `x"');alert(1);//\\<b>'`;
    window.seen = [];
    window.probeForm = (...args) => window.seen.push(args);
    state.customers.unshift({ id, name: 'অদ্ভুত' });
    const box = document.createElement('div');
    box.innerHTML = actionRow(editBtn('probeForm', 'customers', id), editBtn('probeForm', 'customers', id, 'customers'), callBtn('দেখুন', 'secondary', 'probeForm', id, 5));
    document.body.appendChild(box);
    box.querySelectorAll('button').forEach((button) => button.click());
    box.remove();
    return { seen: window.seen.map((args) => args.map((a) => (a && a.name) || a)), row: box.firstChild.className, label: box.querySelector('button').textContent };
  });
  assert.deepEqual(r.seen, [['অদ্ভুত'], ['customers', 'অদ্ভুত'], [`x"');alert(1);//\\<b>'`, '5']]);
  assert.equal(r.row, 'actionrow');
  assert.equal(r.label, 'এডিট');
  assert.deepEqual(b.dialogs, []);
});

test('long lists draw in pages and keep every record reachable in stored order', async () => {
  const r = await run(() => {
    const records = Array.from({ length: 450 }, (_, i) => ({ id: `O-${i}`, n: i }));
    records.splice(3, 0, null);
    const html = table(['ক', 'খ'], records, (o) => `<tr><td>${esc(o.id)}</td><td>${o.n}</td></tr>`);
    const content = document.querySelector('#content');
    content.innerHTML = html;
    const counts = [content.querySelectorAll('tbody tr').length];
    let more;
    while ((more = content.querySelector('button.more'))) {
      if (more.textContent !== 'আরও দেখুন') return { bad: more.textContent };
      more.click();
      counts.push(content.querySelectorAll('tbody tr').length);
    }
    const ids = [...content.querySelectorAll('tbody tr')].map((tr) => tr.cells[0].textContent);
    const small = table(['ক'], [{ id: 1 }], (o) => `<tr><td>${o.id}</td></tr>`);
    const plain = table(['ক'], '<tr><td>x</td></tr>');
    const none = table(['ক', 'খ'], []);
    renderPage();
    return { counts, pageSize: LIST_PAGE_SIZE, first: ids.slice(0, 5), last: ids.at(-1), total: ids.length, heads: content.querySelectorAll('th').length, small, plain, none };
  });
  // A page at a time, then the rest: every one of the 451 records is reachable.
  const expected = [];
  for (let n = r.pageSize; n < 451; n += r.pageSize) expected.push(n);
  expected.push(451);
  assert.ok(r.pageSize >= 50 && r.pageSize < 451);
  assert.deepEqual(r.counts, expected);
  assert.deepEqual(r.first.slice(0, 3), ['O-0', 'O-1', 'O-2']);
  assert.equal(r.first[4], 'O-3');
  assert.equal(r.last, 'O-449');
  assert.equal(r.total, 451);
  assert.ok(!r.small.includes('more'));
  assert.equal(r.plain, '<div class="tablewrap"><table><thead><tr><th>ক</th></tr></thead><tbody><tr><td>x</td></tr></tbody></table></div>');
  assert.match(r.none, /<tbody><\/tbody>/);
});

test('upsert puts new records first and replaces edited ones in place; del asks, frees the table and saves', async () => {
  const r = await run(async () => {
    await upsert('customers', { id: 'C-9', name: 'নতুন' });
    await upsert('customers', { id: 'C-1', name: 'বদল' });
    const order = state.customers.map((c) => `${c.id}:${c.name}`);
    state.tables.find((t) => t.id === 'T-2').status = 'ব্যস্ত';
    state.orders.find((o) => o.id === 'O-2').tableId = 'T-2';
    state.orders.find((o) => o.id === 'O-2').status = 'সম্পন্ন';
    const deleted = await del('orders', 'O-2');
    return { order, deleted, orders: state.orders.map((o) => o.id), t2: state.tables.find((t) => t.id === 'T-2').status, toast: document.querySelector('#toast').textContent };
  });
  assert.deepEqual(r.order, ['C-9:নতুন', 'C-1:বদল', 'C-2:রহমান ট্রেডার্স']);
  assert.equal(r.deleted, true);
  assert.deepEqual(r.orders, ['O-1']);
  assert.equal(r.t2, 'খালি');
  assert.equal(r.toast, 'ডিলিট হয়েছে');
  assert.equal(b.dialogs.at(-1), 'তথ্যটি ডিলিট করবেন?');

  page.once('dialog', (d) => d.dismiss());
  const kept = await run(async () => ({ result: await del('orders', 'O-1'), orders: state.orders.length }));
  assert.deepEqual(kept, { result: false, orders: 1 });
});

test('modal: save runs the sequence, cancel and close store nothing, a UserError keeps it open', async () => {
  await run(() => {
    window.saves = 0;
    modal('পরীক্ষা', field('নাম', 'name', 'পুরনো'), async (data) => {
      window.saves += 1;
      await upsert('expenses', { id: 'X-9', title: String(data.get('name')), amount: 5 });
    });
  });
  assert.equal(await page.textContent('#modalTitle'), 'পরীক্ষা');
  assert.equal(await page.getAttribute('#modalBody > div', 'class'), 'formgrid');
  await page.fill('#modalBody [name=name]', 'গ্যাস বিল');
  await page.click('#modalForm [type=submit]');
  await page.waitForFunction(() => document.querySelector('#modal').classList.contains('hidden') && document.querySelector('#toast').textContent === 'সংরক্ষণ হয়েছে');
  const stored = await run(async () => (await webLoad()).expenses[0]);
  assert.deepEqual(stored, { id: 'X-9', title: 'গ্যাস বিল', amount: 5 });

  for (const closer of ['#modalCancel', '#modalClose']) {
    await run(() => modal('বাতিল পরীক্ষা', field('নাম', 'name'), async () => upsert('expenses', { id: 'X-10' })));
    await page.click(closer);
    assert.ok(await page.$eval('#modal', (m) => m.classList.contains('hidden')));
  }
  assert.equal(await run(() => state.expenses.filter((x) => x.id === 'X-10').length), 0);

  // A picture that cannot be read: alert, modal stays, nothing changed.
  const dialogsBefore = b.dialogs.length;
  await run(() => modal('ছবি', '', async () => {
    await imageToDataURL(new File(['not a picture'], 'x.png', { type: 'image/png' }));
    await upsert('expenses', { id: 'X-11' });
  }));
  await page.click('#modalForm [type=submit]');
  await h.waitUntil(() => b.dialogs.length > dialogsBefore, 'the alert');
  assert.match(b.dialogs.at(-1), /ছবিটি খোলা যায়নি/);
  assert.ok(!(await page.$eval('#modal', (m) => m.classList.contains('hidden'))));
  assert.equal(await run(() => state.expenses.some((x) => x.id === 'X-11')), false);

  // Any other failure of the form's own step: silent, modal stays open.
  await run(() => modal('ভুল', '', async () => { throw new Error('boom'); }));
  await page.click('#modalForm [type=submit]');
  assert.ok(!(await page.$eval('#modal', (m) => m.classList.contains('hidden'))));
});

test('pictures: large ones are redrawn to 1024 px and kept small, small ones stored as chosen', async () => {
  const r = await run(async () => {
    const make = (w, h2, type, noisy) => new Promise((resolve) => {
      const c = document.createElement('canvas');
      c.width = w;
      c.height = h2;
      const g = c.getContext('2d');
      if (noisy) {
        // a photo-like picture: soft gradient with grain, large as PNG
        const img = g.createImageData(w, h2);
        let seed = 7;
        for (let i = 0; i < img.data.length; i += 4) {
          const x = (i / 4) % w;
          seed = (seed * 1103515245 + 12345) & 0x7fffffff;
          const grain = seed % (noisy === 'harsh' ? 255 : 24);
          img.data[i] = (x * 255) / w + grain;
          img.data[i + 1] = 120 + grain;
          img.data[i + 2] = 60 + grain;
          img.data[i + 3] = 255;
        }
        g.putImageData(img, 0, 0);
      } else {
        g.fillStyle = '#d97706';
        g.fillRect(0, 0, w, h2);
      }
      c.toBlob((blob) => resolve(new File([blob], 'p', { type })), type);
    });
    const size = (url) => new Promise((resolve) => {
      const i = new Image();
      i.onload = () => resolve([i.naturalWidth, i.naturalHeight]);
      i.src = url;
    });
    const big = await make(2400, 1200, 'image/png', 'photo');
    const bigUrl = await imageToDataURL(big);
    const small = await make(200, 100, 'image/png', false);
    const smallUrl = await imageToDataURL(small);
    const harsh = await make(1600, 1600, 'image/png', 'harsh');
    const harshUrl = await imageToDataURL(harsh);
    return {
      harshLen: harshUrl.length, harshDims: await size(harshUrl),
      bigBytes: big.size, bigDims: await size(bigUrl), bigType: bigUrl.slice(0, 15), bigLen: bigUrl.length,
      smallSame: smallUrl === (await fileToDataURL(small)),
    };
  });
  assert.ok(r.bigBytes > 300 * 1024);
  assert.deepEqual(r.bigDims, [1024, 512]);
  assert.equal(r.bigType, 'data:image/webp');
  assert.ok(r.bigLen * 0.75 <= 160 * 1024, `redrawn picture too large: ${r.bigLen}`);
  assert.ok(r.smallSame);
  // even pure noise ends within the aim, drawn smaller
  assert.ok(r.harshLen * 0.75 <= 150 * 1024, `noise picture too large: ${r.harshLen}`);
  assert.ok(r.harshDims[0] < 1024 && r.harshDims[0] >= 200);
});

test('navigation, titles, language toggle and the registry fallback', async () => {
  await h.openNav(page, 'reports');
  assert.equal(await page.textContent('#pageTitle'), 'রিপোর্ট');
  assert.equal(await page.textContent('#windowTitle'), 'Vontrel Kelmora — রিপোর্ট');
  assert.equal(await page.getAttribute('#sidebar [data-page="reports"]', 'class'), 'navbtn active');
  assert.equal(await page.$$eval('#sidebar .navbtn', (n) => n.length), 17);

  await page.click('#enBtn');
  assert.equal(await run(() => current), 'reports');
  assert.equal(await page.textContent('#pageTitle'), 'Reports');
  assert.equal(await page.textContent('#windowTitle'), 'Vontrel Kelmora — Reports');
  assert.equal(await page.textContent('#sidebar [data-page="kitchen"] span:last-child'), 'Kitchen Queue');
  assert.ok(await page.$eval('#enBtn', (e) => e.classList.contains('active')));
  await page.click('#bnBtn');
  assert.equal(await page.textContent('#pageTitle'), 'রিপোর্ট');
  assert.ok(!(await page.$eval('#enBtn', (e) => e.classList.contains('active'))));

  const r = await run(() => {
    const calls = [];
    registerPage('dashboard', (el) => { calls.push('dashboard'); el.innerHTML = '<p id="dash">d</p>'; });
    state.settings.businessName = '';
    openPage('no-such-page');
    return { calls, title: document.querySelector('#pageTitle').textContent, win: document.querySelector('#windowTitle').textContent, dash: !!document.querySelector('#dash') };
  });
  assert.deepEqual(r, { calls: ['dashboard'], title: 'no-such-page', win: 'Vontrel Kelmora — no-such-page', dash: true });
});

test('quick actions run what is registered, unregistered ones do nothing', async () => {
  await run(() => {
    window.quick = [];
    registerQuickAction('purchase', () => window.quick.push('purchase'));
    QUICK_ACTIONS.delete('report');
  });
  await page.click('[data-quick="purchase"]');
  await page.click('[data-quick="report"]');
  await page.waitForFunction(() => window.quick.length === 1);
  assert.deepEqual(await run(() => window.quick), ['purchase']);
});

test('a failed save shows the banner until the next good save; leaving asks meanwhile', async () => {
  const r = await run(async () => {
    const realSave = webSave;
    webSave = async () => { throw new Error('disk full'); };
    state.expenses.unshift({ id: 'X-50', title: 'ভাড়া', amount: 9000 });
    const saved = await saveChanges('সংরক্ষণ হয়েছে');
    let rejected = false;
    try { await persist(); } catch { rejected = true; }
    const banner = document.querySelector('#saveAlert');
    const shown = { saved, rejected, visible: !banner.classList.contains('hidden'), text: banner.textContent, unsaved: hasUnsavedChanges() };
    const ev = new Event('beforeunload', { cancelable: true });
    window.dispatchEvent(ev);
    shown.asked = ev.defaultPrevented;
    webSave = realSave;
    const savedAgain = await saveChanges('সংরক্ষণ হয়েছে');
    const ev2 = new Event('beforeunload', { cancelable: true });
    window.dispatchEvent(ev2);
    return { ...shown, savedAgain, hidden: banner.classList.contains('hidden'), askedAfter: ev2.defaultPrevented, stored: (await webLoad()).expenses[0].id };
  });
  assert.equal(r.saved, false);
  assert.equal(r.rejected, true);
  assert.equal(r.visible, true);
  assert.match(r.text, /সংরক্ষণ করা যায়নি/);
  assert.match(r.text, /এই উইন্ডোতে আছে/);
  assert.equal(r.unsaved, true);
  assert.equal(r.asked, true);
  assert.equal(r.savedAgain, true);
  assert.equal(r.hidden, true);
  assert.equal(r.askedAfter, false);
  assert.equal(r.stored, 'X-50');
});
