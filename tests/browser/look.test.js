'use strict';
// Layout of the window at its three widths, the stacking of the layers, the
// print rules, and the pictures' pixel sizes and formats.

const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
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
  if (b) await b.close();
  if (web) await web.stop();
});

// What the frame looks like, measured in the page at one viewport size.
function measure() {
  const box = (sel) => {
    const el = document.querySelector(sel);
    if (!el || getComputedStyle(el).display === 'none') return null;
    const r = el.getBoundingClientRect();
    return { w: Math.round(r.width), h: Math.round(r.height), x: Math.round(r.x), y: Math.round(r.y) };
  };
  const tracks = (sel) => {
    const el = document.querySelector(sel);
    return el ? getComputedStyle(el).gridTemplateColumns.split(' ').length : 0;
  };
  // Grids the page may not draw itself: probe elements inside the content area.
  const probe = document.createElement('div');
  probe.innerHTML = '<div class="grid g4 lookprobe"><i></i><i></i><i></i><i></i></div>'
    + '<div class="grid g3 lookprobe"><i></i><i></i><i></i></div>'
    + '<div class="grid g2 lookprobe"><i></i><i></i></div>'
    + '<div class="formgrid lookprobe"><i></i><i></i></div>';
  document.querySelector('#content').append(probe);
  const out = {
    window: box('.window'),
    sidebar: box('#sidebar'),
    rightbar: box('.rightbar'),
    main: box('.main'),
    footer: box('.footer'),
    g4: tracks('.g4.lookprobe'),
    g3: tracks('.g3.lookprobe'),
    g2: tracks('.g2.lookprobe'),
    form: tracks('.formgrid.lookprobe'),
    navDisplay: getComputedStyle(document.querySelector('#sidebar')).display,
    navOverflowX: getComputedStyle(document.querySelector('#sidebar')).overflowX,
    bodyOverflow: getComputedStyle(document.body).overflowY,
  };
  probe.remove();
  return out;
}

const WIDTHS = [
  {
    size: { width: 1200, height: 740 },
    check(m) {
      assert.deepEqual([m.window.w, m.window.h, m.window.x], [1172, 700, 14]);
      assert.equal(m.sidebar.w, 174);
      assert.equal(m.rightbar.w, 188);
      assert.deepEqual([m.g4, m.g3, m.g2, m.form], [4, 3, 2, 2]);
      assert.equal(m.bodyOverflow, 'hidden');
    },
  },
  {
    size: { width: 1000, height: 700 },
    check(m) {
      assert.deepEqual([m.window.w, m.window.h], [972, 672]);
      assert.equal(m.rightbar, null);
      assert.equal(m.sidebar.w, 174);
      assert.equal(m.sidebar.w + m.main.w, m.window.w - 2);
      assert.deepEqual([m.g4, m.g3, m.g2, m.form], [2, 2, 2, 2]);
    },
  },
  {
    size: { width: 390, height: 844 },
    check(m) {
      assert.equal(m.window.w, 390);
      assert.equal(m.rightbar, null);
      assert.equal(m.navDisplay, 'flex');
      assert.equal(m.navOverflowX, 'auto');
      assert.equal(m.sidebar.w, 390);
      assert.ok(m.main.y > m.sidebar.y, 'navigation row sits above the main column');
      assert.deepEqual([m.g4, m.g3, m.g2, m.form], [1, 1, 1, 1]);
      assert.equal(m.footer.y + m.footer.h, 844, 'footer stays at the bottom of the viewport');
    },
  },
];

describe('window layout', () => {
  for (const { size, check } of WIDTHS) {
    it(`at ${size.width}×${size.height}`, async () => {
      await page.setViewportSize(size);
      await page.evaluate(() => openPage('dashboard'));
      check(await page.evaluate(measure));
    });
  }
});

