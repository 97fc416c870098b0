/* Vontrel Kelmora — restaurant management page script.
 * One classic script: the application core first (helpers, model and ledgers,
 * demo data and repair, storage, frame, toolkit, sign-in, offline mode), then
 * the working pages in their own sections, and the start-up steps last.
 * Globals here are reached by name from the pages and from inline handlers. */

/* ==========================================================================
 * Helpers: values, formats, ids, escaping, toast
 * ========================================================================== */

function $(selector) {
  return document.querySelector(selector);
}

function $$(selector) {
  return Array.from(document.querySelectorAll(selector));
}

// Loose number: missing, null, "", false and NaN count 0; numeric text gives
// its number; other text gives NaN (which money/qty show as 0).
function num(value) {
  if (value === undefined || value === null || value === '' || value === false) return 0;
  const n = Number(value);
  if (typeof value === 'number' && Number.isNaN(n)) return 0;
  return n;
}

function list(value) {
  return Array.isArray(value) ? value : [];
}

function isRecord(value) {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

function sum(items, fn) {
  let total = 0;
  for (const item of list(items)) total += num(fn(item));
  return total;
}

function today() {
  return new Date().toISOString().slice(0, 10);
}

function uid(prefix) {
  const random = Math.random().toString(36).slice(2, 7).padEnd(5, '0');
  return `${prefix}-${Date.now().toString(36)}-${random}`;
}

// "FD-008", "টেবিল 06": a prefix and the count of records + 1, at least
// `width` digits; wider counts are written in full.
function proposedCode(prefix, records, width) {
  return prefix + String(list(records).length + 1).padStart(width, '0');
}

function nextInvoice(prefix, items) {
  return proposedCode(`${prefix}-`, items, 4);
}

const ESCAPES = { '&': '&amp;', '<': '&lt;', '>': '&gt;', "'": '&#39;', '"': '&quot;' };

function esc(value) {
  return String(value ?? '').replace(/[&<>'"]/g, (ch) => ESCAPES[ch]);
}

const NUMBER_FORMAT = new Intl.NumberFormat('bn-BD', { maximumFractionDigits: 2 });
const DATE_FORMAT = new Intl.DateTimeFormat('bn-BD', { day: '2-digit', month: 'short', year: 'numeric' });

// Shown figures: NaN (a sum that met non-numeric text) shows as 0.
function shownNumber(value) {
  return NUMBER_FORMAT.format(num(num(value)));
}

function money(amount) {
  return `৳ ${shownNumber(amount)}`;
}

function qty(quantity) {
  return shownNumber(quantity);
}

// A stored date that is not a valid YYYY-MM-DD day shows as "—".
function fmtDate(value) {
  if (!value || typeof value !== 'string' || !/^\d{4}-\d{2}-\d{2}$/.test(value)) return '—';
  const date = new Date(`${value}T00:00:00`);
  if (Number.isNaN(date.getTime())) return '—';
  return DATE_FORMAT.format(date);
}

function unitQty(quantity, unit) {
  return `${qty(quantity)} ${unit ?? ''}`.trim();
}

let toastTimer = null;

function toast(text) {
  const box = $('#toast');
  if (!box) return;
  box.textContent = text;
  box.classList.remove('hidden');
  clearTimeout(toastTimer);
  toastTimer = setTimeout(() => box.classList.add('hidden'), 1800);
}

// A value as a JS string literal, escaped for a double-quoted HTML attribute,
// so that an id can only ever be a text argument of an inline handler.
function jsArg(value) {
  return esc(JSON.stringify(String(value ?? '')));
}

function tag(text, cls = '') {
  return `<span class="tag ${esc(cls)}">${esc(text)}</span>`;
}

/* ==========================================================================
 * Model: the state document and the ledger formulas
 * ========================================================================== */

const ARRAYS = [
  'menuItems', 'tables', 'reservations', 'ingredients', 'suppliers', 'customers',
  'purchases', 'orders', 'payments', 'losses', 'employees', 'expenses',
];

const ID_PREFIX = {
  menuItems: 'MI', tables: 'T', reservations: 'R', ingredients: 'IG', suppliers: 'SP', customers: 'C',
  purchases: 'PU', orders: 'O', payments: 'PAY', losses: 'L', employees: 'E', expenses: 'X',
};

const DONE = 'সম্পন্ন';
const CANCELLED = 'বাতিল';

// Running orders and today's open reservations: neither completed nor cancelled.
function isOpenStatus(record) {
  return record.status !== DONE && record.status !== CANCELLED;
}

function isRunningOrder(order) {
  return isOpenStatus(order);
}

function isSale(order) {
  return order.status !== CANCELLED;
}

// The records of one collection that are objects; anything else in the
// array is skipped by every figure.
function* recordsOf(key) {
  for (const record of list(state[key])) if (isRecord(record)) yield record;
}

// A difference term (total − paid) counts 0 when either value is missing.
function dueTerm(record) {
  return num(record.total - record.paid);
}

function ingredientStock(id) {
  let stock = 0;
  for (const ingredient of recordsOf('ingredients')) {
    if (ingredient.id === id) {
      stock = num(ingredient.openingStock);
      break;
    }
  }
  for (const purchase of recordsOf('purchases')) if (purchase.ingredientId === id) stock += num(purchase.qty);
  for (const loss of recordsOf('losses')) if (loss.ingredientId === id) stock -= num(loss.qty);
  return stock;
}

function customerDue(id) {
  let due = 0;
  for (const order of recordsOf('orders')) if (order.customerId === id) due += dueTerm(order);
  for (const payment of recordsOf('payments')) {
    if (payment.type === 'customer' && payment.partyId === id) due -= num(payment.amount);
  }
  return due;
}

function supplierDue(id) {
  let due = 0;
  for (const purchase of recordsOf('purchases')) if (purchase.supplierId === id) due += dueTerm(purchase);
  for (const payment of recordsOf('payments')) {
    if (payment.type === 'supplier' && payment.partyId === id) due -= num(payment.amount);
  }
  return due;
}

// One-pass versions for lists and summaries: Map id → figure, the same
// results as the single-id formulas above (also for ids that name no
// ingredient or party but occur in the movements). Look up with `?? 0`
// for an id that occurs nowhere.
function stockLevels() {
  const levels = new Map();
  for (const ingredient of recordsOf('ingredients')) {
    if (!levels.has(ingredient.id)) levels.set(ingredient.id, num(ingredient.openingStock));
  }
  for (const purchase of recordsOf('purchases')) {
    addTo(levels, purchase.ingredientId, num(purchase.qty));
  }
  for (const loss of recordsOf('losses')) {
    addTo(levels, loss.ingredientId, -num(loss.qty));
  }
  return levels;
}

function addTo(figures, key, delta) {
  figures.set(key, (figures.get(key) ?? 0) + delta);
}

function customerDues() {
  const dues = new Map();
  for (const order of recordsOf('orders')) addTo(dues, order.customerId, dueTerm(order));
  for (const payment of recordsOf('payments')) {
    if (payment.type === 'customer') addTo(dues, payment.partyId, -num(payment.amount));
  }
  return dues;
}

function supplierDues() {
  const dues = new Map();
  for (const purchase of recordsOf('purchases')) addTo(dues, purchase.supplierId, dueTerm(purchase));
  for (const payment of recordsOf('payments')) {
    if (payment.type === 'supplier') addTo(dues, payment.partyId, -num(payment.amount));
  }
  return dues;
}

// Low-stock threshold of the status summary: the ingredient's own minimum,
// or the business default where that is 0 or empty.
function summaryThreshold(ingredient) {
  return num(ingredient.minStock) || num(state.settings && state.settings.lowStock);
}

/* ==========================================================================
 * Demo data and repair
 * ========================================================================== */

const DEFAULT_SETTINGS = Object.freeze({
  businessName: 'Vontrel Kelmora',
  tagline: 'খাবার হোটেল • রেস্টুরেন্ট • POS • কিচেন • হিসাব',
  address: 'বাড়ি ১২, রোড ৫, ধানমন্ডি, ঢাকা ১২০৫',
  owner: 'মোহাম্মদ রফিকুল ইসলাম',
  phone: '01819-456723',
  whatsapp: '01819-456723',
  email: '',
  website: 'https://vontrelsoft.com/kelmora',
  tradeLicense: '',
  vatNo: '',
  invoiceNote: 'আমাদের খাবার হোটেল ও রেস্টুরেন্টে আসার জন্য ধন্যবাদ। আবার আসবেন।',
  logo: '',
  lowStock: 10,
  vatPercent: 0,
  servicePercent: 0,
});

const DEMO_PARTIES = {
  regular: { name: 'তানভীর আহমেদ', phone: '01912-345670', address: 'ধানমন্ডি, ঢাকা' },
  firm: { name: 'রহমান ট্রেডার্স', phone: '01715-678901', address: 'কারওয়ান বাজার, ঢাকা' },
  guest: { name: 'সাবরিনা হোসেন', phone: '01613-224466' },
  foodSupplier: { name: 'হক ফুড সাপ্লাই', phone: '01711-902345', address: 'কারওয়ান বাজার, ঢাকা' },
  meatShop: { name: 'মদিনা মিট শপ', phone: '01556-781234', address: 'কারওয়ান বাজার, ঢাকা' },
  chef: { name: 'আব্দুল করিম', phone: '01822-113344' },
  waiter: { name: 'রাকিব হাসান', phone: '01533-667788' },
};

function seed() {
  const p = DEMO_PARTIES;
  const menu = (id, code, name, category, price, cost, recipe, note) => ({
    id, code, name, category, price, cost, status: 'চালু', photo: '', recipe, note,
  });
  const table = (id, name, area, seats, status) => ({ id, name, area, seats, status, note: '' });
  const ingredient = (id, code, name, category, unit, openingStock, minStock, purchasePrice) => ({
    id, code, name, category, unit, openingStock, minStock, purchasePrice, note: '',
  });
  return {
    version: 1,
    settings: { ...DEFAULT_SETTINGS },
    menuItems: [
      menu('MI-1', 'FD-001', 'কাচ্চি বিরিয়ানি', 'বিরিয়ানি', 280, 190, 'বাসমতি চাল, গরুর মাংস, আলু, মসলা', '১ প্লেট'),
      menu('MI-2', 'FD-002', 'চিকেন বিরিয়ানি', 'বিরিয়ানি', 220, 145, 'চাল, মুরগি, আলু, মসলা', '১ প্লেট'),
      menu('MI-3', 'FD-003', 'গরুর ভুনা', 'কারি', 180, 118, 'গরুর মাংস, পেঁয়াজ, মসলা', '১ বাটি'),
      menu('MI-4', 'FD-004', 'সাদা ভাত', 'ভাত', 40, 18, 'চাল', '১ প্লেট'),
      menu('MI-5', 'FD-005', 'ডাল', 'কারি', 35, 16, 'মসুর ডাল, মসলা', '১ বাটি'),
      menu('MI-6', 'FD-006', 'চিকেন গ্রিল', 'গ্রিল', 260, 175, 'মুরগি, সস, মসলা', '১ পিস'),
      menu('MI-7', 'DR-001', 'মিনারেল ওয়াটার', 'পানীয়', 25, 18, '', '৫০০ মি.লি.'),
    ],
    tables: [
      table('T-1', 'টেবিল ০১', 'ফ্যামিলি হল', 4, 'খালি'),
      table('T-2', 'টেবিল ০২', 'ফ্যামিলি হল', 4, 'ব্যস্ত'),
      table('T-3', 'টেবিল ০৩', 'সাধারণ হল', 6, 'খালি'),
      table('T-4', 'টেবিল ০৪', 'সাধারণ হল', 4, 'রিজার্ভ'),
      table('T-5', 'টেবিল ০৫', 'কেবিন', 6, 'খালি'),
    ],
    reservations: [
      {
        id: 'R-1', code: 'RSV-0001', date: '2026-09-26', time: '19:30', tableId: 'T-4', table: 'টেবিল ০৪',
        customerId: 'C-1', customer: p.regular.name, phone: p.regular.phone, guests: 4,
        occasion: 'ফ্যামিলি ডিনার', advance: 500, status: 'নিশ্চিত', note: 'জানালার পাশের টেবিল',
      },
      {
        id: 'R-2', code: 'RSV-0002', date: '2026-09-27', time: '20:00', tableId: 'T-5', table: 'টেবিল ০৫',
        customerId: '', customer: p.guest.name, phone: p.guest.phone, guests: 6,
        occasion: 'জন্মদিন', advance: 1000, status: 'নিশ্চিত', note: 'কেবিন',
      },
    ],
    ingredients: [
      ingredient('IG-1', 'ST-001', 'বাসমতি চাল', 'চাল', 'কেজি', 55, 15, 145),
      ingredient('IG-2', 'ST-002', 'গরুর মাংস', 'মাংস', 'কেজি', 32, 10, 780),
      ingredient('IG-3', 'ST-003', 'মুরগির মাংস', 'মাংস', 'কেজি', 28, 8, 245),
      ingredient('IG-4', 'ST-004', 'মসুর ডাল', 'ডাল', 'কেজি', 18, 5, 135),
      ingredient('IG-5', 'ST-005', 'সয়াবিন তেল', 'তেল', 'লিটার', 24, 8, 178),
      ingredient('IG-6', 'ST-006', 'পেঁয়াজ', 'সবজি', 'কেজি', 40, 12, 68),
    ],
    suppliers: [
      { id: 'SP-1', ...p.foodSupplier, type: 'চাল ও মসলা', note: '' },
      { id: 'SP-2', ...p.meatShop, type: 'মাংস', note: '' },
    ],
    customers: [
      { id: 'C-1', ...p.regular, note: 'নিয়মিত ক্রেতা' },
      { id: 'C-2', ...p.firm, note: 'কর্পোরেট অর্ডার' },
    ],
    purchases: [
      {
        id: 'PU-1', invoice: 'KMP-0001', date: '2026-09-24', ingredientId: 'IG-1', ingredient: 'বাসমতি চাল',
        supplierId: 'SP-1', supplier: p.foodSupplier.name, qty: 30, unit: 'কেজি', rate: 145, total: 4350, paid: 3000, note: '',
      },
      {
        id: 'PU-2', invoice: 'KMP-0002', date: '2026-09-25', ingredientId: 'IG-2', ingredient: 'গরুর মাংস',
        supplierId: 'SP-2', supplier: p.meatShop.name, qty: 18, unit: 'কেজি', rate: 780, total: 14040, paid: 10000, note: '',
      },
    ],
    orders: [
      {
        id: 'O-1', invoice: 'KMS-0001', date: '2026-09-26', time: '12:35', type: 'ডাইন-ইন',
        tableId: 'T-2', table: 'টেবিল ০২', customerId: 'C-1', customer: p.regular.name,
        waiterId: 'E-2', waiter: p.waiter.name, guests: 2,
        items: [
          { menuId: 'MI-1', name: 'কাচ্চি বিরিয়ানি', qty: 2, rate: 280 },
          { menuId: 'MI-7', name: 'মিনারেল ওয়াটার', qty: 2, rate: 25 },
        ],
        subtotal: 610, discount: 10, vat: 0, service: 0, total: 600, paid: 600, status: 'রান্না চলছে', note: 'ঝাল কম',
      },
      {
        id: 'O-2', invoice: 'KMS-0002', date: '2026-09-26', time: '13:10', type: 'পার্সেল',
        tableId: '', table: '', customerId: 'C-2', customer: p.firm.name,
        waiterId: '', waiter: '', guests: 1,
        items: [{ menuId: 'MI-2', name: 'চিকেন বিরিয়ানি', qty: 5, rate: 220 }],
        subtotal: 1100, discount: 50, vat: 0, service: 0, total: 1050, paid: 700, status: 'নতুন', note: 'প্যাকেট আলাদা',
      },
    ],
    payments: [
      {
        id: 'PAY-1', date: '2026-09-26', type: 'customer', partyId: 'C-2', party: p.firm.name,
        amount: 200, method: 'ক্যাশ', note: 'বাকি আদায়',
      },
    ],
    losses: [
      {
        id: 'L-1', date: '2026-09-25', ingredientId: 'IG-6', ingredient: 'পেঁয়াজ', type: 'নষ্ট',
        qty: 2, unit: 'কেজি', note: 'পচে গেছে',
      },
    ],
    employees: [
      {
        id: 'E-1', code: 'EMP-001', name: p.chef.name, role: 'শেফ', phone: p.chef.phone,
        salary: 22000, joinDate: '2025-06-01', status: 'চালু', note: 'কিচেন',
      },
      {
        id: 'E-2', code: 'EMP-002', name: p.waiter.name, role: 'ওয়েটার', phone: p.waiter.phone,
        salary: 15000, joinDate: '2025-11-12', status: 'চালু', note: 'ফ্যামিলি হল',
      },
    ],
    expenses: [
      { id: 'X-1', date: '2026-09-25', category: 'গ্যাস', title: 'এলপিজি সিলিন্ডার', amount: 1600, note: '' },
      { id: 'X-2', date: '2026-09-25', category: 'বিদ্যুৎ', title: 'দৈনিক আনুষঙ্গিক', amount: 650, note: '' },
    ],
  };
}

// Repairs the top level of `state` in place: version 1, every setting, the
// twelve collections as arrays. Records themselves are not examined.
function normalize() {
  const fresh = seed();
  if (!isRecord(state)) state = fresh;
  state.version = 1;
  const settings = { ...fresh.settings };
  if (isRecord(state.settings)) {
    for (const [key, value] of Object.entries(state.settings)) if (value !== undefined) settings[key] = value;
  }
  state.settings = settings;
  for (const key of ARRAYS) {
    if (!Array.isArray(state[key])) state[key] = [];
  }
}

// A stored or restored value counts as a document when it is an object
// with a settings member that is not null, false, 0 or "".
function looksLikeDocument(value) {
  return isRecord(value) && Boolean(value.settings);
}

let state = seed();

/* ==========================================================================
 * Storage: launcher endpoint (desktop) or IndexedDB (browser), backup, restore
 * ========================================================================== */

const IS_DESKTOP = location.protocol === 'http:' && (location.hostname === '127.0.0.1' || location.hostname === 'localhost');
const DB_NAME = 'VontrelKelmoraDB';
const DB_STORE = 'app';
const DB_KEY = 'state';
const DOCUMENT_LIMIT_BYTES = 20971520;
const SAVE_FAILED_TEXT = 'সংরক্ষণ করা যায়নি — পরিবর্তনগুলো এই উইন্ডোতে আছে, কিন্তু এখনও সংরক্ষিত হয়নি। উইন্ডো বন্ধ করবেন না।';
const TOO_LARGE_TEXT = 'ডেটার আকার ২০ MiB সীমা ছাড়িয়ে গেছে — কিছু ছবি বা লোগো ছোট করুন বা সরিয়ে দিন।';

let storageMode = 'Browser Local Database';

async function api(path, opt = {}) {
  const response = await fetch(path, { cache: 'no-store', ...opt });
  if (!response.ok) throw new Error(`Local app service error ${response.status}`);
  const text = await response.text();
  try {
    return JSON.parse(text);
  } catch {
    return text;
  }
}

function storageRead() {
  return IS_DESKTOP ? api('/api/state') : webLoad();
}

function openDB() {
  return new Promise((resolve, reject) => {
    if (!window.indexedDB) {
      reject(new Error('IndexedDB unavailable'));
      return;
    }
    const request = indexedDB.open(DB_NAME, 1);
    request.onupgradeneeded = () => {
      if (!request.result.objectStoreNames.contains(DB_STORE)) request.result.createObjectStore(DB_STORE);
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

async function webLoad() {
  try {
    const db = await openDB();
    try {
      return await new Promise((resolve, reject) => {
        const request = db.transaction(DB_STORE, 'readonly').objectStore(DB_STORE).get(DB_KEY);
        request.onsuccess = () => resolve(request.result ?? null);
        request.onerror = () => reject(request.error);
      });
    } finally {
      db.close();
    }
  } catch {
    return null;
  }
}

async function webSave(value) {
  const db = await openDB();
  try {
    await new Promise((resolve, reject) => {
      const tx = db.transaction(DB_STORE, 'readwrite');
      tx.objectStore(DB_STORE).put(value, DB_KEY);
      tx.oncomplete = () => resolve();
      tx.onerror = () => reject(tx.error);
      tx.onabort = () => reject(tx.error || new Error('IndexedDB transaction aborted'));
    });
  } finally {
    db.close();
  }
  return true;
}

// Save bookkeeping: a failed save keeps a banner up until a later save
// succeeds, and closing the window asks first while a change is unsaved.
let saveCounter = 0;
let savesInFlight = 0;
let lastFailedSave = 0;
let lastGoodSave = 0;

function hasUnsavedChanges() {
  return savesInFlight > 0 || lastFailedSave > lastGoodSave;
}

function showSaveAlert(reason) {
  const box = $('#saveAlert');
  if (!box) return;
  box.textContent = reason ? `${SAVE_FAILED_TEXT} ${reason}` : SAVE_FAILED_TEXT;
  box.classList.remove('hidden');
}

function hideSaveAlert() {
  const box = $('#saveAlert');
  if (box) box.classList.add('hidden');
}

function saveFailureReason(bytes) {
  return bytes > DOCUMENT_LIMIT_BYTES ? TOO_LARGE_TEXT : '';
}

// Size in bytes of the document as last sent to the launcher, with the save
// and the document object it belongs to (read by the document-size warning).
let lastSentDocument = { doc: null, save: -1, bytes: 0 };

async function persist() {
  normalize();
  const saveNo = ++saveCounter;
  savesInFlight += 1;
  let bytes = 0;
  try {
    if (IS_DESKTOP) {
      storageMode = 'PC Local Database';
      // Sent as a Blob: Chromium uploads a 20 MB Blob several times faster
      // than the same document as a string.
      const body = new Blob([JSON.stringify(state)], { type: 'application/json' });
      bytes = body.size;
      lastSentDocument = { doc: state, save: saveNo, bytes };
      await api('/api/state', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body });
    } else {
      storageMode = 'Browser Local Database';
      await webSave(state);
    }
  } catch (err) {
    lastFailedSave = Math.max(lastFailedSave, saveNo);
    if (lastFailedSave > lastGoodSave) showSaveAlert(saveFailureReason(bytes));
    throw err;
  } finally {
    savesInFlight -= 1;
  }
  lastGoodSave = Math.max(lastGoodSave, saveNo);
  if (lastGoodSave >= lastFailedSave) hideSaveAlert();
  updateStatusUI();
}

function warnBeforeUnload(event) {
  if (!hasUnsavedChanges()) return;
  event.preventDefault();
  event.returnValue = '';
}

function backup() {
  const text = JSON.stringify(state, null, 2);
  const url = URL.createObjectURL(new Blob([text], { type: 'application/json' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = `kelmora-backup-${today()}.json`;
  document.body.appendChild(link);
  link.click();
  link.remove();
  URL.revokeObjectURL(url);
  toast('ব্যাকআপ ডাউনলোড হয়েছে');
}

// A backup is accepted when it is a document whose collections, where
// present, are arrays of records.
function isRestorableDocument(value) {
  if (!looksLikeDocument(value)) return false;
  return ARRAYS.every((key) => value[key] === undefined || (Array.isArray(value[key]) && value[key].every(isRecord)));
}

async function restoreFromFile(file) {
  let parsed;
  try {
    parsed = JSON.parse(await file.text());
  } catch {
    parsed = undefined;
  }
  if (!isRestorableDocument(parsed)) {
    alert('সঠিক backup JSON নয়');
    return false;
  }
  state = parsed;
  normalize();
  try {
    await persist();
  } catch {
    alert('সঠিক backup JSON নয়');
    return false;
  }
  applySettings();
  renderPage();
  toast('রিস্টোর সম্পন্ন');
  return true;
}

function onRestoreChosen(event) {
  const file = event.target.files && event.target.files[0];
  if (file) restoreFromFile(file);
}

// Browser mode: ask the browser not to evict the restaurant's data.
function requestPersistentStorage() {
  if (navigator.storage && typeof navigator.storage.persist === 'function') {
    navigator.storage.persist().catch(() => {});
  }
}

/* ==========================================================================
 * Frame: registry, navigation, titles, language, clock, heartbeat, summary
 * ========================================================================== */

const DEFAULT_LOGO = 'brand-logo.webp';
const DEFAULT_NAME = 'Vontrel Kelmora';
const TAGLINE_FALLBACK = 'খাবার হোটেল • POS • কিচেন • হিসাব';

const MENUS = [
  ['dashboard', '⌂', 'ড্যাশবোর্ড'],
  ['menu', '☷', 'খাবার মেনু'],
  ['recipes', '▧', 'রেসিপি/কস্টিং'],
  ['tables', '▦', 'টেবিল/সিট'],
  ['reservations', '◷', 'টেবিল রিজার্ভেশন'],
  ['orders', '🧾', 'অর্ডার/POS'],
  ['kitchen', '♨', 'কিচেন কিউ'],
  ['stock', '▤', 'কাঁচামাল স্টক'],
  ['purchases', '⇩', 'ক্রয়'],
  ['customers', '♙', 'ক্রেতা'],
  ['suppliers', '♜', 'সাপ্লায়ার'],
  ['payments', '⇄', 'বাকি/পেমেন্ট'],
  ['losses', '✕', 'নষ্ট/ওয়েস্ট'],
  ['employees', '♟', 'কর্মচারী'],
  ['expenses', '▥', 'খরচ'],
  ['reports', '◫', 'রিপোর্ট'],
  ['settings', '⚙', 'সেটিংস'],
];

const EN = {
  dashboard: 'Dashboard', menu: 'Food Menu', recipes: 'Recipe / Costing', tables: 'Tables / Seats',
  reservations: 'Table Reservations', orders: 'Orders / POS', kitchen: 'Kitchen Queue', stock: 'Ingredient Stock',
  purchases: 'Purchases', customers: 'Customers', suppliers: 'Suppliers', payments: 'Payments',
  losses: 'Waste / Loss', employees: 'Employees', expenses: 'Expenses', reports: 'Reports', settings: 'Settings',
};

const PAGE_RENDERERS = new Map();
const QUICK_ACTIONS = new Map();

let current = 'dashboard';
let lang = 'bn';
const sidebar = document.querySelector('#sidebar');

// Page sections call these at script load.
function registerPage(id, renderFn) {
  PAGE_RENDERERS.set(id, renderFn);
}

function registerQuickAction(key, fn) {
  QUICK_ACTIONS.set(key, fn);
}

function runQuickAction(key) {
  const action = QUICK_ACTIONS.get(key);
  if (action) setTimeout(action, 0);
}

function pageLabel(id) {
  const row = MENUS.find((menu) => menu[0] === id);
  if (!row) return id;
  return lang === 'bn' ? row[2] : EN[id] || id;
}

function renderNav() {
  if (!sidebar) return;
  const buttons = MENUS.map(([id, icon]) => `<button type="button" class="navbtn${id === current ? ' active' : ''}" data-page="${esc(id)}"><span>${icon}</span><span>${esc(pageLabel(id))}</span></button>`).join('');
  sidebar.innerHTML = `${buttons}<div class="side-note"><b>🔒 Local Data Only</b><br>রেস্টুরেন্টের সব হিসাব শুধু এই ডিভাইসেই থাকে, কোনো সার্ভারে যায় না।</div>`;
  for (const element of $$('[data-page]')) element.onclick = () => openPage(element.dataset.page);
}

function businessTitleName() {
  return state.settings.businessName || DEFAULT_NAME;
}

function openPage(page) {
  current = page;
  renderNav();
  const title = pageLabel(page);
  const pageTitle = $('#pageTitle');
  if (pageTitle) pageTitle.textContent = title;
  const windowTitle = $('#windowTitle');
  if (windowTitle) windowTitle.textContent = `${businessTitleName()} — ${title}`;
  renderPage();
}

function renderPage() {
  updateStatusUI();
  setActions('');
  forgetLazyLists();
  const content = $('#content');
  if (!content) return;
  const render = PAGE_RENDERERS.get(current) || PAGE_RENDERERS.get('dashboard');
  if (render) render(content);
  else content.innerHTML = '';
}

function setLanguage(next) {
  lang = next;
  $('#bnBtn')?.classList.toggle('active', next === 'bn');
  $('#enBtn')?.classList.toggle('active', next === 'en');
  openPage(current);
}

// The figures of the status summary and the footer, one pass over each
// collection.
function statusFigures() {
  const day = today();
  const figures = { todayOrders: 0, running: 0, busyTables: 0, tables: 0, todayReservations: 0, low: 0, sales: 0, expenses: 0, totalStock: 0 };
  for (const order of recordsOf('orders')) {
    if (order.date === day) figures.todayOrders += 1;
    if (isRunningOrder(order)) figures.running += 1;
    if (isSale(order)) figures.sales += num(order.total);
  }
  for (const table of list(state.tables)) {
    figures.tables += 1;
    if (isRecord(table) && table.status === 'ব্যস্ত') figures.busyTables += 1;
  }
  for (const reservation of recordsOf('reservations')) {
    if (reservation.date === day && isOpenStatus(reservation)) figures.todayReservations += 1;
  }
  const levels = stockLevels();
  for (const ingredient of recordsOf('ingredients')) {
    const stock = levels.get(ingredient.id) ?? 0;
    figures.totalStock += stock;
    if (stock <= summaryThreshold(ingredient)) figures.low += 1;
  }
  for (const expense of recordsOf('expenses')) figures.expenses += num(expense.amount);
  return figures;
}

function summaryLine(label, value, color) {
  const style = color ? ` style="color:${color}"` : '';
  return `<div class="info-line"><span class="muted">${label}</span><b${style}>${esc(value)}</b></div>`;
}

function updateStatusUI() {
  const f = statusFigures();
  const summary = $('#rightSummary');
  if (summary) {
    summary.innerHTML = [
      summaryLine('আজকের অর্ডার', f.todayOrders),
      summaryLine('চলমান অর্ডার', f.running, 'var(--gold)'),
      summaryLine('ব্যস্ত টেবিল', `${f.busyTables}/${f.tables}`),
      summaryLine('আজকের রিজার্ভেশন', f.todayReservations),
      summaryLine('Low Stock', f.low, 'var(--red)'),
      summaryLine('মোট বিক্রয়', money(f.sales)),
      summaryLine('খরচ', money(f.expenses)),
    ].join('');
  }
  const footer = $('#footerState');
  if (footer) footer.textContent = `${storageMode} • ${qty(f.totalStock)} কাঁচামাল স্টক`;
  const note = $('#storageNote');
  if (note) {
    const where = IS_DESKTOP
      ? 'অর্ডার, কিচেন, স্টক ও হিসাব এই PC-র Local AppData-তে থাকে।'
      : 'অর্ডার, কিচেন, স্টক ও হিসাব এই ব্রাউজারের IndexedDB-তে থাকে।';
    note.innerHTML = `<b>🔒 Local Data Only</b><br>${where}<br><br><b>Server business data: NONE</b>`;
  }
}

function resolvedLogo() {
  return state.settings.logo || DEFAULT_LOGO;
}

function setText(selector, text) {
  const element = $(selector);
  if (element) element.textContent = text;
}

function applySettings() {
  const s = state.settings;
  const tagline = s.tagline || TAGLINE_FALLBACK;
  setText('#brandName', s.businessName ?? '');
  setText('#brandTagline', tagline);
  setText('#profilePhone', s.phone || '—');
  setText('#profilePlace', s.address || '—');
  setText('#profileOwner', s.owner ? `মালিক: ${s.owner}` : 'ব্যবসার মালিক');
  const logo = resolvedLogo();
  for (const id of ['brandLogo', 'profileLogo', 'mobileAuthLogo']) {
    const image = document.getElementById(id);
    if (image) image.src = logo;
  }
  const authLogo = $('#authLogo');
  if (authLogo) authLogo.src = 'login-restaurant.webp';
  setText('#authBusinessName', s.businessName ?? '');
  setText('#authBusinessTagline', tagline);
  document.title = `${businessTitleName()} — খাবার হোটেল ও রেস্টুরেন্ট ম্যানেজমেন্ট`;
}

let clockTimer = null;

function startClock() {
  if (clockTimer) return;
  clockTimer = setInterval(() => {
    setText('#clock', new Date().toLocaleTimeString('bn-BD', { hour: '2-digit', minute: '2-digit', second: '2-digit' }));
  }, 1000);
}

let heartbeatTimer = null;

function sendHeartbeat() {
  fetch('/api/heartbeat', { method: 'POST', cache: 'no-store', keepalive: true }).catch(() => {});
}

function startHeartbeat() {
  if (!IS_DESKTOP || heartbeatTimer) return;
  sendHeartbeat();
  heartbeatTimer = setInterval(sendHeartbeat, 5000);
}

startHeartbeat();

/* ==========================================================================
 * Toolkit: fields, lists, buttons, the modal form, saving, records, files
 * ========================================================================== */

// An error whose message is meant for the user (shown by the modal).
class UserError extends Error {
  constructor(message) {
    super(message);
    this.name = 'UserError';
  }
}

// Text of a submitted form field; a field missing from the form gives "".
function formText(data, name) {
  const value = data.get(name);
  return value == null ? '' : String(value);
}

function field(label, name, value = '', type = 'text', cls = '') {
  const step = type === 'number' ? ' step="any"' : '';
  return `<div class="field ${esc(cls)}"><label>${label}</label><input name="${esc(name)}" type="${esc(type)}"${step} value="${esc(value)}"></div>`;
}

function textareaField(label, name, value = '', cls = 'full') {
  return `<div class="field ${esc(cls)}"><label>${label}</label><textarea name="${esc(name)}">${esc(value)}</textarea></div>`;
}

function selectField(label, name, options, value = '', cls = '') {
  const wanted = String(value ?? '');
  const items = list(options).map((entry) => {
    const [optionValue, optionLabel] = Array.isArray(entry) ? entry : [entry, entry];
    const selected = String(optionValue ?? '') === wanted ? ' selected' : '';
    return `<option value="${esc(optionValue)}"${selected}>${esc(optionLabel)}</option>`;
  }).join('');
  return `<div class="field ${esc(cls)}"><label>${label}</label><select name="${esc(name)}">${items}</select></div>`;
}

function empty(text = 'কোন তথ্য নেই') {
  return `<div class="empty">${text}</div>`;
}

function stat(label, value, sub = '', color = 'var(--purple)') {
  return `<div class="card stat"><div class="label">${label}</div><div class="value" style="color:${color}">${value}</div><div class="sub">${sub}</div></div>`;
}

// Long lists are drawn a page at a time; "আরও দেখুন" appends the next page.
const LIST_PAGE_SIZE = 100;
const lazyLists = new Map();
let lazyListCounter = 0;

function forgetLazyLists() {
  lazyLists.clear();
}

function safeRow(rowFn, record, columns) {
  try {
    return rowFn(record);
  } catch (err) {
    console.warn('row not drawn', err);
    return `<tr><td colspan="${columns}" class="muted">এই রেকর্ডটি দেখানো যাচ্ছে না</td></tr>`;
  }
}

function drawRows(entry) {
  const end = Math.min(entry.rows.length, entry.shown + LIST_PAGE_SIZE);
  let html = '';
  for (let i = entry.shown; i < end; i += 1) html += safeRow(entry.rowFn, entry.rows[i], entry.columns);
  entry.shown = end;
  return html;
}

function table(headers, rows, rowFn) {
  const head = `<thead><tr>${list(headers).map((h) => `<th>${h}</th>`).join('')}</tr></thead>`;
  if (typeof rowFn !== 'function') {
    const body = Array.isArray(rows) ? rows.join('') : (rows ?? '');
    return `<div class="tablewrap"><table>${head}<tbody>${body}</tbody></table></div>`;
  }
  const entry = { rows: list(rows).slice(), rowFn, shown: 0, columns: list(headers).length || 1 };
  const body = drawRows(entry);
  if (entry.shown >= entry.rows.length) return `<div class="tablewrap"><table>${head}<tbody>${body}</tbody></table></div>`;
  const id = `L${++lazyListCounter}`;
  lazyLists.set(id, entry);
  return `<div class="tablewrap" data-list="${id}"><table>${head}<tbody>${body}</tbody></table>`
    + `<button type="button" class="secondary more" onclick="showMoreRows(this)">আরও দেখুন</button></div>`;
}

function showMoreRows(button) {
  const wrap = button.closest('[data-list]');
  const entry = wrap && lazyLists.get(wrap.dataset.list);
  if (!entry) {
    button.remove();
    return;
  }
  wrap.querySelector('tbody').insertAdjacentHTML('beforeend', drawRows(entry));
  if (entry.shown >= entry.rows.length) {
    button.remove();
    lazyLists.delete(wrap.dataset.list);
  }
}

function setActions(html) {
  const box = $('#pageActions');
  if (box) box.innerHTML = html || '';
}

function actionBtn(id, label, cls = 'primary') {
  return `<button type="button" class="${esc(cls)}" id="${esc(id)}">${label}</button>`;
}

function bindButton(id, fn) {
  const element = document.getElementById(id);
  if (element) element.onclick = fn;
}

function findRecord(key, id) {
  return list(state[key]).find((record) => isRecord(record) && record.id === id);
}

function editBtn(formFnName, key, id, leadArg) {
  const lead = leadArg === undefined ? '' : `${jsArg(leadArg)},`;
  return `<button type="button" class="secondary" onclick="${formFnName}(${lead}findRecord(${jsArg(key)},${jsArg(id)}))">এডিট</button>`;
}

function delBtn(key, id) {
  return `<button type="button" class="danger" onclick="del(${jsArg(key)},${jsArg(id)})">ডিলিট</button>`;
}

function callBtn(label, cls, fnName, ...args) {
  return `<button type="button" class="${esc(cls)}" onclick="${fnName}(${args.map(jsArg).join(',')})">${label}</button>`;
}

function actionRow(...buttons) {
  return `<div class="actionrow">${buttons.join('')}</div>`;
}

function hideModal() {
  $('#modal')?.classList.add('hidden');
}

function modal(title, body, onSave) {
  setText('#modalTitle', title);
  $('#modalBody').innerHTML = `<div class="formgrid">${body}</div>`;
  $('#modal').classList.remove('hidden');
  $('#modalForm').onsubmit = async (event) => {
    event.preventDefault();
    try {
      await onSave(new FormData(event.target));
    } catch (err) {
      if (err instanceof UserError) alert(err.message);
      else console.warn('form not saved', err);
      return;
    }
    hideModal();
    await saveChanges('সংরক্ষণ হয়েছে');
  };
}

// Saves the whole document; on success runs afterSave, redraws and shows the
// toast. A failed save leaves the banner up and returns false.
async function saveChanges(toastText, afterSave) {
  try {
    await persist();
  } catch {
    return false;
  }
  if (afterSave) afterSave();
  renderPage();
  toast(toastText);
  return true;
}

function upsert(key, record) {
  if (!Array.isArray(state[key])) state[key] = [];
  const records = state[key];
  const at = records.findIndex((old) => isRecord(old) && old.id === record.id);
  if (at >= 0) records[at] = record;
  else records.unshift(record);
  return Promise.resolve(record);
}

async function del(key, id) {
  if (!confirm('তথ্যটি ডিলিট করবেন?')) return false;
  if (key === 'orders') {
    const order = findRecord('orders', id);
    const table = order && findRecord('tables', order.tableId);
    if (table) table.status = 'খালি';
  }
  state[key] = list(state[key]).filter((record) => !(isRecord(record) && record.id === id));
  return saveChanges('ডিলিট হয়েছে');
}

function fileToDataURL(file) {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result);
    reader.onerror = () => reject(reader.error);
    reader.readAsDataURL(file);
  });
}

const IMAGE_MAX_SIDE = 1024;
const IMAGE_KEEP_BYTES = 300 * 1024;
const IMAGE_TARGET_BYTES = 150 * 1024;
const IMAGE_UNREADABLE = 'ছবিটি খোলা যায়নি — JPEG, PNG বা WebP ছবি বেছে নিন।';

function decodeImage(file) {
  return new Promise((resolve, reject) => {
    const url = URL.createObjectURL(file);
    const image = new Image();
    image.onload = () => {
      URL.revokeObjectURL(url);
      resolve(image);
    };
    image.onerror = () => {
      URL.revokeObjectURL(url);
      reject(new UserError(IMAGE_UNREADABLE));
    };
    image.src = url;
  });
}

function dataUrlBytes(url) {
  return Math.floor((url.length - url.indexOf(',') - 1) * 3 / 4);
}

// Photos and logos are stored inside the document, so large pictures are
// redrawn to at most 1024 px and re-encoded (WebP, JPEG where WebP is not
// available) before they are kept.
async function imageToDataURL(file) {
  if (!file) throw new UserError(IMAGE_UNREADABLE);
  const image = await decodeImage(file);
  const width = image.naturalWidth;
  const height = image.naturalHeight;
  const longer = Math.max(width, height);
  if (longer <= IMAGE_MAX_SIDE && file.size <= IMAGE_KEEP_BYTES) return fileToDataURL(file);
  if (!longer) throw new UserError(IMAGE_UNREADABLE);
  let scale = Math.min(1, IMAGE_MAX_SIDE / longer);
  let result = '';
  // Lower the quality first; a picture that still exceeds the aim is drawn
  // smaller (not below 256 px) so that it never dominates the document.
  for (;;) {
    result = encodePicture(image, Math.max(1, Math.round(width * scale)), Math.max(1, Math.round(height * scale)));
    if (dataUrlBytes(result) <= IMAGE_TARGET_BYTES || longer * scale <= 256) return result;
    scale *= 0.75;
  }
}

function encodePicture(image, width, height) {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext('2d');
  let type = 'image/webp';
  if (!canvas.toDataURL(type).startsWith('data:image/webp')) {
    type = 'image/jpeg';
    context.fillStyle = '#ffffff';
    context.fillRect(0, 0, width, height);
  }
  context.drawImage(image, 0, 0, width, height);
  let result = '';
  for (const quality of [0.82, 0.7, 0.55, 0.4]) {
    result = canvas.toDataURL(type, quality);
    if (dataUrlBytes(result) <= IMAGE_TARGET_BYTES) break;
  }
  return result;
}

/* ==========================================================================
 * Sign-in gate: the one local account, registration, sign-in, logout
 * ========================================================================== */

const ACCOUNT_KEY = 'vontrel_kelmora_account_v1';
const SESSION_KEY = 'vontrel_kelmora_session_v1';
const MOBILE_PATTERN = /^(?:\+?88)?01[3-9][0-9]{8}$/;

async function digest(value) {
  const bytes = new TextEncoder().encode(value);
  const hash = await crypto.subtle.digest('SHA-256', bytes);
  return Array.from(new Uint8Array(hash), (b) => b.toString(16).padStart(2, '0')).join('');
}

async function getAccount() {
  if (IS_DESKTOP) {
    try {
      const account = await api('/api/account');
      return isRecord(account) ? account : null;
    } catch {
      return null;
    }
  }
  try {
    const account = JSON.parse(localStorage.getItem(ACCOUNT_KEY));
    return isRecord(account) ? account : null;
  } catch {
    return null;
  }
}

async function saveAccount(account) {
  if (IS_DESKTOP) {
    await api('/api/account', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(account) });
  } else {
    localStorage.setItem(ACCOUNT_KEY, JSON.stringify(account));
  }
}

function authMessage(selector, text, ok = false) {
  const line = $(selector);
  if (!line) return;
  line.textContent = text;
  line.style.color = ok ? 'var(--green)' : 'var(--red)';
}

function switchAuthTab(which) {
  for (const button of $$('[data-auth]')) button.classList.toggle('active', button.dataset.auth === which);
  $('#loginForm')?.classList.toggle('hidden', which !== 'login');
  $('#registerForm')?.classList.toggle('hidden', which !== 'register');
}

// With an account on this device, registering again needs its password.
function showCurrentPasswordField(accountExists) {
  $('#registerCurrentWrap')?.classList.toggle('hidden', !accountExists);
  const input = $('#registerCurrent');
  if (input) input.required = accountExists;
}

async function matchesPassword(account, password) {
  return typeof account.salt === 'string' && (await digest(account.salt + password)) === account.hash;
}

async function onRegisterSubmit(event) {
  event.preventDefault();
  const name = $('#registerName').value.trim();
  const mobile = $('#registerMobile').value.trim();
  const password = $('#registerPassword').value;
  const confirmation = $('#registerConfirm').value;
  if (!MOBILE_PATTERN.test(mobile)) return authMessage('#registerMessage', 'সঠিক মোবাইল নম্বর দিন');
  if (password.length < 4) return authMessage('#registerMessage', 'পাসওয়ার্ড কমপক্ষে ৪ অক্ষরের দিন');
  if (password !== confirmation) return authMessage('#registerMessage', 'দুই পাসওয়ার্ড মিলছে না');
  const existing = await getAccount();
  if (existing) {
    showCurrentPasswordField(true);
    const currentPassword = $('#registerCurrent')?.value ?? '';
    if (!(await matchesPassword(existing, currentPassword))) {
      return authMessage('#registerMessage', 'এই ডিভাইসে আগে থেকেই একটি অ্যাকাউন্ট আছে। নতুন করে রেজিস্টার করতে বর্তমান অ্যাকাউন্টের সঠিক পাসওয়ার্ড দিন।');
    }
  }
  const salt = uid('SALT');
  const account = { name, mobile, salt, hash: await digest(salt + password) };
  await saveAccount(account);
  const currentInput = $('#registerCurrent');
  if (currentInput) currentInput.value = '';
  showCurrentPasswordField(true);
  authMessage('#registerMessage', 'লোকাল রেজিস্ট্রেশন সম্পন্ন হয়েছে — এখন লগইন করুন', true);
  setTimeout(() => switchAuthTab('login'), 800);
}

async function onLoginSubmit(event) {
  event.preventDefault();
  const mobile = $('#loginMobile').value.trim();
  const password = $('#loginPassword').value;
  const account = await getAccount();
  if (!account) return authMessage('#loginMessage', 'প্রথমে Register করুন');
  if (mobile !== account.mobile || !(await matchesPassword(account, password))) {
    return authMessage('#loginMessage', 'Mobile বা Password সঠিক নয়');
  }
  sessionStorage.setItem(SESSION_KEY, 'active');
  $('#authGate')?.classList.add('hidden');
  setText('#profileName', account.name ?? '');
}

function logout() {
  sessionStorage.removeItem(SESSION_KEY);
  const password = $('#loginPassword');
  if (password) password.value = '';
  $('#authGate')?.classList.remove('hidden');
}

async function authStart() {
  const account = await getAccount();
  showCurrentPasswordField(Boolean(account));
  if (!account) return;
  const mobile = $('#loginMobile');
  if (mobile) mobile.value = account.mobile ?? '';
  setText('#profileName', account.name ?? '');
  if (sessionStorage.getItem(SESSION_KEY) === 'active') $('#authGate')?.classList.add('hidden');
}

function markDesktopInstalled() {
  setText('#installTitle', 'WINDOWS APP · INSTALLED');
  setText('#installText', 'PC Local Database · রেস্টুরেন্টের ডেটা এই কম্পিউটারেই');
  const link = $('#desktopInstallLink');
  if (link) link.addEventListener('click', (event) => event.preventDefault());
}

/* ==========================================================================
 * Offline web mode: the service worker (browser mode only)
 * ========================================================================== */

function registerServiceWorker() {
  if (IS_DESKTOP || !('serviceWorker' in navigator)) return;
  navigator.serviceWorker.register('sw.js').catch(() => {});
}

/* ==========================================================================
 * Start-up: actions attached at load and init
 * ========================================================================== */

function on(selector, eventName, handler) {
  const element = $(selector);
  if (element) element.addEventListener(eventName, handler);
}

function attachActions() {
  on('#modalClose', 'click', hideModal);
  on('#modalCancel', 'click', hideModal);
  on('#backupBtn', 'click', backup);
  on('#restoreInput', 'change', onRestoreChosen);
  on('#bnBtn', 'click', () => setLanguage('bn'));
  on('#enBtn', 'click', () => setLanguage('en'));
  for (const button of $$('[data-auth]')) {
    button.addEventListener('click', () => switchAuthTab(button.dataset.auth));
  }
  on('#registerForm', 'submit', onRegisterSubmit);
  on('#loginForm', 'submit', onLoginSubmit);
  on('#logoutBtn', 'click', logout);
  for (const button of $$('[data-quick]')) {
    button.addEventListener('click', () => runQuickAction(button.dataset.quick));
  }
  // The print button prints the window; the markup may wire it itself.
  for (const button of $$('.qgrid button:not([data-quick]):not([onclick])')) {
    button.addEventListener('click', () => window.print());
  }
  window.addEventListener('beforeunload', warnBeforeUnload);
}

async function init() {
  try {
    const stored = await storageRead();
    if (looksLikeDocument(stored)) state = stored;
    normalize();
    if (IS_DESKTOP) {
      storageMode = 'PC Local Database';
      markDesktopInstalled();
    } else {
      storageMode = 'Browser Local Database';
      requestPersistentStorage();
    }
    applySettings();
    renderNav();
    openPage('dashboard');
    performance.mark('dashboard-drawn');
    await authStart();
    registerServiceWorker();
  } catch (err) {
    console.error(err);
    alert(`App load error: ${err && err.message}`);
  }
}
// ===========================================================================
// Orders and POS: the orders list and the POS form that takes and edits an
// order. The form works on its own copy of the order and its item lines;
// nothing in `state` changes until the save, which computes the totals with
// the VAT and service percentages of that moment and sets the table busy or
// free.
// ===========================================================================

const ORDER_TYPES = ['ডাইন-ইন', 'পার্সেল', 'ডেলিভারি'];
const ORDER_STATUSES = ['নতুন', 'রান্না চলছে', 'প্রস্তুত', 'পরিবেশন/ডেলিভারি', 'সম্পন্ন', 'বাতিল'];
const WALK_IN = 'ওয়াক-ইন';

// --- Order rules shared by the POS and the kitchen -------------------------

// The status a table takes when an order on it is saved with this status.
function tableStatusForOrder(orderStatus) {
  return orderStatus === DONE || orderStatus === CANCELLED ? 'খালি' : 'ব্যস্ত';
}

function orderStatusClass(status) {
  if (status === 'সম্পন্ন') return 'ok';
  if (status === 'বাতিল') return 'bad';
  return 'warn';
}

// Totals of a set of lines with the settings' percentages as they are now.
// Lines are counted as they stand: callers drop what must not count.
function orderTotals(lines, discountValue) {
  const subtotal = sum(lines, (l) => num(l.qty) * num(l.rate));
  const discount = num(discountValue);
  const base = subtotal - discount;
  const vat = (base * num(state.settings.vatPercent)) / 100;
  const service = (base * num(state.settings.servicePercent)) / 100;
  const total = Math.max(0, base + vat + service);
  return { subtotal, discount, vat, service, total };
}

function availableDishes() {
  return [...recordsOf('menuItems')].filter((m) => m.status === 'চালু');
}

function findDish(id) {
  return id ? findRecord('menuItems', id) : undefined;
}

function currentTimeHHMM() {
  const now = new Date();
  return `${String(now.getHours()).padStart(2, '0')}:${String(now.getMinutes()).padStart(2, '0')}`;
}

// --- POS form: working order and lines ---------------------------------------

// The open POS form: the working order and its lines. Replaced at each opening.
let posDraft = null;

function newOrder() {
  return {
    id: uid('O'),
    invoice: nextInvoice('KMS', state.orders),
    date: today(),
    time: currentTimeHHMM(),
    type: 'ডাইন-ইন',
    tableId: '',
    table: '',
    customerId: '',
    customer: WALK_IN,
    waiterId: '',
    waiter: '',
    guests: 1,
    items: [],
    subtotal: 0,
    discount: 0,
    vat: 0,
    service: 0,
    total: 0,
    paid: 0,
    status: 'নতুন',
    note: '',
  };
}

// A fresh line: the first available dish at its price, or no dish.
function newOrderLine() {
  const dish = availableDishes()[0];
  return { menuId: dish ? dish.id : '', qty: 1, rate: dish ? num(dish.price) : 0 };
}

function orderFormFields(order) {
  const tableOptions = [['', '— টেবিল নয় —'], ...[...recordsOf('tables')].map((t) => [t.id, `${t.name} · ${t.status}`])];
  const customerOptions = [['', WALK_IN], ...[...recordsOf('customers')].map((c) => [c.id, c.name])];
  const waiterOptions = [
    ['', '— ওয়েটার নয় —'],
    ...[...recordsOf('employees')].filter((e) => e.status === 'চালু' && e.role === 'ওয়েটার').map((e) => [e.id, e.name]),
  ];
  return [
    field('চালান', 'invoice', order.invoice),
    field('তারিখ', 'date', order.date, 'date'),
    field('সময়', 'time', order.time, 'time'),
    selectField('অর্ডার ধরন', 'type', ORDER_TYPES, order.type),
    selectField('টেবিল', 'tableId', tableOptions, order.tableId),
    selectField('ক্রেতা', 'customerId', customerOptions, order.customerId),
    selectField('ওয়েটার', 'waiterId', waiterOptions, order.waiterId || ''),
    field('অতিথি সংখ্যা', 'guests', num(order.guests) || 1, 'number'),
    `<div class="field full"><label>খাবার আইটেম</label><div id="orderLines"></div>` +
      `<button type="button" id="addOrderLine" class="secondary">+ আইটেম</button></div>`,
    field('ডিসকাউন্ট', 'discount', num(order.discount), 'number'),
    field('পরিশোধ', 'paid', num(order.paid), 'number'),
    selectField('স্ট্যাটাস', 'status', ORDER_STATUSES, order.status),
    textareaField('নোট', 'note', order.note),
    `<div class="field full"><label>হিসাব</label><div class="notice" id="orderTotalBox"></div></div>`,
  ].join('');
}

// Opens the POS form: a stored order to edit it, nothing to take a new one.
function orderForm(stored) {
  const order = stored ? JSON.parse(JSON.stringify(stored)) : newOrder();
  const storedLines = list(order.items).filter(isRecord);
  posDraft = {
    order,
    oldTableId: stored ? String(order.tableId || '') : '',
    lines: storedLines.length ? storedLines.map((l) => ({ ...l })) : [newOrderLine()],
  };

  $('#modalTitle').textContent = stored ? 'অর্ডার এডিট' : 'নতুন অর্ডার / POS';
  $('#modalBody').innerHTML = `<div class="formgrid">${orderFormFields(order)}</div>`;
  $('#modal').classList.remove('hidden');

  drawOrderLines();
  $('#addOrderLine').onclick = () => {
    posDraft.lines.push(newOrderLine());
    drawOrderLines();
  };
  $('#modalForm [name="discount"]').oninput = updateOrderTotalBox;
  const draft = posDraft;
  $('#modalForm').onsubmit = (ev) => {
    ev.preventDefault();
    saveOrderForm(draft, new FormData(ev.target));
  };
}

// --- POS form: line editor ----------------------------------------------------

function orderLineRow(line, index, dishes) {
  const options = dishes
    .map((d) => {
      const selected = d.id === line.menuId ? ' selected' : '';
      return `<option value="${esc(d.id)}"${selected}>${esc(d.name)} · ${money(d.price)}</option>`;
    })
    .join('');
  return `<div class="order-line" data-line="${index}" style="display:grid;grid-template-columns:1fr 75px 90px 34px;gap:6px;margin-bottom:6px">
    <select data-part="menuId">${options}</select>
    <input type="number" data-part="qty" min="0.01" step="0.01" value="${esc(line.qty)}">
    <input type="number" data-part="rate" min="0" step="any" value="${esc(num(line.rate))}">
    <button type="button" class="danger" data-part="remove">×</button>
  </div>`;
}

function drawOrderLines() {
  const dishes = availableDishes();
  for (const line of posDraft.lines) {
    // An empty or zero rate takes the price of the line's dish, on or off.
    const dish = findDish(line.menuId);
    if (!num(line.rate) && dish) line.rate = num(dish.price);
  }
  const box = $('#orderLines');
  box.innerHTML = posDraft.lines.map((line, i) => orderLineRow(line, i, dishes)).join('');
  for (const row of box.querySelectorAll('.order-line')) {
    const line = posDraft.lines[Number(row.dataset.line)];
    row.querySelector('[data-part="menuId"]').onchange = (ev) => changeLineDish(line, ev.target.value);
    row.querySelector('[data-part="qty"]').onchange = (ev) => changeLineNumber(line, 'qty', ev.target.value);
    row.querySelector('[data-part="rate"]').onchange = (ev) => changeLineNumber(line, 'rate', ev.target.value);
    row.querySelector('[data-part="remove"]').onclick = () => removeOrderLine(line);
  }
  updateOrderTotalBox();
}

function changeLineDish(line, menuId) {
  const dish = findDish(menuId);
  line.menuId = String(menuId);
  line.rate = dish ? num(dish.price) : 0;
  drawOrderLines();
}

function changeLineNumber(line, part, value) {
  line[part] = num(value);
  updateOrderTotalBox();
}

function removeOrderLine(line) {
  posDraft.lines = posDraft.lines.filter((l) => l !== line);
  if (!posDraft.lines.length) posDraft.lines.push(newOrderLine());
  drawOrderLines();
}

// The running total counts every working line as it stands, also lines
// without a dish or quantity; the save drops those.
function updateOrderTotalBox() {
  const discountInput = $('#modalForm [name="discount"]');
  const t = orderTotals(posDraft.lines, discountInput ? discountInput.value : 0);
  $('#orderTotalBox').innerHTML = [
    ['সাবটোটাল', t.subtotal],
    ['ডিসকাউন্ট', t.discount],
    ['ভ্যাট', t.vat],
    ['সার্ভিস', t.service],
    ['মোট', t.total],
  ]
    .map(([label, amount]) => `${label} <b>${money(amount)}</b>`)
    .join(' · ');
}

// --- POS form: save ------------------------------------------------------------

// Lines with a dish and a quantity above 0, rebuilt from their four fields.
// A line whose dish has since been deleted keeps the name it was saved with.
function keptOrderItems(lines) {
  return lines
    .filter((l) => l.menuId && num(l.qty) > 0)
    .map((l) => {
      const dish = findDish(l.menuId);
      return { menuId: String(l.menuId), name: dish ? dish.name : String(l.name ?? ''), qty: num(l.qty), rate: num(l.rate) };
    });
}

async function saveOrderForm(draft, data) {
  const tableId = formText(data, 'tableId');
  const customerId = formText(data, 'customerId');
  const waiterId = formText(data, 'waiterId');
  const chosenTable = tableId ? findRecord('tables', tableId) : null;
  const chosenCustomer = customerId ? findRecord('customers', customerId) : null;
  const chosenWaiter = waiterId ? findRecord('employees', waiterId) : null;
  const items = keptOrderItems(draft.lines);
  const totals = orderTotals(items, data.get('discount'));
  const guests = formText(data, 'guests').trim();
  const status = formText(data, 'status');

  await upsert('orders', {
    ...draft.order,
    invoice: formText(data, 'invoice'),
    date: formText(data, 'date'),
    time: formText(data, 'time'),
    type: formText(data, 'type'),
    tableId,
    table: chosenTable ? chosenTable.name : '',
    customerId,
    customer: chosenCustomer ? chosenCustomer.name : WALK_IN,
    waiterId,
    waiter: chosenWaiter ? chosenWaiter.name : '',
    guests: guests === '' ? 1 : num(guests),
    items,
    ...totals,
    paid: num(data.get('paid')),
    status,
    note: formText(data, 'note'),
  });

  // The table left behind is freed before the chosen one takes its status.
  if (draft.oldTableId && draft.oldTableId !== tableId) {
    const oldTable = findRecord('tables', draft.oldTableId);
    if (oldTable) oldTable.status = 'খালি';
  }
  if (chosenTable) chosenTable.status = tableStatusForOrder(status);

  hideModal();
  await saveChanges('অর্ডার সংরক্ষণ হয়েছে');
}

// --- Orders list -----------------------------------------------------------------

const ORDER_LIST_HEADERS = [
  'চালান', 'তারিখ/সময়', 'ধরন', 'টেবিল', 'ক্রেতা', 'ওয়েটার/অতিথি',
  'আইটেম', 'মোট', 'পরিশোধ', 'বাকি', 'স্ট্যাটাস', 'অ্যাকশন',
];

function orderItemLines(order) {
  return list(order.items)
    .map((it) => `${esc(it.name)} × ${qty(it.qty)}`)
    .join('<br>');
}

function orderRow(o) {
  return `<tr>
    <td>${esc(o.invoice)}</td>
    <td>${esc(fmtDate(o.date))} ${esc(o.time || '')}</td>
    <td>${esc(o.type)}</td>
    <td>${esc(o.table) || '—'}</td>
    <td>${esc(o.customer)}</td>
    <td>${esc(o.waiter) || '—'}<br><span class="muted">${qty(num(o.guests) || 1)} জন</span></td>
    <td style="text-align:left">${orderItemLines(o)}</td>
    <td>${money(o.total)}</td>
    <td>${money(o.paid)}</td>
    <td>${money(num(o.total) - num(o.paid))}</td>
    <td>${tag(o.status, orderStatusClass(o.status))}</td>
    <td>${actionRow(
      callBtn('প্রিন্ট', 'secondary', 'printInvoice', o.id),
      editBtn('orderForm', 'orders', o.id),
      delBtn('orders', o.id),
    )}</td>
  </tr>`;
}

function renderOrders(el) {
  setActions(actionBtn('addOrder', '+ নতুন অর্ডার / POS'));
  bindButton('addOrder', () => orderForm());
  el.innerHTML = table(ORDER_LIST_HEADERS, list(state.orders).filter(isRecord), orderRow);
}

function quickSale() {
  openPage('orders');
  setTimeout(() => orderForm(), 0);
}

registerPage('orders', renderOrders);
registerQuickAction('sale', quickSale);
// ===========================================================================
// Kitchen queue: one card per running order, newest first, with a status
// choice that is saved at once and decides whether the order's table is busy
// or free.
// ===========================================================================

function kitchenDetailLine(o) {
  const parts = [esc(o.time || ''), esc(o.type)];
  if (o.table) parts.push(esc(o.table));
  if (o.waiter) parts.push(`ওয়েটার: ${esc(o.waiter)}`);
  return parts.join(' · ');
}

function kitchenCard(o) {
  const items = list(o.items)
    .map((it) => `<div class="reportline"><span>${esc(it.name)}</span><b>× ${qty(it.qty)}</b></div>`)
    .join('');
  const options = ORDER_STATUSES.map(
    (s) => `<option value="${esc(s)}"${s === o.status ? ' selected' : ''}>${esc(s)}</option>`,
  ).join('');
  return `<div class="stock-card">
    <div class="big">${esc(o.invoice)}</div>
    <div class="small">${kitchenDetailLine(o)}</div>
    <div style="margin:8px 0">${items}</div>
    <div class="notice">${esc(o.note) || 'কোন বিশেষ নোট নেই'}</div>
    <select style="margin-top:8px" onchange="updateOrderStatus(${jsArg(o.id)}, this.value)">${options}</select>
  </div>`;
}

// A kitchen only ever works on a few orders at once, but orders left open
// pile up; the queue is drawn a page of cards at a time like the lists, and
// "আরও দেখুন" appends the next page.
const KITCHEN_PAGE_SIZE = 48;
let kitchenQueue = { orders: [], shown: 0 };

function nextKitchenCards() {
  const { orders, shown } = kitchenQueue;
  const end = Math.min(orders.length, shown + KITCHEN_PAGE_SIZE);
  kitchenQueue.shown = end;
  return orders.slice(shown, end).map(kitchenCard).join('');
}

function hasMoreKitchenCards() {
  return kitchenQueue.shown < kitchenQueue.orders.length;
}

function showMoreKitchenCards() {
  const cards = $('#kitchenCards');
  if (cards) cards.insertAdjacentHTML('beforeend', nextKitchenCards());
  if (!cards || !hasMoreKitchenCards()) $('#kitchenMore')?.remove();
}

function renderKitchen(el) {
  const queue = list(state.orders).filter((o) => isRecord(o) && isRunningOrder(o));
  if (!queue.length) {
    el.innerHTML = empty('কিচেন কিউ খালি');
    return;
  }
  kitchenQueue = { orders: queue, shown: 0 };
  const cards = nextKitchenCards();
  const more = hasMoreKitchenCards()
    ? '<button type="button" class="secondary more" id="kitchenMore">আরও দেখুন</button>'
    : '';
  el.innerHTML = `<div class="cards-list" id="kitchenCards">${cards}</div>${more}`;
  bindButton('kitchenMore', showMoreKitchenCards);
}

// Sets an order's status (nothing else of it) and lets its table follow.
async function updateOrderStatus(id, status) {
  const order = findRecord('orders', id);
  if (!order) return;
  order.status = String(status);
  const orderTable = order.tableId ? findRecord('tables', order.tableId) : null;
  if (orderTable) orderTable.status = tableStatusForOrder(order.status);
  await saveChanges('স্ট্যাটাস আপডেট হয়েছে');
}

registerPage('kitchen', renderKitchen);
// ===========================================================================
// Bill printing: a self-contained bill document in a window of its own, which
// starts the print dialog 350 ms after it is written. On screen the bill is an
// A4-style page; its print rules make it fit A4 as well as 80 mm and 58 mm
// receipt rolls, where Bengali has to reach paper through the browser.
// ===========================================================================

// Screen look of the bill, then the print rules. A roll printer reports its
// paper width as the page width, so narrow pages get receipt rules: no side
// margins to speak of, the header stacked, a compact table in black.
const BILL_STYLE = `
body{font-family:Arial,"Noto Sans Bengali",sans-serif;margin:30px;color:#111}
.head{display:flex;gap:16px;align-items:center;border-bottom:2px solid #0e7490;padding-bottom:14px}
.head img{width:80px;height:80px;object-fit:contain}
table{width:100%;border-collapse:collapse;margin-top:18px}
th,td{border:1px solid #bbb;padding:8px;text-align:left}
.r{text-align:right}
.note{margin-top:18px;font-size:12px}
@page{margin:12mm}
@media print{
  body{margin:0;color:#000;-webkit-print-color-adjust:exact;print-color-adjust:exact}
  thead{display:table-header-group}
  tr{break-inside:avoid}
}
@media print and (max-width:100mm){
  @page{margin:3mm 2mm}
  body{font-size:9pt;line-height:1.3}
  .head{display:block;text-align:center;border-bottom:1px dashed #000;padding-bottom:2mm}
  .head img{width:14mm;height:14mm}
  .head h2{font-size:12pt;margin:1mm 0}
  .head p{margin:0;font-size:8pt}
  h3{font-size:10pt;margin:2mm 0 1mm;text-align:center}
  body>p{margin:1mm 0;font-size:8pt}
  table{margin-top:2mm;font-size:8pt;table-layout:auto}
  th,td{border:0;border-bottom:1px solid #000;padding:1mm .6mm;vertical-align:top}
  tbody td:not(:first-child),thead th:not(:first-child){text-align:right;white-space:nowrap;padding-left:2mm}
  td:first-child{overflow-wrap:anywhere}
  .r{text-align:right}
  .note{margin-top:2mm;font-size:8pt;text-align:center}
}
@media print and (max-width:60mm){
  body{font-size:8pt}
  table{font-size:7pt}
  th,td{padding:.8mm .3mm}
  tbody td:not(:first-child),thead th:not(:first-child){padding-left:1.2mm}
  .head img{width:11mm;height:11mm}
}
`;

function billItemRow(it) {
  return `<tr><td>${esc(it.name)}</td><td>${qty(it.qty)}</td><td>${money(it.rate)}</td><td>${money(num(it.qty) * num(it.rate))}</td></tr>`;
}

function billSummaryRows(o) {
  const rows = [
    ['সাবটোটাল', money(o.subtotal)],
    ['ডিসকাউন্ট', money(o.discount)],
  ];
  if (num(o.vat) !== 0) rows.push(['VAT', money(o.vat)]);
  if (num(o.service) !== 0) rows.push(['Service', money(o.service)]);
  rows.push(['মোট', `<b>${money(o.total)}</b>`]);
  rows.push(['পরিশোধ', money(o.paid)]);
  rows.push(['বাকি', money(num(o.total) - num(o.paid))]);
  return rows.map(([label, amount]) => `<tr><th colspan="3" class="r">${label}</th><td>${amount}</td></tr>`).join('');
}

// The whole bill document of one order, as the bill window receives it.
function billDocument(o) {
  const s = state.settings;
  const vatLine = s.vatNo ? `<br>VAT/BIN: ${esc(s.vatNo)}` : '';
  const tablePart = o.table ? ` · ${esc(o.table)}` : '';
  return `<!doctype html>
<html lang="bn"><head><meta charset="UTF-8"><title>${esc(o.invoice)}</title>
<style>${BILL_STYLE}</style></head>
<body>
<div class="head"><img src="${esc(resolvedLogo())}" alt="">
<div><h2>${esc(s.businessName)}</h2><p>${esc(s.address)}<br>${esc(s.phone)}${vatLine}</p></div></div>
<h3>বিল ${esc(o.invoice)}</h3>
<p>${esc(fmtDate(o.date))} ${esc(o.time || '')} · ${esc(o.type)}${tablePart}<br>ক্রেতা: ${esc(o.customer)}</p>
<table><thead><tr><th>খাবার</th><th>পরিমাণ</th><th>দর</th><th>মোট</th></tr></thead>
<tbody>${list(o.items).map(billItemRow).join('')}${billSummaryRows(o)}</tbody></table>
<p class="note">${esc(s.invoiceNote)}</p>
<script>setTimeout(function(){window.print()},350)<\/script>
</body></html>`;
}

function printInvoice(id) {
  const order = findRecord('orders', id);
  if (!order) return;
  const win = window.open('', '_blank', 'width=760,height=820');
  if (!win) return; // pop-up blocked: nothing to print into
  win.document.open();
  win.document.write(billDocument(order));
  win.document.close();
}
// ===========================================================================
// Tables and reservations: the floor as a card grid, bookings as a list.
// A confirmed or waiting reservation saved for today holds its table
// ("রিজার্ভ"); no reservation step ever frees a table.
// ===========================================================================

const TABLE_STATUSES = ['খালি', 'ব্যস্ত', 'রিজার্ভ', 'বন্ধ'];
const RESERVATION_STATUSES = ['নিশ্চিত', 'অপেক্ষমাণ', 'বসে গেছে', 'সম্পন্ন', 'বাতিল'];
const TABLE_HOLDING_STATUSES = ['নিশ্চিত', 'অপেক্ষমাণ'];

// --- Tables ----------------------------------------------------------------

function newTable() {
  return {
    id: uid('T'),
    name: proposedCode('টেবিল ', state.tables, 2),
    area: 'সাধারণ হল',
    seats: 4,
    status: 'খালি',
    note: '',
  };
}

function tableCard(t) {
  const busy = t.status === 'ব্যস্ত';
  return `<div class="stock-card${busy ? ' low' : ''}">
    <div class="big">${esc(t.name)}</div>
    <div class="small">${esc(t.area)} · ${esc(t.seats)} সিট</div>
    ${tag(t.status, t.status === 'খালি' ? 'ok' : 'warn')}
    ${actionRow(editBtn('tableForm', 'tables', t.id), delBtn('tables', t.id))}
  </div>`;
}

function renderTables(el) {
  setActions(actionBtn('addTable', '+ টেবিল'));
  bindButton('addTable', () => tableForm());
  el.innerHTML = `<div class="cards-list">${[...recordsOf('tables')].map(tableCard).join('')}</div>`;
}

function tableForm(rec) {
  const base = rec || newTable();
  const body = [
    field('টেবিল নাম', 'name', base.name),
    field('এলাকা/হল', 'area', base.area),
    field('সিট সংখ্যা', 'seats', base.seats, 'number'),
    selectField('অবস্থা', 'status', TABLE_STATUSES, base.status),
    textareaField('নোট', 'note', base.note),
  ].join('');
  modal(rec ? 'টেবিল এডিট' : 'নতুন টেবিল', body, async (data) => {
    await upsert('tables', {
      ...base,
      name: formText(data, 'name'),
      area: formText(data, 'area'),
      seats: num(data.get('seats')),
      status: formText(data, 'status'),
      note: formText(data, 'note'),
    });
  });
}

// --- Reservations ----------------------------------------------------------

function newReservation() {
  return {
    id: uid('R'),
    code: nextInvoice('RSV', state.reservations),
    date: today(),
    time: '19:00',
    tableId: '',
    table: '',
    customerId: '',
    customer: '',
    phone: '',
    guests: 2,
    occasion: '',
    advance: 0,
    status: 'নিশ্চিত',
    note: '',
  };
}

// Ascending by date then time; Array#sort is stable, so equal keys keep
// their stored (newest first) order. Works on a copy.
function sortedReservations() {
  const key = (r) => String(r.date ?? '') + String(r.time ?? '');
  return [...recordsOf('reservations')].sort((a, b) => key(a).localeCompare(key(b)));
}

function reservationRow(r) {
  const tagClass = r.status === 'সম্পন্ন' ? 'ok' : r.status === 'বাতিল' ? 'bad' : 'warn';
  const phone = r.phone ? `<span class="muted">${esc(r.phone)}</span>` : '';
  return `<tr>
    <td>${esc(r.code)}</td>
    <td>${fmtDate(r.date)} ${esc(r.time)}</td>
    <td>${esc(r.table) || '—'}</td>
    <td>${esc(r.customer) || '—'}<br>${phone}</td>
    <td>${qty(r.guests)}</td>
    <td>${esc(r.occasion) || '—'}</td>
    <td>${money(r.advance)}</td>
    <td>${tag(r.status, tagClass)}</td>
    <td>${actionRow(editBtn('reservationForm', 'reservations', r.id), delBtn('reservations', r.id))}</td>
  </tr>`;
}

function renderReservations(el) {
  setActions(actionBtn('addReservation', '+ নতুন রিজার্ভেশন'));
  bindButton('addReservation', () => reservationForm());
  el.innerHTML = table(
    ['রিজার্ভেশন', 'তারিখ/সময়', 'টেবিল', 'ক্রেতা', 'অতিথি', 'উদ্দেশ্য', 'অগ্রিম', 'স্ট্যাটাস', 'অ্যাকশন'],
    sortedReservations(),
    reservationRow,
  );
}

// The typed text wins when it is non-empty; otherwise the linked record's
// value. Trimmed after the choice, so blanks typed on purpose stay empty.
function typedOr(typed, fallback) {
  return String(typed || fallback || '').trim();
}

function reservationForm(rec) {
  const base = rec || newReservation();
  const tableOptions = [['', '— টেবিল বাছাই —'],
    ...[...recordsOf('tables')].map((t) => [t.id, `${t.name} · ${t.area} · ${t.seats} সিট`])];
  const customerOptions = [['', '— নতুন/ওয়াক-ইন —'], ...[...recordsOf('customers')].map((c) => [c.id, c.name])];
  const body = [
    field('রিজার্ভেশন নম্বর', 'code', base.code),
    field('তারিখ', 'date', base.date, 'date'),
    field('সময়', 'time', base.time, 'time'),
    selectField('টেবিল', 'tableId', tableOptions, base.tableId),
    selectField('ক্রেতা', 'customerId', customerOptions, base.customerId),
    field('ক্রেতার নাম', 'customer', base.customer),
    field('মোবাইল', 'phone', base.phone),
    field('অতিথি সংখ্যা', 'guests', base.guests, 'number'),
    field('অনুষ্ঠান/উদ্দেশ্য', 'occasion', base.occasion),
    field('অগ্রিম', 'advance', base.advance, 'number'),
    selectField('স্ট্যাটাস', 'status', RESERVATION_STATUSES, base.status),
    textareaField('নোট', 'note', base.note),
  ].join('');
  modal(rec ? 'রিজার্ভেশন এডিট' : 'নতুন টেবিল রিজার্ভেশন', body, async (data) => {
    const tableId = formText(data, 'tableId');
    const customerId = formText(data, 'customerId');
    const chosenTable = findRecord('tables', tableId);
    const chosenCustomer = findRecord('customers', customerId);
    const record = {
      ...base,
      code: formText(data, 'code'),
      date: formText(data, 'date'),
      time: formText(data, 'time'),
      tableId,
      table: chosenTable ? chosenTable.name : '',
      customerId,
      customer: typedOr(formText(data, 'customer'), chosenCustomer && chosenCustomer.name),
      phone: typedOr(formText(data, 'phone'), chosenCustomer && chosenCustomer.phone),
      guests: num(data.get('guests')),
      occasion: formText(data, 'occasion'),
      advance: num(data.get('advance')),
      status: formText(data, 'status'),
      note: formText(data, 'note'),
    };
    await upsert('reservations', record);
    holdTableFor(record, chosenTable);
  });
}

// Table hold: a confirmed or waiting reservation for today reserves its
// table, whatever the table's state was (busy and closed included).
function holdTableFor(reservation, chosenTable) {
  if (chosenTable && TABLE_HOLDING_STATUSES.includes(reservation.status) && reservation.date === today()) {
    chosenTable.status = 'রিজার্ভ';
  }
}

registerPage('tables', renderTables);
registerPage('reservations', renderReservations);
// ===========================================================================
// Food menu and recipe costing: one collection (menuItems), two pages, one
// dish form. Cost is typed by hand; recipes are free text and draw no stock.
// ===========================================================================

const MENU_CATEGORIES = ['ভাত', 'বিরিয়ানি', 'কারি', 'ভর্তা', 'ভাজি', 'গ্রিল', 'নাস্তা', 'মিষ্টি', 'পানীয়', 'অন্যান্য'];
const MENU_STATUSES = ['চালু', 'বন্ধ'];

function newMenuItem() {
  return {
    id: uid('MI'),
    code: proposedCode('FD-', state.menuItems, 3),
    name: '',
    category: 'ভাত',
    price: 0,
    cost: 0,
    status: 'চালু',
    photo: '',
    recipe: '',
    note: '',
  };
}

// --- Menu list -------------------------------------------------------------

function menuRow(m) {
  return `<tr>
    <td>${esc(m.code)}</td>
    <td>${esc(m.name)}</td>
    <td>${esc(m.category)}</td>
    <td>${money(m.price)}</td>
    <td>${money(m.cost)}</td>
    <td>${tag(m.status, m.status === 'চালু' ? 'ok' : 'bad')}</td>
    <td>${actionRow(editBtn('menuForm', 'menuItems', m.id), delBtn('menuItems', m.id))}</td>
  </tr>`;
}

function renderMenu(el) {
  setActions(actionBtn('addMenu', '+ খাবার যোগ'));
  bindButton('addMenu', () => menuForm());
  el.innerHTML = table(
    ['কোড', 'খাবার', 'ক্যাটাগরি', 'মূল্য', 'খরচ', 'স্ট্যাটাস', 'অ্যাকশন'],
    state.menuItems,
    menuRow,
  );
}

// --- Recipe / costing ------------------------------------------------------

function recipeRow(m) {
  return `<tr>
    <td>${esc(m.code)}</td>
    <td>${esc(m.name)}</td>
    <td>${esc(m.category)}</td>
    <td style="text-align:left;white-space:normal;min-width:220px">${esc(m.recipe) || '—'}</td>
    <td>${money(m.cost)}</td>
    <td>${money(m.price)}</td>
    <td>${money(num(m.price) - num(m.cost))}</td>
    <td>${actionRow(editBtn('menuForm', 'menuItems', m.id))}</td>
  </tr>`;
}

function renderRecipes(el) {
  setActions(actionBtn('addMenuFromRecipe', '+ নতুন রেসিপি/খাবার'));
  bindButton('addMenuFromRecipe', () => menuForm());
  el.innerHTML = `<div class="notice" style="margin-bottom:10px">প্রতিটি খাবারের রেসিপি/উপকরণ, আনুমানিক প্রস্তুত খরচ এবং বিক্রয় মূল্য একসাথে দেখুন।</div>`
    + table(
      ['কোড', 'খাবার', 'ক্যাটাগরি', 'রেসিপি/উপকরণ', 'কস্ট', 'বিক্রয়', 'মার্জিন', 'অ্যাকশন'],
      state.menuItems,
      recipeRow,
    );
}

// --- Dish form -------------------------------------------------------------

// The stored photo stays unless a new file is chosen. A chosen file is
// downscaled by imageToDataURL; a file that is no decodable image throws a
// UserError, which keeps the modal open and stores nothing.
async function chosenPhoto(data, storedPhoto) {
  const file = data.get('photoFile');
  if (file && typeof file === 'object' && file.size > 0) return imageToDataURL(file);
  return storedPhoto || '';
}

function menuForm(rec) {
  const base = rec || newMenuItem();
  const body = [
    field('কোড', 'code', base.code),
    field('খাবারের নাম', 'name', base.name),
    selectField('ক্যাটাগরি', 'category', MENU_CATEGORIES, base.category),
    selectField('স্ট্যাটাস', 'status', MENU_STATUSES, base.status),
    field('বিক্রয় মূল্য', 'price', base.price, 'number'),
    field('আনুমানিক খরচ', 'cost', base.cost, 'number'),
    textareaField('রেসিপি/উপকরণ', 'recipe', base.recipe),
    textareaField('নোট', 'note', base.note),
    '<div class="field full"><label>খাবারের ছবি</label><input name="photoFile" type="file" accept="image/*"></div>',
  ].join('');
  modal(rec ? 'খাবার এডিট' : 'নতুন খাবার', body, async (data) => {
    const photo = await chosenPhoto(data, base.photo);
    await upsert('menuItems', {
      ...base,
      code: formText(data, 'code').trim(),
      name: formText(data, 'name').trim(),
      category: formText(data, 'category'),
      status: formText(data, 'status'),
      price: num(data.get('price')),
      cost: num(data.get('cost')),
      photo,
      recipe: formText(data, 'recipe'),
      note: formText(data, 'note'),
    });
  });
}

registerPage('menu', renderMenu);
registerPage('recipes', renderRecipes);
// ===========================================================================
// Ingredient stock, purchases and waste. Live stock is never stored: it is
// opening stock + purchases − losses, matched by ingredient id, and comes
// from stockLevels() in one pass over the collections.
// ===========================================================================

const INGREDIENT_CATEGORIES = ['চাল', 'মাংস', 'মাছ', 'সবজি', 'ডাল', 'তেল', 'মসলা', 'পানীয়', 'প্যাকেজিং', 'অন্যান্য'];
const STOCK_UNITS = ['কেজি', 'গ্রাম', 'লিটার', 'মি.লি.', 'পিস', 'প্যাকেট', 'বস্তা', 'কার্টন'];
const LOSS_TYPES = ['নষ্ট', 'রান্নাঘর ওয়েস্ট', 'মেয়াদ/গুণগত সমস্যা', 'ভাঙা/ছিটকে যাওয়া', 'অন্যান্য'];

// Choice list of records by name, headed by the empty "— নির্বাচন —".
function pickOptions(key) {
  return [['', '— নির্বাচন —'], ...[...recordsOf(key)].map((r) => [r.id, r.name])];
}

// --- Ingredients -----------------------------------------------------------

function newIngredient() {
  return {
    id: uid('IG'),
    code: proposedCode('ST-', state.ingredients, 3),
    name: '',
    category: 'চাল',
    unit: 'কেজি',
    openingStock: 0,
    minStock: 5,
    purchasePrice: 0,
    note: '',
  };
}

function ingredientRow(i, levels) {
  const stock = levels.get(i.id) ?? 0;
  const low = stock <= num(i.minStock);
  return `<tr>
    <td>${esc(i.code)}</td>
    <td>${esc(i.name)}</td>
    <td>${esc(i.category)}</td>
    <td>${esc(unitQty(stock, i.unit))}</td>
    <td>${esc(unitQty(i.minStock, i.unit))}</td>
    <td>${money(i.purchasePrice)}</td>
    <td>${low ? tag('Low Stock', 'bad') : tag('স্বাভাবিক', 'ok')}</td>
    <td>${actionRow(editBtn('stockForm', 'ingredients', i.id), delBtn('ingredients', i.id))}</td>
  </tr>`;
}

function renderStock(el) {
  setActions(actionBtn('addStock', '+ কাঁচামাল'));
  bindButton('addStock', () => stockForm());
  const levels = stockLevels();
  el.innerHTML = table(
    ['কোড', 'কাঁচামাল', 'ক্যাটাগরি', 'স্টক', 'মিনিমাম', 'ক্রয় দর', 'অবস্থা', 'অ্যাকশন'],
    state.ingredients,
    (i) => ingredientRow(i, levels),
  );
}

function stockForm(rec) {
  const base = rec || newIngredient();
  const body = [
    field('কোড', 'code', base.code),
    field('নাম', 'name', base.name),
    selectField('ক্যাটাগরি', 'category', INGREDIENT_CATEGORIES, base.category),
    selectField('ইউনিট', 'unit', STOCK_UNITS, base.unit),
    field('ওপেনিং স্টক', 'openingStock', base.openingStock, 'number'),
    field('মিনিমাম স্টক', 'minStock', base.minStock, 'number'),
    field('ক্রয় দর', 'purchasePrice', base.purchasePrice, 'number'),
    textareaField('নোট', 'note', base.note),
  ].join('');
  modal(rec ? 'কাঁচামাল এডিট' : 'নতুন কাঁচামাল', body, async (data) => {
    await upsert('ingredients', {
      ...base,
      code: formText(data, 'code'),
      name: formText(data, 'name'),
      category: formText(data, 'category'),
      unit: formText(data, 'unit'),
      openingStock: num(data.get('openingStock')),
      minStock: num(data.get('minStock')),
      purchasePrice: num(data.get('purchasePrice')),
      note: formText(data, 'note'),
    });
  });
}

// --- Purchases -------------------------------------------------------------

function newPurchase() {
  return {
    id: uid('PU'),
    invoice: nextInvoice('KMP', state.purchases),
    date: today(),
    ingredientId: '',
    ingredient: '',
    supplierId: '',
    supplier: '',
    qty: 0,
    unit: 'কেজি',
    rate: 0,
    total: 0,
    paid: 0,
    note: '',
  };
}

function purchaseRow(p) {
  return `<tr>
    <td>${fmtDate(p.date)}</td>
    <td>${esc(p.invoice)}</td>
    <td>${esc(p.ingredient)}</td>
    <td>${esc(p.supplier)}</td>
    <td>${esc(unitQty(p.qty, p.unit))}</td>
    <td>${money(p.rate)}</td>
    <td>${money(p.total)}</td>
    <td>${money(p.paid)}</td>
    <td>${money(num(p.total) - num(p.paid))}</td>
    <td>${actionRow(editBtn('purchaseForm', 'purchases', p.id), delBtn('purchases', p.id))}</td>
  </tr>`;
}

function renderPurchases(el) {
  setActions(actionBtn('addPurchase', '+ ক্রয়'));
  bindButton('addPurchase', () => purchaseForm());
  el.innerHTML = table(
    ['তারিখ', 'চালান', 'কাঁচামাল', 'সাপ্লায়ার', 'পরিমাণ', 'দর', 'মোট', 'পরিশোধ', 'বাকি', 'অ্যাকশন'],
    state.purchases,
    purchaseRow,
  );
}

function purchaseForm(rec) {
  const base = rec || newPurchase();
  const body = [
    field('চালান', 'invoice', base.invoice),
    field('তারিখ', 'date', base.date, 'date'),
    selectField('কাঁচামাল', 'ingredientId', pickOptions('ingredients'), base.ingredientId),
    selectField('সাপ্লায়ার', 'supplierId', pickOptions('suppliers'), base.supplierId),
    field('পরিমাণ', 'qty', base.qty, 'number'),
    field('দর', 'rate', base.rate, 'number'),
    field('পরিশোধ', 'paid', base.paid, 'number'),
    textareaField('নোট', 'note', base.note),
  ].join('');
  modal(rec ? 'ক্রয় এডিট' : 'নতুন ক্রয়', body, async (data) => {
    const ingredientId = formText(data, 'ingredientId');
    const supplierId = formText(data, 'supplierId');
    const ingredient = findRecord('ingredients', ingredientId);
    const supplier = findRecord('suppliers', supplierId);
    const quantity = num(data.get('qty'));
    const rate = num(data.get('rate'));
    await upsert('purchases', {
      ...base,
      invoice: formText(data, 'invoice'),
      date: formText(data, 'date'),
      ingredientId,
      ingredient: ingredient ? ingredient.name : '',
      supplierId,
      supplier: supplier ? supplier.name : '',
      qty: quantity,
      unit: ingredient ? ingredient.unit : '',
      rate,
      total: quantity * rate,
      paid: num(data.get('paid')),
      note: formText(data, 'note'),
    });
  });
}

// --- Losses (spoilage and waste) -------------------------------------------

function newLoss() {
  return {
    id: uid('L'),
    date: today(),
    ingredientId: '',
    ingredient: '',
    type: 'নষ্ট',
    qty: 0,
    unit: '',
    note: '',
  };
}

function lossRow(l) {
  return `<tr>
    <td>${fmtDate(l.date)}</td>
    <td>${esc(l.ingredient)}</td>
    <td>${esc(l.type)}</td>
    <td>${esc(unitQty(l.qty, l.unit))}</td>
    <td>${esc(l.note)}</td>
    <td>${actionRow(editBtn('lossForm', 'losses', l.id), delBtn('losses', l.id))}</td>
  </tr>`;
}

function renderLosses(el) {
  setActions(actionBtn('addLoss', '+ নষ্ট/ওয়েস্ট'));
  bindButton('addLoss', () => lossForm());
  el.innerHTML = table(
    ['তারিখ', 'কাঁচামাল', 'ধরন', 'পরিমাণ', 'নোট', 'অ্যাকশন'],
    state.losses,
    lossRow,
  );
}

function lossForm(rec) {
  const base = rec || newLoss();
  const body = [
    field('তারিখ', 'date', base.date, 'date'),
    selectField('কাঁচামাল', 'ingredientId', pickOptions('ingredients'), base.ingredientId),
    selectField('ধরন', 'type', LOSS_TYPES, base.type),
    field('পরিমাণ', 'qty', base.qty, 'number'),
    textareaField('কারণ/নোট', 'note', base.note),
  ].join('');
  modal(rec ? 'ওয়েস্ট এডিট' : 'নষ্ট/ওয়েস্ট যোগ', body, async (data) => {
    const ingredientId = formText(data, 'ingredientId');
    const ingredient = findRecord('ingredients', ingredientId);
    await upsert('losses', {
      ...base,
      date: formText(data, 'date'),
      ingredientId,
      ingredient: ingredient ? ingredient.name : '',
      type: formText(data, 'type'),
      qty: num(data.get('qty')),
      unit: ingredient ? ingredient.unit : '',
      note: formText(data, 'note'),
    });
  });
}

registerPage('stock', renderStock);
registerPage('purchases', renderPurchases);
registerPage('losses', renderLosses);
registerQuickAction('purchase', () => {
  openPage('purchases');
  setTimeout(() => purchaseForm(), 0);
});
// ===========================================================================
// Customers, suppliers and payments
//
// Parties are listed with their live due (computed for every party in one pass
// by customerDues/supplierDues); payments settle those dues without touching
// the paid amount of any order or purchase.
// ===========================================================================

const PARTY_WORDS = { customers: 'ক্রেতা', suppliers: 'সাপ্লায়ার' };
const PAYMENT_TYPES = [['customer', 'ক্রেতার কাছ থেকে আদায়'], ['supplier', 'সাপ্লায়ারকে পরিশোধ']];
const PAYMENT_METHODS = ['ক্যাশ', 'বিকাশ', 'নগদ', 'রকেট', 'ব্যাংক'];

// --- Lists -----------------------------------------------------------------

function renderCustomers(el) {
  setActions(actionBtn('addCustomer', '+ ক্রেতা'));
  bindButton('addCustomer', () => partyForm('customers'));
  const dues = customerDues();
  el.innerHTML = table(['নাম', 'ফোন', 'ঠিকানা', 'বাকি', 'অ্যাকশন'], list(state.customers), (c) => `<tr>
    <td>${esc(c.name)}</td><td>${esc(c.phone)}</td><td>${esc(c.address)}</td>
    <td>${money(dues.get(c.id))}</td>
    <td>${actionRow(editBtn('partyForm', 'customers', c.id, 'customers'), delBtn('customers', c.id))}</td>
  </tr>`);
}

function renderSuppliers(el) {
  setActions(actionBtn('addSupplier', '+ সাপ্লায়ার'));
  bindButton('addSupplier', () => partyForm('suppliers'));
  const dues = supplierDues();
  el.innerHTML = table(['নাম', 'ফোন', 'ঠিকানা', 'ধরন', 'বাকি', 'অ্যাকশন'], list(state.suppliers), (s) => `<tr>
    <td>${esc(s.name)}</td><td>${esc(s.phone)}</td><td>${esc(s.address)}</td><td>${esc(s.type)}</td>
    <td>${money(dues.get(s.id))}</td>
    <td>${actionRow(editBtn('partyForm', 'suppliers', s.id, 'suppliers'), delBtn('suppliers', s.id))}</td>
  </tr>`);
}

function renderPayments(el) {
  setActions(actionBtn('addPay', '+ পেমেন্ট'));
  bindButton('addPay', () => paymentForm());
  el.innerHTML = table(['তারিখ', 'ধরন', 'পার্টি', 'টাকা', 'মাধ্যম', 'নোট', 'অ্যাকশন'], list(state.payments), (p) => `<tr>
    <td>${fmtDate(p.date)}</td><td>${p.type === 'customer' ? 'আদায়' : 'পরিশোধ'}</td>
    <td>${esc(p.party)}</td><td>${money(p.amount)}</td><td>${esc(p.method)}</td><td>${esc(p.note)}</td>
    <td>${actionRow(editBtn('paymentForm', 'payments', p.id), delBtn('payments', p.id))}</td>
  </tr>`);
}

// --- Party form (customers and suppliers) ----------------------------------

function newParty(key) {
  return { id: uid(key === 'suppliers' ? 'SP' : 'C'), name: '', phone: '', address: '', type: '', note: '' };
}

function partyForm(key, record) {
  const isSupplier = key === 'suppliers';
  const word = PARTY_WORDS[key];
  const party = record || newParty(key);
  const body = field('নাম', 'name', party.name)
    + field('ফোন', 'phone', party.phone)
    + field('ঠিকানা', 'address', party.address, 'text', 'full')
    + (isSupplier ? field('সরবরাহের ধরন', 'type', party.type) : '')
    + textareaField('নোট', 'note', party.note);
  modal(record ? `${word} এডিট` : `নতুন ${word}`, body, (fd) => upsert(key, {
    ...party,
    name: formText(fd, 'name'),
    phone: formText(fd, 'phone'),
    address: formText(fd, 'address'),
    // Customers have no kind of supply; the field is kept empty for them.
    type: isSupplier ? formText(fd, 'type') : '',
    note: formText(fd, 'note'),
  }));
}

// --- Payment form ------------------------------------------------------------

function newPayment() {
  return { id: uid('PAY'), date: today(), type: 'customer', partyId: '', party: '', amount: 0, method: 'ক্যাশ', note: '' };
}

// Value of the party select: the group letter, a colon and the party's id.
function partyOptionValue(type, id) {
  return (type === 'supplier' ? 'S:' : 'C:') + id;
}

// The party select: customers under "ক্রেতা", suppliers under "সাপ্লায়ার",
// no empty option. The option whose group matches the payment's type and whose
// id equals its party is marked chosen.
function partySelect(payment) {
  const knownType = payment.type === 'customer' || payment.type === 'supplier';
  const chosen = knownType ? partyOptionValue(payment.type, payment.partyId) : null;
  const group = (label, type, parties) => `<optgroup label="${label}">${parties.map((p) => {
    const value = partyOptionValue(type, p.id);
    return `<option value="${esc(value)}"${value === chosen ? ' selected' : ''}>${esc(p.name)}</option>`;
  }).join('')}</optgroup>`;
  return `<div class="field full"><label>পার্টি</label><select name="partyId">${
    group('ক্রেতা', 'customer', list(state.customers))}${group('সাপ্লায়ার', 'supplier', list(state.suppliers))
  }</select></div>`;
}

// Reads the chosen party: its group decides the payment's type, whatever the
// type select shows.
function chosenParty(fd) {
  const value = formText(fd, 'partyId');
  const colon = value.indexOf(':');
  const prefix = colon < 0 ? value : value.slice(0, colon);
  const partyId = colon < 0 ? '' : value.slice(colon + 1);
  const type = prefix === 'S' ? 'supplier' : 'customer';
  const found = findRecord(type === 'supplier' ? 'suppliers' : 'customers', partyId);
  return { type, partyId, party: found && found.name != null ? found.name : '' };
}

function paymentForm(record) {
  const payment = record || newPayment();
  const body = field('তারিখ', 'date', payment.date, 'date')
    + selectField('ধরন', 'type', PAYMENT_TYPES, payment.type)
    + partySelect(payment)
    + field('টাকা', 'amount', payment.amount, 'number')
    + selectField('মাধ্যম', 'method', PAYMENT_METHODS, payment.method)
    + textareaField('নোট', 'note', payment.note);
  modal(record ? 'পেমেন্ট এডিট' : 'নতুন পেমেন্ট', body, (fd) => upsert('payments', {
    ...payment,
    date: formText(fd, 'date'),
    ...chosenParty(fd),
    amount: num(fd.get('amount')),
    method: formText(fd, 'method'),
    note: formText(fd, 'note'),
  }));
}

registerPage('customers', renderCustomers);
registerPage('suppliers', renderSuppliers);
registerPage('payments', renderPayments);
// ===========================================================================
// Employees and expenses
//
// Staff are listed with their salary (shown only; it enters no total). The POS
// offers as waiters only employees who are active and have the waiter role.
// Expenses feed the status summary and the reports.
// ===========================================================================

const EMPLOYEE_ROLES = ['ম্যানেজার', 'ক্যাশিয়ার', 'শেফ', 'সহকারী শেফ', 'ওয়েটার', 'ডেলিভারি', 'ক্লিনার', 'অন্যান্য'];
const EMPLOYEE_STATUSES = ['চালু', 'ছুটিতে', 'বন্ধ'];
const EXPENSE_CATEGORIES = ['গ্যাস', 'বিদ্যুৎ', 'ভাড়া', 'বেতন', 'পরিবহন', 'মেরামত', 'পরিষ্কার', 'অন্যান্য'];

// --- Lists -----------------------------------------------------------------

function renderEmployees(el) {
  setActions(actionBtn('addEmp', '+ কর্মচারী'));
  bindButton('addEmp', () => employeeForm());
  el.innerHTML = table(['কোড', 'নাম', 'পদ', 'ফোন', 'বেতন', 'যোগদান', 'স্ট্যাটাস', 'অ্যাকশন'], list(state.employees), (e) => `<tr>
    <td>${esc(e.code)}</td><td>${esc(e.name)}</td><td>${esc(e.role)}</td><td>${esc(e.phone)}</td>
    <td>${money(e.salary)}</td><td>${fmtDate(e.joinDate)}</td>
    <td>${tag(e.status, e.status === 'চালু' ? 'ok' : 'warn')}</td>
    <td>${actionRow(editBtn('employeeForm', 'employees', e.id), delBtn('employees', e.id))}</td>
  </tr>`);
}

function renderExpenses(el) {
  setActions(actionBtn('addExpense', '+ খরচ'));
  bindButton('addExpense', () => expenseForm());
  el.innerHTML = table(['তারিখ', 'ক্যাটাগরি', 'বিবরণ', 'টাকা', 'নোট', 'অ্যাকশন'], list(state.expenses), (x) => `<tr>
    <td>${fmtDate(x.date)}</td><td>${esc(x.category)}</td><td>${esc(x.title)}</td>
    <td>${money(x.amount)}</td><td>${esc(x.note)}</td>
    <td>${actionRow(editBtn('expenseForm', 'expenses', x.id), delBtn('expenses', x.id))}</td>
  </tr>`);
}

// --- Forms -----------------------------------------------------------------

function newEmployee() {
  return {
    id: uid('E'), code: proposedCode('EMP-', list(state.employees), 3), name: '', role: 'ওয়েটার', phone: '',
    salary: 0, joinDate: today(), status: 'চালু', note: '',
  };
}

function employeeForm(record) {
  const emp = record || newEmployee();
  const body = field('কোড', 'code', emp.code)
    + field('নাম', 'name', emp.name)
    + selectField('পদ', 'role', EMPLOYEE_ROLES, emp.role)
    + field('ফোন', 'phone', emp.phone)
    + field('বেতন', 'salary', emp.salary, 'number')
    + field('যোগদানের তারিখ', 'joinDate', emp.joinDate, 'date')
    + selectField('স্ট্যাটাস', 'status', EMPLOYEE_STATUSES, emp.status)
    + textareaField('নোট', 'note', emp.note);
  modal(record ? 'কর্মচারী এডিট' : 'নতুন কর্মচারী', body, (fd) => upsert('employees', {
    ...emp,
    code: formText(fd, 'code'),
    name: formText(fd, 'name'),
    role: formText(fd, 'role'),
    phone: formText(fd, 'phone'),
    salary: num(fd.get('salary')),
    joinDate: formText(fd, 'joinDate'),
    status: formText(fd, 'status'),
    note: formText(fd, 'note'),
  }));
}

function newExpense() {
  return { id: uid('X'), date: today(), category: 'গ্যাস', title: '', amount: 0, note: '' };
}

function expenseForm(record) {
  const expense = record || newExpense();
  const body = field('তারিখ', 'date', expense.date, 'date')
    + selectField('ক্যাটাগরি', 'category', EXPENSE_CATEGORIES, expense.category)
    + field('খরচের নাম', 'title', expense.title)
    + field('টাকা', 'amount', expense.amount, 'number')
    + textareaField('নোট', 'note', expense.note);
  modal(record ? 'খরচ এডিট' : 'নতুন খরচ', body, (fd) => upsert('expenses', {
    ...expense,
    date: formText(fd, 'date'),
    category: formText(fd, 'category'),
    title: formText(fd, 'title'),
    amount: num(fd.get('amount')),
    note: formText(fd, 'note'),
  }));
}

registerPage('employees', renderEmployees);
registerPage('expenses', renderExpenses);
// ===========================================================================
// Dashboard: the start page and the fallback page. Today's sales and dues,
// running orders, today's reservations, a kitchen preview, low stock, the
// latest orders and the state of every table. Read-only.
// ===========================================================================

const DASHBOARD_PREVIEW_LIMIT = 7;
const DASHBOARD_RECENT_LIMIT = 6;

function dashboardFigures() {
  const day = today();
  const levels = stockLevels();
  const orders = [...recordsOf('orders')];
  return {
    orders,
    todaysOrders: orders.filter((o) => o.date === day && isSale(o)),
    running: orders.filter(isRunningOrder),
    todaysReservations: [...recordsOf('reservations')].filter((r) => r.date === day && isOpenStatus(r)),
    // Only the ingredient's own minimum counts here (none means 0).
    low: [...recordsOf('ingredients')]
      .map((ingredient) => ({ ingredient, stock: levels.get(ingredient.id) ?? 0 }))
      .filter(({ ingredient, stock }) => stock <= num(ingredient.minStock)),
  };
}

// Notices about the document itself, above the figures.
function dashboardNotices() {
  return documentSizeNotice();
}

function dashboardStats(f) {
  return `<div class="grid g4">
    ${stat('আজকের বিক্রয়', money(sum(f.todaysOrders, (o) => o.total)), `${f.todaysOrders.length}টি অর্ডার`, 'var(--green)')}
    ${stat('আজকের বাকি', money(sum(f.todaysOrders, (o) => num(o.total) - num(o.paid))), 'আদায়যোগ্য', 'var(--red)')}
    ${stat('চলমান অর্ডার', String(f.running.length), 'কিচেন/সার্ভিস', 'var(--gold)')}
    ${stat('আজকের রিজার্ভেশন', String(f.todaysReservations.length), 'টেবিল বুকিং')}
  </div>`;
}

function kitchenPreviewNotice(o) {
  const items = list(o.items).map((it) => `${esc(it.name)} × ${qty(it.qty)}`).join(', ');
  const tablePart = o.table ? ` · ${esc(o.table)}` : '';
  return `<div class="notice" style="margin-bottom:6px"><b>${esc(o.invoice)}</b> · ${esc(o.type)}${tablePart}` +
    `<br><span class="muted">${items}</span>` +
    `<br>${tag(o.status, o.status === 'প্রস্তুত' ? 'ok' : 'warn')}</div>`;
}

function lowStockNotice({ ingredient, stock }) {
  return `<div class="notice" style="margin-bottom:6px">\u26A0\uFE0F ${esc(ingredient.name)} — ${esc(unitQty(stock, ingredient.unit))}</div>`;
}

function dashboardCard(title, inner) {
  return `<div class="card"><h3>${title}</h3>${inner}</div>`;
}

function recentOrderRow(o) {
  return `<tr>
    <td>${esc(o.time || '')}</td>
    <td>${esc(o.invoice)}</td>
    <td>${esc(o.type)}</td>
    <td>${esc(o.table) || '—'}</td>
    <td>${money(o.total)}</td>
    <td>${money(num(o.total) - num(o.paid))}</td>
    <td>${tag(o.status, o.status === 'সম্পন্ন' ? 'ok' : 'warn')}</td>
  </tr>`;
}

function tableStateLine(t) {
  const cls = t.status === 'খালি' ? ' class="ok"' : t.status === 'ব্যস্ত' ? ' class="warn"' : '';
  return `<div class="reportline"><span>${esc(t.name)} · ${esc(t.seats)} সিট</span><b${cls}>${esc(t.status)}</b></div>`;
}

function renderDashboard(el) {
  const f = dashboardFigures();
  const preview = f.running.slice(0, DASHBOARD_PREVIEW_LIMIT);
  const low = f.low.slice(0, DASHBOARD_PREVIEW_LIMIT);
  el.innerHTML = `${dashboardNotices()}${dashboardStats(f)}
  <div class="grid g2" style="margin-top:10px">
    ${dashboardCard('কিচেন কিউ', preview.length ? preview.map(kitchenPreviewNotice).join('') : empty('চলমান অর্ডার নেই'))}
    ${dashboardCard('Low Stock সতর্কতা', low.length ? low.map(lowStockNotice).join('') : empty('Low Stock নেই'))}
  </div>
  <div class="grid g2" style="margin-top:10px">
    ${dashboardCard('সাম্প্রতিক অর্ডার', table(
      ['সময়', 'চালান', 'ধরন', 'টেবিল', 'মোট', 'বাকি', 'স্ট্যাটাস'],
      f.orders.slice(0, DASHBOARD_RECENT_LIMIT),
      recentOrderRow,
    ))}
    ${dashboardCard('টেবিল অবস্থা', [...recordsOf('tables')].map(tableStateLine).join(''))}
  </div>`;
}

registerPage('dashboard', renderDashboard);
// ===========================================================================
// Reports and the sales CSV
//
// All-time figures computed from the document at every drawing: sales and
// collections (cancelled orders left out), purchases, today's reservations,
// dues, estimated food cost and profit, popular dishes and an order summary.
// ===========================================================================

const POPULAR_DISH_LIMIT = 8;
const CSV_FILE_NAME = 'kelmora-sales.csv';
const CSV_HEADERS = ['Invoice', 'Date', 'Time', 'Type', 'Table', 'Customer', 'Items', 'Total', 'Paid', 'Due', 'Status'];

// --- Figures ---------------------------------------------------------------

// Orders that count as sales: every status but cancelled.
function salesOrders() {
  return list(state.orders).filter((o) => o.status !== 'বাতিল');
}

// The current cost of every dish by id (the first dish wins when ids repeat).
function dishCosts() {
  const costs = new Map();
  for (const dish of list(state.menuItems)) if (!costs.has(dish.id)) costs.set(dish.id, num(dish.cost));
  return costs;
}

// Estimated food cost of the given orders at today's dish costs; a line whose
// dish no longer exists costs nothing.
function estimatedFoodCost(orders) {
  const costs = dishCosts();
  let total = 0;
  for (const order of orders) {
    for (const line of list(order.items)) total += num(costs.get(line.menuId)) * num(line.qty);
  }
  return total;
}

// Dishes ranked by quantity sold, largest first; equal quantities keep menu order.
function popularDishes(orders) {
  const sold = new Map();
  for (const order of orders) {
    for (const line of list(order.items)) sold.set(line.menuId, num(sold.get(line.menuId)) + num(line.qty));
  }
  return list(state.menuItems)
    .map((dish) => ({ dish, sold: num(sold.get(dish.id)) }))
    .sort((a, b) => b.sold - a.sold)
    .slice(0, POPULAR_DISH_LIMIT);
}

function reportFigures() {
  const orders = salesOrders();
  const dueByCustomer = customerDues();
  const dueBySupplier = supplierDues();
  const day = today();
  const figures = {
    sales: sum(orders, (o) => o.total),
    collected: sum(orders, (o) => o.paid),
    purchases: sum(list(state.purchases), (p) => p.total),
    reservationsToday: list(state.reservations).filter((r) => r.date === day && r.status !== 'বাতিল').length,
    customerDues: sum(list(state.customers), (c) => dueByCustomer.get(c.id)),
    supplierDues: sum(list(state.suppliers), (s) => dueBySupplier.get(s.id)),
    foodCost: estimatedFoodCost(orders),
    expenses: sum(list(state.expenses), (x) => x.amount),
    popular: popularDishes(orders),
  };
  figures.profit = figures.sales - figures.foodCost - figures.expenses;
  return figures;
}

// --- Page --------------------------------------------------------------------

function reportLine(label, value) {
  return `<div class="reportline"><span>${label}</span><b>${value}</b></div>`;
}

function orderSummaryRow(o) {
  return `<tr><td>${esc(o.invoice)}</td><td>${fmtDate(o.date)}</td><td>${esc(o.type)}</td><td>${esc(o.customer)}</td>
    <td>${money(o.total)}</td><td>${money(num(o.total) - num(o.paid))}</td><td>${esc(o.status)}</td></tr>`;
}

function renderReports(el) {
  setActions(actionBtn('csvBtn', 'CSV বিক্রয় রিপোর্ট', 'secondary')
    + '<button type="button" class="secondary" onclick="window.print()">প্রিন্ট</button>');
  bindButton('csvBtn', () => exportCSV());
  const f = reportFigures();
  el.innerHTML = `
    <div class="grid g4">
      ${stat('মোট বিক্রয়', money(f.sales), 'বাতিল বাদে', 'var(--green)')}
      ${stat('আদায়', money(f.collected), 'অর্ডার থেকে')}
      ${stat('ক্রয়', money(f.purchases), 'কাঁচামাল')}
      ${stat('আজকের রিজার্ভেশন', String(f.reservationsToday), 'টেবিল বুকিং')}
    </div>
    <div class="grid g2" style="margin-top:10px">
      <div class="card"><h3>বাকি হিসাব</h3>
        ${reportLine('ক্রেতা বাকি', money(f.customerDues))}
        ${reportLine('সাপ্লায়ার বাকি', money(f.supplierDues))}
        ${reportLine('খাবারের আনুমানিক Cost', money(f.foodCost))}
        ${reportLine('অন্যান্য খরচ', money(f.expenses))}
        ${reportLine('আনুমানিক লাভ', money(f.profit))}
      </div>
      <div class="card"><h3>জনপ্রিয় খাবার</h3>
        ${f.popular.map((p) => reportLine(esc(p.dish.name), `${qty(p.sold)} বিক্রি`)).join('')}
      </div>
    </div>
    <div class="card" style="margin-top:10px"><h3>অর্ডার সারাংশ</h3>
      ${table(['চালান', 'তারিখ', 'ধরন', 'ক্রেতা', 'মোট', 'বাকি', 'স্ট্যাটাস'], list(state.orders), orderSummaryRow)}
    </div>`;
}

// --- Sales CSV -----------------------------------------------------------------

// A number in positional decimal form with the fewest digits that read back as
// the same number: String() already picks those digits, but writes very large
// and very small numbers with an exponent, which is undone here.
function plainNumber(n) {
  const text = String(n);
  const m = /^(-?)(\d+)(?:\.(\d+))?e([+-]\d+)$/.exec(text);
  if (!m) return text;
  const [, sign, whole, fraction = '', exponent] = m;
  const digits = whole + fraction;
  const point = whole.length + Number(exponent);
  if (point <= 0) return `${sign}0.${'0'.repeat(-point)}${digits}`;
  if (point >= digits.length) return sign + digits + '0'.repeat(point - digits.length);
  return `${sign}${digits.slice(0, point)}.${digits.slice(point)}`;
}

function csvText(value) {
  if (value == null) return '';
  if (typeof value === 'number') return Number.isFinite(value) ? plainNumber(value) : '';
  return String(value);
}

function csvCell(value) {
  return `"${csvText(value).replace(/"/g, '""')}"`;
}

function orderItemsText(order) {
  return list(order.items).map((line) => `${csvText(line.name)} x ${csvText(line.qty)}`).join('; ');
}

function orderCsvCells(o) {
  return [o.invoice, o.date, o.time, o.type, o.table, o.customer, orderItemsText(o),
    o.total, o.paid, num(o.total) - num(o.paid), o.status];
}

// The whole CSV text: byte-order mark, every cell quoted, rows joined by LF
// with no line end after the last row.
function salesCsvText() {
  const rows = [CSV_HEADERS, ...list(state.orders).map(orderCsvCells)];
  return '\uFEFF' + rows.map((cells) => cells.map(csvCell).join(',')).join('\n');
}

function exportCSV() {
  const blob = new Blob([salesCsvText()], { type: 'text/csv' });
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = CSV_FILE_NAME;
  document.body.appendChild(link);
  link.click();
  link.remove();
  URL.revokeObjectURL(url);
}

registerPage('reports', renderReports);
registerQuickAction('report', () => openPage('reports'));
// ===========================================================================
// Business settings
//
// An in-page form (no modal) over state.settings: texts are stored trimmed,
// numbers through num, the logo from the file input or the reset box. The same
// page restores the demo document; the local account and sign-in live outside
// the document and stay as they are.
// ===========================================================================

// Text settings in form order: [label, member, input type, extra class].
const SETTINGS_TEXT_FIELDS = [
  ['হোটেল/রেস্টুরেন্টের নাম', 'businessName', 'text', ''],
  ['ট্যাগলাইন', 'tagline', 'text', ''],
  ['মালিকের নাম', 'owner', 'text', ''],
  ['ফোন', 'phone', 'text', ''],
  ['হোয়াটসঅ্যাপ', 'whatsapp', 'text', ''],
  ['ই-মেইল', 'email', 'email', ''],
  ['ওয়েবসাইট', 'website', 'text', ''],
  ['ট্রেড লাইসেন্স', 'tradeLicense', 'text', ''],
  ['VAT/BIN নম্বর', 'vatNo', 'text', ''],
  ['ঠিকানা', 'address', 'text', 'full'],
];
const SETTINGS_NUMBER_FIELDS = [
  ['Default Low Stock', 'lowStock'],
  ['VAT %', 'vatPercent'],
  ['Service Charge %', 'servicePercent'],
];

// --- Page --------------------------------------------------------------------

function settingsFieldsMarkup(s) {
  return SETTINGS_TEXT_FIELDS.map(([label, name, type, cls]) => field(label, name, s[name], type, cls)).join('')
    + SETTINGS_NUMBER_FIELDS.map(([label, name]) => field(label, name, s[name], 'number')).join('')
    + textareaField('বিলের নোট', 'invoiceNote', s.invoiceNote)
    + `<div class="field full"><label>রেস্টুরেন্টের লোগো</label>
        <input type="file" name="logoFile" accept="image/*">
        <label class="checkline"><input type="checkbox" name="resetLogo" value="1"> ডিফল্ট রেস্টুরেন্ট লোগো ব্যবহার করুন</label>
      </div>`;
}

function renderSettings(el) {
  const s = state.settings;
  el.innerHTML = `${documentSizeNotice()}<form id="settingsForm" class="card settings">
    <div class="settings-head">
      <div><h3>খাবার হোটেলের সেটিংস</h3><p class="muted">নাম, ঠিকানা, যোগাযোগ, লোগো, VAT/Service ও Low Stock পরিবর্তন করুন।</p></div>
      <img class="settings-logo-preview" src="${esc(resolvedLogo())}" alt="লোগো">
    </div>
    <div class="formgrid">
      ${settingsFieldsMarkup(s)}
      <div class="actionrow full">
        <button type="submit" class="primary">সেটিংস সংরক্ষণ</button>
        <button type="button" class="danger" id="resetBtn">ডেমো ডেটা রিসেট</button>
      </div>
    </div>
  </form>`;
  $('#settingsForm').addEventListener('submit', saveSettingsForm);
  bindButton('resetBtn', resetDemoData);
}

// --- Saving ----------------------------------------------------------------------

// The logo to store: a chosen file wins over the reset box; with neither the
// stored logo stays. Rejects (with a UserError for a file that is no image)
// before anything is changed.
async function chosenLogo(fd) {
  let logo = state.settings.logo == null ? '' : String(state.settings.logo);
  if (fd.get('resetLogo')) logo = '';
  const file = fd.get('logoFile');
  if (file && file.size > 0) logo = await imageToDataURL(file);
  return logo;
}

async function saveSettingsForm(ev) {
  ev.preventDefault();
  const fd = new FormData(ev.currentTarget);
  let logo;
  try {
    logo = await chosenLogo(fd);
  } catch (err) {
    alert(err instanceof UserError ? err.message : `লোগো ফাইলটি পড়া যায়নি: ${err && err.message}`);
    return;
  }
  const s = state.settings;
  for (const [, name] of SETTINGS_TEXT_FIELDS) s[name] = formText(fd, name).trim();
  s.invoiceNote = formText(fd, 'invoiceNote').trim();
  for (const [, name] of SETTINGS_NUMBER_FIELDS) s[name] = num(fd.get(name));
  s.logo = logo;
  await saveChanges('সেটিংস সংরক্ষণ হয়েছে', applySettings);
}

// --- Demo reset ------------------------------------------------------------------

async function resetDemoData() {
  if (!confirm('সব Local data মুছে ডেমো ডেটা ফেরত আনবেন?')) return;
  state = seed();
  await saveChanges('ডেমো ডেটা রিসেট হয়েছে', applySettings);
}

registerPage('settings', renderSettings);
// ===========================================================================
// Document size: the launcher refuses a document longer than
// DOCUMENT_LIMIT_BYTES, and a year of orders with a few large dish photos can
// get there. Past three quarters of that limit the dashboard and the settings
// page show a warning with the size and what to do about it.
//
// The size is the compact JSON of the document in UTF-8 bytes, as it goes to
// the launcher. It is measured once per save or load, not at every drawing:
// the cached figure is kept until the save counter moves or the document
// object is replaced (load, restore, demo reset).
// ===========================================================================

const DOCUMENT_WARN_SHARE = 0.75;
const DOCUMENT_WARN_BYTES = Math.floor(DOCUMENT_LIMIT_BYTES * DOCUMENT_WARN_SHARE);
const MEGABYTE = 1024 * 1024;
const SIZE_FORMAT = new Intl.NumberFormat('bn-BD', { minimumFractionDigits: 1, maximumFractionDigits: 1 });
const WHOLE_FORMAT = new Intl.NumberFormat('bn-BD', { maximumFractionDigits: 0 });

let documentSizeCache = { doc: null, save: -1, bytes: 0 };

// UTF-8 length of the document's compact JSON; 0 when it cannot be written.
function measureDocumentBytes(doc) {
  try {
    return new TextEncoder().encode(JSON.stringify(doc)).length;
  } catch {
    return 0;
  }
}

function documentBytes() {
  if (documentSizeCache.doc !== state || documentSizeCache.save !== saveCounter) {
    // The save that just went to the launcher has measured it already.
    const sent = lastSentDocument.doc === state && lastSentDocument.save === saveCounter;
    documentSizeCache = { doc: state, save: saveCounter, bytes: sent ? lastSentDocument.bytes : measureDocumentBytes(state) };
  }
  return documentSizeCache.bytes;
}

function megabytes(bytes) {
  return `${SIZE_FORMAT.format(bytes / MEGABYTE)} MB`;
}

// The warning markup, or '' while the document is comfortably small.
function documentSizeNotice() {
  const bytes = documentBytes();
  if (bytes <= DOCUMENT_WARN_BYTES) return '';
  const limit = `${WHOLE_FORMAT.format(DOCUMENT_LIMIT_BYTES / MEGABYTE)} MB`;
  const share = WHOLE_FORMAT.format(Math.floor((bytes / DOCUMENT_LIMIT_BYTES) * 100));
  const over = bytes > DOCUMENT_LIMIT_BYTES
    ? 'সীমা ছাড়িয়ে গেছে, তাই নতুন কোনো পরিবর্তন সংরক্ষণ হচ্ছে না।'
    : `সীমার ${share}% ভরে গেছে; সীমা ছাড়ালে নতুন কোনো পরিবর্তন আর সংরক্ষণ হবে না।`;
  return `<div class="notice danger" id="documentSizeNotice" style="margin-bottom:10px">⚠️ ডেটার আকার ${megabytes(bytes)} — সংরক্ষণের সীমা ${limit}। ${over}`
    + ' এখনই উপরের "ব্যাকআপ" বাটনে চাপ দিয়ে ব্যাকআপ নিন।'
    + ' সাধারণত খাবারের বড় ছবি বা লোগোর কারণে ডেটা বড় হয় — বড় ছবিগুলো সরিয়ে দিন বা ছোট ছবি দিন।</div>';
}
/* ==========================================================================
 * Script load: the last section, so every page above has registered itself
 * before the first drawing.
 * ========================================================================== */

attachActions();
startClock();
startHeartbeat();
init();
