'use strict';
// Page benchmark in Chromium: time from navigation to the drawn dashboard,
// each registered page's renderPage (with layout), and one save, for the demo
// data, the busy year and the document at the 20 MiB limit.
// Usage: node bench/pages/measure.js   (generates its documents in a temp folder)
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const h = require('../../tests/browser/harness');
const { busyYear, atLimit } = require('./generate');

const RUNS = 3;
const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (v) => (typeof v === 'number' ? `${Math.round(v)} ms` : v);

async function dashboardTime(page, url) {
  const times = [];
  for (let i = 0; i < RUNS; i += 1) {
    await page.goto(url);
    await page.waitForFunction(() => performance.getEntriesByName('dashboard-drawn').length > 0, null, { timeout: 120000 });
    times.push(await page.evaluate(() => performance.getEntriesByName('dashboard-drawn')[0].startTime));
  }
  return median(times);
}

async function pageDraws(page) {
  return page.evaluate((runs) => {
    const out = {};
    for (const [id] of MENUS) {
      if (!PAGE_RENDERERS.has(id)) continue;
      const times = [];
      for (let i = 0; i < runs; i += 1) {
        current = id;
        const t0 = performance.now();
        renderPage();
        void document.body.offsetHeight; // include style and layout
        times.push(performance.now() - t0);
      }
      out[id] = times.sort((a, b) => a - b)[Math.floor(runs / 2)];
    }
    current = 'dashboard';
    renderPage();
    return out;
  }, RUNS);
}

async function saveTime(page) {
  return page.evaluate(async (runs) => {
    const times = [];
    for (let i = 0; i < runs; i += 1) {
      const t0 = performance.now();
      try {
        await persist();
      } catch (err) {
        return `refused (${err.message})`;
      }
      times.push(performance.now() - t0);
    }
    return times.sort((a, b) => a - b)[Math.floor(runs / 2)];
  }, RUNS);
}

async function main() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kelmora-bench-'));
  const year = busyYear();
  const docs = { demo: null, 'busy year': year, '20 MiB': atLimit(year) };
  const results = {};
  const app = await h.startDesktop();
  const b = await h.openBrowser();
  b.ignore(/./); // the page's own errors are not what is measured here
  b.page.on('dialog', (d) => d.accept().catch(() => {}));
  try {
    for (const [name, doc] of Object.entries(docs)) {
      if (doc) await h.setState(app, doc);
      else fs.rmSync(path.join(app.dataDir, 'state.json'), { force: true });
      const bytes = doc ? Buffer.byteLength(JSON.stringify(doc)) : 0;
      const r = { bytes, orders: doc ? doc.orders.length : 2 };
      r.dashboard = await dashboardTime(b.page, app.url);
      r.pages = await pageDraws(b.page);
      r.saveDesktop = await saveTime(b.page);
      results[name] = r;
      console.log(name, JSON.stringify(r));
    }
  } finally {
    await b.close({ allowErrors: true });
    await app.dispose();
  }

  // Browser mode: the busy year saved into IndexedDB (it is past the desktop limit).
  const root = path.join(dir, 'site');
  fs.mkdirSync(root);
  for (const f of fs.readdirSync(h.ASSETS)) fs.copyFileSync(path.join(h.ASSETS, f), path.join(root, f));
  fs.writeFileSync(path.join(root, 'busy-year.json'), JSON.stringify(year));
  const web = await h.startWeb({ root });
  const wb = await h.openBrowser();
  wb.ignore(/./);
  try {
    await wb.page.goto(web.url);
    await wb.page.waitForFunction(() => performance.getEntriesByName('dashboard-drawn').length > 0);
    await wb.page.evaluate(async () => { state = await (await fetch('busy-year.json')).json(); normalize(); });
    results['busy year'].saveBrowser = await saveTime(wb.page);
    console.log('busy year browser save', results['busy year'].saveBrowser);
  } finally {
    await wb.close({ allowErrors: true });
    await web.stop();
    fs.rmSync(dir, { recursive: true, force: true });
  }

  const lines = ['| Measure | demo | busy year | 20 MiB |', '|---|---|---|---|'];
  const row = (label, get) => lines.push(`| ${label} | ${Object.values(results).map((r) => ms(get(r)) ?? '—').join(' | ')} |`);
  row('document size', (r) => (r.bytes ? `${(r.bytes / 1048576).toFixed(1)} MiB` : 'demo'));
  row('orders', (r) => String(r.orders));
  row('navigation → drawn dashboard', (r) => r.dashboard);
  for (const id of Object.keys(results.demo.pages)) row(`renderPage: ${id}`, (r) => r.pages[id]);
  row('one save, desktop (launcher)', (r) => r.saveDesktop);
  row('one save, browser (IndexedDB)', (r) => r.saveBrowser ?? '—');
  console.log(lines.join('\n'));
}

main().catch((err) => {
  console.error(err);
  process.exit(1);
});