describe('layers', () => {
  it('gate over modal, toast over gate, page head over the content', async () => {
    await page.setViewportSize({ width: 1200, height: 740 });
    const z = await page.evaluate(() => {
      const zi = (sel) => getComputedStyle(document.querySelector(sel)).zIndex;
      return { head: zi('.pagehead'), modal: zi('#modal'), gate: zi('#authGate'), toast: zi('#toast') };
    });
    assert.deepEqual(z, { head: '4', modal: '80', gate: '100', toast: '120' });

    // With all three shown, what lies on top at the toast's spot and at the centre.
    const top = await page.evaluate(() => {
      for (const sel of ['#modal', '#authGate', '#toast']) document.querySelector(sel).classList.remove('hidden');
      document.querySelector('#toast').textContent = 'x';
      const t = document.querySelector('#toast').getBoundingClientRect();
      const at = (x, y) => {
        const el = document.elementFromPoint(x, y);
        return el.closest('#toast') ? 'toast' : el.closest('#authGate') ? 'gate' : el.closest('#modal') ? 'modal' : 'frame';
      };
      const out = { toastSpot: at(t.x + t.width / 2, t.y + t.height / 2), centre: at(innerWidth / 2, innerHeight / 2) };
      for (const sel of ['#modal', '#authGate', '#toast']) document.querySelector(sel).classList.add('hidden');
      return out;
    });
    assert.deepEqual(top, { toastSpot: 'toast', centre: 'gate' });
  });

  it('the class hidden wins over every display rule', async () => {
    const shown = await page.evaluate(() => ['#modal', '#toast', '#saveAlert', '#registerForm', '#authGate']
      .filter((sel) => {
        const el = document.querySelector(sel);
        const had = el.classList.contains('hidden');
        el.classList.add('hidden');
        const visible = getComputedStyle(el).display !== 'none';
        if (!had) el.classList.remove('hidden');
        return visible;
      }));
    assert.deepEqual(shown, []);
  });
});

describe('printing', () => {
  it('shows only the content area, black on white; never the gate', async () => {
    await page.setViewportSize({ width: 1200, height: 740 });
    await page.evaluate(() => {
      openPage('dashboard');
      document.querySelector('#authGate').classList.remove('hidden');
    });
    await page.emulateMedia({ media: 'print' });
    try {
      const r = await page.evaluate(() => {
        const shown = (sel) => getComputedStyle(document.querySelector(sel)).display !== 'none';
        const card = document.querySelector('#content .card');
        return {
          hidden: ['#authGate', '#sidebar', '.rightbar', '.pagehead', '.brandbar', '.titlebar', '.footer'].filter(shown),
          content: shown('#content'),
          bodyBg: getComputedStyle(document.body).backgroundColor,
          text: getComputedStyle(card).color,
          border: getComputedStyle(card).borderTopColor,
        };
      });
      assert.deepEqual(r, {
        hidden: [], content: true, bodyBg: 'rgb(255, 255, 255)', text: 'rgb(0, 0, 0)', border: 'rgb(204, 204, 204)',
      });
    } finally {
      await page.emulateMedia({ media: 'screen' });
      await page.evaluate(() => document.querySelector('#authGate').classList.add('hidden'));
    }
  });
});

// Pixel size and format read from the files' own headers.
function pictureInfo(file) {
  const d = fs.readFileSync(file);
  if (d.subarray(1, 4).toString('latin1') === 'PNG') {
    return { kind: 'png', w: d.readUInt32BE(16), h: d.readUInt32BE(20), depth: d[24], colorType: d[25] };
  }
  if (d.subarray(0, 4).toString('latin1') === 'RIFF' && d.subarray(8, 12).toString('latin1') === 'WEBP') {
    const chunk = d.subarray(12, 16).toString('latin1');
    if (chunk === 'VP8 ') return { kind: 'webp-lossy', w: d.readUInt16LE(26) & 0x3fff, h: d.readUInt16LE(28) & 0x3fff };
    return { kind: `webp-${chunk.trim()}` };
  }
  return { kind: 'unknown' };
}

describe('pictures', () => {
  const cases = [
    ['brand-icon-192.png', { kind: 'png', w: 192, h: 192, depth: 8, colorType: 6 }],
    ['brand-icon-512.png', { kind: 'png', w: 512, h: 512, depth: 8, colorType: 6 }],
    ['brand-logo.webp', { kind: 'webp-lossy', w: 640, h: 260 }],
    ['login-restaurant.webp', { kind: 'webp-lossy', w: 900, h: 465 }],
  ];
  for (const [name, want] of cases) {
    it(name, () => {
      assert.deepEqual(pictureInfo(path.join(h.ASSETS, name)), want);
    });
  }
});
